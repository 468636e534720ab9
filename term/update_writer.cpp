#include "term/update_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "term/ansi.h"

namespace qide {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kBs = '\b';

// Unchanged cells between two changed ones are sent again when that is
// cheaper than moving over them; longer gaps always take a move.
constexpr int kMaxResentGap = 12;
// Relative moves by single bytes (line feeds, backspaces) up to this many.
constexpr int kMaxSingleSteps = 3;
// Rough byte costs, for weighing one way of sending against another.
constexpr int kRowMoveCost = 6;      // the cursor to a row
constexpr int kColorChangeCost = 6;  // ESC [ 2 2 ; 3 n m, say
constexpr int kClearCost = 4;        // ESC [ 2 J
constexpr int kEraseLineCost = 3;    // ESC [ K
// Fewer blanks than this are sent as blanks.
constexpr int kMinErasedRun = 5;

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundAndBlink = 0xF0;

// Whether the pen can write or erase the blank without a colour change.
bool blankFits(uint8_t pen, uint8_t attr) {
  return (pen & kBackgroundAndBlink) == (attr & kBackgroundAndBlink);
}

// Whether the pen can write the cell without a colour change.
bool penFits(uint8_t pen, TCell c) {
  return IsBlank(c.Ch) ? blankFits(pen, c.Attr) : pen == c.Attr;
}

// A blank that an erase can leave: erased cells never blink.
bool erasable(TCell c) {
  return IsBlank(c.Ch) && (c.Attr & kBlinkBit) == 0;
}

// A blank that looks as `like` (a blank) does.
bool sameBlank(TCell c, TCell like) {
  return IsBlank(c.Ch) && blankFits(c.Attr, like.Attr);
}

// Rows of the same bytes look the same: most rows of an update are, and
// are passed over without looking at each cell's look.
static_assert(sizeof(TCell) == 2, "a row's cells are its bytes");
bool sameBytes(const TImageRow& a, const TImageRow& b, int cols) {
  return std::memcmp(a.data(), b.data(), static_cast<std::size_t>(cols) * sizeof(TCell)) == 0;
}

}  // namespace

int DifferingCells(const TImageRow& a, const TImageRow& b, int cols) {
  if (sameBytes(a, b, cols)) {
    return 0;
  }
  int n = 0;
  for (int x = 0; x < cols; ++x) {
    n += VisibleKey(a[static_cast<std::size_t>(x)]) != VisibleKey(b[static_cast<std::size_t>(x)]) ? 1 : 0;
  }
  return n;
}

uint8_t CommonBackground(const TImage& image, int from_y, int to_y, int cols, bool blinking_too) {
  std::array<int, 8> blanks{};
  for (int y = from_y; y <= to_y; ++y) {
    for (int x = 1; x <= cols; ++x) {
      const TCell c = image[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
      if (blinking_too ? IsBlank(c.Ch) : erasable(c)) {
        ++blanks[static_cast<std::size_t>((c.Attr >> 4) & 7)];
      }
    }
  }
  return static_cast<uint8_t>((std::max_element(blanks.begin(), blanks.end()) - blanks.begin()) << 4);
}

// ---- short sequences ----

void TShortSeq::Number(int n) {
  std::array<char, 12> digits{};
  std::size_t len = 0;
  auto v = static_cast<unsigned>(std::max(n, 0));
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) {
    Add(digits[--len]);
  }
}

void TShortSeq::Csi(int n, char final_byte) {
  Add(kEsc);
  Add('[');
  if (n != 1) {
    Number(n);
  }
  Add(final_byte);
}

void TShortSeq::Position(int x, int y) {
  Add(kEsc);
  Add('[');
  if (y != 1 || x != 1) {
    Number(y);
  }
  if (x != 1) {
    Add(';');
    Number(x);
  }
  Add('H');
}

void TShortSeq::Region(int top, int bottom) {
  Add(kEsc);
  Add('[');
  Number(top);
  Add(';');
  Number(bottom);
  Add('r');
}

void TUpdateWriter::appendCsi(int n, char final_byte) {
  TShortSeq seq;
  seq.Csi(n, final_byte);
  out_ += seq.View();
}

// ---- colour ----

std::optional<uint8_t> TUpdateWriter::knownPen() const {
  return s_.pen_known_ ? std::optional<uint8_t>(s_.pen_) : std::nullopt;
}

bool TUpdateWriter::penFitsBlank(uint8_t attr) const {
  return s_.pen_known_ && blankFits(s_.pen_, attr);
}

int TUpdateWriter::penCost(uint8_t attr) const {
  return ColorChange(knownPen(), attr).Len;
}

