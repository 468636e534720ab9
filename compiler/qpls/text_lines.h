#pragma once

// Positions in a text, counted the two ways that meet in qpls. The compiler
// names a character by its byte offset in the file (beside the 1-based line
// and column it shows, which count lines by line feeds only, give tabs and
// carriage returns no column and hold the column in 8 bits); the language
// protocol by its 0-based line (a line feed, a carriage return or both end a
// line) and 0-based character, counted in UTF-16 code units. qpls converts
// between the byte offset and the protocol's position, which is exact.
//
// Text from the client arrives as JSON strings and is therefore valid UTF-8.
// Files read from disk (include files) may hold anything: QPL sources are
// code page 437. A file that is not valid UTF-8 throughout is taken to be
// in a single-byte code page, as a client shows such a file: every byte is
// one character and one UTF-16 unit. A valid UTF-8 file counts its
// characters of one to three bytes as one unit and those of four bytes as
// two (a surrogate pair).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qide::qpls {

// A protocol position: 0-based line and UTF-16 unit.
struct Position {
  uint32_t line = 0;
  uint32_t character = 0;
  bool operator==(const Position&) const = default;
  bool operator<(const Position& other) const {
    return line != other.line ? line < other.line : character < other.character;
  }
};

struct Range {
  Position start;
  Position end;
  bool operator==(const Range&) const = default;
};

enum class TextEncoding : uint8_t {
  kUtf8,        // valid UTF-8
  kSingleByte,  // every byte one character
};

// Length of the well-formed UTF-8 sequence that starts at `at`; 0 when the
// bytes there are not one (a stray continuation byte, an overlong form, a
// surrogate, a truncated sequence, a value above U+10FFFF).
size_t Utf8SequenceLength(std::string_view bytes, size_t at);
bool IsValidUtf8(std::string_view bytes);

// The largest text whose offsets the line table holds.
inline constexpr size_t kMaxTextBytes = UINT32_MAX;

// A text with the offsets of its lines.
class TextLines {
 public:
  TextLines() : TextLines(std::string()) {}
  // The encoding is found from the bytes.
  explicit TextLines(std::string text);
  TextLines(std::string text, TextEncoding encoding);

  const std::string& Text() const { return text_; }
  TextEncoding Encoding() const { return encoding_; }
  size_t LineCount() const { return starts_.size(); }
  // Line `line` without its line end; empty past the last line.
  std::string_view Line(size_t line) const;

  // The byte of a protocol position. A line past the last is the end of the
  // text; a character past its line's end is that end; a character inside a
  // surrogate pair is the start of that pair's character.
  size_t OffsetAt(Position position) const;
  // The protocol position of a byte; an offset inside a character or a line
  // end is the position of that character or line end, one past the text its
  // end.
  Position PositionAt(size_t offset) const;
  // The range of the character at `offset`: empty at a line end and at the
  // end of the text.
  Range CharacterRange(size_t offset) const;

  // Replaces the bytes [from, to) with `replacement` (offsets past the end
  // are the end). Only the lines the edit touches are scanned again: the
  // starts of the lines after it are moved by the change of length.
  void Replace(size_t from, size_t to, std::string_view replacement);

 private:
  // Bytes of the character at `at` (1 at an ill-formed byte or in a
  // single-byte text), and the UTF-16 units of a character of `length` bytes.
  size_t CharLength(size_t at) const;
  static uint32_t UnitsOf(size_t length);
  size_t LineEnd(size_t line) const;  // offset of the line's end (its line break, or the text's end)
  size_t LineOf(size_t offset) const;
  // Appends the starts of the lines that begin in (`from`, `to`], `from`
  // being a line's start, to starts_.
  void ScanStarts(size_t from, size_t to);

  std::string text_;
  TextEncoding encoding_;
  std::vector<uint32_t> starts_;  // offset of each line's first byte
};

}  // namespace qide::qpls
