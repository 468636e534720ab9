/*
 * Checks byte-string helpers for padding, case, numbers, words, replacing, trimming and shortening
 * against exact expected results. Some helpers cut their result at 255 bytes and others return
 * texts of any length; inputs of 300 bytes and more pin down which does what. Table rows are
 * compared with EXPECT_EQ, so one wrong row does not hide those after it. The tests share nothing
 * but the constant k300 and can run in any order.
 */
#include "support/strings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qide {
namespace {

using namespace std::string_literals;

// Long enough to show a cut at 255. Its bytes are all equal, so it tells how many were kept but
// not from which end.
const std::string k300(300, 'x');

TEST(Padding, CutsOrFillsToTheWidth) {
  struct Case {
    std::string got, want;
  };
  // A text wider than the width is cut to its first bytes by all three functions. With a last
  // argument of false, PadCenter leaves out the right fill, so width 7 gives "**ab", only four
  // bytes.
  const std::vector<Case> cases = {
      {PadRight("abcdef", 3, ' '), "abc"},
      {PadRight("ab", 5, '.'), "ab..."},
      {PadRight("", 0, ' '), ""},
      {PadRight("", 3, '-'), "---"},
      {PadRight(k300, 255, ' '), std::string(255, 'x')},
      {PadLeft("abcdef", 3, ' '), "abc"},  // the start stays, not the end
      {PadLeft("7", 3, '0'), "007"},
      {PadLeft("abc", 3, '0'), "abc"},
      {PadLeft(k300, 255, ' '), std::string(255, 'x')},
      {PadCenter("ab", 7, '*', true), "**ab***"},  // the odd fill byte goes right
      {PadCenter("ab", 7, '*', false), "**ab"},
      {PadCenter("ab", 6, '*', true), "**ab**"},
      {PadCenter("abcdef", 3, '*', true), "abc"},
      {PadCenter("", 3, '-', true), "---"},
      {PadCenter("QIDE", 40, ' ', true), std::string(18, ' ') + "QIDE" + std::string(18, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Padding, PadCenterIsALongText) {
  // The 700 fill bytes split into 350 on each side.
  const std::string centred = PadCenter(k300, 1000, '.', true);
  EXPECT_EQ(centred, std::string(350, '.') + k300 + std::string(350, '.'));
}

TEST(RepeatChar, GivesAtMost255Copies) {
  EXPECT_EQ(RepeatChar('x', 0), "");
  EXPECT_EQ(RepeatChar('\xC4', 3), "\xC4\xC4\xC4");
  EXPECT_EQ(RepeatChar('x', 255), std::string(255, 'x'));
  // A count narrowed to eight bits would wrap 256 to 0 and give an empty text; this row tells a
  // limit from a wrap.
  EXPECT_EQ(RepeatChar('x', 256), std::string(255, 'x'));
  EXPECT_EQ(RepeatChar('x', 65535), std::string(255, 'x'));
}

TEST(CaseConversion, TouchesOnlyAsciiLetters) {
  // '@', '[', '`' and '{' are the direct neighbours of the letter ranges, so a bound that is off
  // by one shows. \xC4 and \xE4 differ by 32, as the two cases of an ASCII letter do, yet must
  // stay.
  const std::string mixed = "AbZz09[`@{\xC4\xE4\x80\xFF"s + '\0';
  EXPECT_EQ(LowerText(mixed), "abzz09[`@{\xC4\xE4\x80\xFF"s + '\0');
  EXPECT_EQ(UpperText(mixed), "ABZZ09[`@{\xC4\xE4\x80\xFF"s + '\0');
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('q'), 'q');
  EXPECT_EQ(LowerChar('\xC4'), '\xC4');
  EXPECT_EQ(UpperChar('q'), 'Q');
  EXPECT_EQ(UpperChar('\xE4'), '\xE4');
}

TEST(CaseConversion, LowerTextIsShortUpperTextIsLong) {
  const std::string upper(300, 'A');
  EXPECT_EQ(LowerText(upper), std::string(255, 'a'));
  EXPECT_EQ(UpperText(std::string(300, 'a')), upper);
}

TEST(NumberText, IntToTextAndTwoDigits) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-1), "-1");
  EXPECT_EQ(IntToText(std::numeric_limits<int64_t>::max()), "9223372036854775807");
  // The smallest value has no positive counterpart in int64_t, so negating it before the
  // conversion would overflow.
  EXPECT_EQ(IntToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");

  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(12), "12");
  // The first two characters of the text are kept, not the last two digits. The minus counts as
  // one of them, so -12 gives "-1".
  EXPECT_EQ(TwoDigits(123), "12");
  EXPECT_EQ(TwoDigits(-5), "-5");
  EXPECT_EQ(TwoDigits(-12), "-1");
}

