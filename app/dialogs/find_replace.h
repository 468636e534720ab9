#pragma once

#include <string>

#include "app/ide.h"

// Find, find again, replace and go to line, on the current window. The text
// looked for last is offered again by the next Find or Replace.
namespace qide {

// Asks for the text and puts the cursor on the first character of the next
// match, from the cursor on (a match at the cursor counts), wrapping at the
// end of the text; ASCII letters match whatever their case. When there is
// none an information box says so and the cursor stays.
void FindText(TIde& ide);
// The next match of the text looked for last, from just after the cursor;
// with nothing looked for yet, Find.
void FindNext(TIde& ide);
// Asks for the text and its replacement, then shows each match from the
// cursor on, once round the text, and asks whether to replace it: Y this
// one, N not this one, A this one and all the rest, ESC stop. A match whose
// line would grow past kMaxLineLength is left and counted apart. At the end
// an information box says how many were replaced. One Replace is one undo
// step.
void ReplaceText(TIde& ide);
// Asks for a line number; the cursor goes to column 1 of that line (a
// number past the last line: the last line).
void GoToLine(TIde& ide);

// Find's marks on the current window's other matches go (redrawn without
// them); false when there were none.
bool EndSearchMarks(TIde& ide);

// The final count of a Replace.
std::string ReplaceReport(int replaced, int too_long);

}  // namespace qide
