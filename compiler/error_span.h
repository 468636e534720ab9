#pragma once

// The token an error is about, found in the bytes around the error's place.
// The parsers stop at different points of the token they object to (after an
// unknown name, at the blank where a required token is missing, at a line's
// end inside a string), so the token is worked out afterwards from the
// error's number and the text, rather than by every parser that raises one.

#include <cstdint>
#include <string_view>

namespace qide {

// Bytes around an error's offset that are enough to find its token: the
// longest name or string the compiler reads, and a line's rest.
inline constexpr int32_t kSpanLookBehind = 600;
inline constexpr int32_t kSpanLookAhead = 4096;

// A range of byte offsets in a file: [Start, End).
struct ByteRange {
  int32_t Start = 0;
  int32_t End = 0;
};

struct ErrorAround {
  std::string_view Window;  // bytes of the file from WindowStart
  int32_t WindowStart = 0;
  bool WindowReachesEnd = false;  // the window's last byte is the file's last
  int32_t Offset = 0;             // the error's offset, where it is reported
  int Code = 0;
  char Quote = '\'';         // the current syntax's string quote
  int32_t StringStart = -1;  // an unterminated string: the offset of its quote
};

// The token error Code at Offset is about (see CompileFailure::SpanStart).
ByteRange ErrorTokenRange(const ErrorAround& Error);

}  // namespace qide
