#include "app/dialogs/find_replace.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/desktop.h"
#include "app/dialogs/message_box.h"
#include "app/editor/display.h"
#include "app/editor/editor_commands.h"
#include "app/editor/search.h"
#include "app/editor/window_text.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/menu_box.h"
#include "ui/widget_io.h"

namespace qide {
namespace {

constexpr int kTextFieldWidth = 50;
constexpr int kLineFieldWidth = 10;
constexpr int kLineNumberLength = 10;
constexpr uint8_t kMatchAttr = 0x70;  // the match Replace asks about
constexpr uint8_t kAskTextAttr = 0x70;
constexpr int kAskBoxRows = 3;  // frame, question, frame
constexpr int kAskBoxTopRow = 3;
constexpr int kMessageBoxMargin = 6;  // the box is its text and four columns wide, kept off the edges
constexpr std::string_view kAskText = "Replace this one?  Y yes, N no, A all the rest, ESC stop";
void tell(TIde& ide, const std::string& text) {
  ShowMessage(ide.Screen, ide.Keyboard, MsgInfo,
              CutWithMark(text, static_cast<size_t>(std::max(ide.Screen.ScreenCols - kMessageBoxMargin, 0))));
}

void tellNotFound(TIde& ide, const std::string& text) {
  tell(ide, "Not found: " + text);
}

std::optional<std::string> askText(TIde& ide, const std::string& title, const std::string& label,
                                   const std::string& default_text) {
  return AskForText(ide.Screen, ide.Keyboard, title, label, default_text, kTextFieldWidth,
                    static_cast<int>(kMaxLineLength));
}

// The text to look for, offering the last one, which it becomes; nothing
// for ESC or an empty answer.
std::optional<std::string> askFindText(TIde& ide, const std::string& title) {
  auto text = askText(ide, title, "Text to find:", ide.LastFind);
  if (!text || text->empty()) {
    return std::nullopt;
  }
  ide.LastFind = *text;
  return text;
}

void findFrom(TIde& ide, TTextPos from) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (const auto found = FindForward(w->Lines, ide.LastFind, from)) {
    // The match is the selection (Ctrl-C copies it, typing replaces it),
    // the cursor at its start; its other matches on view stand out.
    const int length = static_cast<int>(ide.LastFind.size());
    w->SelAnchor = TTextPos{found->Line, found->Pos + length};
    w->SearchMarks = ide.LastFind;
    ShowCursorAt(ide, *found, true, length);
  } else {
    tellNotFound(ide, ide.LastFind);
  }
}

// A line number as typed: an optional sign and decimal digits, nothing
// else; nothing for any other text.
std::optional<int64_t> lineNumberOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// A box over the window shows the window as it is now: the status line,
// the position field, the thumb and the cursor, which the main loop would
// bring up to date only after the box.
void showWindowState(TIde& ide) {
  UpdateStatusLine(ide);
  ShowPosition(ide);
}

enum class ReplaceAnswer : uint8_t { kYes, kNo, kAll, kStop };

// The match drawn over its row, as far as it is on view: the text columns
// are 2 to Cols - 1.
void showMatch(TIde& ide, const TEditWindow& w, TTextPos match, size_t length) {
  TOutput& s = ide.Screen;
  const std::string& line = w.Line(match.Line);
  const std::string text = line.substr(static_cast<size_t>(match.Pos - 1), length);
  const int x = 1 + match.Pos - w.HScroll;
  DrawClipped(s, x, w.CurRow + 1, kMatchAttr, text, 2, s.ScreenCols - 1);
}

// The match, and the question in a small box over the half of the text
// area that the match is not in; both are laid out again when the screen
// changes size.
ReplaceAnswer askReplace(TIde& ide, const TEditWindow& w, TTextPos match, size_t length) {
  TOutput& s = ide.Screen;
  const int width = static_cast<int>(kAskText.size()) + 4;
  TMenuBox box(s);
  box.Title = " Replace ";
  const auto draw = [&] {
    showMatch(ide, w, match, length);
    const int x = std::max((s.ScreenCols - width) / 2, 1);
    const bool match_below = w.CurRow + 1 > s.ScreenRows / 2;
    const int y = match_below ? kAskBoxTopRow : std::max(s.ScreenRows - 2 - kAskBoxRows, 1);
    box.Reopen(x, y, x + width - 1, y + kAskBoxRows - 1);
    s.DrawText(x + 2, y + 1, kAskTextAttr, std::string(kAskText));
    s.MoveCursor(w.CurX + 1, w.CurRow + 1);
  };
  draw();
  const TScreenLayer layer(s.Layers, draw);
  ReplaceAnswer answer = ReplaceAnswer::kStop;
  for (bool asking = true; asking;) {
    // Pasted text answers nothing: a pasted "a" is no "all the rest".
    const WidgetKey key = ReadTypedKey(ide.Keyboard);
    asking = false;
    if (key.ended()) {
      answer = ReplaceAnswer::kStop;
    } else if (key.extended()) {
      asking = true;
    } else {
      switch (UpperKey(key.code)) {
        case 'Y':
          answer = ReplaceAnswer::kYes;
          break;
        case 'N':
          answer = ReplaceAnswer::kNo;
          break;
        case 'A':
          answer = ReplaceAnswer::kAll;
          break;
        case kKeyEscape:
          answer = ReplaceAnswer::kStop;
          break;
        default:
          asking = true;
          break;
      }
    }
  }
  box.Close();
  return answer;
}

}  // namespace

