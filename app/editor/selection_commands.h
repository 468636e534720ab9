#pragma once

#include <cstdint>

#include "app/ide.h"

// The commands on a window's selection (app/editor/selection.h): extending
// it with the Shift movement keys, selecting everything, ending it, and the
// changes that work on it instead of on the cursor's character.
namespace qide {

// A Shift movement key (kScanShiftUp .. kScanShiftCtrlEnd): the selection
// starts at the cursor unless one is under way, and the cursor moves as the
// key without Shift moves it.
void ExtendSelection(TIde& ide, uint8_t key);
// The whole text, from its start to its end, with the cursor at the end.
void SelectAll(TIde& ide);
// Ends the selection of the current window; false when it had none.
bool EndSelection(TIde& ide);

// Deletes the selected text, the cursor at its start; false when there
// was no selection. A deletion the limits refuse (a join too long) leaves
// the text and the selection, and the status line says why.
bool DeleteSelection(TIde& ide);

// Whether the selection covers more than one line (a selection that ends
// at the start of a line does not take that line in).
bool SelectionSpansLines(const TEditWindow& w);
// Each non-empty line the selection touches is indented by tab_spaces
// spaces, or loses up to that many from its start (unindent), as one
// change; without a selection, the cursor's line. The selection then takes
// in the whole lines.
void IndentLines(TIde& ide, bool unindent);

}  // namespace qide
