// Pipe-coded text and screen snapshots: drawing services built on the image.
#include <algorithm>
#include <cstdint>

#include "support/strings.h"
#include "term/output.h"

namespace qide {
namespace {

constexpr char kPipe = '|';

uint8_t lowByte(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

// A "|" followed by 00..31 changes the colour: 00..15 the foreground,
// 16..23 the background, 24..31 the background with the blink bit. The two
// bytes are read as a number, so " 5", "5" at the very end or "x1" count too;
// "$" and "&" (hexadecimal and octal prefixes) do not start a code.
void TOutputLinux::DrawPipeText(int x, int y, uint8_t attr, int width, std::string_view text) {
  if (width <= 0 || x > screen_cols_ || y < 1 || y > screen_rows_) {
    return;
  }
  auto& row = image_[y - 1];
  int64_t col = x;  // may start left of the screen; those cells are not drawn
  int remaining = width;
  auto put = [&](uint8_t c) {
    if (col >= 1 && col <= screen_cols_) {
      row[col - 1] = TCell{attr, c};
    }
    ++col;
    --remaining;
  };

  for (size_t i = 0; i < text.size() && col <= screen_cols_; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == kPipe) {
      const std::string_view code = text.substr(i + 1, 2);
      const auto v = static_cast<uint8_t>(TextToInt(code));
      if (code == "00" || (v >= 1 && v <= 31 && code[0] != '&' && code[0] != '$')) {
        i += 2;
        if (v < 16) {
          attr = static_cast<uint8_t>(v + (attr & 0xF0));
        } else {
          attr = static_cast<uint8_t>((v - 16) * 16 + (attr & 0x0F));
        }
      } else {
        put(b);
      }
    } else {
      put(b);
    }
    if (remaining == 0) {
      break;
    }
  }
  // Padding past the right edge would draw nothing.
  while (remaining > 0 && col <= screen_cols_) {
    put(' ');
  }
  touch(y, std::max(x, 1), static_cast<int>(std::min<int64_t>(col - 1, screen_cols_)));
}

void TOutputLinux::SaveRegion(int left, int top, int right, int bottom, ScreenSnapshot& snapshot) const {
  snapshot.Cells = image_;
  snapshot.CursorCol = lowByte(cursor_col_);
  snapshot.CursorRow = lowByte(cursor_row_);
  snapshot.ColorAttr = color_attr_;
  snapshot.Left = lowByte(left);
  snapshot.Right = lowByte(right);
  snapshot.Top = lowByte(top);
  snapshot.Bottom = lowByte(bottom);
  snapshot.ScreenCols = screen_cols_;
  snapshot.ScreenRows = screen_rows_;
}

void TOutputLinux::RestoreRegion(const ScreenSnapshot& snapshot) {
  // A snapshot from before a resize holds the old layout.
  if (snapshot.ScreenCols != screen_cols_ || snapshot.ScreenRows != screen_rows_) {
    return;
  }
  const int x0 = std::max<int>(snapshot.Left, 1);
  const int x1 = std::min<int>(snapshot.Right, screen_cols_);
  const int y0 = std::max<int>(snapshot.Top, 1);
  const int y1 = std::min<int>(snapshot.Bottom, screen_rows_);
  for (int y = y0; y <= y1 && x0 <= x1; ++y) {
    // A vacated cell (0) stays 0 and shows as a blank.
    std::copy(snapshot.Cells[y - 1].begin() + (x0 - 1), snapshot.Cells[y - 1].begin() + x1,
              image_[y - 1].begin() + (x0 - 1));
    touch(y, x0, x1);
  }
  color_attr_ = snapshot.ColorAttr;
  // The cursor as saved, on the whole screen, then held to the region.
  placeCursor(snapshot.CursorCol, snapshot.CursorRow, screen_rows_);
  placeCursor(cursor_col_, cursor_row_, scroll_bottom_);
}

}  // namespace qide
