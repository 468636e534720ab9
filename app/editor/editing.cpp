#include "app/editor/editing.h"

#include <algorithm>
#include <string>

#include "app/editor/display.h"
#include "app/editor/editor_commands.h"
#include "app/editor/selection.h"
#include "app/editor/selection_commands.h"
#include "app/editor/window_text.h"
#include "app/editor/words.h"

namespace qide {
namespace {

// Sums are worked out in int and narrowed only when stored; lines up to 10000 and columns around
// 256 fit in 16 bits.
int16_t I16(int v) {
  return static_cast<int16_t>(v);
}

// Signed, so that comparisons with Pos() and subtractions don't turn unsigned.
int Length(const std::string& s) {
  return static_cast<int>(s.size());
}

// Enough only while HScroll and the other rows are unchanged. Text row 1 is screen row 2, below
// the frame, hence the + 1.
void RedrawRow(TIde& ide, TEditWindow& w) {
  DrawEditLine(ide, w.CurRow + 1, w.CurrentLine());
}

// The cursor at position `pos` of its line, scrolled so that it shows:
// HScroll is pos - (Cols - 3) when that is positive, and then the cursor
// stands in column Cols - 3.
void PlaceAt(TEditWindow& w, const TEditGeometry& g, int pos) {
  w.HScroll = I16(std::max(pos - g.TextWidth(), 0));
  w.CurX = I16(w.HScroll > 0 ? g.TextWidth() : pos);
}

// The place in the line a vertical move aims at: the one the run of them
// began from, while the cursor is where the last of them left it.
int wantedColumn(const TEditWindow& w) {
  return CursorPlace(w) == w.VerticalPlace ? w.VerticalColumn : w.Pos();
}

// After a vertical move: the cursor on its new line at `column`, or the end
// of a shorter line.
void fitToColumn(TIde& ide, TEditWindow& w, int column, bool redraw) {
  const TEditGeometry g = EditGeometry(ide);
  const int pos = std::min(column, Length(w.CurrentLine()) + 1);
  if (pos > w.Pos()) {
    if (pos - w.HScroll <= g.MaxCurX()) {
      w.CurX = I16(pos - w.HScroll);
    } else {
      PlaceAt(w, g, pos);
      redraw = true;
    }
  }
  FitCursor(ide, redraw);
  // A column past any line's end is how Backspace asks for the end of the
  // line above: no column a later move should go back to.
  const bool real_column = column <= static_cast<int>(kMaxLineBuffer);
  w.VerticalPlace = real_column ? CursorPlace(w) : TTextPos{0, 0};
  w.VerticalColumn = column;
}

}  // namespace

TEditGeometry EditGeometry(const TIde& ide) {
  return TEditGeometry{std::max<int>(ide.Screen.ScreenCols, kMinEditCols),
                       std::max<int>(ide.Screen.ScreenRows, kMinEditRows)};
}

// Brings a cursor beyond the line's end to just after its last character. Callers may therefore
// set CurX too large on purpose and let this correct it.
void FitCursor(TIde& ide, bool redraw) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const TEditGeometry g = EditGeometry(ide);
  const int length = Length(w->CurrentLine());
  if (w->Pos() > length) {
    w->CurX = I16(length + 1);
    // CurX holds the whole position here, not yet reduced by HScroll. With a text width of 77 and
    // a line of 100 characters, position 101 becomes HScroll 24 and CurX 77.
    if (w->HScroll > 0 || w->CurX > g.MaxCurX()) {
      PlaceAt(*w, g, w->CurX);
      redraw = true;
    }
  }
  if (redraw) {
    DrawTextArea(ide);
  }
}

void FitWindowToScreen(const TIde& ide, TEditWindow& w) {
  const TEditGeometry g = EditGeometry(ide);
  if (w.CurRow > g.V()) {
    w.CurRow = I16(g.V());
    w.TopLine = I16(w.CurLine - g.V() + 1);
  }
  if (w.CurX > g.MaxCurX()) {
    // As far right as the cursor goes, as typing leaves it.
    const int pos = w.Pos();
    w.CurX = I16(g.MaxCurX());
    w.HScroll = I16(pos - g.MaxCurX());
  }
  // The old thumb row may be a frame or status cell now.
  w.ThumbRow = 0;
}

