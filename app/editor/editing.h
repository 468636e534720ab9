#pragma once

#include <cstdint>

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
// Word moves: to the start of the word before the cursor (from the start of
// a line, the end of the line above), and to the start of the next word
// (past the last one, the end of the line; from the end of a line, the
// start of the next one). Words are runs of identifier and number
// characters.
void CursorWordLeft(TIde& ide);
void CursorWordRight(TIde& ide);
// The start and the end of the whole text.
void CursorTextStart(TIde& ide);
void CursorTextEnd(TIde& ide);

void InsertChar(TIde& ide, uint8_t c);
void InsertTab(TIde& ide);
void DeleteChar(TIde& ide);
void BackspaceKey(TIde& ide);
void NewLine(TIde& ide);
// Removes the current line; the last line (and an only line) is emptied
// instead, so a document never has fewer than one line. With redraw, CurX
// is pulled back to the new line's end and the text area drawn again.
void DeleteLine(TIde& ide, bool redraw);

}  // namespace qide
