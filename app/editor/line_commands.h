#pragma once

#include "app/ide.h"

// Commands that change a word or whole lines at the cursor, each one undo
// step through the text-change layer.
namespace qide {

// Ctrl-Backspace / Ctrl-W: the text from the start of the word before the
// cursor (app/editor/words.h) up to the cursor goes; at the start of a line
// it joins the line to the one above, as Backspace does.
void DeleteWordLeft(TIde& ide);
// Ctrl-Delete: the text from the cursor up to the start of the next word
// goes; at the end of a line the next line is joined, as Delete does.
void DeleteWordRight(TIde& ide);

// Alt-Up / Alt-Down: the current line, or every line the selection touches,
// changes places with the line above or below; cursor and selection move
// with the text.
void MoveLinesUp(TIde& ide);
void MoveLinesDown(TIde& ide);

// Ctrl-D: a copy of the current line goes in below it, the cursor on the
// copy; with a selection, a copy of the selected text goes in just after it
// and the selection stays on the original.
void DuplicateLineOrSelection(TIde& ide);

}  // namespace qide
