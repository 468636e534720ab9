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
  // of every drawn row, so it upper-cases into a small buffer.
  constexpr size_t kLongest = 9;
  if (word.size() > kLongest) return false;
  char upper[kLongest];
  for (size_t i = 0; i < word.size(); ++i)
    upper[i] = UpperChar(word[i]);
  const std::string_view w(upper, word.size());
  return std::find(KeywordTable.begin(), KeywordTable.end(), w) != KeywordTable.end();
}

uint8_t THighlightScan::NextChar() {
  if (AtEnd()) return 0;
  const uint8_t c = Peek();
  ++ScanPos;
  Token.push_back(static_cast<char>(c));
  return c;
}

// The scan looks one character ahead instead of taking a character and
// giving it back; the tokens are the same. The end of the row is told by the
// position, so a zero byte inside a line is an ordinary character.
TokenClass THighlightScan::NextToken() {
  Token.clear();
  Word.clear();
  if (AtEnd()) return TokenEnd;
  const uint8_t ch = NextChar();
  if (ch != ' ') Word.push_back(static_cast<char>(ch));

  if (IsLetter(ch)) {
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek())))
      Word.push_back(static_cast<char>(NextChar()));
    return IsKeyword(Word) ? TokenKeyword : TokenNormal;
  }
  if (ch == '\'') {
    // A doubled quote is taken whole and the string goes on; a string with
    // no closing quote runs to the end of the row.
    while (!AtEnd()) {
      if (NextChar() != '\'') continue;
      if (AtEnd() || Peek() != '\'') break;
      NextChar();
    }
    return TokenString;
  }
  if (ch == '/' && !AtEnd() && Peek() == '/') {
    TakeWhile([](uint8_t) { return true; });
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
