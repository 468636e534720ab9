// Positions converted between the compiler's bytes and the protocol's
// UTF-16 units, line ends of every kind, and texts that are not UTF-8.

#include "compiler/qpls/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qide::qpls {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  size_t at;
  size_t length;  // 0: not a well-formed sequence
};

// A right lead byte is not enough: C0 AF and E0 80 AF are overlong forms of '/', ED A0 80 would be
// U+D800 and F4 90 80 80 would be U+110000. An offset at the end of the text gives 0 as well.
TEST(Utf8Test, SequenceLengths) {
  const Utf8Case cases[] = {
      {"ascii", "a", 0, 1},
      {"two bytes", "\xC3\xA9", 0, 2},
      {"three bytes", "\xE2\x94\x82", 0, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0, 4},
      {"stray continuation", "\x80", 0, 0},
      {"overlong two-byte", "\xC0\xAF", 0, 0},
      {"overlong three-byte", "\xE0\x80\xAF", 0, 0},
      {"surrogate", "\xED\xA0\x80", 0, 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
      {"truncated", "\xE2\x94", 0, 0},
      {"bad third byte", "\xE2\x94x", 0, 0},
      {"cp437 box line", "\xB3", 0, 0},
      {"past the end", "a", 1, 0},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Utf8SequenceLength(c.bytes, c.at), c.length) << c.name;
  }
  EXPECT_TRUE(IsValidUtf8("writeln('\xE2\x94\x82 ok \xF0\x9F\x98\x80');"));
  EXPECT_FALSE(IsValidUtf8("writeln('\xB3');"));
}

// The offset counts bytes, the position UTF-16 units from 0. Both directions are checked, so an
// offset here has to be the start of a character or a line's end; others do not survive the way
// back.
struct PositionCase {
  const char* name;
  std::string text;
  size_t offset;
  Position position;
};

TEST(TextLinesTest, OffsetsAndPositionsAgree) {
  const PositionCase cases[] = {
      {"start", "abc", 0, {0, 0}},
      {"within the first line", "abc\ndef", 2, {0, 2}},
      {"line feed is the line's end", "abc\ndef", 3, {0, 3}},
      {"second line", "abc\ndef", 5, {1, 1}},
      {"end of the text", "abc\ndef", 7, {1, 3}},
      {"after crlf", "ab\r\ncd", 5, {1, 1}},
      {"lone carriage return ends a line", "ab\rcd", 4, {1, 1}},
      {"empty lines", "\n\n\nx", 3, {3, 0}},
      {"two-byte character is one unit", "\xC3\xA9x", 2, {0, 1}},
      {"three-byte character is one unit", "\xE2\x94\x82x", 3, {0, 1}},
      {"four-byte character is two units", "\xF0\x9F\x98\x80x", 4, {0, 2}},
      {"single-byte text: every byte a unit", "\xB3\xB3x", 2, {0, 2}},
  };
  for (const PositionCase& c : cases) {
    // Only the text is given, so TextLines decides on the encoding itself: B3 B3 x is not UTF-8,
    // and its bytes count singly.
    const TextLines lines(c.text);
    EXPECT_EQ(lines.PositionAt(c.offset), c.position) << c.name;
    EXPECT_EQ(lines.OffsetAt(c.position), c.offset) << c.name;
  }
}

TEST(TextLinesTest, PositionsOutsideTheTextAreClamped) {
  const TextLines lines("ab\r\n\xF0\x9F\x98\x80z\n");
  EXPECT_EQ(lines.OffsetAt({0, 99}), 2u) << "past a line's end: its end, before the crlf";
  EXPECT_EQ(lines.OffsetAt({9, 0}), lines.Text().size()) << "past the last line: the end";
  EXPECT_EQ(lines.OffsetAt({1, 1}), 4u) << "inside a surrogate pair: the character's start";
  EXPECT_EQ(lines.PositionAt(3), (Position{0, 2})) << "between cr and lf: the line's end";
  EXPECT_EQ(lines.PositionAt(6), (Position{1, 0})) << "inside a character: its start";
  EXPECT_EQ(lines.PositionAt(999), (Position{2, 0}));
}

TEST(TextLinesTest, EncodingIsDecidedForTheWholeText) {
  // One byte that is not UTF-8 makes the whole file single-byte, as a client
  // shows it: the two bytes of the "é" are then two characters.
  const TextLines mixed("\xC3\xA9\n\xB3x");
  EXPECT_EQ(mixed.Encoding(), TextEncoding::kSingleByte);
  // In UTF-8 this offset would be character 1; as single bytes the two before it count 2.
  EXPECT_EQ(mixed.PositionAt(2), (Position{0, 2}));
  EXPECT_EQ(TextLines("\xC3\xA9\nx").Encoding(), TextEncoding::kUtf8);
}

