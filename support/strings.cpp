/*
 * Builds its results from the arguments alone, with no state shared between calls. Functions for
 * short text either narrow the view with Short before working or cut the finished string with
 * CutShort; the others handle the text at full length. TextToInt and HexToInt both read digits
 * through DigitValue, but the first gives up the whole text at a bad byte while the second keeps
 * what came before it. TIniReader matches sections and keys through TrimChar, StripControl and
 * UpperText, so a change in these changes which lines it finds.
 */
#include "support/strings.h"

#include <algorithm>

namespace qide {

namespace {

// Returns a view into the caller's bytes, so nothing is copied and the result lives only as long
// as they do.
std::string_view Short(std::string_view text) {
  return text.substr(0, kShortTextMax);
}

std::string CutShort(std::string text) {
  if (text.size() > kShortTextMax) {
    text.resize(kShortTextMax);
  }
  return text;
}

// Value of `c` as a digit of any radix up to 16, or 16 when it is none.
unsigned DigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned>(c - '0');
  }
  if (c >= 'a' && c <= 'f') {
    return static_cast<unsigned>(c - 'a' + 10);
  }
  if (c >= 'A' && c <= 'F') {
    return static_cast<unsigned>(c - 'A' + 10);
  }
  return 16;
}

}  // namespace

std::string ShortText(std::string_view text) {
  return std::string(Short(text));
}

std::string PadRight(std::string_view text, uint8_t width, char fill) {
  text = Short(text);
  if (text.size() >= width) {
    return std::string(text.substr(0, width));
  }
  std::string result(text);
  result.append(width - text.size(), fill);
  return result;
}

std::string PadLeft(std::string_view text, uint8_t width, char fill) {
  text = Short(text);
  if (text.size() >= width) {
    return std::string(text.substr(0, width));
  }
  std::string result(width - text.size(), fill);
  result.append(text);
  return result;
}

std::string PadCenter(std::string_view text, uint32_t width, char fill, bool both_sides) {
  // This test must come before the subtraction below, which is unsigned and would wrap to a huge
  // gap for a text longer than the width.
  if (text.size() > width) {
    return std::string(text.substr(0, width));
  }
  const std::size_t gap = width - text.size();
  const std::size_t left = gap / 2;
  std::string result(left, fill);
  result.append(text);
  if (both_sides) {
    // Width 10 and a text of 5 leave a gap of 5: two fill bytes on the left, 2 + 1 on the right.
    result.append(left + gap % 2, fill);
  }
  return result;
}

std::string RepeatChar(char fill, uint16_t count) {
  return std::string(std::min<std::size_t>(count, kShortTextMax), fill);
}

char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string LowerText(std::string_view text) {
  std::string result(Short(text));
  for (char& c : result) {
    c = LowerChar(c);
  }
  return result;
}

std::string UpperText(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = UpperChar(c);
  }
  return result;
}

std::string IntToText(int64_t value) {
  return std::to_string(value);
}

std::string TwoDigits(int32_t value) {
  std::string text = IntToText(value);
  if (text.size() == 1) {
    return "0" + text;
  }
  return text.substr(0, 2);
}

std::string GroupThousands(int64_t value) {
  // The magnitude in unsigned arithmetic, so that the most negative value
  // has one too.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  // From position length - 2 (1-based) leftwards in steps of three, a comma
  // goes before each position above 1.
  for (std::size_t pos = digits.size(); pos > 3; pos -= 3) {
    // Inserting from the right leaves the positions still to come unmoved: 1234567 becomes
    // 1234,567 at pos 7, then 1,234,567 at pos 4, and pos 1 ends the loop.
    digits.insert(pos - 3, 1, ',');
  }
  return value < 0 ? "-" + digits : digits;
}

int64_t TextToInt(std::string_view text) {
  text = Short(text);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return 0;
  }
  // Only spaces are trimmed here. A tab at the end stays and is later refused as a digit, so the
  // whole text gives 0.
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);

  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned radix = 10;
  // The sign has been consumed by now, so it goes before the prefix: "-$10" is -16. A lone "0" has
  // no x after it and stays decimal.
  if (i < text.size()) {
    const char c = text[i];
    if (c == '$' || c == 'x' || c == 'X') {
      radix = 16;
      ++i;
    } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      radix = 16;
      i += 2;
    } else if (c == '%') {
      radix = 2;
      ++i;
    } else if (c == '&') {
      radix = 8;
      ++i;
    }
  }
  // A sign or prefix with no digit after it ends here.
  if (i >= text.size()) {
    return 0;
  }

  // The most negative value has no positive twin, hence the two limits.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = DigitValue(text[i]);
    // DigitValue gives 16 for a byte that is no digit, so this one test refuses both such bytes
    // and digits too large for the radix, such as 8 in octal.
    if (digit >= radix) {
      return 0;
    }
    // Tested before multiplying, so the product can't overflow. For a positive decimal, magnitude
    // 922337203685477580 may still take a 7, but an 8 lowers the quotient to 922337203685477579
    // and the text gives 0.
    if (magnitude > (limit - digit) / radix) {
      return 0;
    }
    magnitude = magnitude * radix + digit;
  }
  // The negation is done in unsigned arithmetic, where a magnitude of 2^63 is valid and becomes
  // the most negative value.
  return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

