#include "app/editor/display.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/editor/document.h"
#include "app/editor/editing.h"
#include "app/editor/search.h"
#include "app/editor/selection.h"
#include "app/language/live_check.h"
#include "support/strings.h"
#include "ui/menu_box.h"

namespace qide {
namespace {

constexpr uint8_t kDoubleFrame = 2;

void PutTrackCell(TOutput& s, int row) {
  s.DrawText(s.ScreenCols, row, kWindowFrameAttr, std::string(1, static_cast<char>(kScrollTrackChar)));
}

// The text is drawn in columns 2 to Cols - 1: the cursor reaches column
// Cols - 1 (CurX up to MaxCurX), so the character under it there is shown.
int shownWidth(const TOutput& s) {
  return std::clamp(s.ScreenCols - 2, 0, 255);
}

// Writes the visible part of the token at the cursor: the first HScroll
// characters of the row are skipped, and nothing goes past column Cols - 1.
// A control byte from the file is kept in its cell like any other; the
// screen shows it by its picture.
void EmitToken(TOutput& s, THighlightScan& scan, int hscroll) {
  std::string_view token = scan.Token;
  const int hidden = std::clamp(hscroll - scan.VisibleCol + 1, 0, static_cast<int>(token.size()));
  scan.VisibleCol += hidden;
  token.remove_prefix(static_cast<size_t>(hidden));
  const int room = shownWidth(s) + 2 - s.CursorCol;
  if (room <= 0 || token.empty()) {
    return;
  }
  token = token.substr(0, static_cast<size_t>(room));
  const int col = s.CursorCol;
  const int row = s.CursorRow;
  s.DrawText(col, row, s.ColorAttr, token);
  s.MoveCursor(col + static_cast<int>(token.size()), row);
}

void DrawColoured(TIde& ide, int row, std::string_view text, int hscroll) {
  TOutput& s = ide.Screen;
  if (row < 1 || row > s.ScreenRows) {
    return;
  }
  THighlightScan scan(text);
  s.MoveCursor(2, row);
  // A row without tokens is erased in the normal colour, not in whatever
  // colour was left from before.
  s.ChangeColor(ide.Settings.SynNormal);
  for (TokenClass token = scan.NextToken(); token != TokenEnd; token = scan.NextToken()) {
    s.ChangeColor(TokenColor(ide.Settings, token));
    EmitToken(s, scan, hscroll);
  }
  s.EraseToLineEnd();
  PutTrackCell(s, row);
}

// The token of the last check's error, over the row just drawn, where the
// row shows it: past the end of the line it is a marked blank.
void DrawMark(TIde& ide, const TEditWindow& w, int row, std::string_view text, const TErrorSpan& mark) {
  const int width = shownWidth(ide.Screen);
  for (int pos = mark.Start; pos < std::max(mark.End, mark.Start + 1); ++pos) {
    const int column = pos - w.HScroll;
    if (column < 1 || column > width) {
      continue;
    }
    const size_t at = static_cast<size_t>(pos - 1);
    const char c = at < text.size() ? text[at] : ' ';
    ide.Screen.DrawText(column + 1, row, kErrorMarkAttr, std::string_view(&c, 1));
  }
}

// Every error of the last check on the row: the first, and those a check
// that goes on after an error found.
void DrawErrorMark(TIde& ide, const TEditWindow& w, int row, std::string_view text) {
  const int line = w.TopLine + row - 2;
  if (const std::optional<TErrorSpan> mark = ErrorSpan(ide, w); mark && mark->Line == line) {
    DrawMark(ide, w, row, text, *mark);
  }
  if (w.Check.Errors.empty()) {
    return;
  }
  for (const TShownError& e : ErrorSpans(ide, w)) {
    if (e.Span.Line == line) {
      DrawMark(ide, w, row, text, e.Span);
    }
  }
}

// The selected part of the row, over its colours: the characters of the
// line, and past its end one blank for the line break when the selection
// goes on to the next line.
void DrawSelection(TIde& ide, const TEditWindow& w, int row, std::string_view text) {
  if (!HasSelection(w)) {
    return;
  }
  const TTextRange range = SelectionRange(w);
  const int line = w.TopLine + row - 2;
  if (line < range.Start.Line || line > range.End.Line) {
    return;
  }
  const int length = static_cast<int>(text.size());
  const int from = line == range.Start.Line ? range.Start.Pos : 1;
  const int to = line == range.End.Line ? range.End.Pos : length + 2;  // up to, not including
  // Clipped to the columns the cursor reaches.
  const int first = std::max(from, w.HScroll + 1);
  const int last = std::min(to - 1, w.HScroll + EditGeometry(ide).MaxCurX());
  if (first > last) {
    return;
  }
  std::string cells;
  for (int pos = first; pos <= last; ++pos) {
    cells += pos <= length ? text[static_cast<size_t>(pos - 1)] : ' ';
  }
  ide.Screen.DrawText(first - w.HScroll + 1, row, ide.Settings.SynSelect, cells);
}

// Every match on the row of the text Find found, in the search colour,
// clipped to the columns the cursor reaches.
void DrawSearchMarks(TIde& ide, const TEditWindow& w, int row, std::string_view text) {
  const std::string_view needle = w.SearchMarks;
  if (needle.empty()) {
    return;
  }
  const int lo = w.HScroll + 1;
  const int hi = w.HScroll + EditGeometry(ide).MaxCurX();
  for (size_t at = FindInLine(text, needle, 0); at != std::string_view::npos;
       at = FindInLine(text, needle, at + needle.size())) {
    const int first = std::max(static_cast<int>(at) + 1, lo);
    const int last = std::min(static_cast<int>(at + needle.size()), hi);
    if (first <= last) {
      ide.Screen.DrawText(first - w.HScroll + 1, row, ide.Settings.SynSearch,
                          text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
    }
  }
}

// `w` is the window the row belongs to (none for a row of no window).
void DrawRow(TIde& ide, const TEditWindow* w, int row, std::string_view text, int hscroll) {
  if (ide.Settings.SyntaxHighlight) {
    DrawColoured(ide, row, text, hscroll);
  } else {
    const size_t skip = static_cast<size_t>(std::max(hscroll, 0));
    const std::string_view shown = skip < text.size() ? text.substr(skip) : std::string_view();
    ide.Screen.DrawText(2, row, ide.Settings.SynNormal,
                        PadRight(shown, static_cast<uint8_t>(shownWidth(ide.Screen)), ' '));
  }
  if (w != nullptr) {
    DrawSearchMarks(ide, *w, row, text);
    DrawSelection(ide, *w, row, text);
    DrawErrorMark(ide, *w, row, text);
  }
}

std::string_view LineText(const TEditWindow& w, int n) {
  return n >= 1 && n <= w.LineCount ? std::string_view(w.Line(n)) : std::string_view();
}

// Rows 2 .. Rows-2: the lines from TopLine on, empty past the last line.
void DrawRows(TIde& ide, const TEditWindow& w) {
  const int rows = ide.Screen.ScreenRows - 3;
  for (int i = 0; i < rows; ++i) {
    DrawRow(ide, &w, i + 2, LineText(w, w.TopLine + i), w.HScroll);
  }
}

}  // namespace

uint8_t TokenColor(const TIdeSettings& settings, TokenClass token) {
  switch (token) {
    case TokenString:
    case TokenCharCode:
      return settings.SynCharStr;
    case TokenComment:
      return settings.SynComment;
    case TokenNumber:
      return settings.SynNumber;
    case TokenKeyword:
    case TokenOperator:
      return settings.SynKeyword;
    case TokenHex:
      return settings.SynHex;
    case TokenNormal:
    case TokenEnd:
      break;
  }
  return settings.SynNormal;
}

std::string WindowTitle(const TEditWindow& w, int slot, int width) {
  std::string title = FileMessageText(" ", w.FileName, " [" + IntToText(slot) + "] ", width);
  // A frame too narrow even for the shortened name shows what fits.
  title.resize(std::min(title.size(), static_cast<size_t>(std::max(width, 0))));
  return title;
}

void DrawEditWindow(TIde& ide, int slot) {
  if (slot < 1 || slot > kMaxWindows || !ide.Windows[slot]) {
    return;
  }
  TEditWindow& w = *ide.Windows[slot];
  TOutput& s = ide.Screen;
  if (!w.Box) {
    w.Box = std::make_unique<TMenuBox>(s);
  }
  TMenuBox& box = *w.Box;
  box.FrameStyle = kDoubleFrame;
  box.Raised = false;
  box.FrameColor = kWindowFrameAttr;
  box.TitleColor = kWindowTitleAttr;
  box.Shadow = false;
  box.Title = WindowTitle(w, slot, s.ScreenCols - 2);  // between the corners
  box.Open(1, 1, s.ScreenCols, s.ScreenRows - 1);
  for (int y = 2; y <= s.ScreenRows - 2; ++y) {
    PutTrackCell(s, y);
  }
  DrawRows(ide, w);
}

void DrawTextArea(TIde& ide) {
  if (const TEditWindow* w = ide.Current()) {
    DrawRows(ide, *w);
  }
}

void DrawEditLine(TIde& ide, int row, std::string_view text) {
  const TEditWindow* w = ide.Current();
  DrawRow(ide, w, row, text, w ? w->HScroll : 0);
}

void DrawHighlighted(TIde& ide, int row, std::string_view text) {
  const TEditWindow* w = ide.Current();
  DrawColoured(ide, row, text, w ? w->HScroll : 0);
}

void DrawTextLine(TIde& ide, int line) {
  const TEditWindow* w = ide.Current();
  if (w == nullptr || line < w->TopLine || line - w->TopLine >= EditGeometry(ide).V()) {
    return;
  }
  DrawRow(ide, w, line - w->TopLine + 2, LineText(*w, line), w->HScroll);
}

}  // namespace qide