TEST(NumberText, GroupThousands) {
  struct Case {
    int64_t value;
    const char* want;
  };
  // The sign is no digit: -100000 must not become "-,100,000".
  const std::vector<Case> cases = {
      {0, "0"},
      {123, "123"},
      {1234, "1,234"},
      {100000, "100,000"},
      {123456, "123,456"},
      {1234567, "1,234,567"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
      {-123, "-123"},
      {-1234, "-1,234"},
      {-100000, "-100,000"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GroupThousands(c.value), c.want) << c.value;
  }
}

TEST(TextToInt, ReadsTheWholeTextOrGivesZero) {
  struct Case {
    std::string text;
    int64_t want;
  };
  // After the sign, $, x or 0x starts a hex number, % a binary and & an octal one: "&17" is 8 + 7
  // = 15. Bad text and overflow give 0, which a caller cannot tell from a real zero. The range
  // depends on the sign, so $8000000000000000 fits only with a minus. The cut to 255 bytes comes
  // before the spaces are removed, or the last row would give 5.
  const std::vector<Case> cases = {
      {" 42 ", 42},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"\t7", 7},
      {" \t 7", 7},  // blanks and tabs may follow the removed spaces
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"%101", 5},
      {"&17", 15},
      {"12a", 0},
      {"", 0},
      {"   ", 0},
      {"7\t", 0},  // only spaces are removed at the end
      {"1 2", 0},
      {"$", 0},
      {"-", 0},
      {"0x", 0},
      {"00x1F", 0},
      {"- 5", 0},
      {"--5", 0},
      {"$-1", 0},
      {"%2", 0},
      {"&8", 0},
      {"$G", 0},
      {"4\0"s, 0},
      {"\xB3", 0},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"9223372036854775808", 0},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-9223372036854775809", 0},
      {"99999999999999999999999", 0},
      {"$7FFFFFFFFFFFFFFF", std::numeric_limits<int64_t>::max()},
      {"$8000000000000000", 0},
      {"$FFFFFFFFFFFFFFFF", 0},
      {"-$8000000000000000", std::numeric_limits<int64_t>::min()},
      {"%" + std::string(63, '1'), std::numeric_limits<int64_t>::max()},
      {"1" + std::string(300, ' '), 1},
      {std::string(255, ' ') + "5", 0},  // only the first 255 bytes count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToInt(c.text), c.want) << '"' << c.text << '"';
  }
}

TEST(HexToInt, TakesTheLeadingDigits) {
  struct Case {
    std::string text;
    int64_t want;
  };
  // Unlike TextToInt, this stops at the first byte that is no hex digit and keeps the lowest 64
  // bits, so sixteen f's are -1 and not 0.
  const std::vector<Case> cases = {
      {"$ff", 255},
      {"FF", 255},
      {"1G2", 1},
      {"", 0},
      {"$", 0},
      {"$$1", 0},
      {" 1", 0},
      {"7fffffffffffffff", std::numeric_limits<int64_t>::max()},
      {"ffffffffffffffff", -1},
      {"1" + std::string(16, '0'), 0},  // the seventeenth digit pushes the first out
      {"123456789abcdef01", 0x23456789abcdef01},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexToInt(c.text), c.want) << '"' << c.text << '"';
  }
}

TEST(NthWord, PicksThePiecesBetweenSeparators) {
  struct Case {
    uint8_t index;
    std::string text;
    char separator;
    std::string want;
  };
  // A run of spaces counts as one separator, but two commas enclose an empty piece. An index past
  // the end also gives "", so the result alone does not tell the two apart.
  const std::vector<Case> cases = {
      {2, "  one   two three", ' ', "two"},
      {3, "  one   two three", ' ', "three"},
      {1, "  one   two three", ' ', "one"},
      {0, "  one   two three", ' ', "one"},  // index 0 behaves as 1
      {4, "one two three", ' ', ""},
      {2, "one ", ' ', ""},
      {1, "", ' ', ""},
      {1, "   ", ' ', ""},
      {2, "a,,b", ',', ""},
      {3, "a,,b", ',', "b"},
      {4, "a,,b", ',', ""},
      {1, ",a", ',', ""},
      {1, " a", ',', " a"},  // only a space separator skips spaces
      {2, "a, b", ',', " b"},
      {255, "a b", ' ', ""},
      {1, "x\0y z"s, ' ', "x\0y"s},
      {2, "\xB3\xB3|\xC4", '|', "\xC4"},
  };
  for (const Case& c : cases) {
    // The index is printed as an int because a stream shows a uint8_t as a character.
    EXPECT_EQ(NthWord(c.index, c.text, c.separator), c.want)
        << int{c.index} << " of \"" << c.text << "\" by '" << c.separator << "'";
  }
}

