/*
 * Resets the two records an update relies on, the drawn span of each row and the state the
 * terminal is believed to be in, and hands the update itself to a TUpdateWriter that lives for one
 * call.
 */
#include "term/shown_screen.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "term/ansi.h"
#include "term/update_writer.h"

namespace qide {

// ---- rows drawn since the last update ----

std::array<int16_t, kImageRows> TDrawnSpans::initialFrom() {
  std::array<int16_t, kImageRows> from{};
  // One past the last column, with To at 0, is an empty span that the first Mark replaces: columns
  // 5..7 give min(kImageCols + 1, 5) = 5 and max(0, 7) = 7.
  from.fill(kImageCols + 1);
  return from;
}

void TDrawnSpans::MarkRows(int from_y, int to_y) {
  for (int y = std::max(from_y, 1); y <= std::min(to_y, kImageRows); ++y) {
    Mark(y, 1, kImageCols);
  }
}

void TDrawnSpans::Clear() {
  from_ = initialFrom();
  to_.fill(0);
}

// ---- what the terminal shows ----

TShownScreen::TShownScreen() {
  Forget();
}

void TShownScreen::Forget() {
  known_.reset();
  col_known_ = false;
  row_known_ = false;
  pen_known_ = false;
  region_known_ = false;
}

void TShownScreen::Update(const TScreenTarget& target, std::string& out) {
  TUpdateWriter(*this, target, out).Run();
}

}  // namespace qide