void TUpdateWriter::setPen(uint8_t attr) {
  if (s_.pen_known_ && s_.pen_ == attr) {
    return;
  }
  out_ += ColorChange(knownPen(), attr).View();
  s_.pen_ = attr;
  s_.pen_known_ = true;
}

void TUpdateWriter::setErasePen(uint8_t bg) {
  const uint8_t background = bg & kBackgroundBits;
  if (s_.pen_known_ && (s_.pen_ & kBackgroundAndBlink) == background) {
    return;
  }
  // Only the background counts for an erase: keep the foreground when that
  // makes the change shorter.
  const auto plain = static_cast<uint8_t>(background | kDefaultAttr);
  const auto keeping = static_cast<uint8_t>(background | (s_.pen_ & kForegroundBits));
  setPen(s_.pen_known_ && penCost(keeping) < penCost(plain) ? keeping : plain);
}

// ---- the cursor ----

// A move up or down from the cursor's row that the scroll region cannot
// stop short or turn into a scroll.
bool TUpdateWriter::verticalMove(int y, TShortSeq& seq) const {
  const int from = s_.cursor_row_;
  if (y == from) {
    return true;
  }
  if (!s_.region_known_) {
    return false;
  }
  const int top = s_.region_top_;
  const int bottom = s_.region_bottom_;
  if (y > from) {
    const int n = y - from;
    // A line feed on the region's last row scrolls; a cursor-down inside
    // the region stops there.
    const bool feeds = !(from <= bottom && bottom <= y - 1);
    if (feeds && n <= kMaxSingleSteps) {
      for (int i = 0; i < n; ++i) {
        seq.Add(kLf);
      }
      return true;
    }
    if (from <= bottom && y > bottom) {
      return false;
    }
    seq.Csi(n, 'B');
    return true;
  }
  if (from >= top && y < top) {
    return false;
  }
  seq.Csi(from - y, 'A');
  return true;
}

TShortSeq TUpdateWriter::planMove(int x, int y) const {
  TShortSeq best;
  best.Position(x, y);
  if (!s_.row_known_) {
    return best;
  }
  TShortSeq vertical;
  if (!verticalMove(y, vertical)) {
    return best;
  }
  auto consider = [&best](const TShortSeq& seq) {
    if (seq.Size() < best.Size()) {
      best = seq;
    }
  };
  // From the line's start: a carriage return also ends a wrap that a write
  // in the last column left pending.
  TShortSeq from_start;
  from_start.Add(kCr);
  from_start.Add(vertical.View());
  if (x > 1) {
    from_start.Csi(x - 1, 'C');
  }
  consider(from_start);
  // To the column by number.
  TShortSeq to_column = vertical;
  to_column.Csi(x, 'G');
  consider(to_column);
  if (s_.col_known_) {
    const int dx = x - s_.cursor_col_;
    TShortSeq across = vertical;
    if (dx > 0) {
      across.Csi(dx, 'C');
    } else if (dx < 0 && -dx <= kMaxSingleSteps) {
      for (int i = 0; i < -dx; ++i) {
        across.Add(kBs);
      }
    } else if (dx < 0) {
      across.Csi(-dx, 'D');
    }
    consider(across);
  }
  return best;
}

bool TUpdateWriter::cursorAt(int x, int y) const {
  return s_.col_known_ && s_.row_known_ && s_.cursor_col_ == x && s_.cursor_row_ == y;
}

int TUpdateWriter::moveCost(int x, int y) const {
  return cursorAt(x, y) ? 0 : planMove(x, y).Size();
}

void TUpdateWriter::moveTo(int x, int y) {
  if (!cursorAt(x, y)) {
    out_ += planMove(x, y).View();
  }
  s_.cursor_col_ = x;
  s_.cursor_row_ = y;
  s_.col_known_ = true;
  s_.row_known_ = true;
}

void TUpdateWriter::setRegion(int top, int bottom) {
  if (s_.region_known_ && s_.region_top_ == top && s_.region_bottom_ == bottom) {
    return;
  }
  if (top == 1 && bottom == t_.Rows && t_.ExactSize) {
    out_ += "\x1b[r";
  } else {
    TShortSeq seq;
    seq.Region(top, bottom);
    out_ += seq.View();
  }
  s_.region_top_ = top;
  s_.region_bottom_ = bottom;
  s_.region_known_ = true;
  // Setting the region sends the cursor home.
  s_.cursor_col_ = 1;
  s_.cursor_row_ = 1;
  s_.col_known_ = true;
  s_.row_known_ = true;
}

// ---- cells ----

bool TUpdateWriter::differs(int x, int y) const {
  const auto row = static_cast<std::size_t>(y - 1);
  const auto col = static_cast<std::size_t>(x - 1);
  return VisibleKey(t_.Image[row][col]) != VisibleKey(s_.cells_[row][col]);
}