void ScrollView(TIde& ide, int lines) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const TEditGeometry g = EditGeometry(ide);
  // The top line that puts the last line on the bottom row: 100 lines with V() 22 give 79. A short
  // document gives 1.
  const int last_top = std::max(w->LineCount - g.V() + 1, 1);
  int top = w->TopLine;
  if (lines < 0) {
    top = std::max(top + lines, 1);
  } else if (top < last_top) {
    // A view paged further down than this stays where it is.
    top = std::min(top + lines, last_top);
  }
  if (top == w->TopLine) {
    return;
  }
  const TTextPos place = CursorPlace(*w);
  // While the cursor is still where the last scroll left it, the remembered column is used. From
  // column 40, a 10-character line puts the cursor at 11, and a longer line later brings it back
  // to 40.
  const int column = place == w->WheelPlace ? w->WheelColumn : place.Pos;
  w->TopLine = I16(top);
  // The cursor keeps its line while that is still in view; otherwise it takes the nearest visible
  // line.
  const int line =
      std::clamp<int>(w->CurLine, top, std::min(top + g.V() - 1, static_cast<int>(w->LineCount)));
  if (line != w->CurLine) {
    w->CurLine = static_cast<uint16_t>(line);
    const int pos = std::min(column, Length(w->CurrentLine()) + 1);
    if (pos - w->HScroll < 1 || pos - w->HScroll > g.MaxCurX()) {
      PlaceAt(*w, g, pos);
    } else {
      w->CurX = I16(pos - w->HScroll);
    }
  }
  w->CurRow = I16(w->CurLine - top + 1);
  w->WheelPlace = CursorPlace(*w);
  w->WheelColumn = column;
  DrawTextArea(ide);
}

// Leaves CurLine and CurRow alone, so the caller must already have moved CurLine up by one.
void ScrollUpOne(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || w->TopLine == 1) {
    return;
  }
  --w->TopLine;
  DrawTextArea(ide);
}

void ScrollDownOne(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || w->TopLine + EditGeometry(ide).P() == w->LineCount) {
    return;
  }
  ++w->TopLine;
  DrawTextArea(ide);
}

void CursorUp(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || w->CurLine <= 1) {
    return;
  }
  const int column = wantedColumn(*w);
  --w->CurLine;
  if (w->CurRow > 1) {
    --w->CurRow;
  } else {
    ScrollUpOne(ide);
  }
  fitToColumn(ide, *w, column, false);
}

void CursorDown(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || w->CurLine >= w->LineCount) {
    return;
  }
  const int column = wantedColumn(*w);
  ++w->CurLine;
  if (w->CurRow < EditGeometry(ide).V()) {
    ++w->CurRow;
  } else {
    ScrollDownOne(ide);
  }
  fitToColumn(ide, *w, column, false);
}

void CursorLeft(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (w->CurX > 1) {
    --w->CurX;
  } else if (w->HScroll > 0) {
    --w->HScroll;
    DrawTextArea(ide);
  }
}

void CursorRight(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || w->Pos() >= Length(w->CurrentLine()) + 1) {
    return;
  }
  const TEditGeometry g = EditGeometry(ide);
  // The cursor moves until it reaches the right limit, then the text moves under it. With 80
  // columns HScroll goes no further than 177.
  if (w->CurX < g.MaxCurX()) {
    ++w->CurX;
  } else if (w->CurX == g.MaxCurX() && w->HScroll < 257 - g.Cols) {
    ++w->HScroll;
    DrawTextArea(ide);
  }
}

void CursorHome(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  w->CurX = 1;
  if (w->HScroll > 0) {
    w->HScroll = 0;
    DrawTextArea(ide);
  }
}

void CursorEnd(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  // Read before PlaceAt overwrites HScroll: a view that returns to 0 needs a redraw too.
  const bool was_scrolled = w->HScroll > 0;
  PlaceAt(*w, EditGeometry(ide), Length(w->CurrentLine()) + 1);
  if (w->HScroll > 0 || was_scrolled) {
    DrawTextArea(ide);
  }
}

void PageUp(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const int p = EditGeometry(ide).P();
  const int column = wantedColumn(*w);
  if (w->CurLine > p) {
    w->TopLine = I16(w->TopLine - p);
    w->CurLine = static_cast<uint16_t>(w->CurLine - p);
    if (w->TopLine < 1) {
      w->TopLine = 1;
      w->CurRow = I16(w->CurLine);
    }
    fitToColumn(ide, *w, column, true);
  } else if (w->TopLine > 1) {
    w->CurLine = 1;
    w->CurRow = 1;
    w->TopLine = 1;
    fitToColumn(ide, *w, column, true);
  } else {
    w->CurLine = 1;
    w->CurRow = 1;
    fitToColumn(ide, *w, column, false);
  }
}

void PageDown(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const int p = EditGeometry(ide).P();
  const int column = wantedColumn(*w);
  if (w->CurLine + p > w->LineCount) {
    // The last line comes to the cursor's row.
    const int top = w->LineCount - w->CurRow + 1;
    if (top == w->TopLine) {
      return;
    }
    w->TopLine = I16(top);
    w->CurLine = w->LineCount;
  } else {
    w->TopLine = I16(w->TopLine + p);
    w->CurLine = static_cast<uint16_t>(w->CurLine + p);
  }
  fitToColumn(ide, *w, column, true);
}

