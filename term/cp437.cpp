/*
 * Maps code page 437 bytes to UTF-8 by looking them up in two tables computed at compile time. One
 * covers all 256 byte values, the other the control pictures, and both lookups return views into
 * these tables, so callers get text that stays valid for the whole run and needs no freeing.
 */
#include "term/cp437.h"

#include <array>

#include "support/cp437_table.h"

namespace qide {
namespace {

// The pictures code page 437 gives the control bytes 0..31; 0 is a blank.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 0x18
};
constexpr char16_t kDelGlyph = 0x2302;

// Three bytes are enough for a single char16_t value; `len` tells how many of them count.
struct Utf8Form {
  uint8_t len = 0;
  std::array<char, 3> bytes{};
};

constexpr Utf8Form encode(char16_t cp) {
  Utf8Form f;
  if (cp < 0x80) {
    f.len = 1;
    f.bytes[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    f.len = 2;
    f.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    f.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // 0x263A splits into 2, 0x18 and 0x3A and becomes E2 98 BA.
    f.len = 3;
    f.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    f.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    f.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return f;
}

constexpr std::array<Utf8Form, 256> makeTable() {
  std::array<Utf8Form, 256> t{};
  for (int b = 0; b < 128; ++b) {
    t[b] = encode(static_cast<char16_t>(b));
  }
  for (int b = 0; b < 128; ++b) {
    t[128 + b] = encode(kCp437UpperHalf[b]);
  }
  return t;
}

constexpr std::array<Utf8Form, 33> makeControlTable() {
  std::array<Utf8Form, 33> t{};
  for (int b = 0; b < 32; ++b) {
    t[b] = encode(kControlGlyphs[b]);
  }
  // Byte 127 has its picture in slot 32, right after those of 0 to 31; Cp437ControlGlyph relies on
  // this position.
  t[32] = encode(kDelGlyph);
  return t;
}

constexpr std::array<Utf8Form, 256> kUtf8 = makeTable();
constexpr std::array<Utf8Form, 33> kControlUtf8 = makeControlTable();

// The view points into `f`, so `f` must be a table entry and not a temporary.
std::string_view view(const Utf8Form& f) {
  return {f.bytes.data(), f.len};
}

}  // namespace

std::string_view Cp437ToUtf8(uint8_t b) {
  return view(kUtf8[b]);
}

std::string_view Cp437ControlGlyph(uint8_t b) {
  if (b < 32) {
    return view(kControlUtf8[b]);
  }
  if (b == 127) {
    return view(kControlUtf8[32]);
  }
  // Bytes that aren't control bytes get their ordinary form, so any byte may be passed.
  return Cp437ToUtf8(b);
}

}  // namespace qide
