#include "term/output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "term/cp437.h"

namespace qide {
namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBel = 7;

// A whole screen of three-byte characters with a colour change at every
// cell is about this much; the buffer keeps its size between updates.
constexpr size_t kOutReserve = size_t{64} * 1024;

constexpr TCell kBlankZero{0, 0};

}  // namespace

int LimitScreenCols(int cols) {
  if (cols <= 0) {
    return kDefaultCols;
  }
  return std::min(cols, kImageCols);
}

int LimitScreenRows(int rows) {
  if (rows <= 0) {
    return kDefaultRows;
  }
  return std::min(rows, kImageRows);
}

// ---- construction and the terminal's mode ----

TOutputLinux::TOutputLinux(bool console, int cols, int rows, int fd) : fd_(fd), console_(console) {
  out_.reserve(kOutReserve);
  SetTerminalRaw(true);
  // A size the caller gives is the terminal's; one that is asked for is only
  // known when the terminal answers, and only fits when it is not cut.
  exact_size_ = cols > 0 && rows > 0 && cols <= kImageCols && rows <= kImageRows;
  if (console_ && cols == 0 && rows == 0) {
    const TTerminalSize size = ReportedTerminalSize(fd_);
    cols = size.Cols;
    rows = size.Rows;
    reported_size_ = cols != 0 && rows != 0;
    reported_cols_ = cols;
    reported_rows_ = rows;
    exact_size_ = reported_size_ && cols <= kImageCols && rows <= kImageRows;
  }
  screen_cols_ = static_cast<uint16_t>(LimitScreenCols(cols));
  screen_rows_ = static_cast<uint16_t>(LimitScreenRows(rows));
  start_cols_ = screen_cols_;
  start_rows_ = screen_rows_;
  scroll_bottom_ = static_cast<uint8_t>(screen_rows_);
  // A derived screen is not built yet: the screen's own clear it is.
  TOutputLinux::ClearAll();
}

TOutputLinux::~TOutputLinux() {
  // The shell goes on at the start of the next line (a PutLine of nothing;
  // a derived screen is gone by now, so the scroll is this one's).
  cursor_col_ = 1;
  if (cursor_row_ < scroll_bottom_) {
    ++cursor_row_;
  } else {
    TOutputLinux::ScrollImageUp();
  }
  if (console_) {
    buildUpdate(true);
    // Ask the terminal to take the size it had at start (the board program
    // may have changed it). Only a size the terminal really reported is
    // asked for: the screen's own limited size would shrink a larger window.
    if (reported_size_) {
      out_ += "\x1b[8;" + std::to_string(reported_rows_) + ";" + std::to_string(reported_cols_) + "t";
    }
    // The shell gets the whole terminal to scroll in, and the cursor where
    // the IDE's last line ended (a row of 0 or less is held to the screen).
    // The terminal is as large as the screen last followed it.
    const int rows = screen_rows_;
    int row = std::min<int>(cursor_row_, rows) + rows - kDefaultRows;
    if (row == 0) {
      row = 1;
    } else if (row < 0) {
      row = rows;
    }
    row = std::min(row, rows);
    const int col = std::min<int>(cursor_col_, screen_cols_);
    out_ += "\x1b[r\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
    writePending();
  }
  SetTerminalRaw(false);
}

void TOutputLinux::SetTerminalRaw(bool on) {
  if (!console_) {
    return;
  }
  if (!on) {
    if (termios_saved_) {
      tcsetattr(fd_, TCSANOW, &saved_termios_);
    }
    return;
  }
  termios_saved_ = tcgetattr(fd_, &saved_termios_) == 0;
  if (!termios_saved_) {
    return;
  }
  termios raw = saved_termios_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
}

// ---- bringing the terminal up to date ----

void TOutputLinux::writeOut(const char* data, size_t len) {
  // A partial write would leave the terminal half a sequence behind the
  // image, so the rest is sent, waiting for the terminal where it takes no
  // more for now; a real error (the terminal is gone) drops it.
  while (len > 0) {
    const ssize_t n = write(fd_, data, len);
    ++WriteCalls;
    if (n > 0) {
      BytesWritten += static_cast<uint64_t>(n);
      data += n;
      len -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) {
        break;
      }
    } else {
      break;
    }
  }
}