void TUpdateWriter::writeCell(int x, int y, int lookahead_to) {
  const TImageRow& image = t_.Image[static_cast<std::size_t>(y - 1)];
  const TCell c = image[static_cast<std::size_t>(x - 1)];
  if (!IsBlank(c.Ch)) {
    setPen(c.Attr);
  } else if (!penFitsBlank(c.Attr)) {
    // A blank takes any foreground: the one of the next character to be
    // written spares that character a change of its own.
    uint8_t attr = c.Attr;
    for (int n = x + 1; n <= lookahead_to; ++n) {
      const TCell next = image[static_cast<std::size_t>(n - 1)];
      if (!IsBlank(next.Ch)) {
        if (blankFits(next.Attr, c.Attr)) {
          attr = next.Attr;
        }
        break;
      }
    }
    setPen(attr);
  }
  out_ += CellGlyph(c.Ch, t_.Utf8);
  s_.cells_[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)] = TCell{s_.pen_, c.Ch};
  if (x >= t_.Cols) {
    // At the last column the terminal may hold the cursor there until the
    // next character, or move on: either way its column is not known.
    s_.col_known_ = false;
  } else {
    s_.cursor_col_ = x + 1;
  }
}

int TUpdateWriter::resendCost(int from_x, int to_x, int y, uint8_t& pen) const {
  const TImageRow& image = t_.Image[static_cast<std::size_t>(y - 1)];
  int cost = 0;
  for (int x = from_x; x <= to_x; ++x) {
    const TCell c = image[static_cast<std::size_t>(x - 1)];
    if (!penFits(pen, c)) {
      cost += ColorChange(pen, c.Attr).Len;
      pen = c.Attr;
    }
    cost += static_cast<int>(CellGlyph(c.Ch, t_.Utf8).size());
  }
  return cost;
}

// A run of blanks in one background from the cursor at (x, y) goes with one
// erase of that many characters, where that is cheaper than sending them:
// the last column of the run, or 0 when they are sent.
int TUpdateWriter::eraseRun(int x, int y, int last) {
  const TImageRow& image = t_.Image[static_cast<std::size_t>(y - 1)];
  const TCell c = image[static_cast<std::size_t>(x - 1)];
  if (!erasable(c)) {
    return 0;
  }
  int end = x;
  while (end < last && sameBlank(image[static_cast<std::size_t>(end)], c)) {
    ++end;
  }
  const int n = end - x + 1;
  if (n < kMinErasedRun) {
    return 0;
  }
  int next = end + 1;
  while (next <= last && !differs(next, y)) {
    ++next;
  }
  TShortSeq erase;
  erase.Csi(n, 'X');
  TShortSeq past_run;  // after the erase the cursor is still at the run's start
  past_run.Csi(next - x, 'C');
  TShortSeq past_gap;
  past_gap.Csi(next - end - 1, 'C');
  const bool more = next <= last;
  const int erasing = erase.Size() + (more ? past_run.Size() : 0);
  const int sending = n + (more && next > end + 1 ? past_gap.Size() : 0);
  if (erasing >= sending) {
    return 0;
  }
  setErasePen(c.Attr);
  out_ += erase.View();
  auto& row = s_.cells_[static_cast<std::size_t>(y - 1)];
  std::fill(row.begin() + (x - 1), row.begin() + end, ErasedCell(s_.pen_));
  return end;
}

// ---- the steps ----

// A clear of the whole screen pays when most of what is to be sent is a
// blank in one background: the exit banner, the clear before the board
// program, a screen of unknown content. It would also wipe rows the
// terminal shows and nobody drew again, so those rule it out.
bool TUpdateWriter::clearIfCheaper() {
  // Cells to send by row as the terminal stands: a row it does not show as
  // sent goes whole.
  std::array<int, kImageRows> to_send{};
  int changed_rows = 0;
  for (int y = 1; y <= t_.Rows; ++y) {
    const auto row = static_cast<std::size_t>(y - 1);
    if (!s_.known_[row]) {
      if (t_.Drawn.From(y) > 1 || t_.Drawn.To(y) < t_.Cols) {
        return false;
      }
      to_send[row] = t_.Cols;
    } else {
      to_send[row] = DifferingCells(t_.Image[row], s_.cells_[row], t_.Cols);
    }
    changed_rows += to_send[row] > 0 ? 1 : 0;
  }
  if (changed_rows * 2 < t_.Rows) {
    return false;
  }
  // The background most blanks of the image have is the one to clear to.
  const uint8_t bg = CommonBackground(t_.Image, 1, t_.Rows, t_.Cols, /*blinking_too=*/false);
  TImageRow cleared{};
  cleared.fill(ErasedCell(bg));
  int incremental = 0;
  int after_clear = kClearCost;
  for (int y = 1; y <= t_.Rows; ++y) {
    const auto row = static_cast<std::size_t>(y - 1);
    const int then = DifferingCells(t_.Image[row], cleared, t_.Cols);
    incremental += to_send[row] > 0 ? to_send[row] + kRowMoveCost : 0;
    after_clear += then > 0 ? then + kRowMoveCost : 0;
  }
  if (after_clear >= incremental) {
    return false;
  }
  setErasePen(bg);
  out_ += "\x1b[2J";
  for (auto& row : s_.cells_) {
    row.fill(ErasedCell(s_.pen_));
  }
  s_.known_.set();
  return true;
}

