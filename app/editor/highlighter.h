#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The line-by-line highlighter: cuts one row of text into tokens of a few
// classes. Nothing is carried from one row to the next, so a string or a
// comment never continues on the following row, and both syntaxes of the
// language are treated alike.
namespace qide {

enum TokenClass : uint8_t {
  TokenString = 0,    // quoted string
  TokenComment = 1,   // line comment
  TokenNormal = 2,    // identifier that is no keyword, a blank, any other single character
  TokenNumber = 3,    // number
  TokenKeyword = 4,   // keyword
  TokenOperator = 5,  // run of operator characters
  TokenCharCode = 6,  // character code such as #13
  TokenHex = 7,       // hexadecimal number such as $1F
  TokenEnd = 8,       // end of the row's text
};

// The words drawn as keywords, upper-case; compared after upper-casing.
inline constexpr std::array<std::string_view, 25> KeywordTable = {
    "AND",      "BEGIN", "CASE",    "CONST",   "DO",   "DOWNTO", "ELSE",  "END",       "FOR",
    "FUNCTION", "IF",    "INCLUDE", "LIBRARY", "NOT",  "OF",     "OR",    "PROCEDURE", "REPEAT",
    "THEN",     "TO",    "TYPE",    "UNTIL",   "USES", "VAR",    "WHILE",
};

bool IsKeyword(std::string_view word);

// The scanning state of one row.
class THighlightScan {
 public:
  explicit THighlightScan(std::string_view text) : Text(text.substr(0, 255)) {}

  // Cuts the next token into Token and tells its class; TokenEnd at the end.
  TokenClass NextToken();
  // Takes the next character of the row into Token.
  uint8_t NextChar();

  std::string Text;        // the row
  size_t ScanPos = 0;      // characters taken so far
  std::string_view Token;  // every character of the current token, blanks included (a piece of Text)
  int VisibleCol = 1;      // counts the characters skipped for the horizontal scroll

 private:
  size_t token_start_ = 0;
  TokenClass Scan();  // the token's class; ScanPos moves past it
  bool AtEnd() const { return ScanPos >= Text.size(); }
  uint8_t Peek() const { return static_cast<uint8_t>(Text[ScanPos]); }
  uint8_t Take() { return static_cast<uint8_t>(Text[ScanPos++]); }
  template <typename Pred>
  void TakeWhile(Pred pred) {
    while (!AtEnd() && pred(Peek())) {
      ++ScanPos;
    }
  }
};

}  // namespace qide
