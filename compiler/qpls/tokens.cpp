/*
 * Cuts a text into tokens in one pass and finds the token at an offset. Tokenize picks the kind
 * from one or two bytes and lets a Skip function or a short loop find the end; blanks and line
 * ends yield no token. Its tokens are in order, not empty and do not overlap, which the binary
 * search in TokenAt relies on.
 */
#include "compiler/qpls/tokens.h"

#include <algorithm>

#include "compiler/chars.h"

namespace qide::qpls {

namespace {

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Past a block comment that opens at `at` with `opener` and '*'.
size_t SkipBlockComment(std::string_view text, size_t at, char opener) {
  const char closer = opener == '(' ? ')' : '/';
  size_t level = 1;
  // Both opening bytes are passed at once, so the star in "(*)" cannot also close the comment.
  at += 2;
  while (at < text.size()) {
    if (text[at] == '*' && at + 1 < text.size() && text[at + 1] == closer) {
      at += 2;
      if (--level == 0) {
        return at;
      }
    } else if (text[at] == opener && at + 1 < text.size() && text[at + 1] == '*') {
      ++level;
      at += 2;
    } else {
      ++at;
    }
  }
  return text.size();
}

// Expects `at` on the opening quote, which decides the closing one. 'it''s' is one token of 7
// bytes, as the doubled quote is stepped over as a pair.
size_t SkipString(std::string_view text, size_t at) {
  const char quote = text[at++];
  while (at < text.size() && !IsLineEnd(text[at])) {
    if (text[at] == quote) {
      if (at + 1 < text.size() && text[at + 1] == quote) {
        at += 2;
        continue;
      }
      return at + 1;
    }
    ++at;
  }
  return at;
}

size_t SkipNumber(std::string_view text, size_t at) {
  if (text[at] == '$') {
    ++at;
    while (at < text.size() && IsHexDigit(text[at])) {
      ++at;
    }
    return at;
  }
  while (at < text.size() && IsDigit(text[at])) {
    ++at;
  }
  // A point belongs to the number only with a digit behind it: "1.5" is one token, while "1." is a
  // number and a symbol.
  if (at + 1 < text.size() && text[at] == '.' && IsDigit(text[at + 1])) {
    ++at;
    while (at < text.size() && IsDigit(text[at])) {
      ++at;
    }
  }
  return at;
}

}  // namespace

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    // At the last byte next is NUL, which starts no two-byte form.
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (c == ' ' || c == '\t' || IsLineEnd(c)) {
      ++at;
      continue;
    }
    const size_t begin = at;
    TokenKind kind = TokenKind::kSymbol;
    if (c == '/' && next == '/') {
      kind = TokenKind::kComment;
      while (at < text.size() && !IsLineEnd(text[at])) {
        ++at;
      }
    } else if ((c == '(' || c == '/') && next == '*') {
      kind = TokenKind::kComment;
      at = SkipBlockComment(text, at, c);
    } else if (c == '\'' || c == '"') {
      kind = TokenKind::kString;
      at = SkipString(text, at);
    } else if (IsDigit(c) || (c == '$' && IsHexDigit(next))) {
      kind = TokenKind::kNumber;
      at = SkipNumber(text, at);
    } else if (IsIdentChar(c)) {
      kind = TokenKind::kName;
      while (at < text.size() && IsIdentChar(text[at])) {
        ++at;
      }
    } else {
      ++at;
    }
    tokens.push_back({kind, static_cast<uint32_t>(begin), static_cast<uint32_t>(at)});
  }
  return tokens;
}

// The pointer leads into `tokens` and holds only while that vector is unchanged. In "ab+c" offset
// 2 gives the "+", and offset 4, the end of the text, gives "c".
const Token* TokenAt(const std::vector<Token>& tokens, size_t offset) {
  // The first token that ends at or after the offset.
  const auto found = std::lower_bound(tokens.begin(), tokens.end(), offset,
                                      [](const Token& token, size_t at) { return token.end < at; });
  // The offset is past the last token or in the gap before the one found.
  if (found == tokens.end() || found->begin > offset) {
    return nullptr;
  }
  // Where one token ends and the next begins, the next is the one at it.
  if (found->end == offset && found + 1 != tokens.end() && (found + 1)->begin == offset) {
    return &*(found + 1);
  }
  return &*found;
}

}  // namespace qide::qpls
