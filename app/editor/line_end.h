#pragma once

#include <cstdint>
#include <string_view>

// How a document's lines end on disk. A file read with CR LF line ends is
// written back with them, so that a file kept in version control does not
// change on every line at its first save; every other file gets LF.
namespace qide {

enum class LineEnd : uint8_t {
  kLf,
  kCrLf,
};

inline std::string_view LineEndBytes(LineEnd end) {
  return end == LineEnd::kCrLf ? std::string_view("\r\n") : std::string_view("\n");
}

}  // namespace qide
