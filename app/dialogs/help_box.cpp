#include "app/dialogs/help_box.h"

#include <algorithm>

#include "support/strings.h"
#include "ui/menu_box.h"

namespace qide {
namespace {

constexpr uint8_t kTextColor = 0x70;
constexpr uint8_t kHintColor = 0x1F;
constexpr int kSideMargin = 3;    // columns kept free of the box on either side
constexpr int kRowsKept = 4;      // the window's top frame, the status line and a row each
constexpr int kFrameRows = 4;     // top, blank before the hint, hint, bottom
constexpr int kFrameColumns = 4;  // a frame and a blank on either side

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width) {
  width = std::max(width, 1);
  const size_t indent = std::min(text.find_first_not_of(' '), text.size());
  std::vector<std::string> lines;
  std::string rest(text);
  while (static_cast<int>(rest.size()) > width) {
    size_t cut = rest.rfind(' ', static_cast<size_t>(width));
    if (cut == std::string::npos || cut <= indent) {
      cut = static_cast<size_t>(width);
    }
    lines.push_back(TrimRightChar(rest.substr(0, cut), ' '));
    const size_t next = std::min(rest.find_first_not_of(' ', cut), rest.size());
    rest = std::string(indent, ' ') + rest.substr(next);
    if (static_cast<int>(indent) >= width) {
      rest.erase(0, indent);
    }
  }
  lines.push_back(rest);
  return lines;
}

WidgetKey ShowHelpPage(TOutput& Screen, TInput& Keyboard, const THelpPage& Page) {
  const int cols = Screen.ScreenCols;
  const int most = std::max(cols - 2 * kSideMargin - kFrameColumns, 1);
  int width = static_cast<int>(std::max(Page.Hint.size(), Page.Title.size()));
  for (const std::string& line : Page.Lines) {
    width = std::max(width, static_cast<int>(line.size()));
  }
  width = std::min(width, most);
  std::vector<std::string> lines;
  for (const std::string& line : Page.Lines) {
    for (std::string& part : WrapText(line, width)) {
      lines.push_back(std::move(part));
    }
  }
  const int shown =
      std::clamp(static_cast<int>(lines.size()), 1, std::max(Screen.ScreenRows - kRowsKept - kFrameRows, 1));
  const int x1 = (cols - (width + kFrameColumns)) / 2 + 1;
  const int y1 = std::max((Screen.ScreenRows - (shown + kFrameRows)) / 2 + 1, 2);
  const int x2 = x1 + width + kFrameColumns - 1;
  const int y2 = y1 + shown + kFrameRows - 1;
  TMenuBox box(Screen);
  box.Title = Page.Title;
  box.Open(x1, y1, x2, y2);
  Screen.DrawText(
      x1 + 2, y2 - 1, kHintColor,
      PadCenter(Page.Hint, static_cast<uint32_t>(width), ' ', true).substr(0, static_cast<size_t>(width)));
  const int last_top = static_cast<int>(lines.size()) - shown;
  int top = 0;
  for (;;) {
    for (int i = 0; i < shown; ++i) {
      const size_t n = static_cast<size_t>(top) + static_cast<size_t>(i);
      const std::string text = n < lines.size() ? lines[n] : std::string();
      DrawClipped(Screen, x1 + 2, y1 + 1 + i, kTextColor, PadRight(text, static_cast<uint8_t>(width), ' '));
    }
    const WidgetKey key = ReadWidgetKey(Keyboard);
    if (!key.extended() || last_top <= 0) {
      box.Close();
      return key;
    }
    switch (key.code) {
      case kScanUp:
        top = std::max(top - 1, 0);
        break;
      case kScanDown:
        top = std::min(top + 1, last_top);
        break;
      case kScanPgUp:
        top = std::max(top - shown, 0);
        break;
      case kScanPgDn:
        top = std::min(top + shown, last_top);
        break;
      case kScanHome:
        top = 0;
        break;
      case kScanEnd:
        top = last_top;
        break;
      default:
        box.Close();
        return key;
    }
  }
}

}  // namespace qide
