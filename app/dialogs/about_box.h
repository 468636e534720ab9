// The About box: what the program is and which compiler it carries.
#pragma once

#include "term/input.h"
#include "term/output.h"

namespace qide {

// Shows the box from (19, 7) to (62, 19) until a key is pressed, then puts
// back what it covered.
void AboutBox(TOutput& Screen, TInput& Keyboard);

}  // namespace qide
