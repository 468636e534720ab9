#pragma once

#include <string>
#include <string_view>

#include "app/editor/text_pos.h"
#include "app/ide.h"

// The editor's commands beyond the single keys of editing.h: whole-line cut
// and paste with the IDE-wide cut buffer, undo and redo, and putting the
// cursor on a place of the text.
namespace qide {

// Consecutive cuts collect lines in order (at most kMaxCutLines); the first
// cut after a paste starts a new collection.
void CutLine(TIde& ide);
// The cut lines go in above the current line, in the order they were cut;
// the buffer keeps them for another paste.
void PasteLines(TIde& ide);

// Takes back the current window's last change (makes again the change
// undone last), puts the cursor where it was and redraws the text. Back at
// the text as saved, the window counts as unchanged again.
void UndoChange(TIde& ide);
void RedoChange(TIde& ide);

// Puts the current window's cursor on the place (a line past the last is
// the last), scrolling only when it is not on view, and then so that
// `width` characters from it show (a match found, say); the text area is
// redrawn when the view moved or when `redraw` is set.
void ShowCursorAt(TIde& ide, TTextPos place, bool redraw, int width = 1);

// Puts `text` in the place of `count` characters of the current window's
// line from place `first` (count 0: inserts it there), the cursor just
// after it. Nothing changes when the line would grow past kMaxLineLength
// (false).
bool ReplaceInLine(TIde& ide, int first, int count, std::string_view text);

}  // namespace qide
