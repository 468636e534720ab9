#pragma once

// Pure helpers on byte strings: padding for fixed-width display, ASCII case
// conversion, number/text conversion, word splitting, trimming and replacing.
// They keep no state and never fail; bad input gives a neutral result.
//
// Two kinds of text appear. A short text holds at most kShortTextMax bytes:
// a short argument is looked at only up to that length, and a short result
// that would be longer is cut. A long text has no practical limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qide {

inline constexpr std::size_t kShortTextMax = 255;

// The first kShortTextMax bytes of `text`: what a short field keeps of it.
std::string ShortText(std::string_view text);

// Short result. The text cut to `width`, or followed by `fill` up to `width`.
std::string PadRight(std::string_view text, uint8_t width, char fill);
// Short result. The text cut to `width` (its start is kept), or `fill` bytes
// put in front of it up to `width`.
std::string PadLeft(std::string_view text, uint8_t width, char fill);
// Long result. The text centred in `width`; an odd fill byte goes to the
// right. With `both_sides` false only the left fill is added.
std::string PadCenter(std::string_view text, uint32_t width, char fill, bool both_sides);
// `count` copies of `fill`, at most kShortTextMax of them.
std::string RepeatChar(char fill, uint16_t count);

// Case conversion touches only A-Z and a-z; bytes 128-255 stay as they are.
std::string LowerText(std::string_view text);  // short
std::string UpperText(std::string_view text);  // long
char LowerChar(char c);
char UpperChar(char c);

// Decimal digits with a leading "-" for negative values, no grouping.
std::string IntToText(int64_t value);
// IntToText of the value, with "0" in front of a single character, otherwise
// its first two characters (7 -> "07", 123 -> "12", -5 -> "-5").
std::string TwoDigits(int32_t value);
// Decimal text with "," between groups of three digits (1,234,567). A
// negative value gets its "-" in front of the grouped digits.
std::string GroupThousands(int64_t value);

// Whole-text integer: surrounding spaces, then optional blanks and tabs, an
// optional sign, an optional radix prefix ("$", "x", "X", "0x", "0X" for
// hexadecimal, "%" binary, "&" octal) and one or more digits of that radix
// with nothing after them. Anything else, and values outside the 64-bit
// signed range, give 0.
int64_t TextToInt(std::string_view text);
// Leading hexadecimal digits after an optional "$"; the scan stops at the
// first other byte. Computed in 64 bits: only the last sixteen digits count.
int64_t HexToInt(std::string_view text);

// Word `index` (1-based; 0 counts as 1) of the pieces between separators;
// empty when there are fewer words. A space separator skips leading spaces
// and takes a run of spaces as one separator; any other separator delimits
// an empty word between two in a row. Short result.
std::string NthWord(uint8_t index, std::string_view text, char separator);

// Short result. Every byte below 32 removed.
std::string StripControl(std::string_view text);

// Replaces the first occurrence of `find` again and again, searching from the
// start each time, until none is left. An empty `find` changes nothing; a
// `replacement` that holds `find` replaces each original occurrence once.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);

std::string TrimLeftChar(std::string_view text, char c);
std::string TrimRightChar(std::string_view text, char c);
std::string TrimChar(std::string_view text, char c);

// The text as one row of `width` columns shows it: a longer text keeps its
// start and ends in "..." (at least one byte of it is kept).
std::string CutWithMark(std::string_view text, size_t width);
// The same from the other end, for a path: a longer text keeps its end and
// starts with "...".
std::string KeepEndWithMark(std::string_view text, size_t width);

}  // namespace qide
