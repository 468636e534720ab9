// A screen without a terminal and a keyboard fed through a pipe, for running
// the modal widgets in-process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "term/input.h"
#include "term/output.h"

namespace qide::test {

// Keys as a terminal sends them.
inline const std::string kUp = "\x1b[A";
inline const std::string kDown = "\x1b[B";
inline const std::string kRight = "\x1b[C";
inline const std::string kLeft = "\x1b[D";
inline const std::string kHome = "\x1b[H";
inline const std::string kEnd = "\x1b[F";
inline const std::string kPgUp = "\x1b[5~";
inline const std::string kPgDn = "\x1b[6~";
inline const std::string kDel = "\x1b[3~";
// Ctrl-Left and Ctrl-Right as they arrive raw, the 0 byte and the code (a
// terminal sends ESC [ 1 ; 5 D and ESC [ 1 ; 5 C).
inline const std::string kCtrlLeft("\0s", 2);
inline const std::string kCtrlRight("\0t", 2);
// Escape is told from a sequence by a pause. Followed at once by a byte that
// starts no sequence (Enter, Space, a capital letter, Escape) it is delivered
// as typed; as the last byte before the input ends it is Escape as well.
inline const std::string kEsc = "\x1b";
inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kCtrlA = "\x01";
inline const std::string kCtrlY = "\x19";
// The markers of a bracketed paste around what is pasted.
inline const std::string kPasteStart = "\x1b[200~";
inline const std::string kPasteEnd = "\x1b[201~";
// Events the keyboard delivers as extended keys (term/keys.h).
inline const std::string kResized("\0\xF2", 2);
inline const std::string kWheelUp = "\x1b[M`!!";
inline const std::string kWheelDown = "\x1b[Ma!!";

// The keys of a case that holds one kResized, with `changes` of them: the
// others go in front of it.
inline std::string WithResizes(std::string keys, std::size_t changes) {
  const std::size_t at = keys.find(kResized);
  for (std::size_t i = 1; i < changes && at != std::string::npos; ++i) {
    keys.insert(at, kResized);
  }
  return keys;
}

inline std::string WithoutResizes(std::string keys) {
  for (std::size_t at = keys.find(kResized); at != std::string::npos; at = keys.find(kResized)) {
    keys.erase(at, kResized.size());
  }
  return keys;
}

// The size the screen has after the terminal took the last of `sizes`.
inline TTerminalSize SizeAfter(const std::vector<TTerminalSize>& sizes) {
  return {LimitScreenCols(sizes.back().Cols), LimitScreenRows(sizes.back().Rows)};
}

// What one screen cell holds.
struct Cell {
  uint8_t ch = 0;
  uint8_t attr = 0;
  bool operator==(const Cell&) const = default;
};

// The cells as rows of `cols` characters, a character beyond printable
// ASCII as '#': for a failure's report.
inline std::string ShownRows(const std::vector<Cell>& cells, int cols) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const uint8_t ch = cells[i].ch;
    text += static_cast<char>(ch >= 32 && ch < 127 ? ch : '#');
    if ((i + 1) % static_cast<std::size_t>(cols) == 0) {
      text += '\n';
    }
  }
  return text;
}

class ScreenAndKeys {
  // Declared first: the keyboard is built on the pipe's reading end.
  int fds_[2] = {-1, -1};

 public:
  explicit ScreenAndKeys(int cols = 80, int rows = 25)
      : screen(false, cols, rows), keyboard((MakePipe(fds_), fds_[0])) {
    keyboard.OnResized = [this] {
      const TTerminalSize size = NextSize();
      screen.Resize(size.Cols, size.Rows);
    };
  }
  ~ScreenAndKeys() {
    if (fds_[1] >= 0) {
      close(fds_[1]);
    }
    close(fds_[0]);
  }
  ScreenAndKeys(const ScreenAndKeys&) = delete;
  ScreenAndKeys& operator=(const ScreenAndKeys&) = delete;

  // Queues the keys and ends the input after them, so every modal loop
  // comes to an end even when a test goes wrong.
  void Type(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fds_[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    close(fds_[1]);
    fds_[1] = -1;
  }

  // The sizes the terminal takes, one for each kResized among the keys, in
  // turn (0 x 0, the size kept, once they run out).
  std::deque<TTerminalSize> Sizes;
  TTerminalSize NextSize() {
    if (Sizes.empty()) {
      return {};
    }
    const TTerminalSize size = Sizes.front();
    Sizes.pop_front();
    return size;
  }

  // The characters of n cells of row y from column x.
  std::string Text(int x, int y, int n) const {
    std::string text;
    for (int i = 0; i < n; ++i) {
      text.push_back(static_cast<char>(screen.CellChar(x + i, y)));
    }
    return text;
  }
  uint8_t Attr(int x, int y) const { return screen.CellAttr(x, y); }

  // Every visible cell, row by row.
  std::vector<Cell> Image() const {
    std::vector<Cell> cells;
    for (int y = 1; y <= screen.ScreenRows; ++y) {
      for (int x = 1; x <= screen.ScreenCols; ++x) {
        cells.push_back({screen.CellChar(x, y), screen.CellAttr(x, y)});
      }
    }
    return cells;
  }

  // Fills the screen with a pattern of letters in changing colours, so that
  // a restore that misses a cell shows.
  void FillPattern() {
    for (int y = 1; y <= screen.ScreenRows; ++y) {
      std::string row;
      for (int x = 1; x <= screen.ScreenCols; ++x) {
        row.push_back(static_cast<char>('a' + (x + y) % 26));
      }
      screen.DrawText(1, y, static_cast<uint8_t>(0x10 + y % 7), row);
    }
  }

  TOutput screen;
  TInput keyboard;

 private:
  static void MakePipe(int* fds) {
    if (pipe(fds) != 0) {
      fds[0] = fds[1] = -1;
    }
  }
};

}  // namespace qide::test
