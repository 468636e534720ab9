#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/line_end.h"
#include "app/editor/text_change.h"
#include "app/editor/text_pos.h"
#include "app/editor/undo.h"
#include "app/language/window_check.h"
#include "ui/menu_box.h"

// One open document: its lines, the cursor, the part of the text on view and
// the frame it is drawn in. The shell reads the cursor and view fields to
// show the position and the scroll thumb; the editor owns the rest.
namespace qide {

// After every command: CurLine == TopLine + CurRow - 1, HScroll >= 0, and
// Lines holds exactly LineCount texts (none after ClearLines).
struct TEditWindow {
  std::string FileName;  // the name it was opened or last saved under
  // The recovery copy whose text was opened instead of the file's; it is
  // removed once the window has been saved.
  std::string RecoveryCopy;
  bool Modified = false;
  LineEnd LineEnds = LineEnd::kLf;  // as the file was read; a save writes them so
  uint16_t LineCount = 1;
  uint16_t CurLine = 1;                              // 1..LineCount
  int16_t CurX = 1;                                  // cursor column in the text area; screen column CurX + 1
  int16_t CurRow = 1;                                // cursor row in the text area; screen row CurRow + 1
  int16_t HScroll = 0;                               // characters scrolled out to the left
  uint16_t ThumbRow = 3;                             // screen row of the scroll thumb as last drawn
  int16_t TopLine = 1;                               // line shown on the first text row
  std::vector<std::string> Lines = {std::string()};  // Lines[i - 1] is line i
  std::unique_ptr<TMenuBox> Box;                     // the frame; made by OpenWindow
  TUndoHistory Undo;                                 // the changes since the file was loaded
  bool ShowSaved = false;  // saved by a save command: while unchanged, the status line says so
  // Where the wheel last put the cursor, and the column it keeps the cursor
  // on while nothing else moves it.
  TTextPos WheelPlace{0, 0};
  int WheelColumn = 0;
  // Where Up, Down, PgUp or PgDn last put the cursor, and the place in the
  // line it wanted: while nothing else moves it, the next of them goes back
  // to that place on a line long enough.
  TTextPos VerticalPlace{0, 0};
  int VerticalColumn = 0;
  TWindowCheck Check;  // what the last check of the text found
  // Where the selection was started; the selection runs from here to the
  // cursor (app/editor/selection.h). None: no selection.
  std::optional<TTextPos> SelAnchor;
  // Where the left button went down in the text: a drag selects from here.
  // None while no drag of the text is under way.
  std::optional<TTextPos> DragFrom;
  // The text Find found last: its matches on view are drawn in the search
  // colour until the text changes or ESC is pressed. Empty: none.
  std::string SearchMarks;

  // The cursor's place in its line, 1-based: CurX + HScroll.
  int Pos() const { return CurX + HScroll; }
  std::string& Line(int n) { return Lines[static_cast<size_t>(n - 1)]; }
  const std::string& Line(int n) const { return Lines[static_cast<size_t>(n - 1)]; }
  std::string& CurrentLine() { return Line(CurLine); }
};

// A window's cursor as a place in its text.
inline TTextPos CursorPlace(const TEditWindow& w) {
  return {w.CurLine, w.Pos()};
}

}  // namespace qide