std::string ReplaceReport(int replaced, int too_long) {
  std::string text = IntToText(replaced) + (replaced == 1 ? " match replaced" : " matches replaced");
  if (too_long > 0) {
    text += "; " + IntToText(too_long) + " left, " + (too_long == 1 ? "its line" : "their lines") +
            " would pass " + IntToText(static_cast<int64_t>(kMaxLineLength)) + " characters";
  }
  return text;
}

void FindText(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w && askFindText(ide, "Find")) {
    findFrom(ide, CursorPlace(*w));
  }
}

void FindNext(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (ide.LastFind.empty()) {
    FindText(ide);
    return;
  }
  TTextPos from = CursorPlace(*w);
  // One past the cursor, or the match it stands on would be found again. Looking for "aa" in "aaa"
  // from column 1 thus goes to column 2.
  ++from.Pos;
  findFrom(ide, from);
}

void ReplaceText(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const auto text = askFindText(ide, "Replace");
  if (!text) {
    return;
  }
  const auto with = askText(ide, "Replace", "Replace with:", ide.LastReplace);
  if (!with) {
    return;
  }
  ide.LastReplace = *with;

  TReplaceScan scan(*text, *with, CursorPlace(*w), kMaxLineLength);
  // Every replacement of the walk is one step, begun at the first one.
  w->Undo.CloseGroup();
  const auto replace = [w](TTextRange match, std::string_view replacement) {
    return ChangeText(*w, match, replacement) != ChangeResult::kLineTooLong;
  };
  bool found = false;
  bool all = false;
  std::optional<TTextPos> last;
  while (const auto match = scan.Next(w->Lines)) {
    found = true;
    if (!scan.MatchFits(w->Lines)) {
      scan.ReplaceMatch(w->Lines);  // left, and counted
      continue;
    }
    if (!all) {
      ShowCursorAt(ide, *match, false, static_cast<int>(text->size()));
      showWindowState(ide);
      const ReplaceAnswer answer = askReplace(ide, *w, *match, text->size());
      DrawEditLine(ide, w->CurRow + 1, w->CurrentLine());
      if (answer == ReplaceAnswer::kStop) {
        break;
      }
      if (answer == ReplaceAnswer::kNo) {
        scan.SkipMatch();
        continue;
      }
      all = answer == ReplaceAnswer::kAll;
    }
    if (!last) {
      w->Undo.BeginStep(*match);  // undone, the cursor goes back to it
    }
    scan.ReplaceMatch(replace);
    last = *match;
    if (!all) {
      DrawEditLine(ide, w->CurRow + 1, w->CurrentLine());
    }
  }
  if (last) {
    w->Undo.EndStep(*last);
    ShowCursorAt(ide, *last, true);
  }
  if (!found) {
    tellNotFound(ide, *text);
    return;
  }
  showWindowState(ide);
  tell(ide, ReplaceReport(scan.Replaced, scan.TooLong));
}

bool EndSearchMarks(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || w->SearchMarks.empty()) {
    return false;
  }
  w->SearchMarks.clear();
  DrawTextArea(ide);
  return true;
}

void GoToLine(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const auto text = AskForText(ide.Screen, ide.Keyboard, "Go to line", "Line number:", "", kLineFieldWidth,
                               kLineNumberLength);
  if (!text) {
    return;
  }
  const std::string typed = TrimChar(*text, ' ');
  if (typed.empty()) {
    return;  // nothing asked for
  }
  const std::optional<int64_t> line = lineNumberOf(typed);
  if (!line) {
    tell(ide, "Not a line number: " + typed);
    return;
  }
  if (*line < 1) {
    tell(ide, "No line " + typed + ": lines are numbered from 1");
    return;
  }
  ShowCursorAt(ide, {static_cast<int>(std::min<int64_t>(*line, w->LineCount)), 1}, false);
}

}  // namespace qide