void MoveCursorTo(TIde& ide, TTextPos place) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const int line = std::clamp(place.Line, 1, static_cast<int>(w->LineCount));
  place = {line, std::clamp(place.Pos, 1, Length(w->Line(line)) + 1)};
  ShowCursorAt(ide, place, false);
}

void WordLeft(TIde& ide) {
  if (const TEditWindow* w = ide.Current()) {
    MoveCursorTo(ide, WordLeftOf(*w, CursorPlace(*w)));
  }
}

void WordRight(TIde& ide) {
  if (const TEditWindow* w = ide.Current()) {
    MoveCursorTo(ide, WordRightOf(*w, CursorPlace(*w)));
  }
}

void TextStart(TIde& ide) {
  MoveCursorTo(ide, {1, 1});
}

void TextEnd(TIde& ide) {
  if (const TEditWindow* w = ide.Current()) {
    MoveCursorTo(ide, {w->LineCount, Length(w->Line(w->LineCount)) + 1});
  }
}

namespace {

// A change of the current window's text; a refused one tells the user why
// on the status line.
bool change(TIde& ide, TEditWindow& w, TTextRange range, std::string_view text) {
  const ChangeResult result = ChangeText(w, range, text);
  if (result == ChangeResult::kLineTooLong || result == ChangeResult::kTooManyLines) {
    ide.StatusNotice = RefusalText(result);
  }
  return result == ChangeResult::kChanged;
}

TTextPos at(int line, size_t index) {
  return {line, static_cast<int>(index) + 1};
}

// The cursor `n` characters on after an insertion, scrolling sideways
// from the rightmost column; then the row (or the area, when it scrolled)
// is drawn again.
void advance(TIde& ide, TEditWindow& w, int n) {
  const int max_x = EditGeometry(ide).MaxCurX();
  bool scrolled = false;
  for (int i = 0; i < n; ++i) {
    if (w.CurX >= max_x) {
      ++w.HScroll;
      scrolled = true;
    } else {
      ++w.CurX;
    }
  }
  if (scrolled) {
    DrawTextArea(ide);
  } else {
    RedrawRow(ide, w);
  }
}

// Puts `text` (no line break) in at the cursor, which moves past it; a
// cursor beyond the end of the line appends.
void insertAtCursor(TIde& ide, TEditWindow& w, std::string_view text) {
  const size_t index = std::min(static_cast<size_t>(std::max(w.Pos() - 1, 0)), w.CurrentLine().size());
  if (change(ide, w, {at(w.CurLine, index), at(w.CurLine, index)}, text)) {
    advance(ide, w, static_cast<int>(text.size()));
  }
}

// Typing, Enter and Tab with a selection put their text in its place: the
// selection goes first, in the same step. False when it could not go.
bool clearSelection(TIde& ide) {
  const TEditWindow* w = ide.Current();
  return !w || !HasSelection(*w) || (DeleteSelection(ide) && !HasSelection(*w));
}

}  // namespace

void InsertChar(TIde& ide, uint8_t c) {
  // A selection goes first; typing then takes its place.
  if (!clearSelection(ide)) {
    return;
  }
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const char ch = static_cast<char>(c);
  const size_t index = static_cast<size_t>(std::max(w->Pos() - 1, 0));
  // Pasted text is put in whatever the mode: it is text, not typing over.
  if (ide.Overwrite && !ide.Keyboard.KeyPasted && index < w->CurrentLine().size()) {
    if (change(ide, *w, {at(w->CurLine, index), at(w->CurLine, index + 1)}, std::string_view(&ch, 1))) {
      advance(ide, *w, 1);
    }
    return;
  }
  insertAtCursor(ide, *w, std::string_view(&ch, 1));
}

bool ChangeWindowText(TIde& ide, TEditWindow& w, TTextRange range, std::string_view text) {
  return change(ide, w, range, text);
}

void ToggleOverwrite(TIde& ide) {
  ide.Overwrite = !ide.Overwrite;
}

void InsertTab(TIde& ide) {
  if (const TEditWindow* w = ide.Current(); w && SelectionSpansLines(*w)) {
    IndentLines(ide, false);
    return;
  }
  if (!clearSelection(ide)) {
    return;
  }
  if (TEditWindow* w = ide.Current()) {
    insertAtCursor(ide, *w, std::string(ide.Settings.TabSpaces, ' '));
  }
}

void DeleteLine(TIde& ide, bool redraw) {
  TEditWindow* w = ide.Current();
  if (!w || w->LineCount == 0) {
    return;
  }
  const int line = w->CurLine;
  if (w->LineCount == 1 || line >= w->LineCount) {
    change(ide, *w, {{line, 1}, at(line, w->CurrentLine().size())}, "");
  } else {
    change(ide, *w, {{line, 1}, {line + 1, 1}}, "");
  }
  if (redraw) {
    const int length = Length(w->CurrentLine());
    if (length + 1 < w->CurX) {
      w->CurX = I16(length + 1);
    }
    DrawTextArea(ide);
  }
}

