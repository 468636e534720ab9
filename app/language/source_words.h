#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Reading names out of one line of QPL source, for help and completion:
// the word at the cursor, the start of a word being typed, and the call
// whose argument list the cursor stands in. Positions are 1-based places
// in the line, as the cursor's (length + 1 is just past the end). A name's
// characters are the compiler's (IsIdentChar).
namespace qide {

struct TWordSpan {
  int Start = 1;                              // place of the first character
  int Length = 0;                             // characters
  int End() const { return Start + Length; }  // place just past it
  std::string_view In(std::string_view line) const {
    return line.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(Length));
  }
};

// The run of name characters at `pos`, or else the one ending just before
// it; nothing when neither place holds one.
std::optional<TWordSpan> WordAt(std::string_view line, int pos);

// The name characters just before `pos` (possibly none), as far as they
// could start a name: the word being typed. Nothing when they begin with a
// digit (a number is no name).
std::optional<TWordSpan> NameBefore(std::string_view line, int pos);

// The calls whose argument lists hold `pos`, innermost first: for each "("
// still open there that follows a name (blanks may stand between), that
// name. Strings in either syntax's quotes are passed over; in a comment
// there is none ("(*" opens a comment, not a list).
std::vector<TWordSpan> CallsAround(std::string_view line, int pos);

}  // namespace qide
