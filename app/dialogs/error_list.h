#pragma once

#include "app/ide.h"

// Every error of the current window in a pick list: the window's text is
// checked first when it changed since its last check, each error shows as
// "LINE:COL message" in the order of the text, and Enter puts the cursor on
// the chosen one's mark (its token, or the include directive that leads to
// the file it lies in). Without an error a box says so.
namespace qide {

void ListErrors(TIde& ide);

}  // namespace qide