void TOutputLinux::buildUpdate(bool with_colour) {
  const TScreenTarget target{image_,
                             drawn_,
                             screen_cols_,
                             screen_rows_,
                             cursor_col_,
                             cursor_row_,
                             with_colour ? std::optional<uint8_t>(color_attr_) : std::nullopt,
                             scroll_top_,
                             scroll_bottom_,
                             exact_size_,
                             UseUtf8};
  shown_.Update(target, out_);
  drawn_.Clear();
}

void TOutputLinux::writePending() {
  if (!out_.empty()) {
    writeOut(out_.data(), out_.size());
  }
  out_.clear();
}

void TOutputLinux::UpdateScreen() {
  if (!console_) {
    drawn_.Clear();
    return;
  }
  buildUpdate(false);
  writePending();
}

void TOutputLinux::HandOver() {
  SendDirect({});
}

void TOutputLinux::ForgetShown() {
  shown_.Forget();
}

void TOutputLinux::RepaintAll() {
  shown_.Forget();
  drawn_.MarkRows(1, kImageRows);
}

TTerminalSize TOutputLinux::ReportedSize() const {
  return console_ ? ReportedTerminalSize(fd_) : TTerminalSize{};
}

void TOutputLinux::Resize(int cols, int rows) {
  if (cols > 0 && rows > 0) {
    screen_cols_ = static_cast<uint16_t>(LimitScreenCols(cols));
    screen_rows_ = static_cast<uint16_t>(LimitScreenRows(rows));
    exact_size_ = cols <= kImageCols && rows <= kImageRows;
    reported_size_ = true;
    reported_cols_ = cols;
    reported_rows_ = rows;
  }
  setScrollRegion(1, screen_rows_);
  placeCursor(cursor_col_, cursor_row_, scroll_bottom_);
  // Whatever no layer draws shows blank rather than a piece of the old
  // layout.
  for (auto& row : image_) {
    row.fill(TCell{kDefaultAttr, ' '});
  }
  // The terminal has rewrapped or cut what it showed, and may have reset
  // its scroll region: it is sent everything.
  RepaintAll();
  Layers.DrawAll();
}

void TOutputLinux::QueueText(std::string_view text) {
  if (console_) {
    out_ += text;
  }
}

void TOutputLinux::SendDirect(std::string_view text) {
  if (!console_) {
    drawn_.Clear();
    return;
  }
  buildUpdate(true);
  out_ += text;
  writePending();
}

std::string TOutputLinux::EncodeUtf8(uint8_t b) {
  return std::string(Cp437ToUtf8(b));
}

// ---- colour, cursor and scroll region ----

void TOutputLinux::ChangeColor(uint8_t attr) {
  color_attr_ = attr;
}

void TOutputLinux::placeCursor(int x, int y, int max_row) {
  cursor_col_ = static_cast<uint16_t>(std::clamp(x, 1, static_cast<int>(screen_cols_)));
  cursor_row_ = static_cast<uint16_t>(std::clamp(y, 1, std::max(max_row, 1)));
}

void TOutputLinux::MoveCursor(int x, int y) {
  placeCursor(x, y, scroll_bottom_);
}

void TOutputLinux::MoveCursorAnywhere(int x, int y) {
  placeCursor(x, y, screen_rows_);
}

void TOutputLinux::setScrollRegion(int top, int bottom) {
  // The region always lies on the screen, so the cursor limits derived from
  // it keep every write inside the image.
  bottom = std::clamp(bottom, 1, static_cast<int>(screen_rows_));
  top = std::clamp(top, 1, bottom);
  scroll_top_ = static_cast<uint16_t>(top);
  scroll_bottom_ = static_cast<uint8_t>(bottom);
}

void TOutputLinux::SetScrollRegion(int /*left*/, int top, int /*right*/, int bottom, bool home) {
  setScrollRegion(top, bottom);
  // The cursor goes to the region's top, or stays where it is as far as the
  // new region lets it.
  if (home) {
    placeCursor(1, scroll_top_, scroll_bottom_);
  } else {
    placeCursor(cursor_col_, cursor_row_, scroll_bottom_);
  }
}

// ---- image access ----

void TOutputLinux::fillRow(int y, int from_x, TCell value) {
  if (y < 1 || y > kImageRows) {
    return;
  }
  auto& row = image_[y - 1];
  const int from = std::clamp(from_x - 1, 0, kImageCols);
  std::fill(row.begin() + from, row.end(), value);
  touch(y, from + 1, kImageCols);
}

