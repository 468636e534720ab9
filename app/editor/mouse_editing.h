#pragma once

#include <optional>

#include "app/editor/text_pos.h"
#include "app/ide.h"
#include "term/mouse.h"

// The mouse in the current window's text: a click puts the cursor on the
// character clicked (past the end of a line: at its end), a drag selects
// from where the button went down, a double click selects the word.
namespace qide {

// The place of the text a screen cell of the text area shows, held to the
// text; none for a cell outside the text area (the frame, the scroll
// track, the status line). With `beyond`, a cell above or below the text
// area stands for the line just off the view there (a drag that leaves the
// view scrolls it).
std::optional<TTextPos> PlaceOfCell(const TIde& ide, int col, int row, bool beyond = false);

// Handles a left-button event in the text area; false when the event is
// not one for the text (another button, a cell off the text area, no
// window), which leaves everything as it was.
bool MouseInText(TIde& ide, const TMouseEvent& event);

}  // namespace qide
