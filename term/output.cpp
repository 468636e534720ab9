#include "term/output.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "term/cp437.h"

namespace qide {
namespace {

constexpr char kEsc = '\x1b';
constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

// PC colour order (black, blue, green, cyan, red, ...) to ANSI order.
constexpr char kAnsiColorDigit[] = "04261537";

constexpr TCell kBlankZero{0, 0};

}  // namespace

int LimitScreenCols(int cols) {
  if (cols <= 0) return kDefaultCols;
  return std::min(cols, kImageCols);
}

int LimitScreenRows(int rows) {
  if (rows <= 0) return kDefaultRows;
  return std::min(rows, kImageRows);
}

// ---- construction and the terminal's mode ----

TOutputLinux::TOutputLinux(bool console, int cols, int rows, int fd) : fd_(fd), console_(console) {
  SetTerminalRaw(true);
  if (console_ && cols == 0 && rows == 0) {
    winsize ws{};
    if (ioctl(fd_, TIOCGWINSZ, &ws) == 0) {
      cols = ws.ws_col;
      rows = ws.ws_row;
      reported_size_ = ws.ws_col != 0 && ws.ws_row != 0;
      reported_cols_ = ws.ws_col;
      reported_rows_ = ws.ws_row;
    }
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
  PutLine("");
  // Ask the terminal to take the size it had at start (the board program may
  // have changed it). Only a size the terminal really reported is asked for:
  // the screen's own limited size would shrink a larger window.
  if (reported_size_) {
    SendDirect("\x1b[8;" + std::to_string(reported_rows_) + ";" + std::to_string(reported_cols_) + "t");
  }
  SetScrollRegion(1, 1, start_cols_, start_rows_, false);
  int row = cursor_row_ + start_rows_ - kDefaultRows;
  if (row == 0) {
    row = 1;
  } else if (row < 0) {
    row = scroll_bottom_;
  }
  MoveCursor(cursor_col_, row);
  SetTerminalRaw(false);
  FlushOutput();
}

void TOutputLinux::SetTerminalRaw(bool on) {
  if (!console_) return;
  if (!on) {
    if (termios_saved_) tcsetattr(fd_, TCSANOW, &saved_termios_);
    return;
  }
  termios_saved_ = tcgetattr(fd_, &saved_termios_) == 0;
  if (!termios_saved_) return;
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

// ---- the output buffer ----

void TOutputLinux::writeOut(const char* data, size_t len) {
  // A partial write would leave the terminal half a sequence behind the
  // image, so the rest is sent; a real error (the terminal is gone) drops it.
  while (len > 0) {
    ssize_t n = write(fd_, data, len);
    ++WriteCalls;
    if (n > 0) {
      BytesWritten += static_cast<uint64_t>(n);
      data += n;
      len -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
}

void TOutputLinux::FlushOutput() {
  if (out_len_ > 0 && console_) writeOut(out_buf_.data(), out_len_);
  out_len_ = 0;
}

void TOutputLinux::SendDirect(std::string_view text) {
  if (console_ && !text.empty()) writeOut(text.data(), text.size());
}

void TOutputLinux::appendRaw(char c) {
  out_buf_[out_len_++] = c;
  if (out_len_ == kOutBufSize) FlushOutput();
}

void TOutputLinux::QueueByte(uint8_t b) {
  if (!UseUtf8 || b < 0x80) {
    appendRaw(static_cast<char>(b));
    return;
  }
  for (char c : Cp437ToUtf8(b))
    appendRaw(c);
}

void TOutputLinux::QueueText(std::string_view text) {
  for (char c : text)
    QueueByte(static_cast<uint8_t>(c));
}

std::string TOutputLinux::EncodeUtf8(uint8_t b) {
  return std::string(Cp437ToUtf8(b));
}

void TOutputLinux::queueNumber(int n) {
  char digits[12];
  int len = 0;
  unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
  do {
    digits[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0)
    appendRaw(digits[--len]);
}

void TOutputLinux::queueCellByte(uint8_t b) {
  // A cell keeps whatever byte it was given, but a control byte sent as it is
  // would move the terminal's cursor or start a sequence (and a sequence
  // such as a status request makes the terminal type an answer into the
  // keyboard). The terminal gets the byte's picture instead.
  if (b >= 32 && b != 127) {
    QueueByte(b);
  } else if (b == 0) {
    appendRaw(' ');
  } else if (UseUtf8) {
    for (char c : Cp437ControlGlyph(b))
      appendRaw(c);
  } else {
    appendRaw('?');
  }
}

// ---- colours ----

std::string TOutputLinux::AnsiColorChange(uint8_t attr) {
  const uint8_t old_attr = color_attr_;
  if (attr == old_attr) return {};
  const int f = attr & 15;
  const int b = attr >> 4;
  int of = old_attr & 15;
  int ob = old_attr >> 4;
  std::string codes;
  auto add = [&codes](std::string_view code) {
    if (!codes.empty()) codes += ';';
    codes += code;
  };
  if (of != 7 || f == 7 || (ob > 7 && b < 8)) {
    add("0");
    of = 7;
    ob = 0;
  }
  if (f > 7 && of < 8) {
    add("1");
    of |= 8;
  }
  if ((b & 8) != (ob & 8)) {
    add("5");
    ob |= 8;
  }
  if (f != of) add(std::string{'3', kAnsiColorDigit[f & 7]});
  if (b != ob) add(std::string{'4', kAnsiColorDigit[b & 7]});
  color_attr_ = attr;
  return std::string{kEsc, '['} + codes + "m";
}

void TOutputLinux::ChangeColor(uint8_t attr) {
  if (attr != color_attr_) {
    // The sequence is ASCII, so it goes in untranslated.
    for (char c : AnsiColorChange(attr))
      appendRaw(c);
  }
}

// ---- cursor and scroll region ----

void TOutputLinux::queueCursor(int x, int y) {
  appendRaw(kEsc);
  appendRaw('[');
  queueNumber(y);
  appendRaw(';');
  queueNumber(x);
  appendRaw('H');
}

void TOutputLinux::placeCursor(int x, int y, int max_row) {
  x = std::clamp(x, 1, static_cast<int>(screen_cols_));
  y = std::clamp(y, 1, std::max(max_row, 1));
  queueCursor(x, y);
  cursor_col_ = static_cast<uint16_t>(x);
  cursor_row_ = static_cast<uint16_t>(y);
}

void TOutputLinux::MoveCursor(int x, int y) {
  placeCursor(x, y, scroll_bottom_);
  FlushOutput();
}

void TOutputLinux::MoveCursorAnywhere(int x, int y) {
  placeCursor(x, y, screen_rows_);
  FlushOutput();
}

void TOutputLinux::queueScrollRegion(int top, int bottom) {
  // The region always lies on the screen, so the cursor limits derived from
  // it keep every write inside the image.
  bottom = std::clamp(bottom, 1, static_cast<int>(screen_rows_));
  top = std::clamp(top, 1, bottom);
  scroll_top_ = static_cast<uint16_t>(top);
  scroll_bottom_ = static_cast<uint8_t>(bottom);
  appendRaw(kEsc);
  appendRaw('[');
  queueNumber(top);
  appendRaw(';');
  queueNumber(bottom);
  appendRaw('r');
}

void TOutputLinux::SetScrollRegion(int /*left*/, int top, int /*right*/, int bottom, bool home) {
  queueScrollRegion(top, bottom);
  // Setting a region sends the terminal's cursor home; it is put back where
  // the screen has it (limited to the new region), or to the region's top.
  if (home) {
    placeCursor(1, scroll_top_, scroll_bottom_);
  } else {
    placeCursor(cursor_col_, cursor_row_, scroll_bottom_);
  }
  FlushOutput();
}

// ---- image access ----

TCell* TOutputLinux::cell(int x, int y) {
  if (x < 1 || x > kImageCols || y < 1 || y > kImageRows) return nullptr;
  return &image_[y - 1][x - 1];
}

const TCell* TOutputLinux::cell(int x, int y) const {
  if (x < 1 || x > kImageCols || y < 1 || y > kImageRows) return nullptr;
  return &image_[y - 1][x - 1];
}

void TOutputLinux::fillRow(int y, int from_x, TCell value) {
  if (y < 1 || y > kImageRows) return;
  auto& row = image_[y - 1];
  std::fill(row.begin() + std::clamp(from_x - 1, 0, kImageCols), row.end(), value);
}

uint8_t TOutputLinux::CellChar(int x, int y) const {
  const TCell* c = cell(x, y);
  return c ? c->Ch : 0;
}

uint8_t TOutputLinux::CellAttr(int x, int y) const {
  const TCell* c = cell(x, y);
  return c ? c->Attr : 0;
}

// ---- clearing and scrolling ----

void TOutputLinux::ClearAll() {
  FlushOutput();
  const TCell blank{color_attr_, ' '};
  if (scroll_top_ == 1 && scroll_bottom_ == screen_rows_) {
    QueueText("\x1b[1;1H\x1b[2J");
    for (auto& row : image_)
      row.fill(blank);
  } else {
    for (int y = scroll_top_; y <= scroll_bottom_; ++y) {
      queueCursor(1, y);
      QueueText("\x1b[K");
      fillRow(y, 1, blank);
    }
    QueueText("\x1b[1;1H");
  }
  MoveCursor(1, scroll_top_);
}

void TOutputLinux::EraseToLineEnd() {
  QueueText("\x1b[K");
  fillRow(cursor_row_, cursor_col_, TCell{color_attr_, ' '});
}

void TOutputLinux::ScrollImageUp() {
  // Mirrors the terminal scrolling its region: the rows below the region's
  // top move up one, the region's last row is vacated.
  const int top = std::clamp(static_cast<int>(scroll_top_), 1, kImageRows);
  const int bottom = std::clamp(static_cast<int>(scroll_bottom_), 1, kImageRows);
  for (int y = top; y < bottom; ++y)
    image_[y - 1] = image_[y];
  image_[bottom - 1].fill(kBlankZero);
}

// ---- teletype output ----

void TOutputLinux::PutChar(uint8_t c) {
  if (c != kLineFeed) QueueByte(c);
  switch (c) {
    case kBackspace:
      if (cursor_col_ > 1) --cursor_col_;
      break;
    case kLineFeed:
      if (cursor_row_ < scroll_bottom_) {
        QueueByte(kLineFeed);
        ++cursor_row_;
      } else {
        // The terminal fills the vacated row with the current background;
        // the default colour keeps it plain.
        const uint8_t saved = color_attr_;
        ChangeColor(kDefaultAttr);
        QueueByte(kLineFeed);
        ScrollImageUp();
        ChangeColor(saved);
      }
      cursor_col_ = 1;
      MoveCursor(1, cursor_row_);
      break;
    case kCarriageReturn:
      cursor_col_ = 1;
      break;
    default:
      if (TCell* cl = cell(cursor_col_, cursor_row_)) *cl = TCell{color_attr_, c};
      if (cursor_col_ < screen_cols_) {
        ++cursor_col_;
      } else {
        cursor_col_ = 1;
        if (cursor_row_ < scroll_bottom_) {
          ++cursor_row_;
        } else {
          ScrollImageUp();
          FlushOutput();
        }
      }
      break;
  }
}

void TOutputLinux::PutText(std::string_view text) {
  for (char c : text)
    PutChar(static_cast<uint8_t>(c));
  FlushOutput();
}

void TOutputLinux::PutLine(std::string_view text) {
  for (char c : text)
    PutChar(static_cast<uint8_t>(c));
  PutChar(kCarriageReturn);
  PutChar(kLineFeed);
  FlushOutput();
}

void TOutputLinux::SetTitle(std::string_view text) {
  std::string seq = "\x1b]0;";
  seq += text;
  seq += static_cast<char>(kBel);
  SendDirect(seq);
}

// ---- positioned drawing ----

void TOutputLinux::DrawText(int x, int y, uint8_t attr, std::string_view text) {
  if (x > screen_cols_ || y < 1 || y > screen_rows_) return;
  // A text starting left of the screen loses the bytes that fall outside.
  size_t first = 0;
  if (x < 1) {
    const int64_t hidden = 1 - static_cast<int64_t>(x);
    if (hidden >= static_cast<int64_t>(text.size())) return;
    first = static_cast<size_t>(hidden);
    x = 1;
  }
  const uint8_t saved_attr = color_attr_;
  const int saved_col = cursor_col_;
  const int saved_row = cursor_row_;
  placeCursor(x, y, screen_rows_);
  ChangeColor(attr);
  auto& row = image_[y - 1];
  for (size_t i = first; i < text.size() && x <= screen_cols_; ++i, ++x) {
    const auto b = static_cast<uint8_t>(text[i]);
    row[x - 1] = TCell{color_attr_, b};
    queueCellByte(b);
  }
  ChangeColor(saved_attr);
  placeCursor(saved_col, saved_row, screen_rows_);
  FlushOutput();
}

}  // namespace qide
