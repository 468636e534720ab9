/*
 * Checks the terminal sequence that carries a text to the clipboard: its Base64, its UTF-8
 * conversion and its size limit.
 */
#include "term/clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace qide {
namespace {

TEST(Clipboard, Base64OfEveryTail) {
  const struct {
    std::string bytes;
    const char* encoded;
  } cases[] = {
      {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\x00\x80", 3), "/wCA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64(c.bytes), c.encoded) << c.bytes;
  }
}

TEST(Clipboard, TheSequenceCarriesTheTextAsUtf8) {
  // A line break as it is; the code page's box corner as its character.
  EXPECT_EQ(Osc52Sequence("a\nb"), "\x1b]52;c;" + Base64("a\nb") + "\a");
  EXPECT_EQ(Osc52Sequence("\xc9"), "\x1b]52;c;" + Base64("\xe2\x95\x94") + "\a");
}

TEST(Clipboard, TooLargeATextIsNotSent) {
  // Base64 makes four characters of three bytes, so this is the longest single-byte text within
  // the limit; one more byte starts another group of four.
  const size_t fits = kMaxOsc52Encoded / 4 * 3;
  EXPECT_FALSE(Osc52Sequence(std::string(fits, 'x')).empty());
  EXPECT_TRUE(Osc52Sequence(std::string(fits + 1, 'x')).empty());
}

}  // namespace
}  // namespace qide
