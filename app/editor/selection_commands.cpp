/*
 * Carries out the commands that make, end or use the current window's selection, which is nothing
 * more than an anchor in the window and the cursor. Extending it means setting the anchor and then
 * running the plain movement command. Deleting and indenting take the range first, hand one
 * replacement to ChangeText and move the cursor only once that has succeeded; a refusal goes to
 * StatusNotice.
 */
#include "app/editor/selection_commands.h"

#include <algorithm>
#include <string>

#include "app/editor/display.h"
#include "app/editor/editing.h"
#include "app/editor/editor_commands.h"
#include "app/editor/selection.h"
#include "app/editor/window_text.h"
#include "term/keys.h"

namespace qide {
namespace {

// Gives the command of the same key without Shift, or nullptr for any other key, which lets
// ExtendSelection leave before it sets an anchor.
void (*movementOf(uint8_t key))(TIde&) {
  switch (key) {
    case kScanShiftUp:
      return CursorUp;
    case kScanShiftDown:
      return CursorDown;
    case kScanShiftLeft:
      return CursorLeft;
    case kScanShiftRight:
      return CursorRight;
    case kScanShiftHome:
      return CursorHome;
    case kScanShiftEnd:
      return CursorEnd;
    case kScanShiftPgUp:
      return PageUp;
    case kScanShiftPgDn:
      return PageDown;
    case kScanShiftCtrlLeft:
      return WordLeft;
    case kScanShiftCtrlRight:
      return WordRight;
    case kScanShiftCtrlHome:
      return TextStart;
    case kScanShiftCtrlEnd:
      return TextEnd;
    default:
      break;
  }
  return nullptr;
}

// The position just after the line's last character, 1 for an empty line.
int lineEnd(const TEditWindow& w, int line) {
  return static_cast<int>(w.Line(line).size()) + 1;
}

}  // namespace

void ExtendSelection(TIde& ide, uint8_t key) {
  TEditWindow* w = ide.Current();
  const auto move = movementOf(key);
  if (!w || move == nullptr) {
    return;
  }
  // The anchor has to be set before the move; set afterwards, it would sit at the new cursor and
  // select nothing.
  AnchorSelection(*w);
  move(ide);
  DrawTextArea(ide);
}

void SelectAll(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  w->SelAnchor = TTextPos{1, 1};
  ShowCursorAt(ide, {w->LineCount, lineEnd(*w, w->LineCount)}, true);
}

bool EndSelection(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return false;
  }
  // An anchor at the cursor selects nothing: it goes without a word.
  const bool had = HasSelection(*w);
  ClearSelection(*w);
  if (had) {
    DrawTextArea(ide);
  }
  return had;
}

bool DeleteSelection(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || !HasSelection(*w)) {
    return false;
  }
  const TTextRange range = SelectionRange(*w);
  const ChangeResult result = ChangeText(*w, range, "");
  if (result == ChangeResult::kLineTooLong || result == ChangeResult::kTooManyLines) {
    ide.StatusNotice = RefusalText(result);
    // True although nothing was deleted: false is kept for having no selection.
    return true;
  }
  ClearSelection(*w);
  ShowCursorAt(ide, range.Start, true);
  return true;
}

bool SelectionSpansLines(const TEditWindow& w) {
  if (!HasSelection(w)) {
    return false;
  }
  const TTextRange range = SelectionRange(w);
  const int last = range.End.Pos == 1 ? range.End.Line - 1 : range.End.Line;
  return last > range.Start.Line;
}

void IndentLines(TIde& ide, bool unindent) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const TTextRange range = SelectionRange(*w);
  const int first = range.Start.Line;
  const int last =
      std::max(range.End.Pos == 1 && range.End.Line > first ? range.End.Line - 1 : range.End.Line, first);
  const size_t spaces = ide.Settings.TabSpaces;
  // Measured before the change so that the cursor can be shifted by what its line gains or loses:
  // 4 spaces more take it from Pos 6 to 10, and 4 fewer take it from Pos 2 to 1, not below.
  const int length_before = lineEnd(*w, w->CurLine);
  std::string text;
  for (int n = first; n <= last; ++n) {
    const std::string& line = w->Line(n);
    if (n > first) {
      text += '\n';
    }
    if (unindent) {
      // On a line of blanks alone find_first_not_of gives npos, so the line's size is a bound too.
      // With 4 spaces to a tab, two leading spaces lose 2 and six lose 4.
      text += line.substr(std::min({line.find_first_not_of(' '), spaces, line.size()}));
    } else {
      text += line.empty() ? line : std::string(spaces, ' ') + line;
    }
  }
  const ChangeResult result = ChangeText(*w, {{first, 1}, {last, lineEnd(*w, last)}}, text);
  // Unindenting lines that have no leading spaces changes nothing and ends here too, with the
  // selection and cursor as they were.
  if (result != ChangeResult::kChanged) {
    ide.StatusNotice = RefusalText(result);
    return;
  }
  if (HasSelection(*w)) {
    // The whole lines, however the selection began.
    w->SelAnchor = TTextPos{first, 1};
    ShowCursorAt(ide, {last, lineEnd(*w, last)}, true);
  } else {
    // The cursor stays on its character.
    ShowCursorAt(ide, {w->CurLine, std::max(w->Pos() + lineEnd(*w, w->CurLine) - length_before, 1)}, true);
  }
}

}  // namespace qide
