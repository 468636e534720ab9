/*
 * Bytes written by the screen are run through libvterm, and the result is read back in the
 * screen's own terms: positions counted from 1 and PC attribute bytes. ScreenDifference compares
 * the image with that reading cell by cell, then the cursors, and adds the terminal's rows when
 * something differs. It sends nothing itself, so pending output must have gone through Feed first.
 */
#include "term/terminal_emulator.h"

#include <vterm.h>

#include <string>

#include "term/ansi.h"

namespace qide::testing {
namespace {

// ANSI colour order back to PC order (the table is its own inverse).
constexpr uint8_t kAnsiToPc[] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kMaxReported = 8;

// Takes one glyph of one to three bytes, never an empty view: E2 96 88 gives 0x2588. A single byte
// of 0x80 or more is returned unchanged, as it is no UTF-8 sequence.
char32_t decodeUtf8(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80 || bytes.size() == 1) {
    return b0;
  }
  if (bytes.size() == 2) {
    return static_cast<char32_t>(((b0 & 0x1F) << 6) | (static_cast<unsigned char>(bytes[1]) & 0x3F));
  }
  return static_cast<char32_t>(((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(bytes[1]) & 0x3F) << 6) |
                               (static_cast<unsigned char>(bytes[2]) & 0x3F));
}

// Three bytes are the longest form written, so the code point must be below 0x10000.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

TerminalEmulator::TerminalEmulator(int cols, int rows) : cols_(cols), rows_(rows) {
  // libvterm takes rows before columns, the reverse of this class.
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

TerminalEmulator::~TerminalEmulator() {
  // The screen belongs to the terminal and is freed with it.
  vterm_free(vt_);
}

void TerminalEmulator::Feed(std::string_view bytes) {
  if (!bytes.empty()) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
  }
}

void TerminalEmulator::Resize(int cols, int rows) {
  // RowText takes its width from here, so it has to change together with libvterm's size.
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
}

char32_t TerminalEmulator::Char(int x, int y) const {
  VTermScreenCell cell{};
  // libvterm counts from 0 and wants the row first.
  vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

uint8_t TerminalEmulator::Attr(int x, int y) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &cell);
  int fg = 7;
  int bg = 0;
  if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    // Index 1, ANSI red, becomes 4, and index 9 becomes 4 + 8 = 12. Colours that are not indexed
    // keep the defaults.
    fg = kAnsiToPc[cell.fg.indexed.idx & 7] + (cell.fg.indexed.idx & 8);
  }
  if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && VTERM_COLOR_IS_INDEXED(&cell.bg)) {
    // The bright bit is dropped, because bit 7 of the attribute stands for blink.
    bg = kAnsiToPc[cell.bg.indexed.idx & 7];
  }
  if (cell.attrs.bold) {
    // Set with OR, so a bright index that is also bold does not count the 8 twice.
    fg |= 8;
  }
  return static_cast<uint8_t>(fg | (bg << 4) | (cell.attrs.blink ? 0x80 : 0));
}

int TerminalEmulator::CursorCol() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int TerminalEmulator::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string TerminalEmulator::RowText(int y) const {
  std::string text;
  for (int x = 1; x <= cols_; ++x) {
    appendUtf8(text, Char(x, y));
  }
  return text;
}

char32_t ExpectedChar(uint8_t ch, bool utf8) {
  return IsBlank(ch) ? U' ' : decodeUtf8(CellGlyph(ch, utf8));
}

std::string ScreenDifference(const TOutput& screen, const TerminalEmulator& terminal) {
  std::string report;
  int reported = 0;
  for (int y = 1; y <= screen.ScreenRows; ++y) {
    for (int x = 1; x <= screen.ScreenCols; ++x) {
      const uint8_t ch = screen.CellChar(x, y);
      const uint8_t attr = screen.CellAttr(x, y);
      const char32_t want = ExpectedChar(ch, screen.UseUtf8);
      const char32_t got = terminal.Char(x, y);
      const uint8_t got_attr = terminal.Attr(x, y);
      // A blank shows no foreground, so 0x17 and 0x1F count as equal there; the background and
      // blink bits must still match.
      const bool same = got == want && (IsBlank(ch) ? (got_attr & 0xF0) == (attr & 0xF0) : got_attr == attr);
      if (same) {
        continue;
      }
      // Counting goes on past the limit so that the summary can tell how many more cells differ.
      if (++reported <= kMaxReported) {
        report += "cell " + std::to_string(x) + "," + std::to_string(y) + ": image U+" +
                  std::to_string(static_cast<uint32_t>(want)) + " attr " + std::to_string(attr) +
                  ", terminal U+" + std::to_string(static_cast<uint32_t>(got)) + " attr " +
                  std::to_string(got_attr) + "\n";
      }
    }
  }
  if (reported > kMaxReported) {
    report += std::to_string(reported - kMaxReported) + " more cells differ\n";
  }
  if (terminal.CursorCol() != screen.CursorCol || terminal.CursorRow() != screen.CursorRow) {
    report += "cursor: image " + std::to_string(screen.CursorCol) + "," + std::to_string(screen.CursorRow) +
              ", terminal " + std::to_string(terminal.CursorCol()) + "," +
              std::to_string(terminal.CursorRow()) + "\n";
  }
  // Rows are added only to a report that already has something in it, which keeps the empty string
  // as the sign of agreement.
  if (!report.empty()) {
    for (int y = 1; y <= screen.ScreenRows; ++y) {
      report += "  " + terminal.RowText(y) + "\n";
    }
  }
  return report;
}

}  // namespace qide::testing
