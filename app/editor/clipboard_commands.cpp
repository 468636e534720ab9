/*
 * Copies, cuts and pastes between the current window and the one clipboard kept in the IDE. Copy
 * and cut share copy(), which stores the text and may queue it for the terminal; cut then deletes
 * what was stored. WholeLines marks complete lines stored without their last break, which asText
 * adds again.
 */
#include "app/editor/clipboard_commands.h"

#include <algorithm>
#include <string>

#include "app/editor/display.h"
#include "app/editor/editing.h"
#include "app/editor/editor_commands.h"
#include "app/editor/selection.h"
#include "app/editor/selection_commands.h"
#include "app/editor/window_text.h"
#include "term/clipboard.h"

namespace qide {
namespace {

// What the clipboard holds as a text with its line breaks: whole lines end
// in one.
std::string asText(const TIde::TClipboard& clip) {
  return clip.WholeLines ? clip.Text + '\n' : clip.Text;
}

// The clipboard takes the selection, or the current line; true when it was
// the selection. The terminal's clipboard gets it too, written ahead of the
// next screen update.
bool copy(TIde& ide, const TEditWindow& w) {
  const bool selected = HasSelection(w);
  if (selected) {
    ide.Clipboard = {TextOfRange(w.Lines, SelectionRange(w)), false};
  } else {
    ide.Clipboard = {w.Line(w.CurLine), true};
  }
  if (!ide.Settings.Osc52) {
    return selected;
  }
  const std::string sequence = Osc52Sequence(asText(ide.Clipboard));
  // The IDE's clipboard is already filled here, so the text can still be pasted.
  if (sequence.empty()) {
    ide.StatusNotice = kTooLargeForTerminal;
  } else {
    ide.Screen.QueueText(sequence);
  }
  return selected;
}

}  // namespace

void CopyToClipboard(TIde& ide) {
  if (const TEditWindow* w = ide.Current()) {
    copy(ide, *w);
  }
}

void CutToClipboard(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (copy(ide, *w)) {
    DeleteSelection(ide);
  } else {
    DeleteLine(ide, true);
  }
}

void PasteClipboard(TIde& ide) {
  TEditWindow* w = ide.Current();
  // Empty text with WholeLines set is one blank line and does get pasted.
  if (!w || (ide.Clipboard.Text.empty() && !ide.Clipboard.WholeLines)) {
    return;
  }
  const std::string text = asText(ide.Clipboard);
  ChangeResult result = ChangeResult::kUnchanged;
  if (HasSelection(*w)) {
    const TTextRange range = SelectionRange(*w);
    result = ChangeText(*w, range, text);
    if (result == ChangeResult::kChanged) {
      ClearSelection(*w);
      ShowCursorAt(ide, EndOfText(range.Start, text), true);
    }
  } else if (ide.Clipboard.WholeLines) {
    // At column 1 the closing break pushes the current line down whole.
    const TTextPos here{w->CurLine, 1};
    result = ChangeText(*w, {here, here}, text);
    DrawTextArea(ide);
  } else {
    // The cursor may stand past the line's end: at 10 in a line of 3 characters, the text goes in
    // at 4.
    const TTextPos here{w->CurLine, std::min(w->Pos(), static_cast<int>(w->CurrentLine().size()) + 1)};
    result = ChangeText(*w, {here, here}, text);
    if (result == ChangeResult::kChanged) {
      ShowCursorAt(ide, EndOfText(here, text), true);
    }
  }
  ide.StatusNotice = RefusalText(result);
}

// Breaks go only between the lines, since WholeLines has asText add the last one. An empty buffer
// empties the clipboard.
void ClipboardTakesCutLines(TIde& ide) {
  std::string text;
  for (size_t i = 0; i < ide.CutBuffer.size(); ++i) {
    text += (i == 0 ? "" : "\n") + ide.CutBuffer[i];
  }
  ide.Clipboard = {text, !ide.CutBuffer.empty()};
}

}  // namespace qide