int64_t HexToInt(std::string_view text) {
  text = Short(text);
  std::size_t i = 0;
  if (!text.empty() && text[0] == '$') {
    i = 1;
  }
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = DigitValue(text[i]);
    if (digit >= 16) {
      break;
    }
    // Older digits are shifted out at the top without an error: a 1 followed by sixteen F digits
    // gives -1.
    value = (value << 4) | digit;
  }
  return static_cast<int64_t>(value);
}

// Moves the start of `text` past one separator for each word skipped, then cuts at the next
// separator. The input isn't shortened first, so a word beyond byte 255 can still be found; only
// the word returned is cut. With ',' the second word of "a,,b" is empty and the third is "b".
std::string NthWord(uint8_t index, std::string_view text, char separator) {
  const bool spaces = separator == ' ';
  // Captures `text` by reference because it moves the view itself; a text of nothing but spaces
  // becomes empty.
  auto skip_spaces = [&text] {
    const std::size_t start = text.find_first_not_of(' ');
    text = start == std::string_view::npos ? std::string_view() : text.substr(start);
  };
  if (spaces) {
    skip_spaces();
  }
  for (unsigned word = 1; word < index; ++word) {
    const std::size_t pos = text.find(separator);
    if (pos == std::string_view::npos) {
      return std::string();
    }
    text = text.substr(pos + 1);
    if (spaces) {
      skip_spaces();
    }
  }
  // For the last word find gives npos, and substr then takes everything that is left.
  return CutShort(std::string(text.substr(0, text.find(separator))));
}

std::string StripControl(std::string_view text) {
  std::string result;
  // The cut to 255 bytes comes before the filter, so removed control bytes count towards that
  // length.
  for (const char c : Short(text)) {
    // Without the cast, bytes from 128 up would be negative where char is signed and would be
    // dropped as control bytes.
    if (static_cast<unsigned char>(c) >= 32) {
      result.push_back(c);
    }
  }
  return result;
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement) {
  std::string result(text);
  if (find.empty()) {
    return result;
  }
  // Searching from the start after every replacement would never end when the
  // replacement itself holds `find`; then each occurrence is replaced once.
  const bool self_feeding = replacement.find(find) != std::string_view::npos;
  // Moves back after a replacement to catch occurrences formed across its edge. Removing "ab" from
  // "aabb" first matches at 1 and leaves "ab"; the search resumes at 1 + 1 - 2 = 0 and removes
  // that too. The min keeps the result from going below 0.
  std::size_t from = 0;
  for (std::size_t pos; (pos = result.find(find, from)) != std::string::npos;) {
    result.replace(pos, find.size(), replacement);
    // Before `pos` there was no occurrence, so a new one can only start where
    // it overlaps the inserted text: searching from there is the same as
    // searching from the start.
    from = self_feeding ? pos + replacement.size() : pos + 1 - std::min(pos + 1, find.size());
  }
  return result;
}

std::string TrimLeftChar(std::string_view text, char c) {
  const std::size_t start = text.find_first_not_of(c);
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string TrimRightChar(std::string_view text, char c) {
  const std::size_t last = text.find_last_not_of(c);
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string TrimChar(std::string_view text, char c) {
  return TrimRightChar(TrimLeftChar(text, c), c);
}

namespace {
constexpr std::string_view kCutMark = "...";
}  // namespace

std::string CutWithMark(std::string_view text, size_t width) {
  // The room is at least four bytes, the mark and one byte of text, so a smaller width is
  // exceeded: "abcdef" at width 2 gives "a...".
  const size_t room = std::max(width, kCutMark.size() + 1);
  if (text.size() <= room) {
    return std::string(text);
  }
  return std::string(text.substr(0, room - kCutMark.size())) + std::string(kCutMark);
}

std::string KeepEndWithMark(std::string_view text, size_t width) {
  const size_t room = std::max(width, kCutMark.size() + 1);
  if (text.size() <= room) {
    return std::string(text);
  }
  return std::string(kCutMark) + std::string(text.substr(text.size() - (room - kCutMark.size())));
}

}  // namespace qide
