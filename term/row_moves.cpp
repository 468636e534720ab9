// Moves the terminal makes itself: rows that moved up or down as a block
// (a line inserted, deleted, the view scrolled) and characters inserted or
// deleted within a row. Each is found by comparing the image with what the
// terminal shows, so every caller gains without saying what it did; the
// cells that still differ afterwards (a frame, a scroll thumb) are sent as
// usual.
#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

#include "term/update_writer.h"

namespace qide {
namespace {

constexpr int kMaxBlockMoves = 4;    // blocks moved in one update
constexpr int kCandidateShifts = 3;  // shifts weighed in each round
// Bytes a block move costs: the region set and put back, the cursor, the
// insert or delete, a colour for the vacated rows.
constexpr int kBlockMoveCost = 24;
constexpr int kMaxInlineShift = 4;   // characters inserted or deleted at once
constexpr int kInlineShiftCost = 4;  // ESC [ n @
constexpr int kMoveCsiCost = 3;      // ESC [ L
constexpr int kRegionResetCost = 7;  // ESC [ 1 ; 25 r

uint64_t rowHash(const TImageRow& row, int cols) {
  constexpr uint64_t kOffset = 14695981039346656037ULL;
  constexpr uint64_t kPrime = 1099511628211ULL;
  uint64_t h = kOffset;
  for (int x = 0; x < cols; ++x) {
    h = (h ^ VisibleKey(row[static_cast<std::size_t>(x)])) * kPrime;
  }
  return h;
}

// A row of one look throughout (all blank, say) matches too many others to
// tell where a block went.
bool rowPlain(const TImageRow& row, int cols) {
  const uint16_t key = VisibleKey(row[0]);
  for (int x = 1; x < cols; ++x) {
    if (VisibleKey(row[static_cast<std::size_t>(x)]) != key) {
      return false;
    }
  }
  return true;
}

// Rows first..last of the image take what the terminal shows `shift` rows
// further down (a negative shift: further up); the rows the move vacates
// are erased in `bg`.
struct BlockMove {
  int shift = 0;
  int first = 0;
  int last = 0;
  uint8_t bg = 0;
  int gain = 0;  // cells no longer to be sent, less the move's own cost
};

}  // namespace

void TUpdateWriter::moveBlocks() {
  const int rows = t_.Rows;
  const int cols = t_.Cols;
  for (int y = 1; y <= rows; ++y) {
    if (!s_.known_[static_cast<std::size_t>(y - 1)]) {
      return;
    }
  }
  auto image_row = [this](int y) -> const TImageRow& { return t_.Image[static_cast<std::size_t>(y - 1)]; };
  auto shown_row = [this](int y) -> const TImageRow& { return s_.cells_[static_cast<std::size_t>(y - 1)]; };

  for (int round = 0; round < kMaxBlockMoves; ++round) {
    std::array<int, kImageRows + 1> cost{};  // cells to send as the rows stand, by row
    int changed = 0;
    for (int y = 1; y <= rows; ++y) {
      cost[static_cast<std::size_t>(y)] = DifferingCells(image_row(y), shown_row(y), cols);
      changed += cost[static_cast<std::size_t>(y)] > 0 ? 1 : 0;
    }
    if (changed < 2) {
      return;
    }
    // A changed row that the terminal shows elsewhere, exactly, votes for
    // that distance.
    std::array<uint64_t, kImageRows + 1> image_hash{};
    std::array<uint64_t, kImageRows + 1> shown_hash{};
    std::bitset<kImageRows + 1> image_plain;
    std::bitset<kImageRows + 1> shown_plain;
    for (int y = 1; y <= rows; ++y) {
      const auto i = static_cast<std::size_t>(y);
      image_hash[i] = rowHash(image_row(y), cols);
      shown_hash[i] = rowHash(shown_row(y), cols);
      image_plain[i] = rowPlain(image_row(y), cols);
      shown_plain[i] = rowPlain(shown_row(y), cols);
    }
    std::array<int, std::size_t{2} * kImageRows> votes{};  // by shift + kImageRows
    for (int y = 1; y <= rows; ++y) {
      const auto i = static_cast<std::size_t>(y);
      if (cost[i] == 0 || image_plain[i]) {
        continue;
      }
      for (int s = 1; s <= rows; ++s) {
        const auto j = static_cast<std::size_t>(s);
        const int shift_index = s - y + kImageRows;
        if (s != y && !shown_plain[j] && shown_hash[j] == image_hash[i]) {
          ++votes[static_cast<std::size_t>(shift_index)];
        }
      }
    }

    BlockMove best;
    for (int candidate = 0; candidate < kCandidateShifts; ++candidate) {
      const auto top = std::max_element(votes.begin(), votes.end());
      if (*top == 0) {
        break;
      }
      const int shift = static_cast<int>(top - votes.begin()) - kImageRows;
      *top = 0;
      // The longest run of rows that gain by taking the shifted rows.
      const int lo = std::max(1, 1 - shift);
      const int hi = std::min(rows, rows - shift);
      BlockMove move;
      move.shift = shift;
      int run = 0;
      int run_first = lo;
      int run_best = 0;
      for (int y = lo; y <= hi; ++y) {
        const int g =
            cost[static_cast<std::size_t>(y)] - DifferingCells(image_row(y), shown_row(y + shift), cols);
        if (run <= 0) {
          run = g;
          run_first = y;
        } else {
          run += g;
        }
        if (run > run_best) {
          run_best = run;
          move.first = run_first;
          move.last = y;
        }
      }
      if (run_best <= 0) {
        continue;
      }
      const int vacated_first = shift > 0 ? move.last + 1 : move.first + shift;
      const int vacated_last = shift > 0 ? move.last + shift : move.first - 1;
      move.bg = CommonBackground(t_.Image, vacated_first, vacated_last, cols, /*blinking_too=*/true);
      TImageRow erased{};
      erased.fill(ErasedCell(move.bg));
      int vacated_gain = 0;
      for (int y = vacated_first; y <= vacated_last; ++y) {
        vacated_gain += cost[static_cast<std::size_t>(y)] - DifferingCells(image_row(y), erased, cols);
      }
      move.gain = run_best + vacated_gain - kBlockMoveCost -
                  (penFitsBlank(move.bg) ? 0 : penCost(move.bg | kDefaultAttr));
      if (move.gain > best.gain) {
        best = move;
      }
    }
    if (best.gain <= 0) {
      return;
    }

    const int n = std::abs(best.shift);
    const int top = best.shift > 0 ? best.first : best.first - n;
    const int bottom = best.shift > 0 ? best.last + n : best.last;
    setErasePen(best.bg);
    moveRows(top, bottom, best.shift > 0 ? n : -n);
  }
}

// Rows top..bottom move up n rows (down for a negative n); the rows that
// leaves are erased. Insert and delete act from the cursor's row to the
// region's end: with the region ending at `bottom` one of them does it;
// inside a larger region a delete and an insert together do it (the rows
// below the block go up and come back), without setting a region and
// putting it back.
void TUpdateWriter::moveRows(int top, int bottom, int n) {
  const int count = std::abs(n);
  const bool up = n > 0;
  const bool fits = s_.region_known_ && s_.region_top_ <= top && s_.region_bottom_ == bottom;
  if (fits) {
    moveTo(1, top);
    appendCsi(count, up ? 'M' : 'L');
  } else {
    const bool inside = s_.region_known_ && s_.region_top_ <= top && bottom < s_.region_bottom_;
    // Set, move, put back: the region, the cursor from home, the move.
    TShortSeq region;
    region.Region(top, bottom);
    TShortSeq to_top;
    to_top.Position(1, top);
    const int with_region = region.Size() + (top > 1 ? to_top.Size() : 0) + kMoveCsiCost + kRegionResetCost;
    const int delete_first = up ? top : bottom - count + 1;
    const int insert_at = up ? bottom - count + 1 : top;
    TShortSeq second;
    second.Position(1, insert_at);
    const int with_pair = moveCost(1, delete_first) + second.Size() + 2 * kMoveCsiCost;
    if (inside && with_pair < with_region) {
      moveTo(1, delete_first);
      appendCsi(count, 'M');
      moveTo(1, insert_at);
      appendCsi(count, 'L');
    } else {
      setRegion(top, bottom);
      moveTo(1, top);
      appendCsi(count, up ? 'M' : 'L');
    }
  }
  auto row = [this](int y) -> TImageRow& { return s_.cells_[static_cast<std::size_t>(y - 1)]; };
  const auto erased = ErasedCell(s_.pen_);
  if (up) {
    for (int y = top; y <= bottom - count; ++y) {
      row(y) = row(y + count);
    }
    for (int y = bottom - count + 1; y <= bottom; ++y) {
      row(y).fill(erased);
    }
  } else {
    for (int y = bottom; y >= top + count; --y) {
      row(y) = row(y - count);
    }
    for (int y = top; y < top + count; ++y) {
      row(y).fill(erased);
    }
  }
}

// Typing or deleting in the middle of a line moves the rest of it by a
// character or a few: the terminal shifts those cells itself (the screen
// is as wide as the terminal, so nothing beyond it moves).
bool TUpdateWriter::shiftInRow(int y, int first) {
  // Some terminals insert and delete characters only inside the scroll
  // region.
  if (!s_.pen_known_ || !s_.region_known_ || y < s_.region_top_ || y > s_.region_bottom_) {
    return false;
  }
  const int cols = t_.Cols;
  const TImageRow& image = t_.Image[static_cast<std::size_t>(y - 1)];
  TImageRow& shown = s_.cells_[static_cast<std::size_t>(y - 1)];
  const TCell blank = ErasedCell(s_.pen_);
  const uint16_t blank_key = VisibleKey(blank);

  // The looks of the cells from `first` on, taken once: every shift weighed
  // compares them all again.
  std::array<uint16_t, kImageCols + 1> want{};  // [x]
  std::array<uint16_t, kImageCols + 1> have{};
  int base = 0;
  for (int x = first; x <= cols; ++x) {
    const auto i = static_cast<std::size_t>(x);
    want[i] = VisibleKey(image[i - 1]);
    have[i] = VisibleKey(shown[i - 1]);
    base += want[i] != have[i] ? 1 : 0;
  }
  int best_cost = base - kInlineShiftCost;
  int best_n = 0;
  bool best_insert = false;
  // No shift leaves fewer than no cells to send.
  for (int n = 1; best_cost > 0 && n <= std::min(kMaxInlineShift, cols - first); ++n) {
    int inserted = 0;
    int deleted = 0;
    const auto by = static_cast<std::size_t>(n);
    for (int x = first; x <= cols; ++x) {
      const auto i = static_cast<std::size_t>(x);
      const uint16_t after_insert = x < first + n ? blank_key : have[i - by];
      const uint16_t after_delete = x <= cols - n ? have[i + by] : blank_key;
      inserted += want[i] != after_insert ? 1 : 0;
      deleted += want[i] != after_delete ? 1 : 0;
    }
    if (inserted < best_cost) {
      best_cost = inserted;
      best_n = n;
      best_insert = true;
    }
    if (deleted < best_cost) {
      best_cost = deleted;
      best_n = n;
      best_insert = false;
    }
  }
  if (best_n == 0) {
    return false;
  }
  moveTo(first, y);
  appendCsi(best_n, best_insert ? '@' : 'P');
  auto cell = [&shown](int x) -> TCell& { return shown[static_cast<std::size_t>(x - 1)]; };
  if (best_insert) {
    for (int x = cols; x >= first + best_n; --x) {
      cell(x) = cell(x - best_n);
    }
    std::fill(shown.begin() + (first - 1), shown.begin() + (first - 1 + best_n), blank);
  } else {
    for (int x = first; x <= cols - best_n; ++x) {
      cell(x) = cell(x + best_n);
    }
    std::fill(shown.begin() + (cols - best_n), shown.begin() + cols, blank);
  }
  return true;
}

}  // namespace qide
