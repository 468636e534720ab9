/*
 * Converts between byte offsets in a text and positions of line and UTF-16 unit, and keeps the
 * table of line starts that both directions need. The table begins with 0 and rises strictly, so
 * LineOf can search it by halves and LineEnd can derive a line's end from the next start. OffsetAt
 * and PositionAt then walk that one line character by character. Replace has to change the text
 * and the table together, because the starts are offsets into text_.
 */
#include "compiler/qpls/text_lines.h"

#include <algorithm>
#include <utility>

namespace qide::qpls {

namespace {

constexpr bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view bytes, size_t at) {
  if (at >= bytes.size()) {
    return 0;
  }
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  size_t length = 0;
  // The range the second byte must lie in: narrower than a continuation
  // byte's after the leads that could otherwise spell an overlong form, a
  // surrogate or a value above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only spell values below 0x80 in two bytes, so they are refused in the last
  // branch, as a stray continuation byte is.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would be U+D800, the
    // first surrogate.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 8F BF BF would spell U+FFFF, which fits in three bytes, and F4 90 80 80 would be
    // U+110000.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The length is tested first, so byte(1) is read only where it exists.
  if (bytes.size() - at < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) {
      return 0;
    }
  }
  return length;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // ASCII runs are the common case.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

TextLines::TextLines(std::string text) : TextLines(std::move(text), TextEncoding::kUtf8) {
  // The parameter has been moved from by now, so text_ is tested. The starts need no second scan:
  // line breaks are the same bytes in both encodings.
  if (!IsValidUtf8(text_)) {
    encoding_ = TextEncoding::kSingleByte;
  }
}

TextLines::TextLines(std::string text, TextEncoding encoding) : text_(std::move(text)), encoding_(encoding) {
  starts_.push_back(0);
  ScanStarts(0, text_.size());
}

void TextLines::ScanStarts(size_t from, size_t to) {
  // Breaks beyond kMaxTextBytes are not recorded, so i + 1 fits in 32 bits.
  const size_t size = std::min(text_.size(), kMaxTextBytes);
  to = std::min(to, size);
  for (size_t i = from; i < to; ++i) {
    const char c = text_[i];
    if (c == '\n' || c == '\r') {
      // The look-ahead is bounded by size, not by `to`, so a carriage return at to - 1 still joins
      // a line feed at `to`. In "a\r\nb" i moves on to 2 and the one start added is 3.
      if (c == '\r' && i + 1 < size && text_[i + 1] == '\n') {
        ++i;
      }
      starts_.push_back(static_cast<uint32_t>(i + 1));
    }
  }
}

void TextLines::Replace(size_t from, size_t to, std::string_view replacement) {
  from = std::min(from, text_.size());
  to = std::clamp(to, from, text_.size());
  // A carriage return just before the edit may join a line feed the edit
  // brings (or lose the one it removes): the scan starts a line earlier.
  size_t first = LineOf(from);
  first = first > 0 ? first - 1 : 0;
  // Lines that start past the byte after the edit keep their breaks.
  const auto kept = std::upper_bound(starts_.begin(), starts_.end(), to + 1);
  // The later starts are copied out before resize cuts them off.
  std::vector<uint32_t> after(kept, starts_.end());
  starts_.resize(first + 1);
  text_.replace(from, to - from, replacement);
  // One byte past the replacement is scanned too: a line feed there may now follow a carriage
  // return that the edit brought.
  const size_t edited_end = from + replacement.size() + 1;
  ScanStarts(starts_.back(), edited_end);
  const int64_t moved = static_cast<int64_t>(replacement.size()) - static_cast<int64_t>(to - from);
  for (const uint32_t start : after) {
    const auto shifted = static_cast<uint32_t>(static_cast<int64_t>(start) + moved);
    // When the byte after the edit is a carriage return followed by a line feed, the scan has
    // already added the start behind both, and `after` holds it as well. The comparison drops the
    // duplicate.
    if (shifted > starts_.back()) {
      starts_.push_back(shifted);
    }
  }
}

size_t TextLines::LineEnd(size_t line) const {
  if (line + 1 >= starts_.size()) {
    return text_.size();
  }
  size_t end = starts_[line + 1] - 1;  // the last byte of the line break
  // In "a\r\nb" the next start is 3, so end goes from 2 to 1. The first test keeps end - 1 within
  // the line.
  if (end > starts_[line] && text_[end] == '\n' && text_[end - 1] == '\r') {
    --end;
  }
  return end;
}

size_t TextLines::LineOf(size_t offset) const {
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  // The first start is 0, so upper_bound never returns begin() and the subtraction cannot wrap.
  return static_cast<size_t>(after - starts_.begin()) - 1;
}

std::string_view TextLines::Line(size_t line) const {
  if (line >= starts_.size()) {
    return {};
  }
  return std::string_view(text_).substr(starts_[line], LineEnd(line) - starts_[line]);
}

size_t TextLines::CharLength(size_t at) const {
  if (encoding_ == TextEncoding::kSingleByte) {
    return 1;
  }
  return std::max<size_t>(1, Utf8SequenceLength(text_, at));
}

uint32_t TextLines::UnitsOf(size_t length) {
  return length == 4 ? 2 : 1;
}

size_t TextLines::OffsetAt(Position position) const {
  if (position.line >= starts_.size()) {
    return text_.size();
  }
  const size_t end = LineEnd(position.line);
  size_t at = starts_[position.line];
  uint32_t units = 0;
  while (at < end) {
    const size_t length = CharLength(at);
    const uint32_t next = units + UnitsOf(length);
    // With "a", a four-byte character and "b", character 2 falls inside the pair: next would be 3,
    // so the walk stops at byte 1.
    if (next > position.character) {
      break;
    }
    units = next;
    at += length;
  }
  return std::min(at, end);
}

Position TextLines::PositionAt(size_t offset) const {
  offset = std::min(offset, text_.size());
  const size_t line = LineOf(offset);
  const size_t stop = std::min(offset, LineEnd(line));
  uint32_t units = 0;
  size_t at = starts_[line];
  while (at < stop) {
    const size_t length = CharLength(at);
    if (at + length > stop) {
      break;  // inside this character: its start
    }
    units += UnitsOf(length);
    at += length;
  }
  return {static_cast<uint32_t>(line), units};
}

Range TextLines::CharacterRange(size_t offset) const {
  const Position start = PositionAt(offset);
  if (offset >= text_.size() || offset >= LineEnd(start.line)) {
    return {start, start};
  }
  return {start, PositionAt(offset + CharLength(offset))};
}

}  // namespace qide::qpls
