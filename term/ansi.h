#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Pieces of the ANSI/VT100 stream the screen sends: colour changes and the
// bytes a cell's character goes out as.
namespace qide {

// An SGR sequence, built without touching the heap: a screen update makes
// hundreds of them.
struct TColorChange {
  static constexpr std::size_t kCapacity = 16;  // ESC [ 0 ; 1 ; 5 ; 3 n ; 4 n m
  std::array<char, kCapacity> Bytes{};
  uint8_t Len = 0;
  std::string_view View() const { return {Bytes.data(), Len}; }
};

// The sequence that takes the terminal from the attribute `from` (nothing
// when the terminal's colours are unknown) to `to`: the shorter of changing
// only the parts that differ and starting over from a reset. Empty when
// they are equal. Foreground 7 is the terminal's default foreground and
// background 0 its default background, as they are after a reset, so every
// attribute has one rendition however it was reached.
TColorChange ColorChange(std::optional<uint8_t> from, uint8_t to);

// The bytes a cell's character is sent as: the character itself (its UTF-8
// form with `utf8`), a space for the 0 of a vacated cell, and for any other
// control byte its picture (or "?" without UTF-8), because the byte itself
// would make the terminal act on it.
std::string_view CellGlyph(uint8_t ch, bool utf8);

}  // namespace qide
