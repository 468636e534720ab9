#pragma once

// A place in a document's text.
namespace qide {

// 1-based: the line, and the position in it (length + 1 is just after its
// last character).
struct TTextPos {
  int Line = 1;
  int Pos = 1;
  bool operator==(const TTextPos&) const = default;
};

}  // namespace qide
