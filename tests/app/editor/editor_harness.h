// An IDE on an in-memory screen of a chosen size whose keyboard reads a
// pipe. The keys of a test are written at once and the input is then ended,
// so that the main loop's dispatch runs them one by one and every dialog
// comes to an end.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/editor_commands.h"
#include "app/editor/text_pos.h"
#include "app/ide.h"
#include "app/main_loop.h"
#include "term/input.h"
#include "term/output.h"
#include "ui/menu_box.h"
#include "ui/widget_test_kit.h"

namespace qide {

// A place in the text prints as line:pos in a failed expectation.
inline void PrintTo(const TTextPos& place, std::ostream* os) {
  *os << place.Line << ":" << place.Pos;
}

}  // namespace qide

namespace qide::test {

// An extended key as the keyboard delivers it when it arrives raw: the 0
// byte and the scan code.
inline std::string Ext(uint8_t code) {
  return std::string(1, '\0') + static_cast<char>(code);
}
inline const std::string kCtrlK = "\x0b";
inline const std::string kCtrlU = "\x15";
// Undo, redo, find, find again, replace and go to line.
inline const std::string kCtrlZ = "\x1a";
inline const std::string kCtrlR = "\x12";
inline const std::string kCtrlF = "\x06";
inline const std::string kCtrlL = "\x0c";
inline const std::string kCtrlE = "\x05";
inline const std::string kCtrlG = "\x07";
inline const std::string kF2 = Ext(60);
inline const std::string kF3 = Ext(61);
inline const std::string kF4 = Ext(62);
inline std::string Alt(int digit) {
  return Ext(static_cast<uint8_t>(119 + digit));
}

// The keys of plain editing, for random runs of them: a character, a blank,
// the line keys, every cursor move, deleting, cutting and pasting lines,
// selecting with Shift and Ctrl-A, indenting, and the clipboard's keys.
inline const std::vector<std::string>& EditingKeys() {
  static const std::vector<std::string> keys = {
      "a",      " ",      kEnter,   kBackspace, kDel,    kTab,   kUp,    kDown,  kLeft,
      kRight,   kHome,    kEnd,     kPgUp,      kPgDn,   kCtrlY, kCtrlK, kCtrlU, Ext(170),
      Ext(171), Ext(172), Ext(173), Ext(175),   Ext(15), "\x01", "\x03", "\x18", "\x16"};
  return keys;
}

inline std::string Times(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += keys;
  }
  return out;
}

class EditorHarness {
 public:
  explicit EditorHarness(int cols = 80, int rows = 25, bool console = false, int out_fd = 1)
      : screen(console, cols, rows, out_fd) {
    if (pipe2(fds_, O_CLOEXEC) != 0) {
      std::abort();
    }
    keyboard = std::make_unique<TInput>(fds_[0]);
    ide = std::make_unique<TIde>(screen, *keyboard);
    ide->StartDir = "/";
    // As in the IDE: the screen is brought up to date before a key is awaited.
    keyboard->BeforeWait = [this] { screen.UpdateScreen(); };
  }
  ~EditorHarness() {
    ide.reset();
    keyboard.reset();
    close(fds_[0]);
    if (fds_[1] >= 0) {
      close(fds_[1]);
    }
  }
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  // A window holding `lines` in the next slot, as if a file had been loaded.
  TEditWindow& AddWindow(std::vector<std::string> lines, std::string name = "/src/test.qps") {
    auto w = std::make_unique<TEditWindow>();
    w->Lines = std::move(lines);
    w->LineCount = static_cast<uint16_t>(w->Lines.size());
    w->FileName = std::move(name);
    w->Box = std::make_unique<TMenuBox>(screen);
    TEditWindow& ref = *w;
    ide->Windows[++ide->WindowCount] = std::move(w);
    ide->CurWindow = ide->WindowCount;
    RedrawCurrent(*ide);
    return ref;
  }
  TEditWindow& W() { return *ide->Current(); }

