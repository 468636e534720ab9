#include "ui/menu_box.h"

#include <algorithm>
#include <string>

#include "ui/widget_io.h"

namespace qide {

uint8_t FrameChar(uint8_t Style, FramePiece Piece) {
  const uint8_t row = Style >= 1 && Style <= FrameChars.size() ? Style : TMenuBox::kDefaultStyle;
  return FrameChars[row - 1][static_cast<std::size_t>(Piece)];
}

namespace {

std::string Repeat(uint8_t ch, int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(ch));
}

// Clamps a span of columns or rows to 1..limit; an empty result has
// first > last, both still inside a byte.
void ClampSpan(int first, int last, int limit, uint8_t& out_first, uint8_t& out_last) {
  const int lo = std::clamp(first, 1, limit + 1);
  const int hi = std::clamp(last, 0, limit);
  out_first = static_cast<uint8_t>(lo);
  out_last = static_cast<uint8_t>(std::max(hi, lo - 1));
}

}  // namespace

TMenuBox::TMenuBox(TOutput& Screen) : Screen(Screen) {}

TMenuBox::~TMenuBox() = default;

void TMenuBox::Open(int X1, int Y1, int X2, int Y2) {
  X1 = ClampCoord(X1);
  Y1 = ClampCoord(Y1);
  X2 = ClampCoord(X2);
  Y2 = ClampCoord(Y2);
  const int w = X2 - X1 - 1;
  if (!IsOpen) {
    // Only the piece of the rectangle that is on the screen is saved, so the
    // later restore never writes outside the image.
    const int right = Shadow ? X2 + 2 : X2;
    const int bottom = Shadow ? Y2 + 1 : Y2;
    uint8_t left_col, right_col, top_row, bottom_row;
    ClampSpan(X1, right, Screen.ScreenCols, left_col, right_col);
    ClampSpan(Y1, bottom, Screen.ScreenRows, top_row, bottom_row);
    Screen.SaveRegion(left_col, top_row, right_col, bottom_row, SavedImage);
    IsOpen = true;
  }
  if (!Raised) {
    DarkEdgeColor = FrameColor;
    LowerLeftColor = FrameColor;
    UpperRightColor = FrameColor;
  }
  // A box less than two columns or two rows across has no inside and its
  // edges would cross; nothing is drawn for it.
  if (X2 <= X1 || Y2 <= Y1) {
    return;
  }
  auto ch = [this](FramePiece piece) { return static_cast<char>(FrameChar(FrameStyle, piece)); };

  DrawClipped(Screen, X1, Y1, FrameColor, ch(FramePiece::TopLeft) + Repeat(ch(FramePiece::Top), w));
  DrawClipped(Screen, X2, Y1, UpperRightColor, std::string(1, ch(FramePiece::TopRight)));
  const std::string inner = ch(FramePiece::Left) + Repeat(' ', w);
  const std::string right_side(1, ch(FramePiece::Right));
  for (int y = std::max(Y1 + 1, 1); y <= std::min(Y2 - 1, int{Screen.ScreenRows}); ++y) {
    DrawClipped(Screen, X1, y, FrameColor, inner);
    DrawClipped(Screen, X2, y, DarkEdgeColor, right_side);
  }
  DrawClipped(Screen, X1, Y2, LowerLeftColor, std::string(1, ch(FramePiece::BottomLeft)));
  DrawClipped(Screen, X1 + 1, Y2, DarkEdgeColor,
              Repeat(ch(FramePiece::Bottom), w) + ch(FramePiece::BottomRight));

  const std::string title = Title.substr(0, 255);
  if (!title.empty() && TitleAlign <= 2) {
    const int len = static_cast<int>(title.size());
    int start = 0;
    if (TitleAlign == 0) {
      start = X1 + 1 + (w - len) / 2;  // truncates toward zero
    }
    if (TitleAlign == 1) {
      start = X1 + 1;
    }
    if (TitleAlign == 2) {
      start = X2 - len;
    }
    // The column is a byte (modulo 256): a start below 0 wraps far to the
    // right and draws nothing; a start at 0 loses its first character to the
    // screen edge.
    const int column = static_cast<uint8_t>(start);
    DrawClipped(Screen, column, Y1, TitleColor, title);
    // A title wider than the box reaches past its sides; the restore must
    // cover those cells too or Close would leave them behind.
    uint8_t title_left, title_right;
    ClampSpan(column, column + len - 1, Screen.ScreenCols, title_left, title_right);
    if (title_left <= title_right && Y1 >= SavedImage.Top && Y1 <= SavedImage.Bottom) {
      SavedImage.Left = std::min(SavedImage.Left, title_left);
      SavedImage.Right = std::max(SavedImage.Right, title_right);
    }
  }

  if (Shadow) {
    // The shadow keeps the characters under it and only recolours them.
    auto shade = [this](int x, int y) {
      if (x < 1 || x > Screen.ScreenCols || y < 1 || y > Screen.ScreenRows) {
        return;
      }
      DrawClipped(Screen, x, y, ShadowColor, std::string(1, static_cast<char>(Screen.CellChar(x, y))));
    };
    for (int y = std::max(Y1 + 1, 1); y <= std::min(Y2 + 1, int{Screen.ScreenRows}); ++y) {
      shade(X2 + 1, y);
      shade(X2 + 2, y);
    }
    for (int x = std::max(X1 + 2, 1); x <= std::min(X2, int{Screen.ScreenCols}); ++x) {
      shade(x, Y2 + 1);
    }
  }
}

void TMenuBox::Reopen(int X1, int Y1, int X2, int Y2) {
  IsOpen = false;
  Open(X1, Y1, X2, Y2);
}

void TMenuBox::Close() {
  if (IsOpen) {
    Screen.RestoreRegion(SavedImage);
  }
}

}  // namespace qide
