#pragma once

// Character classes of QPL source text. Only ASCII letters are letters; bytes
// above 127 are never part of a name or a number.

namespace qide {

constexpr bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsIdentStart(char c) {
  return IsLetter(c) || c == '_';
}
constexpr bool IsIdentChar(char c) {
  return IsIdentStart(c) || IsDigit(c);
}

// ASCII case folding, inline: every token match and name lookup uses it on
// every character.
constexpr char FoldUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char FoldLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace qide
