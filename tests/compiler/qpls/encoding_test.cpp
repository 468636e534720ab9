// The client's text mapped to the bytes of the file and back, in each
// encoding qpls reads sources in.

#include "compiler/qpls/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace qide::qpls {
namespace {

struct MappingCase {
  const char* name;
  SourceEncoding encoding;
  // UTF-8 as the client holds it, though some rows mix in bytes that are not valid UTF-8.
  std::string client;
  std::string bytes;
};

// A character the code page lacks becomes one question mark per UTF-16 unit, so U+1F600, a
// surrogate pair, gives two. Bytes that form no UTF-8 sequence are copied: in latin1 B3 stays B3,
// while the C3 84 after it becomes C4.
TEST(EncodingTest, ClientTextToFileBytes) {
  const MappingCase cases[] = {
      {"ascii is itself", SourceEncoding::kCp437, "x := 'a';", "x := 'a';"},
      {"a box line in cp437", SourceEncoding::kCp437, "'\xE2\x94\x80\xE2\x94\x82'", "'\xC4\xB3'"},
      {"an umlaut in cp437", SourceEncoding::kCp437, "\xC3\x84", "\x8E"},
      {"an umlaut in latin1", SourceEncoding::kLatin1, "\xC3\x84", "\xC4"},
      {"a box line has no latin1 byte", SourceEncoding::kLatin1, "\xE2\x94\x80", "?"},
      {"an emoji is two units, two marks", SourceEncoding::kCp437, "a\xF0\x9F\x98\x80z",
       "a?"
       "?z"},
      {"utf-8 is the text itself", SourceEncoding::kUtf8, "\xC3\x84\xE2\x94\x80", "\xC3\x84\xE2\x94\x80"},
      {"raw bytes stay", SourceEncoding::kCp437, "'\xC4\xC4'", "'\xC4\xC4'"},
      {"raw bytes stay in latin1", SourceEncoding::kLatin1, "\xB3\xC3\x84", "\xB3\xC4"},
  };
  for (const MappingCase& c : cases) {
    EXPECT_EQ(FileBytes(c.client, c.encoding), c.bytes) << c.name;
  }
}

TEST(EncodingTest, EveryByteOfACodePageComesBack) {
  // UTF-8 is not in this list, since the 256 byte values in a row are not valid UTF-8.
  for (const SourceEncoding encoding : {SourceEncoding::kCp437, SourceEncoding::kLatin1}) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
      all += static_cast<char>(byte);
    }
    const std::string client = ClientText(all, encoding);
    // Needed beside the round trip: FileBytes keeps stray bytes, so a ClientText that returned its
    // input unchanged would still compare equal below.
    EXPECT_TRUE(IsValidUtf8(client));
    EXPECT_EQ(FileBytes(client, encoding), all) << EncodingName(encoding);
  }
  // The round trip would also pass with the wrong characters, so one byte is pinned: C4 is U+2500
  // in cp437 but U+00C4 in latin1.
  EXPECT_EQ(ClientText("\xC4", SourceEncoding::kCp437), "\xE2\x94\x80");
  EXPECT_EQ(ClientText("\xC4", SourceEncoding::kLatin1), "\xC3\x84");
}

TEST(EncodingTest, Names) {
  EXPECT_EQ(EncodingNamed("CP437"), SourceEncoding::kCp437);
  EXPECT_EQ(EncodingNamed("latin1"), SourceEncoding::kLatin1);
  EXPECT_EQ(EncodingNamed("ISO-8859-1"), SourceEncoding::kLatin1);
  EXPECT_EQ(EncodingNamed("utf-8"), SourceEncoding::kUtf8);
  EXPECT_EQ(EncodingNamed("utf8"), SourceEncoding::kUtf8);
  // An unknown or empty name gives no encoding rather than a default one.
  EXPECT_EQ(EncodingNamed("koi8-r"), std::nullopt);
  EXPECT_EQ(EncodingNamed(""), std::nullopt);
}

}  // namespace
}  // namespace qide::qpls
