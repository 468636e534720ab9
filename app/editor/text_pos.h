#pragma once

// A place in a document's text, and a stretch of it.
namespace qide {

// 1-based: the line, and the position in it (length + 1 is just after its
// last character).
struct TTextPos {
  int Line = 1;
  int Pos = 1;
  bool operator==(const TTextPos&) const = default;
  // In the order of the text: by line, then by position.
  bool operator<(const TTextPos& other) const {
    return Line != other.Line ? Line < other.Line : Pos < other.Pos;
  }
  bool operator>(const TTextPos& other) const { return other < *this; }
  bool operator<=(const TTextPos& other) const { return !(other < *this); }
  bool operator>=(const TTextPos& other) const { return !(*this < other); }
};

// From Start up to (not including) End; Start == End is an empty range, a
// place to insert at. End.Pos may be the line's length + 1 (the range runs
// to its end) and a range that ends at Pos 1 of a later line takes in the
// line break before it.
struct TTextRange {
  TTextPos Start;
  TTextPos End;
  bool Empty() const { return Start == End; }
  bool operator==(const TTextRange&) const = default;
};

inline TTextRange OrderedRange(TTextPos a, TTextPos b) {
  return a < b ? TTextRange{a, b} : TTextRange{b, a};
}

}  // namespace qide
