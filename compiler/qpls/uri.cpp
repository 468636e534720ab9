/*
 * Translates between file URIs and paths. PathOfUri checks scheme and host, cuts off what follows
 * the path and decodes the percent escapes; UriOfPath encodes byte by byte. An absolute path
 * without NUL bytes survives the way there and back, but a URI may come back spelled differently,
 * since "%7E" decodes to "~", which is not encoded again.
 */
#include "compiler/qpls/uri.h"

namespace qide::qpls {

namespace {

constexpr std::string_view kScheme = "file://";
constexpr std::string_view kLocalHost = "localhost";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr int kNoDigit = -1;
constexpr int kHexBase = 16;

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Schemes compare without regard to case.
bool HasFileScheme(std::string_view uri) {
  if (uri.size() < kScheme.size()) {
    return false;
  }
  for (size_t i = 0; i < kScheme.size(); ++i) {
    char c = uri[i];
    if (c >= 'A' && c <= 'Z') {
      // Only the URI's letters are folded, as kScheme is already lower case.
      c = static_cast<char>(c - 'A' + 'a');
    }
    if (c != kScheme[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return kNoDigit;
}

std::optional<std::string> PathOfUri(std::string_view uri) {
  if (!HasFileScheme(uri)) {
    return std::nullopt;
  }
  std::string_view rest = uri.substr(kScheme.size());
  const size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != kLocalHost) {
    return std::nullopt;
  }
  rest = rest.substr(slash);
  // A query or fragment is no part of a file's name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // The cut at "?" or "#" comes before decoding, so "%3F" still puts a question mark in the name.
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    // A "%" without two hexadecimal digits after it is kept as it stands.
    if (c == '%' && i + 2 < rest.size() && HexDigitValue(rest[i + 1]) != kNoDigit &&
        HexDigitValue(rest[i + 2]) != kNoDigit) {
      // "%20" gives 2 * 16 + 0 = 32, a space. Decoded bytes are not read again, so "%2520" becomes
      // "%20".
      c = static_cast<char>(HexDigitValue(rest[i + 1]) * kHexBase + HexDigitValue(rest[i + 2]));
      i += 2;
    }
    // Tested after decoding, so "%00" is refused like a plain NUL.
    if (c == '\0') {
      return std::nullopt;
    }
    path += c;
  }
  return path;
}

std::string UriOfPath(std::string_view path) {
  std::string uri(kScheme);
  for (const char c : path) {
    if (IsUnreserved(c) || c == '/') {
      uri += c;
    } else {
      // A plain char may be negative, which would spoil the index into kHexDigits. Byte 0xC3 is
      // 195: 195 / 16 = 12 and 195 % 16 = 3 give "%C3".
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHexDigits[byte / kHexBase];
      uri += kHexDigits[byte % kHexBase];
    }
  }
  return uri;
}

}  // namespace qide::qpls
