#include "app/desktop.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "app/editor/display.h"
#include "app/editor/editing.h"
#include "app/language/live_check.h"
#include "support/strings.h"
#include "support/version.h"

namespace qide {

void DrawDesktop(TIde& ide) {
  TOutput& s = ide.Screen;
  const std::string shade(s.ScreenCols, static_cast<char>(kLightShade));
  for (int y = 1; y < s.ScreenRows; ++y) {
    s.DrawText(1, y, kDesktopAttr, shade);
  }
  DrawStatusLine(ide);
}

namespace {

// The status line: the name and version, then the middle between two
// vertical lines, then the menu key. The middle's text starts where the
// menu bar shows its help, one column in from the line.
constexpr int kStatusFixedWidth = 25;
constexpr int kStatusTextColumn = 16;
constexpr int kStatusTextMargin = 27;  // columns of the line that the middle's text leaves free
constexpr std::string_view kModifiedText = "Modified";
constexpr std::string_view kOverwriteText = "Overwrite";
constexpr std::string_view kSavedText = "Saved ";
constexpr std::string_view kCutMark = "...";
constexpr std::string_view kLiveGap = "  ";

}  // namespace

int StatusTextWidth(const TOutput& s) {
  return std::max(s.ScreenCols - kStatusTextMargin, 0);
}

std::string StatusText(const TIde& ide, int width) {
  const TEditWindow* w = ide.Current();
  if (!w || width <= 0) {
    return std::string();
  }
  if (!ide.StatusNotice.empty()) {
    return ide.StatusNotice.substr(0, static_cast<size_t>(width));
  }
  // The state comes first; what the check or the call at the cursor has to
  // say follows, and then a save's name gives way to it.
  const std::string live = LiveStatusText(ide);
  std::string text;
  if (w->Modified) {
    text = kModifiedText;
  } else if (w->ShowSaved && !live.empty()) {
    text = TrimRightChar(kSavedText, ' ');
  } else if (w->ShowSaved) {
    text = std::string(kSavedText) + w->FileName;
    if (static_cast<int>(text.size()) > width) {
      // The end of the name tells the file apart best.
      const size_t keep =
          static_cast<size_t>(std::max(width - static_cast<int>(kSavedText.size() + kCutMark.size()), 0));
      text = std::string(kSavedText) + std::string(kCutMark) +
             w->FileName.substr(w->FileName.size() - std::min(keep, w->FileName.size()));
    }
  }
  if (ide.Overwrite) {
    text = std::string(kOverwriteText) + (text.empty() ? "" : std::string(kLiveGap)) + text;
  }
  if (!live.empty()) {
    text += (text.empty() ? "" : std::string(kLiveGap)) + live;
  }
  if (static_cast<int>(text.size()) > width) {
    text.resize(static_cast<size_t>(width));
  }
  return text;
}

namespace {

void drawStatusLine(TIde& ide, std::string text) {
  TOutput& s = ide.Screen;
  std::string line = std::string(" QIDE v") + kIdeVersion + " ";
  line += static_cast<char>(kVerticalLine);
  line.append(static_cast<size_t>(std::max(s.ScreenCols - kStatusFixedWidth, 0)), ' ');
  line += static_cast<char>(kVerticalLine);
  line += kMenuKeyText;
  s.DrawText(1, s.ScreenRows, kStatusAttr, line);
  ide.StatusShown = std::move(text);
  s.DrawText(kStatusTextColumn, s.ScreenRows, kStatusAttr, ide.StatusShown);
}

}  // namespace

void DrawStatusLine(TIde& ide) {
  drawStatusLine(ide, StatusText(ide, StatusTextWidth(ide.Screen)));
}

void DrawStatusText(TIde& ide, const std::string& text) {
  TOutput& s = ide.Screen;
  const int width = StatusTextWidth(s);
  ide.StatusShown = text.substr(0, static_cast<size_t>(width));
  s.DrawText(kStatusTextColumn, s.ScreenRows, kStatusAttr,
             PadRight(ide.StatusShown, static_cast<uint8_t>(std::min(width, 255)), ' '));
}

void UpdateStatusLine(TIde& ide) {
  // Before every key: the text is worked out once, and drawn only when it changed.
  std::string text = StatusText(ide, StatusTextWidth(ide.Screen));
  if (text != ide.StatusShown) {
    drawStatusLine(ide, std::move(text));
  }
}

void RedrawCurrent(TIde& ide) {
  if (ide.Current()) {
    DrawEditWindow(ide, ide.CurWindow);
  } else {
    DrawDesktop(ide);
  }
}

void DrawIdeLayer(TIde& ide) {
  for (int slot = 1; slot <= ide.WindowCount && slot <= kMaxWindows; ++slot) {
    if (TEditWindow* w = ide.Windows[static_cast<size_t>(slot)].get()) {
      FitWindowToScreen(ide, *w);
    }
  }
  RedrawCurrent(ide);
  DrawStatusLine(ide);
  ShowPosition(ide);
}

void FollowTerminalSize(TIde& ide) {
  const TTerminalSize size = ide.TerminalSize ? ide.TerminalSize() : TTerminalSize{};
  ide.Screen.Resize(size.Cols, size.Rows);
}

namespace {

// The position field on the window's bottom frame line, and the scroll
// thumb's rows: the first text row for line 1, the last for the last line,
// and in between a share of the Rows - 5 rows from the third on.
constexpr uint8_t kLineFieldWidth = 4;
constexpr uint8_t kColumnFieldWidth = 3;
constexpr int kColonColumn = kPositionColumn + kLineFieldWidth;
constexpr int kWidestLineDigits = 5;
static_assert(kMaxLines < 100000, "the widest line number has kWidestLineDigits digits");

// The text padded with `fill` to `width`, on the left or the right; never
// cut.
std::string padded(std::string text, size_t width, char fill, bool on_left) {
  if (text.size() < width) {
    text.insert(on_left ? text.begin() : text.end(), width - text.size(), fill);
  }
  return text;
}
constexpr int kThumbFirstRow = 2;
constexpr int kThumbRowsBelow = 2;  // the last row is Rows - 2
constexpr int kThumbSpanMargin = 5;
constexpr int kThumbSpanStart = 3;

}  // namespace

std::string PositionField(int line, int column) {
  const char fill = static_cast<char>(kDoubleHorizontal);
  return padded(IntToText(line), kLineFieldWidth, fill, true) + ":" +
         padded(IntToText(column), kColumnFieldWidth, fill, false);
}

// CurLine / LineCount x (Rows - 5), rounded to the nearest whole number with
// halves going to the even one, plus 3; computed exactly in integers.
int ThumbRowFor(int cur_line, int line_count, int rows) {
  if (cur_line == 1) {
    return kThumbFirstRow;
  }
  if (cur_line == line_count || line_count <= 0) {
    return rows - kThumbRowsBelow;
  }
  const int64_t num = static_cast<int64_t>(cur_line) * (rows - kThumbSpanMargin);
  const int64_t den = line_count;
  const bool negative = num < 0;
  const int64_t a = std::llabs(num);
  int64_t q = a / den;
  const int64_t twice_rest = 2 * (a % den);
  if (twice_rest > den || (twice_rest == den && q % 2 == 1)) {
    ++q;
  }
  return static_cast<int>(negative ? -q : q) + kThumbSpanStart;
}

void ShowPosition(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  TOutput& s = ide.Screen;
  const std::string field = PositionField(w->CurLine, w->CurX + w->HScroll);
  const int line_cells = static_cast<int>(field.find(':'));
  const int widest = std::max(line_cells, kWidestLineDigits);
  s.DrawText(kColonColumn - widest, s.ScreenRows - 1, kFrameAttr,
             padded(field, field.size() + static_cast<size_t>(widest - line_cells),
                    static_cast<char>(kDoubleHorizontal), true));
  s.DrawText(s.ScreenCols, w->ThumbRow, kFrameAttr, std::string(1, static_cast<char>(kLightShade)));
  w->ThumbRow = static_cast<uint16_t>(std::max(ThumbRowFor(w->CurLine, w->LineCount, s.ScreenRows), 0));
  s.DrawText(s.ScreenCols, w->ThumbRow, kFrameAttr, std::string(1, static_cast<char>(kFullBlock)));
  s.MoveCursor(w->CurX + 1, w->CurRow + 1);
}

}  // namespace qide
