#include "app/editor/editor_commands.h"

#include <algorithm>
#include <optional>

#include "app/editor/clipboard_commands.h"
#include "app/editor/display.h"
#include "app/editor/editing.h"
#include "app/editor/window_text.h"

namespace qide {

void CutLine(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (ide.CutPasted) {
    ide.CutBuffer.clear();
    ide.CutPasted = false;
  }
  if (ide.CutCount() >= kMaxCutLines) {
    return;
  }
  ide.CutBuffer.push_back(w->CurrentLine());
  ClipboardTakesCutLines(ide);
  DeleteLine(ide, true);
}

void PasteLines(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || ide.CutBuffer.empty()) {
    return;
  }
  ide.CutPasted = true;
  std::string text;
  for (const std::string& line : ide.CutBuffer) {
    text += line;
    text += '\n';
  }
  const TTextPos here{w->CurLine, 1};
  const ChangeResult result = ChangeText(*w, {here, here}, text);
  ide.StatusNotice = RefusalText(result);
  DrawTextArea(ide);
}

void ShowCursorAt(TIde& ide, TTextPos place, bool redraw, int width) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const TEditGeometry g = EditGeometry(ide);
  const int line = std::clamp(place.Line, 1, static_cast<int>(w->LineCount));
  const int pos = std::max(place.Pos, 1);
  const int16_t top = w->TopLine;
  const int16_t scroll = w->HScroll;
  if (line < w->TopLine || line >= w->TopLine + g.V()) {
    // Off the view: the line comes to the middle of it.
    w->TopLine = static_cast<int16_t>(std::max(line - g.V() / 2, 1));
  }
  w->CurLine = static_cast<uint16_t>(line);
  w->CurRow = static_cast<int16_t>(line - w->TopLine + 1);
  const int last = pos + std::max(width, 1) - 1;
  if (pos - w->HScroll < 1 || last - w->HScroll > g.TextWidth()) {
    // As little as shows all of it; its start, when it is wider than the view.
    w->HScroll = static_cast<int16_t>(std::min(std::max(last - g.TextWidth(), 0), pos - 1));
  }
  w->CurX = static_cast<int16_t>(pos - w->HScroll);
  if (redraw || w->TopLine != top || w->HScroll != scroll) {
    DrawTextArea(ide);
  }
}

bool ReplaceInLine(TIde& ide, int first, int count, std::string_view text) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return false;
  }
  const std::string& line = w->CurrentLine();
  const size_t from = static_cast<size_t>(std::clamp(first, 1, static_cast<int>(line.size()) + 1) - 1);
  const size_t gone = std::min(static_cast<size_t>(std::max(count, 0)), line.size() - from);
  const TTextPos start{w->CurLine, static_cast<int>(from) + 1};
  const ChangeResult result = ChangeText(*w, {start, {w->CurLine, static_cast<int>(from + gone) + 1}}, text);
  if (result != ChangeResult::kChanged && result != ChangeResult::kUnchanged) {
    return false;
  }
  const int row = w->CurRow + 1;
  const int16_t scroll = w->HScroll;
  ShowCursorAt(ide, {w->CurLine, static_cast<int>(from + text.size()) + 1}, false);
  if (w->HScroll == scroll) {
    DrawEditLine(ide, row, w->CurrentLine());  // the view did not move: the one row
  }
  return true;
}

namespace {

// One step back or forward in the current window's history: the text as it
// was or will be, the cursor where the change was, and the changed flag
// from whether that is the text on disk.
void moveInHistory(TIde& ide, std::optional<TTextPos> (TUndoHistory::*move)(std::vector<std::string>&)) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (const auto cursor = (w->Undo.*move)(w->Lines)) {
    w->LineCount = static_cast<uint16_t>(w->Lines.size());
    w->Modified = !w->Undo.AtSavedPoint();
    ShowCursorAt(ide, *cursor, true);
  }
}

}  // namespace

void UndoChange(TIde& ide) {
  moveInHistory(ide, &TUndoHistory::Undo);
}

void RedoChange(TIde& ide) {
  moveInHistory(ide, &TUndoHistory::Redo);
}

}  // namespace qide