void DeleteChar(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || DeleteSelection(ide)) {
    return;
  }
  const std::string& line = w->CurrentLine();
  const int length = Length(line);
  if (w->Pos() <= length) {
    if (change(ide, *w, {CursorPlace(*w), {w->CurLine, w->Pos() + 1}}, "")) {
      RedrawRow(ide, *w);
    }
  } else if (length == 0) {
    DeleteLine(ide, true);
  } else if (w->CurLine < w->LineCount) {
    // The next line is joined as it is, without trimming.
    if (change(ide, *w, {at(w->CurLine, line.size()), {w->CurLine + 1, 1}}, "")) {
      DrawTextArea(ide);
    }
  }
}

void BackspaceKey(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || DeleteSelection(ide)) {
    return;
  }
  const TEditGeometry g = EditGeometry(ide);
  if (w->CurLine > 1 && w->CurrentLine().empty()) {
    DeleteLine(ide, true);
    w->CurX = 256;  // FitCursor brings it to the end of the line above
    CursorUp(ide);
    return;
  }
  if (w->CurLine > 1 && w->CurX == 1 && w->HScroll == 0) {
    const std::string& above = w->Line(w->CurLine - 1);
    const std::string& current = w->CurrentLine();
    // The joined part loses its trailing spaces. The cursor goes to the
    // join, counted from the length of the line above: when the joined part
    // was only spaces FitCursor has already scrolled, and CurX no longer
    // tells where the join is.
    const int join = Length(above) + 1;
    // Joined to the line above, the last line stays as an empty one, as
    // Ctrl-Y leaves it.
    const bool last = w->CurLine == w->LineCount;
    const std::string joined = current.substr(0, current.find_last_not_of(' ') + 1) + (last ? "\n" : "");
    if (!change(ide, *w, {at(w->CurLine - 1, above.size()), at(w->CurLine, current.size())}, joined)) {
      w->CurX = 255;
      CursorUp(ide);
      return;
    }
    w->CurX = I16(join);
    CursorUp(ide);
    PlaceAt(*w, g, join);
    DrawTextArea(ide);
    return;
  }
  const size_t before = static_cast<size_t>(std::max(w->Pos() - 2, 0));
  const bool inside = before < w->CurrentLine().size();
  if (w->CurX > 1) {
    if (inside) {
      change(ide, *w, {at(w->CurLine, before), at(w->CurLine, before + 1)}, "");
    }
    --w->CurX;
    RedrawRow(ide, *w);
  } else if (w->HScroll > 0) {
    if (inside) {
      change(ide, *w, {at(w->CurLine, before), at(w->CurLine, before + 1)}, "");
    }
    --w->HScroll;
    DrawTextArea(ide);
  }
}

void NewLine(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || !clearSelection(ide)) {
    return;
  }
  const TEditGeometry g = EditGeometry(ide);
  const std::string& a = w->CurrentLine();
  int indent = 1;
  // Pasted lines bring their own indentation.
  if (ide.Settings.AutoIndent && !ide.Keyboard.KeyPasted) {
    indent = 1 + static_cast<int>(std::min(a.find_first_not_of(' '), a.size()));
  }
  // The line keeps what is before the cursor without its trailing spaces;
  // the new line gets the indentation and the rest without the spaces
  // around it.
  const size_t cut = std::min(static_cast<size_t>(std::max(w->Pos() - 1, 0)), a.size());
  const size_t kept = a.find_last_not_of(' ', cut == 0 ? std::string::npos : cut - 1);
  const size_t head = cut == 0 || kept == std::string::npos ? 0 : kept + 1;
  const size_t rest = a.find_first_not_of(' ', cut);
  const size_t rest_end = a.find_last_not_of(' ') + 1;
  std::string text = "\n" + std::string(static_cast<size_t>(indent - 1), ' ');
  size_t end = a.size();
  if (rest != std::string::npos && rest_end == a.size()) {
    end = rest;  // the rest stays where it is: only the break goes in
  } else if (rest != std::string::npos) {
    text += a.substr(rest, rest_end - rest);
  }
  if (!change(ide, *w, {at(w->CurLine, head), at(w->CurLine, end)}, text)) {
    return;
  }
  ++w->CurLine;
  w->HScroll = 0;
  w->CurX = I16(indent);
  if (indent > g.TextWidth()) {
    w->HScroll = I16(indent - g.TextWidth());
    w->CurX = I16(g.TextWidth());
  }
  if (w->CurRow < g.V() - 1) {
    ++w->CurRow;
    DrawTextArea(ide);
  } else {
    ScrollDownOne(ide);
  }
}

}  // namespace qide
