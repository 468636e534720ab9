#include "compiler/error_span.h"

#include <algorithm>

#include "compiler/chars.h"
#include "compiler/compile.h"

namespace qide {

namespace {

constexpr bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

constexpr bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == ';' || IsLineEnd(c);
}

// The window, addressed by file offsets; 0 outside it.
class Bytes {
 public:
  explicit Bytes(const ErrorAround& E) : e_(E) {}
  int32_t First() const { return e_.WindowStart; }
  int32_t Last() const { return e_.WindowStart + static_cast<int32_t>(e_.Window.size()); }
  bool Has(int32_t Offset) const { return Offset >= First() && Offset < Last(); }
  char At(int32_t Offset) const {
    return Has(Offset) ? e_.Window[static_cast<size_t>(Offset - First())] : '\0';
  }

 private:
  const ErrorAround& e_;
};

// The offset of the line end at or after Offset (the window's end when none
// lies in it).
int32_t LineEndFrom(const Bytes& b, int32_t Offset) {
  int32_t p = std::max(Offset, b.First());
  while (b.Has(p) && !IsLineEnd(b.At(p))) {
    ++p;
  }
  return p;
}

ByteRange WordAround(const Bytes& b, int32_t Start, int32_t End) {
  while (b.Has(Start - 1) && IsIdentChar(b.At(Start - 1))) {
    --Start;
  }
  while (b.Has(End) && IsIdentChar(b.At(End))) {
    ++End;
  }
  return {Start, End};
}

// The token that starts at Offset: a name or number, a string to its closing
// quote (or its line's end), a two-character operator, else one character.
ByteRange TokenAt(const Bytes& b, int32_t Offset, char Quote) {
  const char c = b.At(Offset);
  if (IsIdentChar(c)) {
    return WordAround(b, Offset, Offset + 1);
  }
  if (c == Quote) {
    int32_t p = Offset + 1;
    while (b.Has(p) && !IsLineEnd(b.At(p))) {
      if (b.At(p) == Quote) {
        if (b.At(p + 1) != Quote) {
          return {Offset, p + 1};
        }
        ++p;  // a doubled quote stands inside the string
      }
      ++p;
    }
    return {Offset, p};
  }
  static constexpr std::string_view kPairs[] = {":=", "<=", ">=", "<>", "..", "==", "!=", "&&", "||"};
  for (const std::string_view pair : kPairs) {
    if (c == pair[0] && b.At(Offset + 1) == pair[1]) {
      return {Offset, Offset + 2};
    }
  }
  return {Offset, Offset + 1};
}

// The token that ends just before Offset: a name, a string, or one character.
ByteRange TokenBefore(const Bytes& b, int32_t Offset, char Quote) {
  const char c = b.At(Offset - 1);
  if (IsIdentChar(c)) {
    return WordAround(b, Offset - 1, Offset);
  }
  if (c == Quote) {
    // Back to the quote that opens it on its line: the quotes before it pair up.
    int32_t line_start = Offset - 1;
    while (b.Has(line_start - 1) && !IsLineEnd(b.At(line_start - 1))) {
      --line_start;
    }
    for (int32_t p = line_start; p < Offset - 1; ++p) {
      if (b.At(p) == Quote) {
        const ByteRange string = TokenAt(b, p, Quote);
        if (string.End == Offset) {
          return string;
        }
        p = string.End - 1;
      }
    }
  }
  return {Offset - 1, Offset};
}

// Errors about a token that should have stood where the blanks began: the
// token found instead is the one they are about.
bool IsAboutNextToken(int Code) {
  switch (Code) {
    case kErrExpected:
    case kErrIdentExpected:
    case kErrToDownto:
    case kErrOperatorExpected:
      return true;
    default:
      return false;
  }
}

}  // namespace

ByteRange ErrorTokenRange(const ErrorAround& E) {
  const Bytes b(E);
  const int32_t at = E.Offset;
  if (E.Code == kErrEndOfFile) {
    // The end of the last line: a file's final line end ends its last line.
    int32_t end = at;
    if (b.At(end - 1) == '\n') {
      --end;
      if (b.At(end - 1) == '\r') {
        --end;
      }
    }
    return {end, end};
  }
  if (E.Code == kErrFileNotFound || E.Code == kErrTooManyIncludes) {
    // Raised at the include directive that cannot be followed: the directive.
    int32_t end = LineEndFrom(b, at);
    while (end > at && (b.At(end - 1) == ' ' || b.At(end - 1) == '\t')) {
      --end;
    }
    return {at, end};
  }
  if (E.Code == kErrStringEol && E.StringStart >= 0) {
    return {E.StringStart, LineEndFrom(b, E.StringStart)};
  }
  if (E.Code == kErrStringTooLong && E.StringStart >= 0) {
    return TokenAt(b, E.StringStart, E.Quote);
  }
  const char here = b.At(at);
  const bool here_significant = b.Has(at) && !IsBlank(here);
  const char before = b.At(at - 1);
  const bool after_token = b.Has(at - 1) && !IsBlank(before);
  if (here_significant && IsIdentChar(here) && after_token && IsIdentChar(before)) {
    return WordAround(b, at, at);  // inside a name
  }
  if (IsAboutNextToken(E.Code)) {
    int32_t p = at;
    while (b.Has(p) && IsBlank(b.At(p))) {
      ++p;
    }
    if (b.Has(p)) {
      return TokenAt(b, p, E.Quote);
    }
    return {at, at};  // the file ended instead
  }
  if (after_token && (IsIdentChar(before) || before == E.Quote || !here_significant)) {
    return TokenBefore(b, at, E.Quote);
  }
  if (here_significant) {
    return TokenAt(b, at, E.Quote);
  }
  return {at, at};
}

}  // namespace qide
