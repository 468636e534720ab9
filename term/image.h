#pragma once

#include <array>
#include <cstdint>

// The screen image: every cell of the largest screen the IDE supports.
namespace qide {

inline constexpr int kImageCols = 160;  // the image is always this wide ...
inline constexpr int kImageRows = 60;   // ... and this high, whatever the terminal
inline constexpr int kDefaultCols = 80;
inline constexpr int kDefaultRows = 25;
inline constexpr uint8_t kDefaultAttr = 7;  // light grey on black

// A cell is the attribute, then the character. A row vacated by scrolling
// holds zero bytes in both.
struct TCell {
  uint8_t Attr = 0;
  uint8_t Ch = 0;
  bool operator==(const TCell&) const = default;
};

using TImageRow = std::array<TCell, kImageCols>;   // [col - 1]
using TImage = std::array<TImageRow, kImageRows>;  // [row - 1][col - 1]

// A blank shows only its background: the character 0 of a vacated cell is
// drawn as a space too.
constexpr bool IsBlank(uint8_t ch) {
  return ch == ' ' || ch == 0;
}

// What a cell looks like on the terminal: its glyph and colours, and of a
// blank only the background and the blink bit (the foreground and the
// brightness of a space show nowhere). Two cells with the same key look
// the same.
constexpr uint16_t VisibleKey(TCell c) {
  if (IsBlank(c.Ch)) {
    return static_cast<uint16_t>(((c.Attr & 0xF0) << 8) | ' ');
  }
  return static_cast<uint16_t>((c.Attr << 8) | c.Ch);
}

}  // namespace qide
