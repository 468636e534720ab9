/*
 * Keeps the token texts of both syntaxes, the type names and the delimiter rules in constant
 * arrays, with three small lookups that choose by mode. One Tok number reads the same place in
 * both token tables and in TokenDelimiters, so an entry can only move if all three and the enum
 * move together. Nothing changes at run time, so the lookups can hand out plain references.
 */
#include "compiler/keywords.h"

namespace qide {

// clang-format off
const TokenTable PascalKeywords = {
  "begin",  "end",     "var",    ",",        ":=",     "(",      ")",      "'",      "'",       "+",
  "#",      "procedure", "(",    ")",        "+",      ";",      ":",      ",",      "for",     "to",
  "downto", "do",      "true",   "false",    "=",      "<>",     ">",      "<",      ">=",      "<=",
  "if",     "then",    "else",   "while",    "repeat", "until",  "not",    "and",    "or",      "[",
  "]",      ",",       "=",      "[",        "]",      ":",      "halt",   ":",      "function", "array",
  "case",   "of",      "..",     "type",     "const",  "break",  "continue", "uses", "exit",    "$",
  "and",    "or",      "xor",    "shl",      "shr",    "include", "library",
};

// A dropped entry still compiles: std::array fills the tail with empty texts and the later tokens
// slide down one number.
const TokenTable IplcKeywords = {
  "{",      "}",       "@",      ",",        "=",      "(",      ")",      "\"",     "\"",      "+",
  "#",      "proc",    "(",      ")",        "+",      ";",      ":",      ",",      "for",     "to",
  "downto", "do",      "true",   "false",    "==",     "!=",     ">",      "<",      ">=",      "<=",
  "if",     "then",    "else",   "while",    "repeat", "until",  "!",      "&&",     "||",      "(",
  ")",      ",",       "=",      "[",        "]",      ":",      "halt",   ":",      "func",    "array",
  "switch", "of",      "..",     "type",     "const",  "break",  "continue", "uses", "exit",    "$",
  "&",      "|",       "xor",    "<<",       ">>",     "include", "library",
};

const std::array<std::string_view, kTypeNameCount> TypeNames = {
  "none", "string", "char", "byte", "shortint", "word", "integer",
  "longint", "cardinal", "real", "boolean", "file", "record",
};

namespace {
constexpr DelimRule N = DelimRule::No;
constexpr DelimRule Y = DelimRule::Yes;
constexpr DelimRule P = DelimRule::PascalOnly;
constexpr DelimRule C = DelimRule::Caller;
constexpr DelimRule X = DelimRule::NotMatched;
}  // namespace

// Ten entries to a row, so Else (32) is the third in the row marked 30. Yes holds in both modes:
// entries 60 to 64 want a delimiter after "&" and "<<" too.
const std::array<DelimRule, kTokenCount> TokenDelimiters = {
  //  0  1  2  3  4  5  6  7  8  9
      N, P, C, N, N, X, N, N, X, X,   //  0
      X, N, N, N, X, X, N, N, X, N,   // 10
      N, N, N, N, N, N, N, N, N, N,   // 20
      X, N, Y, X, X, N, N, N, N, N,   // 30
      N, N, N, N, N, X, N, N, N, N,   // 40
      X, N, N, Y, Y, N, Y, N, N, X,   // 50
      Y, Y, Y, Y, Y, N, N,            // 60
};
// clang-format on

const TokenTable& KeywordsOf(Syntax mode) {
  return mode == Syntax::Iplc ? IplcKeywords : PascalKeywords;
}

const SyntaxRules& RulesOf(Syntax mode) {
  return mode == Syntax::Iplc ? kIplcRules : kPascalRules;
}

bool TokenNeedsDelimiter(Tok t, Syntax mode) {
  // End is PascalOnly: true for "end", false for "}", which has to agree with EndNeedsDelimiter in
  // SyntaxRules.
  switch (TokenDelimiters[TokIndex(t)]) {
    case DelimRule::Yes:
      return true;
    case DelimRule::PascalOnly:
      return mode == Syntax::Pascal;
    // For Caller this false decides nothing; the code matching entry 2 must judge by context.
    default:
      return false;
  }
}

}  // namespace qide