void TUpdateWriter::paintRow(int y) {
  const auto row = static_cast<std::size_t>(y - 1);
  const TImageRow& image = t_.Image[row];
  const bool known = s_.known_[row];
  // A row the terminal does not show as the screen sent it goes out as far
  // as it was drawn; everything of a known row that looks different.
  int first = 1;
  int last = t_.Cols;
  if (known) {
    if (sameBytes(image, s_.cells_[row], t_.Cols)) {
      return;
    }
    auto first_change = [&](int x) {
      while (x <= t_.Cols && !differs(x, y)) {
        ++x;
      }
      return x;
    };
    first = first_change(1);
    if (first <= t_.Cols && t_.ExactSize && shiftInRow(y, first)) {
      first = first_change(first);
    }
    if (first > t_.Cols) {
      return;
    }
    while (!differs(last, y)) {
      --last;
    }
  } else {
    first = t_.Drawn.From(y);
    last = std::min(t_.Drawn.To(y), t_.Cols);
    if (first > last) {
      return;
    }
  }
  auto to_send = [&](int x) { return !known || differs(x, y); };

  // The row's tail of blanks in one background can go with one erase to
  // the end of the line, where that is cheaper than sending the blanks.
  int erase_from = 0;
  const TCell end_cell = image[static_cast<std::size_t>(t_.Cols - 1)];
  if (last == t_.Cols && erasable(end_cell)) {
    int tail = t_.Cols;
    while (tail > first && sameBlank(image[static_cast<std::size_t>(tail - 2)], end_cell)) {
      --tail;
    }
    int blanks_to_send = 0;
    for (int x = tail; x <= last; ++x) {
      blanks_to_send += to_send(x) ? 1 : 0;
    }
    if (blanks_to_send > kEraseLineCost + (penFitsBlank(end_cell.Attr) ? 0 : kColorChangeCost)) {
      erase_from = tail;
      last = tail - 1;
      while (last >= first && !to_send(last)) {
        --last;
      }
    }
  }

  for (int x = first; x <= last; ++x) {
    if (!to_send(x)) {
      continue;
    }
    const bool on_row = s_.row_known_ && s_.col_known_ && s_.cursor_row_ == y;
    const int gap_from = s_.cursor_col_;
    if (on_row && s_.pen_known_ && gap_from < x && x - gap_from <= kMaxResentGap) {
      uint8_t pen = s_.pen_;
      const int resend = resendCost(gap_from, x - 1, y, pen);
      const TCell c = image[static_cast<std::size_t>(x - 1)];
      const int after_resend = resend + (penFits(pen, c) ? 0 : ColorChange(pen, c.Attr).Len);
      const int after_move = moveCost(x, y) + (penFits(s_.pen_, c) ? 0 : ColorChange(s_.pen_, c.Attr).Len);
      if (after_resend <= after_move) {
        for (int g = gap_from; g < x; ++g) {
          writeCell(g, y, last);
        }
      }
    }
    moveTo(x, y);
    const int erased_to = eraseRun(x, y, last);
    if (erased_to > 0) {
      x = erased_to;
      continue;
    }
    writeCell(x, y, last);
  }
  if (erase_from > 0) {
    moveTo(erase_from, y);
    setErasePen(end_cell.Attr);
    out_ += "\x1b[K";
    std::fill(s_.cells_[row].begin() + (erase_from - 1), s_.cells_[row].end(), ErasedCell(s_.pen_));
  }
  if (!known && t_.Drawn.From(y) <= 1 && t_.Drawn.To(y) >= t_.Cols) {
    s_.known_.set(row);
  }
}

void TUpdateWriter::Run() {
  // Rows the terminal can move are moved before a clear is weighed: after
  // the moves, little may be left to send.
  moveBlocks();
  clearIfCheaper();
  setRegion(t_.RegionTop, t_.RegionBottom);
  for (int y = 1; y <= t_.Rows; ++y) {
    paintRow(y);
  }
  moveTo(t_.CursorCol, t_.CursorRow);
  if (t_.Attr) {
    setPen(*t_.Attr);
  }
}

}  // namespace qide
