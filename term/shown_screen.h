#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

#include "term/image.h"

// What the terminal shows, kept beside the image that is being drawn, and
// the update that takes the terminal from the one to the other with few
// bytes: only changed cells, short cursor moves, colour changes from the
// colour the terminal has, and rows that moved as a block moved by the
// terminal itself.
namespace qide {

// The columns of each row drawn since the last update (From > To: none).
// Rows whose content the terminal does not show are sent as far as this
// says; the rest of such a row is left as it is.
class TDrawnSpans {
 public:
  // Called for every character drawn, so kept short: the span grows to take
  // in columns from_x..to_x (held to the image) of row y.
  void Mark(int y, int from_x, int to_x) {
    if (y < 1 || y > kImageRows || from_x > to_x) {
      return;
    }
    const auto i = static_cast<std::size_t>(y - 1);
    from_[i] = static_cast<int16_t>(std::min<int>(from_[i], std::max(from_x, 1)));
    to_[i] = static_cast<int16_t>(std::max<int>(to_[i], std::min(to_x, kImageCols)));
  }
  void MarkRows(int from_y, int to_y);  // whole rows
  void Clear();
  int From(int y) const { return from_[static_cast<std::size_t>(y - 1)]; }
  int To(int y) const { return to_[static_cast<std::size_t>(y - 1)]; }

 private:
  std::array<int16_t, kImageRows> from_ = initialFrom();
  std::array<int16_t, kImageRows> to_{};
  static std::array<int16_t, kImageRows> initialFrom();
};

// What an update brings the terminal to.
struct TScreenTarget {
  const TImage& Image;
  const TDrawnSpans& Drawn;
  int Cols;  // the screen, 1..kImageCols x 1..kImageRows
  int Rows;
  int CursorCol;  // where the cursor is left
  int CursorRow;
  // The colour the terminal is left in, for another program that writes
  // to it next; otherwise it keeps whatever colour the update ended with.
  std::optional<uint8_t> Attr;
  int RegionTop;  // the scroll region the rest of the screen expects
  int RegionBottom;
  // The terminal is known to be exactly Cols x Rows: then characters may be
  // inserted and deleted in a row (nothing beyond the last column moves)
  // and the region can be reset to the whole screen by its short form.
  bool ExactSize;
  bool Utf8;
};

class TShownScreen {
 public:
  TShownScreen();

  // The terminal's content, cursor, colour and scroll region are unknown
  // (another program wrote to it). Each row is then sent again as it is
  // drawn; what is not drawn is left as the terminal shows it.
  void Forget();

  // Appends to `out` the bytes that make the terminal show the target, and
  // takes the target as what it shows.
  void Update(const TScreenTarget& target, std::string& out);

 private:
  friend class TUpdateWriter;

  TImage cells_{};
  std::bitset<kImageRows> known_;  // rows whose every cell is what the terminal shows
  int cursor_col_ = 1;
  int cursor_row_ = 1;
  bool col_known_ = false;  // false also while a write in the last column waits to wrap
  bool row_known_ = false;
  uint8_t pen_ = kDefaultAttr;  // the colour the terminal writes and erases in
  bool pen_known_ = false;
  int region_top_ = 1;
  int region_bottom_ = 1;
  bool region_known_ = false;
};

}  // namespace qide