uint8_t TOutputLinux::CellChar(int x, int y) const {
  if (x < 1 || x > kImageCols || y < 1 || y > kImageRows) {
    return 0;
  }
  return image_[y - 1][x - 1].Ch;
}

uint8_t TOutputLinux::CellAttr(int x, int y) const {
  if (x < 1 || x > kImageCols || y < 1 || y > kImageRows) {
    return 0;
  }
  return image_[y - 1][x - 1].Attr;
}

// ---- clearing and scrolling ----

void TOutputLinux::ClearAll() {
  const TCell blank{color_attr_, ' '};
  if (scroll_top_ == 1 && scroll_bottom_ == screen_rows_) {
    for (int y = 1; y <= kImageRows; ++y) {
      fillRow(y, 1, blank);
    }
  } else {
    for (int y = scroll_top_; y <= scroll_bottom_; ++y) {
      fillRow(y, 1, blank);
    }
  }
  MoveCursor(1, scroll_top_);
}

void TOutputLinux::EraseToLineEnd() {
  fillRow(cursor_row_, cursor_col_, TCell{color_attr_, ' '});
}

void TOutputLinux::ScrollImageUp() {
  // The rows below the region's top move up one, the region's last row is
  // vacated; the update lets the terminal move them.
  const int top = std::clamp(static_cast<int>(scroll_top_), 1, kImageRows);
  const int bottom = std::clamp(static_cast<int>(scroll_bottom_), 1, kImageRows);
  for (int y = top; y < bottom; ++y) {
    image_[y - 1] = image_[y];
  }
  image_[bottom - 1].fill(kBlankZero);
  drawn_.MarkRows(top, bottom);
}

// ---- teletype output ----

void TOutputLinux::PutChar(uint8_t c) {
  switch (c) {
    case kBackspace:
      if (cursor_col_ > 1) {
        --cursor_col_;
      }
      break;
    case kLineFeed:
      if (cursor_row_ < scroll_bottom_) {
        ++cursor_row_;
      } else {
        ScrollImageUp();
      }
      cursor_col_ = 1;
      break;
    case kCarriageReturn:
      cursor_col_ = 1;
      break;
    default:
      // The cursor is always on the screen, so inside the image.
      image_[cursor_row_ - 1][cursor_col_ - 1] = TCell{color_attr_, c};
      drawn_.Mark(cursor_row_, cursor_col_, cursor_col_);
      if (cursor_col_ < screen_cols_) {
        ++cursor_col_;
      } else {
        cursor_col_ = 1;
        if (cursor_row_ < scroll_bottom_) {
          ++cursor_row_;
        } else {
          ScrollImageUp();
        }
      }
      break;
  }
}

void TOutputLinux::PutText(std::string_view text) {
  for (char c : text) {
    PutChar(static_cast<uint8_t>(c));
  }
}

void TOutputLinux::PutLine(std::string_view text) {
  PutText(text);
  PutChar(kCarriageReturn);
  PutChar(kLineFeed);
}

void TOutputLinux::SetTitle(std::string_view text) {
  std::string seq = "\x1b]0;";
  seq += text;
  seq += static_cast<char>(kBel);
  SendDirect(seq);
}

// ---- positioned drawing ----

void TOutputLinux::DrawText(int x, int y, uint8_t attr, std::string_view text) {
  if (x > screen_cols_ || y < 1 || y > screen_rows_) {
    return;
  }
  // A text starting left of the screen loses the bytes that fall outside.
  size_t first = 0;
  if (x < 1) {
    const int64_t hidden = 1 - static_cast<int64_t>(x);
    if (hidden >= static_cast<int64_t>(text.size())) {
      return;
    }
    first = static_cast<size_t>(hidden);
    x = 1;
  }
  const size_t count = std::min(text.size() - first, static_cast<size_t>(screen_cols_ - x + 1));
  if (count == 0) {
    return;
  }
  TCell* cells = &image_[y - 1][x - 1];
  for (size_t i = 0; i < count; ++i) {
    cells[i] = TCell{attr, static_cast<uint8_t>(text[first + i])};
  }
  touch(y, x, x + static_cast<int>(count) - 1);
}

}  // namespace qide
