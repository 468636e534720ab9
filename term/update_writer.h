#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "term/shown_screen.h"

// One update of the terminal, from what it shows to the target: the steps
// and the sequences they are written with. Private to the screen.
namespace qide {

// A cursor movement or other short sequence being planned: a few bytes in
// a local buffer, so that candidates can be compared before one is sent.
class TShortSeq {
 public:
  void Add(char c) { bytes_[len_++] = c; }
  void Add(std::string_view text) {
    for (char c : text) {
      Add(c);
    }
  }
  void Number(int n);
  void Csi(int n, char final_byte);  // ESC [ n final, n left out when 1
  void Position(int x, int y);       // the cursor to (x, y), by its short form where there is one
  void Region(int top, int bottom);  // the scroll region top..bottom
  int Size() const { return static_cast<int>(len_); }
  std::string_view View() const { return {bytes_.data(), len_}; }

 private:
  std::array<char, 48> bytes_{};
  std::size_t len_ = 0;
};

class TUpdateWriter {
 public:
  TUpdateWriter(TShownScreen& shown, const TScreenTarget& target, std::string& out)
      : s_(shown), t_(target), out_(out) {}

  // A clear of the whole screen where that is cheaper, rows moved by the
  // terminal, the scroll region, the changed cells row by row, then the
  // cursor and the colour.
  void Run();

 private:
  // ---- sequences (update_writer.cpp) ----
  void setPen(uint8_t attr);
  // The pen for erasing to `bg` (an attribute whose background counts):
  // the current one when its background fits, else the cheaper change.
  void setErasePen(uint8_t bg);
  int penCost(uint8_t attr) const;
  std::optional<uint8_t> knownPen() const;
  bool penFitsBlank(uint8_t attr) const;  // a blank in `attr` goes without a change
  void moveTo(int x, int y);
  bool cursorAt(int x, int y) const;  // known to be there already
  int moveCost(int x, int y) const;
  TShortSeq planMove(int x, int y) const;
  bool verticalMove(int y, TShortSeq& seq) const;  // false when no relative move is safe
  void setRegion(int top, int bottom);
  void appendCsi(int n, char final_byte);

  // ---- the steps ----
  bool clearIfCheaper();                      // update_writer.cpp
  void paintRow(int y);                       // update_writer.cpp
  void moveBlocks();                          // row_moves.cpp
  void moveRows(int top, int bottom, int n);  // row_moves.cpp
  bool shiftInRow(int y, int first);          // row_moves.cpp

  // ---- cells ----
  bool differs(int x, int y) const;  // known rows only
  void writeCell(int x, int y, int lookahead_to);
  int eraseRun(int x, int y, int last);
  int resendCost(int from_x, int to_x, int y, uint8_t& pen) const;

  TShownScreen& s_;
  const TScreenTarget& t_;
  std::string& out_;
};

// A cell as the terminal shows it after an erase in the pen: the pen's
// background, no blink, a blank.
constexpr TCell ErasedCell(uint8_t pen) {
  return TCell{static_cast<uint8_t>((pen & 0x70) | kDefaultAttr), ' '};
}

// Cells of columns 1..cols that look different in the two rows.
int DifferingCells(const TImageRow& a, const TImageRow& b, int cols);

// The background (as an attribute's bits) that most blanks of rows
// from_y..to_y, columns 1..cols, have; blinking blanks count only with
// `blinking_too`.
uint8_t CommonBackground(const TImage& image, int from_y, int to_y, int cols, bool blinking_too);

}  // namespace qide
