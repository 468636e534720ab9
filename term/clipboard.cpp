#include "term/clipboard.h"

#include <algorithm>
#include <cstdint>

#include "term/cp437.h"

namespace qide {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kOsc52Start = "\x1b]52;c;";
constexpr char kBell = '\a';

size_t encodedSize(size_t bytes) {
  return (bytes + 2) / 3 * 4;
}

// Each group of three bytes becomes four characters, written straight into
// the string: a copy of a large selection must cost no visible pause.
void appendBase64(std::string_view bytes, std::string& out) {
  const size_t start = out.size();
  out.resize(start + encodedSize(bytes.size()));
  char* to = out.data() + start;
  const auto* from = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t whole = bytes.size() / 3 * 3;
  for (size_t i = 0; i < whole; i += 3, to += 4) {
    const uint32_t v =
        static_cast<uint32_t>(from[i]) << 16 | static_cast<uint32_t>(from[i + 1]) << 8 | from[i + 2];
    to[0] = kAlphabet[v >> 18];
    to[1] = kAlphabet[(v >> 12) & 63];
    to[2] = kAlphabet[(v >> 6) & 63];
    to[3] = kAlphabet[v & 63];
  }
  if (whole < bytes.size()) {
    const bool two = whole + 1 < bytes.size();
    const uint32_t v =
        static_cast<uint32_t>(from[whole]) << 16 | (two ? static_cast<uint32_t>(from[whole + 1]) << 8 : 0);
    to[0] = kAlphabet[v >> 18];
    to[1] = kAlphabet[(v >> 12) & 63];
    to[2] = two ? kAlphabet[(v >> 6) & 63] : '=';
    to[3] = '=';
  }
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  appendBase64(bytes, out);
  return out;
}

std::string Osc52Sequence(std::string_view cp437_text) {
  // Text of ASCII alone is its own UTF-8.
  const bool ascii = std::all_of(cp437_text.begin(), cp437_text.end(),
                                 [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  std::string utf8;
  if (!ascii) {
    utf8.reserve(cp437_text.size() * 2);
    for (const char c : cp437_text) {
      utf8 += Cp437ToUtf8(static_cast<uint8_t>(c));
    }
  }
  const std::string_view text = ascii ? cp437_text : std::string_view(utf8);
  if (encodedSize(text.size()) > kMaxOsc52Encoded) {
    return std::string();
  }
  std::string sequence;
  sequence.reserve(kOsc52Start.size() + encodedSize(text.size()) + 1);
  sequence += kOsc52Start;
  appendBase64(text, sequence);
  sequence += kBell;
  return sequence;
}

}  // namespace qide
