#pragma once

// Character classes of QPL source text. Only ASCII letters are letters; bytes
// above 127 are never part of a name or a number.

#include <array>
#include <cstdint>
#include <string_view>

namespace qide {

namespace chars_detail {
enum : uint8_t { kLetter = 1, kDigit = 2, kUnderscore = 4 };
// One look-up per character instead of a chain of ranges: names are read a
// character at a time.
constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) {
    table[c] = kLetter;
    table[c - 'A' + 'a'] = kLetter;
  }
  for (int c = '0'; c <= '9'; ++c) {
    table[c] = kDigit;
  }
  table['_'] = kUnderscore;
  return table;
}();
constexpr uint8_t ClassOf(char c) {
  return kClass[static_cast<unsigned char>(c)];
}
}  // namespace chars_detail

constexpr bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsUpperLetter(char c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsIdentStart(char c) {
  return (chars_detail::ClassOf(c) & (chars_detail::kLetter | chars_detail::kUnderscore)) != 0;
}
constexpr bool IsIdentChar(char c) {
  return chars_detail::ClassOf(c) != 0;
}

// ASCII case folding, inline: every token match and name lookup uses it on
// every character.
constexpr char FoldUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char FoldLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The hash of a name that ignores ASCII letter case: FNV-1a over the bytes
// with bit 5 set, which folds the letters and keeps digits and '_' apart.
// Names that hash alike are still compared properly. A name can be hashed
// as it is read, one character at a time.
inline constexpr uint32_t kNameHashStart = 2166136261u;
constexpr uint32_t NameHashStep(uint32_t hash, char c) {
  return (hash ^ (static_cast<uint8_t>(c) | 0x20u)) * 16777619u;
}
constexpr uint32_t NameHash(std::string_view name) {
  uint32_t hash = kNameHashStart;
  for (const char c : name) {
    hash = NameHashStep(hash, c);
  }
  return hash;
}

}  // namespace qide
