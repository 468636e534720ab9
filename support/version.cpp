#include "support/version.h"