TEST(NthWord, ResultIsShortTextIsLong) {
  EXPECT_EQ(NthWord(1, k300 + " y", ' '), std::string(255, 'x'));
  // The second word starts after byte 300, so the input is searched whole and only the result is
  // cut.
  EXPECT_EQ(NthWord(2, k300 + " y", ' '), "y");
}

TEST(StripControl, RemovesBytesBelow32) {
  EXPECT_EQ(StripControl("a\tb\xB3\r\n"), "ab\xB3");
  // Bytes from \x80 up must compare as unsigned; as signed chars they would be negative and count
  // as below 32. The s suffix keeps what follows the leading zero byte.
  EXPECT_EQ(StripControl("\0x\x1F\x20\x7F\xFF"s), "x \x7F\xFF");
  EXPECT_EQ(StripControl(""), "");
  EXPECT_EQ(StripControl(k300), std::string(255, 'x'));
}

TEST(ReplaceAll, SearchesAgainFromTheStart) {
  struct Case {
    std::string text, find, replacement, want;
  };
  // "aabb" loses its inner "ab", becomes "ab" and then "". Searching again from the start would
  // never end for "a" -> "aa", so such replacements go through the text once. An empty `find`
  // changes nothing.
  const std::vector<Case> cases = {
      {"hello world", "o", "0", "hell0 w0rld"},
      {"abc", "x", "y", "abc"},
      {"abc", "", "y", "abc"},
      {"", "a", "b", ""},
      {"aabb", "ab", "", ""},     // each removal makes a new occurrence
      {"xaab", "ab", "b", "xb"},  // the new occurrence starts before the old one
      {"aaaa", "aa", "b", "bb"},
      {"a.b.c", ".", "\\", "a\\b\\c"},
      {"aaa", "a", "aa", "aaaaaa"},  // a replacement holding `find` replaces each once
      {"x-y", "-", "--", "x--y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.want)
        << '"' << c.text << "\" " << c.find << " -> " << c.replacement;
  }
}

TEST(ReplaceAll, WorksOnLongTexts) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += "ab";
  }
  EXPECT_EQ(ReplaceAll(text, "ab", "c"), std::string(1000, 'c'));
}

TEST(Trim, RemovesTheCharacterAtTheEnds) {
  EXPECT_EQ(TrimLeftChar("xxaxx", 'x'), "axx");
  EXPECT_EQ(TrimRightChar("xxaxx", 'x'), "xxa");
  EXPECT_EQ(TrimChar("xxaxx", 'x'), "a");
  EXPECT_EQ(TrimChar("xxxx", 'x'), "");
  EXPECT_EQ(TrimChar("", 'x'), "");
  EXPECT_EQ(TrimChar("  a b  ", ' '), "a b");
  EXPECT_EQ(TrimChar("\0a\0"s, '\0'), "a");
  EXPECT_EQ(TrimChar(" " + k300 + " ", ' '), k300);
}

TEST(CutWithMark, ALongTextKeepsItsStartAndIsMarked) {
  EXPECT_EQ(CutWithMark("abcdef", 6), "abcdef");
  // The limit includes the three dots: 3 + 3 = 6. At limit 2 the byte that is still kept makes the
  // result longer than the limit.
  EXPECT_EQ(CutWithMark("abcdefg", 6), "abc...");
  EXPECT_EQ(CutWithMark("abcdefg", 2), "a...");  // a byte of it at least
  EXPECT_EQ(CutWithMark("", 0), "");
}

TEST(KeepEndWithMark, ALongTextKeepsItsEndAndIsMarked) {
  EXPECT_EQ(KeepEndWithMark("/a/b/c.qps", 10), "/a/b/c.qps");
  // Three dots and the last six bytes make nine.
  EXPECT_EQ(KeepEndWithMark("/a/b/c.qps", 9), ".../c.qps");
  EXPECT_EQ(KeepEndWithMark("abcdefg", 2), "...g");  // a byte of it at least
}

}  // namespace
}  // namespace qide
