#pragma once

// The tokens of a QPL text as an editor sees them, for what the compiler
// does not give: which bytes are comments, strings, numbers and names, so
// that completion knows where it is, names can be found at their every
// use, and the text can be coloured and folded. Both syntaxes share the
// forms read here: comments `//` to the line's end and `(* *)`, `/* */`
// (nesting as the compiler nests them), strings in either quote with the
// quote doubled inside, numbers (with a fraction or a `$` hexadecimal),
// and names of letters, digits and `_`. Anything else is a symbol of one
// byte. The scan never fails: an unclosed comment runs to the end of the
// text, an unclosed string to the end of its line.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qide::qpls {

enum class TokenKind : uint8_t { kComment, kString, kNumber, kName, kSymbol };

struct Token {
  TokenKind kind = TokenKind::kSymbol;
  uint32_t begin = 0;
  uint32_t end = 0;
};

std::vector<Token> Tokenize(std::string_view text);

// The token that holds `offset` or ends there (the one just typed), none
// between tokens.
const Token* TokenAt(const std::vector<Token>& tokens, size_t offset);

}  // namespace qide::qpls
