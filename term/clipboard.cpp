/*
 * Turns screen text into the escape sequence that sets the terminal's clipboard. Osc52Sequence
 * translates each byte to UTF-8, checks the encoded size against the limit, and only then has
 * Base64 build the payload.
 */
#include "term/clipboard.h"

#include <cstdint>

#include "term/cp437.h"

namespace qide {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kOsc52Start = "\x1b]52;c;";
constexpr char kBell = '\a';

size_t encodedSize(size_t bytes) {
  // Each started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8.
  return (bytes + 2) / 3 * 4;
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve(encodedSize(bytes.size()));
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes remain. "M" becomes "TQ==" and "Ma" becomes "TWE=", so the length stays a
  // multiple of four.
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                       (two ? static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Osc52Sequence(std::string_view cp437_text) {
  std::string utf8;
  utf8.reserve(cp437_text.size());
  for (const char c : cp437_text) {
    utf8 += Cp437ToUtf8(static_cast<uint8_t>(c));
  }
  // Measured on the UTF-8 form, since one screen byte can grow to three. Up to 786432 bytes fit,
  // which encode to exactly the limit.
  if (encodedSize(utf8.size()) > kMaxOsc52Encoded) {
    return std::string();
  }
  return std::string(kOsc52Start) + Base64(utf8) + kBell;
}

}  // namespace qide
