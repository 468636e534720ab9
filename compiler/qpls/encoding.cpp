/*
 * Translates source text between the UTF-8 a client sends and the bytes the file holds. FileBytes
 * copies ASCII runs whole, decodes each other sequence with CodePoint and asks ByteFor for its
 * byte; ClientText goes the other way, from byte to code point to AppendUtf8. For UTF-8 sources
 * both return a plain copy. The functions share only constant tables, so they can be called in any
 * order.
 */
#include "compiler/qpls/encoding.h"

#include <algorithm>
#include <array>
#include <utility>

#include "compiler/symbols.h"
#include "support/cp437_table.h"

namespace qide::qpls {

namespace {

struct NamedEncoding {
  std::string_view name;
  SourceEncoding encoding;
};
// Order matters: EncodingName returns the first entry for an encoding, so the preferred spelling
// must stand before its alias.
constexpr NamedEncoding kNames[] = {
    {"cp437", SourceEncoding::kCp437},   {"ibm437", SourceEncoding::kCp437},
    {"latin1", SourceEncoding::kLatin1}, {"iso-8859-1", SourceEncoding::kLatin1},
    {"utf-8", SourceEncoding::kUtf8},    {"utf8", SourceEncoding::kUtf8},
};

// The bytes of code page 437's upper half by their characters, for the
// way back.
struct ByteOf {
  char16_t code;
  uint8_t byte;
};
// Built at compile time and ordered by character, which the binary search in ByteFor relies on.
constexpr std::array<ByteOf, 128> SortedUpperHalf() {
  std::array<ByteOf, 128> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = {kCp437UpperHalf[i], static_cast<uint8_t>(0x80 + i)};
  }
  std::sort(table.begin(), table.end(), [](const ByteOf& a, const ByteOf& b) { return a.code < b.code; });
  return table;
}
constexpr std::array<ByteOf, 128> kCp437Bytes = SortedUpperHalf();

// Decodes one sequence without checking it: `length` must come from Utf8SequenceLength for the
// same position. For C3 A9, (0x03 << 6) | 0x29 gives U+00E9.
uint32_t CodePoint(std::string_view bytes, size_t at, size_t length) {
  const auto byte = [&](size_t i) {
    // Goes through unsigned char because a signed char from 0x80 up would sign-extend and spoil
    // the shifts.
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

std::optional<uint8_t> ByteFor(uint32_t code, SourceEncoding encoding) {
  if (code < 0x80 || (encoding == SourceEncoding::kLatin1 && code <= 0xFF)) {
    return static_cast<uint8_t>(code);
  }
  if (encoding == SourceEncoding::kCp437) {
    const auto found = std::lower_bound(kCp437Bytes.begin(), kCp437Bytes.end(), code,
                                        [](const ByteOf& entry, uint32_t c) { return entry.code < c; });
    // lower_bound stops at the first entry not below `code`, which may be a different character,
    // so equality must still be checked.
    if (found != kCp437Bytes.end() && found->code == code) {
      return found->byte;
    }
  }
  return std::nullopt;
}

}  // namespace

// The leading byte's high bits tell the length, and each following byte carries six bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<SourceEncoding> EncodingNamed(std::string_view name) {
  for (const NamedEncoding& named : kNames) {
    if (SameName(named.name, name)) {
      return named.encoding;
    }
  }
  return std::nullopt;
}

std::string_view EncodingName(SourceEncoding encoding) {
  for (const NamedEncoding& named : kNames) {
    if (named.encoding == encoding) {
      return named.name;
    }
  }
  return {};
}

std::string FileBytes(std::string_view client_text, SourceEncoding encoding) {
  if (encoding == SourceEncoding::kUtf8) {
    return std::string(client_text);
  }
  std::string bytes;
  bytes.reserve(client_text.size());
  size_t at = 0;
  while (at < client_text.size()) {
    // Runs of ASCII are the common case.
    const size_t run_end =
        std::find_if(client_text.begin() + static_cast<std::ptrdiff_t>(at), client_text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
        client_text.begin();
    bytes.append(client_text, at, run_end - at);
    at = run_end;
    if (at == client_text.size()) {
      break;
    }
    const size_t length = Utf8SequenceLength(client_text, at);
    if (length == 0) {
      // Copies one byte and moves one on, so the loop advances and a valid sequence starting at
      // the next byte is still recognised.
      bytes += client_text[at++];
      continue;
    }
    const uint32_t code = CodePoint(client_text, at, length);
    at += length;
    if (const std::optional<uint8_t> byte = ByteFor(code, encoding)) {
      bytes += static_cast<char>(*byte);
    } else {
      bytes.append(length == 4 ? 2 : 1, '?');
    }
  }
  return bytes;
}

std::string ClientText(std::string_view bytes, SourceEncoding encoding) {
  if (encoding == SourceEncoding::kUtf8) {
    return std::string(bytes);
  }
  std::string text;
  // Only a lower bound, since each byte from 0x80 up grows to two or more in UTF-8.
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      // A Latin-1 byte is its own code point; a code page 437 byte from 0x80 to 0xFF indexes the
      // table at 0 to 127.
      AppendUtf8(text, encoding == SourceEncoding::kCp437 ? kCp437UpperHalf[byte - 0x80] : byte);
    }
  }
  return text;
}

TextEncoding LinesEncoding(SourceEncoding encoding) {
  return encoding == SourceEncoding::kUtf8 ? TextEncoding::kUtf8 : TextEncoding::kSingleByte;
}

}  // namespace qide::qpls
