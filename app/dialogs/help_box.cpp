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

namespace {

// Where a page stands on the screen as it is, and its lines wrapped to fit.
struct THelpLayout {
  int Width = 1;
  std::vector<std::string> Lines;
  int Shown = 1;  // rows of text on view
  int X1 = 1, Y1 = 1, X2 = 1, Y2 = 1;
  int LastTop() const { return static_cast<int>(Lines.size()) - Shown; }
};

THelpLayout LayOut(const TOutput& Screen, const THelpPage& Page) {
  THelpLayout l;
  const int cols = Screen.ScreenCols;
  const int most = std::max(cols - 2 * kSideMargin - kFrameColumns, 1);
  l.Width = static_cast<int>(std::max(Page.Hint.size(), Page.Title.size()));
  for (const std::string& line : Page.Lines) {
    l.Width = std::max(l.Width, static_cast<int>(line.size()));
  }
  l.Width = std::min(l.Width, most);
  for (const std::string& line : Page.Lines) {
    for (std::string& part : WrapText(line, l.Width)) {
      l.Lines.push_back(std::move(part));
    }
  }
  l.Shown = std::clamp(static_cast<int>(l.Lines.size()), 1,
                       std::max(Screen.ScreenRows - kRowsKept - kFrameRows, 1));
  l.X1 = (cols - (l.Width + kFrameColumns)) / 2 + 1;
  l.Y1 = std::max((Screen.ScreenRows - (l.Shown + kFrameRows)) / 2 + 1, 2);
  l.X2 = l.X1 + l.Width + kFrameColumns - 1;
  l.Y2 = l.Y1 + l.Shown + kFrameRows - 1;
  return l;
}

}  // namespace

WidgetKey ShowHelpPage(TOutput& Screen, TInput& Keyboard, const THelpPage& Page) {
  TMenuBox box(Screen);
  box.Title = Page.Title;
  THelpLayout l;
  int top = 0;
  const auto draw_text = [&] {
    for (int i = 0; i < l.Shown; ++i) {
      const size_t n = static_cast<size_t>(top) + static_cast<size_t>(i);
      const std::string text = n < l.Lines.size() ? l.Lines[n] : std::string();
      DrawClipped(Screen, l.X1 + 2, l.Y1 + 1 + i, kTextColor,
                  PadRight(text, static_cast<uint8_t>(l.Width), ' '));
    }
  };
  // Laid out for the screen as it is, also after it changed size: the text
  // is wrapped again and stays at the line it was scrolled to, as far as
  // that goes.
  const auto draw = [&] {
    const size_t first = l.Lines.empty() ? 0 : static_cast<size_t>(top);
    const size_t wrapped_before = l.Lines.size();
    l = LayOut(Screen, Page);
    if (wrapped_before > 0 && wrapped_before != l.Lines.size()) {
      top = static_cast<int>(first * l.Lines.size() / wrapped_before);
    }
    top = std::clamp(top, 0, std::max(l.LastTop(), 0));
    box.Reopen(l.X1, l.Y1, l.X2, l.Y2);
    Screen.DrawText(l.X1 + 2, l.Y2 - 1, kHintColor,
                    PadCenter(Page.Hint, static_cast<uint32_t>(l.Width), ' ', true)
                        .substr(0, static_cast<size_t>(l.Width)));
    draw_text();
  };
  draw();
  const TScreenLayer layer(Screen.Layers, draw);
  for (;;) {
    draw_text();
    const WidgetKey key = ReadTypedKey(Keyboard);
    const int last_top = l.LastTop();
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
        top = std::max(top - l.Shown, 0);
        break;
      case kScanPgDn:
        top = std::min(top + l.Shown, last_top);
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
