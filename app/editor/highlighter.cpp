#include "app/editor/highlighter.h"

#include <algorithm>

#include "support/strings.h"

namespace qide {
namespace {

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
bool IsNumberChar(uint8_t c) {
  return IsDigit(c) || c == '.';
}
bool IsHexChar(uint8_t c) {
  return IsNumberChar(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsOperatorChar(uint8_t c) {
  return c == '*' || c == '+' || c == '-' || c == '/' || c == ':' || c == '=';
}

}  // namespace

bool IsKeyword(std::string_view word) {
  // No keyword is longer than PROCEDURE; the test runs for every identifier
  // of every drawn row, so it upper-cases into a small buffer and compares
  // only the keywords of the word's length.
  constexpr size_t kLongest = 9;
  if (word.size() < 2 || word.size() > kLongest) {
    return false;
  }
  char upper[kLongest];
  for (size_t i = 0; i < word.size(); ++i) {
    upper[i] = UpperChar(word[i]);
  }
  const std::string_view w(upper, word.size());
  for (std::string_view keyword : KeywordTable) {
    if (keyword.size() == w.size() && keyword[0] == w[0] && keyword == w) {
      return true;
    }
  }
  return false;
}

uint8_t THighlightScan::NextChar() {
  if (AtEnd()) {
    return 0;
  }
  const uint8_t c = Take();
  // The token is always the characters taken since it began; it is a view
  // of the row, so taking one costs no copy.
  Token = std::string_view(Text).substr(token_start_, ScanPos - token_start_);
  return c;
}

TokenClass THighlightScan::NextToken() {
  token_start_ = ScanPos;
  const TokenClass token = Scan();
  Token = std::string_view(Text).substr(token_start_, ScanPos - token_start_);
  return token;
}

// The scan looks one character ahead instead of taking a character and
// giving it back; the tokens are the same. The end of the row is told by the
// position, so a zero byte inside a line is an ordinary character.
TokenClass THighlightScan::Scan() {
  if (AtEnd()) {
    return TokenEnd;
  }
  const uint8_t ch = Take();

  if (IsLetter(ch)) {
    // An identifier has no blanks: its token is its word.
    TakeWhile([](uint8_t c) { return IsLetter(c) || IsDigit(c); });
    return IsKeyword(std::string_view(Text).substr(token_start_, ScanPos - token_start_)) ? TokenKeyword
                                                                                          : TokenNormal;
  }
  if (ch == '\'') {
    // A doubled quote is taken whole and the string goes on; a string with
    // no closing quote runs to the end of the row.
    while (!AtEnd()) {
      if (Take() != '\'') {
        continue;
      }
      if (AtEnd() || Peek() != '\'') {
        break;
      }
      Take();
    }
    return TokenString;
  }
  if (ch == '/' && !AtEnd() && Peek() == '/') {
    ScanPos = Text.size();
    return TokenComment;
  }
  if (IsNumberChar(ch)) {
    TakeWhile(IsNumberChar);
    return TokenNumber;
  }
  if (IsOperatorChar(ch)) {
    TakeWhile(IsOperatorChar);
    return TokenOperator;
  }
  if (ch == '#') {
    TakeWhile(IsNumberChar);
    return TokenCharCode;
  }
  if (ch == '$') {
    TakeWhile(IsHexChar);
    return TokenHex;
  }
  return TokenNormal;
}

}  // namespace qide
