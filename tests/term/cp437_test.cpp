/*
 * Checks code page 437 output from two sides. Bytes from 0x80 up must encode to the UTF-8 that
 * iconv gives, and lower bytes must pass through unchanged; the glyphs shown for control bytes are
 * tested separately.
 */
#include "term/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "term/output.h"

namespace qide {
namespace {

// The C library's own converter is an independent account of the code page.
std::string LibraryUtf8(uint8_t b) {
  iconv_t cd = iconv_open("UTF-8", "IBM437");
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr): iconv's failure value
    return {};
  }
  char in[1] = {static_cast<char>(b)};
  char out[8] = {};
  char* in_p = in;
  char* out_p = out;
  size_t in_left = 1;
  size_t out_left = sizeof out;
  const size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) {
    return {};
  }
  // iconv lowers out_left by what it wrote: a three-byte character leaves 5 of 8, so 3 bytes are
  // returned.
  return std::string(out, sizeof out - out_left);
}

TEST(Cp437, EveryUpperByteMatchesTheLibraryConverter) {
  // An empty result here means no converter; without the skip, every comparison below would be
  // against an empty string.
  if (LibraryUtf8(0x81).empty()) {
    GTEST_SKIP() << "no IBM437 converter installed";
  }
  for (int b = 0x80; b <= 0xFF; ++b) {
    EXPECT_EQ(TOutput::EncodeUtf8(static_cast<uint8_t>(b)), LibraryUtf8(static_cast<uint8_t>(b))) << b;
  }
}

TEST(Cp437, LowerHalfIsUnchanged) {
  for (int b = 0; b < 0x80; ++b) {
    EXPECT_EQ(TOutput::EncodeUtf8(static_cast<uint8_t>(b)), std::string(1, static_cast<char>(b)));
  }
}

TEST(Cp437, ControlGlyphsAreHarmlessPrintableCharacters) {
  EXPECT_EQ(Cp437ControlGlyph(0), " ");
  EXPECT_EQ(Cp437ControlGlyph(1), "\xE2\x98\xBA");    // smiling face
  EXPECT_EQ(Cp437ControlGlyph(27), "\xE2\x86\x90");   // left arrow
  EXPECT_EQ(Cp437ControlGlyph(127), "\xE2\x8C\x82");  // house
  for (int b = 1; b < 32; ++b) {
    const std::string_view g = Cp437ControlGlyph(static_cast<uint8_t>(b));
    ASSERT_GE(g.size(), 2u) << b;  // never a control byte itself
    // 0xC2 is the lowest lead byte in valid UTF-8, so ASCII and continuation bytes fail.
    EXPECT_GE(static_cast<uint8_t>(g[0]), 0xC2) << b;
  }
}

}  // namespace
}  // namespace qide
