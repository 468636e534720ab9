#include "app/editor/mouse_editing.h"

#include <algorithm>
#include <string>

#include "app/editor/display.h"
#include "app/editor/editing.h"
#include "app/editor/selection.h"
#include "app/editor/words.h"

namespace qide {
namespace {

// The text area: rows 2 .. Rows - 2, and the columns the cursor can stand
// in, 2 .. Cols - 1 (the last of them just after the last shown character).
constexpr int kFirstTextRow = 2;
constexpr int kFirstTextCol = 2;

// The line on view's edge as the drag's target: brings it on view first so
// that ShowCursorAt scrolls by one line, not to the middle.
void scrollTo(TIde& ide, TEditWindow& w, int line) {
  const int rows = EditGeometry(ide).V();
  if (line < w.TopLine) {
    w.TopLine = static_cast<int16_t>(line);
  } else if (line >= w.TopLine + rows) {
    w.TopLine = static_cast<int16_t>(line - rows + 1);
  } else {
    return;
  }
  w.CurRow = static_cast<int16_t>(w.CurLine - w.TopLine + 1);
  DrawTextArea(ide);
}

void moveTo(TIde& ide, TEditWindow& w, TTextPos place) {
  scrollTo(ide, w, place.Line);
  MoveCursorTo(ide, place);
}

}  // namespace

std::optional<TTextPos> PlaceOfCell(const TIde& ide, int col, int row, bool beyond) {
  const TEditWindow* w = ide.Current();
  if (!w) {
    return std::nullopt;
  }
  const TEditGeometry g = EditGeometry(ide);
  const int last_row = kFirstTextRow + g.V() - 1;
  const bool in_rows = row >= kFirstTextRow && row <= last_row;
  if (col < kFirstTextCol || col > g.MaxCurX() + 1 || (!in_rows && !beyond)) {
    return std::nullopt;
  }
  int line = w->TopLine + std::clamp(row, kFirstTextRow - 1, last_row + 1) - kFirstTextRow;
  line = std::clamp(line, 1, static_cast<int>(w->LineCount));
  const int length = static_cast<int>(w->Line(line).size());
  return TTextPos{line, std::min(w->HScroll + col - kFirstTextCol + 1, length + 1)};
}

bool MouseInText(TIde& ide, const TMouseEvent& event) {
  TEditWindow* w = ide.Current();
  if (!w || (event.Button != TMouseEvent::kLeft && event.Type != TMouseEvent::Kind::kRelease)) {
    return false;
  }
  using Kind = TMouseEvent::Kind;
  switch (event.Type) {
    case Kind::kPress: {
      const std::optional<TTextPos> place = PlaceOfCell(ide, event.Col, event.Row);
      if (!place) {
        return false;
      }
      if (event.Shift) {
        // Shift and a click (where the terminal lets it through) extends.
        AnchorSelection(*w);
      } else {
        ClearSelection(*w);
        w->DragFrom = *place;
      }
      moveTo(ide, *w, *place);
      DrawTextArea(ide);
      return true;
    }
    case Kind::kDrag: {
      if (!w->DragFrom) {
        return false;
      }
      const std::optional<TTextPos> place = PlaceOfCell(ide, event.Col, event.Row, true);
      if (!place) {
        return true;  // off to the side: the selection stays as it is
      }
      w->SelAnchor = *w->DragFrom;
      moveTo(ide, *w, *place);
      DrawTextArea(ide);
      return true;
    }
    case Kind::kRelease:
      if (!w->DragFrom) {
        return false;
      }
      w->DragFrom.reset();
      if (!HasSelection(*w)) {
        ClearSelection(*w);
      }
      return true;
    case Kind::kDoubleClick: {
      const std::optional<TTextPos> place = PlaceOfCell(ide, event.Col, event.Row);
      if (!place) {
        return false;
      }
      w->DragFrom.reset();
      const std::string& line = w->Line(place->Line);
      const TRowWord word = WordOrTextRunAt(line, static_cast<size_t>(place->Pos - 1));
      if (word.Start == word.End) {
        ClearSelection(*w);
        moveTo(ide, *w, *place);
      } else {
        w->SelAnchor = TTextPos{place->Line, static_cast<int>(word.Start) + 1};
        moveTo(ide, *w, {place->Line, static_cast<int>(word.End) + 1});
      }
      DrawTextArea(ide);
      return true;
    }
  }
  return false;
}

}  // namespace qide