struct RangeCase {
  const char* name;
  std::string text;
  size_t offset;
  Range range;
};

// The range spans the whole character, so the emoji at offset 1 gives characters 1 to 3. At a line
// feed it is empty and so stays on its line.
TEST(TextLinesTest, CharacterRanges) {
  const RangeCase cases[] = {
      {"ascii", "abc", 1, {{0, 1}, {0, 2}}},
      {"four-byte character", "a\xF0\x9F\x98\x80", 1, {{0, 1}, {0, 3}}},
      {"at a line feed: empty", "ab\ncd", 2, {{0, 2}, {0, 2}}},
      {"at the end: empty", "ab", 2, {{0, 2}, {0, 2}}},
  };
  for (const RangeCase& c : cases) {
    EXPECT_EQ(TextLines(c.text).CharacterRange(c.offset), c.range) << c.name;
  }
}

TEST(TextLinesTest, LinesWithoutTheirEnds) {
  const TextLines lines("one\r\ntwo\rthree\nfour");
  ASSERT_EQ(lines.LineCount(), 4u);
  EXPECT_EQ(lines.Line(0), "one");
  EXPECT_EQ(lines.Line(1), "two");
  EXPECT_EQ(lines.Line(2), "three");
  EXPECT_EQ(lines.Line(3), "four");
  // An index past the last line gives an empty text.
  EXPECT_EQ(lines.Line(4), "");
}

}  // namespace
}  // namespace qide::qpls

namespace qide::qpls {
namespace {

// Every line of `edited` as a text scanned afresh has them.
void ExpectSameLines(const TextLines& edited, const std::string& what) {
  // Takes over the encoding of the edited text, which the constructor would otherwise decide anew.
  const TextLines fresh(edited.Text(), edited.Encoding());
  ASSERT_EQ(edited.LineCount(), fresh.LineCount()) << what;
  for (size_t line = 0; line < fresh.LineCount(); ++line) {
    // Compares where a line starts and not just what it holds, by moving the fresh line's offset
    // into the edited text. Contents alone would let an empty line at the wrong place pass.
    EXPECT_EQ(edited.Line(line).data(),
              edited.Text().data() + (fresh.Line(line).data() - fresh.Text().data()))
        << what << ", line " << line;
    EXPECT_EQ(edited.Line(line), fresh.Line(line)) << what << ", line " << line;
  }
}

// The text has 18 bytes, so there are 190 pairs of from and to, times 7 replacements: 1330 edits,
// each on a new TextLines. Inserting x at 3 splits the first crlf into two line ends; deleting 7
// to 9, the "ef", joins a cr and a lf into one.
TEST(TextLinesEditTest, EveryEditOfMixedLineEndsGivesTheLinesOfTheResult) {
  // Each kind of line end, and line ends that an edit can split or join.
  const std::string text = "ab\r\ncd\ref\n\ngh\r\r\nij";
  const std::string_view replacements[] = {"", "x", "\n", "\r", "\r\n", "\nx\r", "y\r\nz\n"};
  for (size_t from = 0; from <= text.size(); ++from) {
    for (size_t to = from; to <= text.size(); ++to) {
      for (const std::string_view replacement : replacements) {
        TextLines lines(text, TextEncoding::kUtf8);
        lines.Replace(from, to, replacement);
        std::string expected = text;
        expected.replace(from, to - from, replacement);
        ASSERT_EQ(lines.Text(), expected);
        ExpectSameLines(lines, "[" + std::to_string(from) + ", " + std::to_string(to) + ") <- " +
                                   std::string(replacement));
      }
    }
  }
}

TEST(TextLinesEditTest, EditsInSuccessionAndPastTheEnd) {
  TextLines lines("begin\nend.\n");
  lines.Replace(lines.OffsetAt({1, 0}), lines.OffsetAt({1, 0}), "  x := 1;\n");
  // Both offsets lie past the 21 bytes the text has by now and are taken as its end, so this
  // appends.
  lines.Replace(100, 200, "// tail");
  lines.Replace(0, 0, "\r\n");
  EXPECT_EQ(lines.Text(), "\r\nbegin\n  x := 1;\nend.\n// tail");
  ExpectSameLines(lines, "in succession");
  EXPECT_EQ(lines.OffsetAt({2, 2}), lines.Text().find("x :="));
}

}  // namespace
}  // namespace qide::qpls
