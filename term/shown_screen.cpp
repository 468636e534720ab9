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
  from.fill(kImageCols + 1);
  return from;
}

void TDrawnSpans::Mark(int y, int from_x, int to_x) {
  if (y < 1 || y > kImageRows) {
    return;
  }
  from_x = std::max(from_x, 1);
  to_x = std::min(to_x, kImageCols);
  if (from_x > to_x) {
    return;
  }
  const auto i = static_cast<std::size_t>(y - 1);
  from_[i] = static_cast<int16_t>(std::min<int>(from_[i], from_x));
  to_[i] = static_cast<int16_t>(std::max<int>(to_[i], to_x));
  any_ = true;
}

void TDrawnSpans::MarkRows(int from_y, int to_y) {
  for (int y = std::max(from_y, 1); y <= std::min(to_y, kImageRows); ++y) {
    Mark(y, 1, kImageCols);
  }
}

void TDrawnSpans::Clear() {
  from_ = initialFrom();
  to_.fill(0);
  any_ = false;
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
