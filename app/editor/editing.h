#pragma once

#include <cstdint>
#include <string_view>

#include "app/ide.h"

// The cursor and text commands of the editor. Each works on the current
// window and does nothing when none is open.
namespace qide {

// The window's geometry on the screen. A terminal too small for a text area
// is treated as the smallest one that has one (the drawing is clipped), so
// the arithmetic below never runs out of rows or columns.
struct TEditGeometry {
  int Cols;                                   // screen columns
  int Rows;                                   // screen rows
  int V() const { return Rows - 3; }          // text rows on view
  int P() const { return Rows - 5; }          // the page step
  int MaxCurX() const { return Cols - 2; }    // the rightmost cursor column
  int TextWidth() const { return Cols - 3; }  // where a placed cursor stops: one short of MaxCurX
};
inline constexpr int kMinEditCols = 4;
inline constexpr int kMinEditRows = 6;
TEditGeometry EditGeometry(const TIde& ide);

// Brings the cursor back onto the current line after a vertical move.
void FitCursor(TIde& ide, bool redraw);
// After the screen changed size: the cursor keeps its line and column, and
// the view scrolls only as far as it must to keep the cursor on it. The
// thumb counts as not drawn (the window is drawn anew).
void FitWindowToScreen(const TIde& ide, TEditWindow& w);
// The mouse wheel: the current window's view moves `lines` lines (up when
// negative), down no further than the last line at the bottom row. When the
// view leaves the cursor behind, the cursor comes along to the nearest row
// on view, at the column it had when the wheel began to move it (or the end
// of a shorter line).
void ScrollView(TIde& ide, int lines);
inline constexpr int kWheelLines = 3;
void ScrollUpOne(TIde& ide);
void ScrollDownOne(TIde& ide);

void CursorUp(TIde& ide);
void CursorDown(TIde& ide);
void CursorLeft(TIde& ide);
void CursorRight(TIde& ide);
void CursorHome(TIde& ide);
void CursorEnd(TIde& ide);
void PageUp(TIde& ide);
void PageDown(TIde& ide);
// Ctrl-Left / Ctrl-Right: a word left or right (app/editor/words.h).
void WordLeft(TIde& ide);
void WordRight(TIde& ide);
// Ctrl-Home / Ctrl-End: the start of the text, the end of its last line.
void TextStart(TIde& ide);
void TextEnd(TIde& ide);
// The cursor on `place` of the current window's text (held to the text),
// the view scrolled only as far as it must.
void MoveCursorTo(TIde& ide, TTextPos place);

// In overwrite mode (Insert toggles it) a typed character replaces the one
// at the cursor; at the end of the line it is added.
void InsertChar(TIde& ide, uint8_t c);
void ToggleOverwrite(TIde& ide);

// A change of the window's text through the text-change layer
// (app/editor/window_text.h); a change the layer refused tells the user why
// on the status line. True when the text changed.
bool ChangeWindowText(TIde& ide, TEditWindow& w, TTextRange range, std::string_view text);
void InsertTab(TIde& ide);
void DeleteChar(TIde& ide);
void BackspaceKey(TIde& ide);
void NewLine(TIde& ide);
// Removes the current line; the last line (and an only line) is emptied
// instead, so a document never has fewer than one line. With redraw, CurX
// is pulled back to the new line's end and the text area drawn again.
void DeleteLine(TIde& ide, bool redraw);

}  // namespace qide
