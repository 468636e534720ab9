// A real terminal emulator (libvterm) fed with what the screen writes, and
// its screen read back in the screen's own terms: the character each cell
// shows and its attribute byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "term/fd_helpers.h"
#include "term/output.h"

struct VTerm;
struct VTermScreen;

namespace qide::testing {

class TerminalEmulator {
 public:
  TerminalEmulator(int cols, int rows);
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int cols, int rows);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  // The code point cell (x, y) shows (an erased cell shows a space), and
  // its colours as a text attribute: the default foreground is 7 and the
  // default background 0, bold adds 8 to the foreground, blink is bit 7.
  char32_t Char(int x, int y) const;
  uint8_t Attr(int x, int y) const;
  int CursorCol() const;
  int CursorRow() const;

  // Row y as UTF-8 text.
  std::string RowText(int y) const;

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int cols_;
  int rows_;
};

// The code point a screen cell is meant to show: its character as sent
// (translated from code page 437 with `utf8`).
char32_t ExpectedChar(uint8_t ch, bool utf8);

// Where the terminal shows something else than the screen's image (text,
// colours of what is not blank, background and blink of blanks) or has its
// cursor elsewhere; empty when they agree. Names the first few cells.
std::string ScreenDifference(const TOutput& screen, const TerminalEmulator& terminal);

// A screen of a chosen size whose bytes go through a pipe into an emulator
// of the same size; translation to UTF-8 is on. The construction's clear has
// reached the emulator already.
struct EmulatedScreen {
  OutputPipe pipe;
  TOutput screen;
  TerminalEmulator terminal;

  explicit EmulatedScreen(int cols = 80, int rows = 25)
      : screen(true, cols, rows, pipe.WriteFd()), terminal(cols, rows) {
    screen.UseUtf8 = true;
    Update();
  }
  // Brings the terminal up to date; the bytes that took.
  std::string Update() {
    screen.UpdateScreen();
    std::string sent = pipe.Take();
    terminal.Feed(sent);
    return sent;
  }
  std::string Difference() const { return ScreenDifference(screen, terminal); }
};

}  // namespace qide::testing
