// A box of help text: a title, lines of text and, on its last row, what the
// keys do. It draws over the screen, reads keys until one closes it and
// puts back what it covered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/input.h"
#include "term/output.h"
#include "ui/widget_io.h"

namespace qide {

struct THelpPage {
  std::string Title;               // on the top edge
  std::vector<std::string> Lines;  // a line too long for the screen is wrapped at its blanks
  std::string Hint;                // the last row, centred
};

// The text cut into lines of at most `width` characters, at blanks where
// there are any; a wrapped line's continuations keep its indentation.
std::vector<std::string> WrapText(std::string_view text, int width);

// Shows the page centred on the screen until a key other than the ones
// that scroll a page too tall for it (Up, Down, PgUp, PgDn, Home, End);
// gives that key (Esc when the input ended).
WidgetKey ShowHelpPage(TOutput& Screen, TInput& Keyboard, const THelpPage& Page);

}  // namespace qide