  // Runs the keys as the main loop does (the status line and the position
  // brought up to date before each key), then ends the input and
  // runs until the keyboard has nothing more; `after_each` runs after every
  // key. False when a key asked to quit.
  bool Run(const std::string& keys, const std::function<void()>& after_each = nullptr) {
    Write(keys);
    EndInput();
    for (;;) {
      UpdateStatusLine(*ide);
      ShowPosition(*ide);
      const uint8_t key = keyboard->NextKey();
      if (key == 0 && !keyboard->InputOpen) {
        return true;
      }
      if (!HandleKey(*ide, key)) {
        return false;
      }
      if (after_each) {
        after_each();
      }
    }
  }

  // Runs keys that open no dialog, leaving the input open for more; the
  // screen is then brought up to date, as before the next key is awaited.
  void Feed(const std::string& keys) {
    Write(keys);
    while (keyboard->WaitInput(0)) {
      UpdateStatusLine(*ide);
      ShowPosition(*ide);
      HandleKey(*ide, keyboard->NextKey());
    }
    UpdateStatusLine(*ide);
    ShowPosition(*ide);
    screen.UpdateScreen();
  }

  // Ends the input: every dialog from now on is answered as at the end of
  // input (an information box with OK, a question with No, an input with
  // Esc). The text row of a box waiting then (row 12) goes to Prompts, once.
  void EndInput() {
    if (fds_[1] >= 0) {
      close(fds_[1]);
    }
    fds_[1] = -1;
    keyboard->OnInputEnded = [this] {
      if (AtWait) {
        AtWait();
      }
      const std::string text = BoxText(Text(1, 12, screen.ScreenCols));
      if (!text.empty() && (Prompts.empty() || Prompts.back() != text)) {
        Prompts.push_back(text);
        Fields.push_back(BoxText(Text(1, 13, screen.ScreenCols)));
      }
    };
  }
  // Writes keys for the keyboard to read, leaving the input open.
  void Send(const std::string& keys) { Write(keys); }
  // The middle of the status line, brought up to date, without the blanks after it.
  std::string StatusMiddle() {
    UpdateStatusLine(*ide);
    const std::string row = Text(16, screen.ScreenRows, screen.ScreenCols - 27);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
  // Ends the input after `keys`, for the dialogs of a direct call.
  void Answer(const std::string& keys) {
    Write(keys);
    EndInput();
  }
  std::vector<std::string> Prompts;
  std::function<void()> AtWait;     // called whenever a key is awaited after the input ended
  std::vector<std::string> Fields;  // row 13 of each prompt: an input box's field

  std::string Text(int x, int y, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) {
      out.push_back(static_cast<char>(screen.CellChar(x + i, y)));
    }
    return out;
  }

  TOutput screen;
  std::unique_ptr<TInput> keyboard;
  std::unique_ptr<TIde> ide;

 private:
  // What stands between the sides of a box on the row (they are full
  // blocks), without the blanks around it; empty when no box is there.
  static std::string BoxText(const std::string& row) {
    const char side = static_cast<char>(0xDB);
    const size_t left = row.find(side);
    const size_t right = row.rfind(side);
    if (left == std::string::npos || right <= left) {
      return std::string();
    }
    const std::string inside = row.substr(left + 1, right - left - 1);
    const size_t first = inside.find_first_not_of(' ');
    if (first == std::string::npos) {
      return std::string();
    }
    return inside.substr(first, inside.find_last_not_of(' ') - first + 1);
  }

  void Write(const std::string& keys) {
    size_t done = 0;
    while (fds_[1] >= 0 && done < keys.size()) {
      const ssize_t n = write(fds_[1], keys.data() + done, keys.size() - done);
      if (n <= 0) {
        break;
      }
      done += static_cast<size_t>(n);
    }
  }

  int fds_[2] = {-1, -1};
};

}  // namespace qide::test
