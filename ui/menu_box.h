// A framed rectangular window on the screen: frame, filled interior, optional
// title and drop shadow. It saves the screen when it first opens so that
// closing it puts back exactly what was underneath.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/object.h"
#include "term/output.h"

namespace qide {

// Frame characters (code page 437), one row per style 1..8, in the order
// top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
inline constexpr std::array<std::array<uint8_t, 8>, 8> FrameChars = {{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},  // single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},  // double sides, single top and bottom
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},  // single sides, double top and bottom
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},  // solid block
    {0xDB, 0xDF, 0xDC, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB},  // block with half-block corners
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // blank
    {0x2E, 0x2D, 0x2E, 0x7C, 0x7C, 0x60, 0x2D, 0x27},  // plain ASCII
}};

// Positions inside a FrameChars row.
enum class FramePiece : uint8_t {
  TopLeft,
  Top,
  TopRight,
  Left,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};

// The frame character of a style; styles outside 1..8 draw as the default
// style 6 rather than reading past the table.
uint8_t FrameChar(uint8_t Style, FramePiece Piece);

class TMenuBox : public TObject {
 public:
  static constexpr uint8_t kDefaultStyle = 6;

  explicit TMenuBox(TOutput& Screen);
  ~TMenuBox() override;
  TMenuBox(const TMenuBox&) = delete;
  TMenuBox& operator=(const TMenuBox&) = delete;

  // (X1, Y1) is the top-left and (X2, Y2) the bottom-right cell of the frame.
  // The first call saves the screen; later calls only redraw. Whatever falls
  // off the screen is not drawn.
  void Open(int X1, int Y1, int X2, int Y2);
  // Saves the screen under the box again and draws it at (X1, Y1)-(X2, Y2):
  // for a box whose surroundings were drawn anew (the screen changed size),
  // so that Close puts back the new surroundings, not the old ones.
  void Reopen(int X1, int Y1, int X2, int Y2);
  // Puts back the screen saved by the first Open; may be called repeatedly.
  void Close();

  TOutput& Screen;
  ScreenSnapshot SavedImage{};
  uint8_t FrameStyle = kDefaultStyle;
  uint8_t FrameColor = 0x7F;       // top-left corner, top, left side, interior
  bool Raised = true;              // false: Open gives every edge FrameColor
  uint8_t DarkEdgeColor = 0x78;    // right side, bottom, bottom-right corner
  uint8_t LowerLeftColor = 0x7F;   // bottom-left corner
  uint8_t UpperRightColor = 0x78;  // top-right corner
  bool Shadow = true;
  uint8_t ShadowColor = 0;
  uint8_t TitleColor = 0x1F;
  uint8_t TitleAlign = 0;  // 0 centred, 1 left, 2 right, anything else: no title
  std::string Title;
  bool IsOpen = false;
};

}  // namespace qide
