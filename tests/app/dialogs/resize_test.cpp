// The IDE when the terminal changes size: in the editor, in every menu and
// dialog. Once the keys have run out the screen looks as it would had the
// IDE run at the new size from the start with the same keys, dialog and
// cursor included; and when everything is closed again, the same holds, so
// no picture saved at the old size was put back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/windows.h"
#include "app/ide.h"
#include "app/main_loop.h"
#include "app/window_files.h"
#include "support/scratch_dir.h"
#include "term/keys.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

std::string Ext(uint8_t code) {
  return std::string(1, '\0') + static_cast<char>(code);
}
const std::string kF1 = Ext(kScanF1);
const std::string kF3 = Ext(kScanF3);
const std::string kF4 = Ext(kScanF4);
const std::string kF9 = Ext(kScanF9);
const std::string kCtrlE = "\x05";
const std::string kCtrlF = "\x06";
const std::string kCtrlG = "\x07";
const std::string kCtrlN = "\x0e";

constexpr const char* kSource =
    "var\n"
    "  count: integer;\n"
    "  name: string;\n"
    "begin\n"
    "  count := 1;\n"
    "  writeln('count');\n"
    "  name := 'count';\n"
    "end.\n";

// What the screen shows, and where the cursor is in the text.
struct Picture {
  std::vector<Cell> cells;
  int cursor_col = 0;
  int cursor_row = 0;
  int line = 0;  // the current window's cursor line and column (0: none)
  int column = 0;
  bool operator==(const Picture&) const = default;
};

std::string Shown(const Picture& p, int cols) {
  return ShownRows(p.cells, cols) + "cursor " + std::to_string(p.cursor_col) + "," +
         std::to_string(p.cursor_row) + ", line " + std::to_string(p.line) + " column " +
         std::to_string(p.column) + "\n";
}

struct IdeRun {
  Picture waiting;  // when the keys ran out
  Picture closed;   // once everything the keys opened was closed
};

// The IDE on a window of kSource, in a directory of its own that is the
// current one, the cursor moved to line 2, column 5, then the keys.
IdeRun RunIde(const qide::testing::ScratchDir& scratch, TTerminalSize start,
              const std::vector<TTerminalSize>& sizes, const std::string& keys) {
  const std::string& dir = scratch.Path();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::remove_all(entry.path());
  }
  scratch.Write("prog.qps", kSource);
  ScreenAndKeys t(start.Cols, start.Rows);
  t.Sizes.assign(sizes.begin(), sizes.end());
  TIde ide(t.screen, t.keyboard);
  ide.StartDir = dir + "/";
  ide.Settings.RootPath = dir + "/";
  ide.TerminalSize = [&t] { return t.NextSize(); };
  const auto take = [&] {
    const TEditWindow* w = ide.Current();
    return Picture{t.Image(), t.screen.CursorCol, t.screen.CursorRow, w ? w->CurLine : 0, w ? w->Pos() : 0};
  };
  IdeRun run;
  t.keyboard.OnInputEnded = [&] {
    if (run.waiting.cells.empty()) {
      run.waiting = take();
    }
  };
  DrawDesktop(ide);
  OpenWindow(ide, "prog.qps");
  RedrawCurrent(ide);
  t.Type(kDown + kRight + kRight + kRight + kRight + keys);
  for (;;) {
    UpdateStatusLine(ide);
    ShowPosition(ide);
    const uint8_t key = t.keyboard.NextKey();
    if (key == 0 && !t.keyboard.InputOpen) {
      break;
    }
    HandleKey(ide, key);
  }
  run.closed = take();
  return run;
}

struct IdeCase {
  const char* name;
  std::string keys;  // with one kResized; runs of several changes add more before it
  // After the change the status line shows what it says now; the IDE run
  // at that size shows what was left on it (the help of the menu entry that
  // started the command, a state from before the command), so the last
  // row is not compared.
  bool status_redrawn = false;
};

// The picture without its last row.
Picture AboveStatus(Picture p, int cols) {
  p.cells.resize(p.cells.size() - static_cast<size_t>(cols));
  return p;
}

// The changes of size each case goes through: growing, shrinking, to a
// tiny terminal, to the largest screen and beyond, and several in a row.
const std::vector<std::vector<TTerminalSize>> kSizeRuns = {
    {{100, 30}}, {{40, 12}}, {{20, 6}}, {{200, 80}}, {{60, 20}, {132, 43}},
};

class IdeAfterAResize : public ::testing::Test {
 protected:
  IdeAfterAResize() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.Path());
  }
  ~IdeAfterAResize() override { std::filesystem::current_path(previous_); }

  void ExpectLikeStartedThere(const IdeCase& c) {
    for (const auto& sizes : kSizeRuns) {
      const TTerminalSize last = SizeAfter(sizes);
      SCOPED_TRACE(std::string(c.name) + ", ending at " + std::to_string(last.Cols) + "x" +
                   std::to_string(last.Rows));
      const IdeRun resized = RunIde(dir_, {80, 25}, sizes, WithResizes(c.keys, sizes.size()));
      const IdeRun fresh = RunIde(dir_, last, {}, WithoutResizes(c.keys));
      ASSERT_FALSE(resized.waiting.cells.empty());
      const auto compared = [&c, &last](const Picture& p) {
        return c.status_redrawn ? AboveStatus(p, last.Cols) : p;
      };
      EXPECT_EQ(compared(resized.waiting), compared(fresh.waiting))
          << "resized:\n"
          << Shown(resized.waiting, last.Cols) << "started there:\n"
          << Shown(fresh.waiting, last.Cols);
      EXPECT_EQ(resized.closed, fresh.closed) << "resized:\n"
                                              << Shown(resized.closed, last.Cols) << "started there:\n"
                                              << Shown(fresh.closed, last.Cols);
    }
  }

  qide::testing::ScratchDir dir_;
  std::filesystem::path previous_;
};

TEST_F(IdeAfterAResize, TheEditor) {
  const IdeCase cases[] = {
      {"the window", kResized},
      {"moving on after it", kResized + kDown + kRight},
      {"typing across it", "ab" + kResized + "c"},
  };
  for (const IdeCase& c : cases) {
    ExpectLikeStartedThere(c);
  }
}

TEST_F(IdeAfterAResize, TheMenus) {
  const IdeCase cases[] = {
      {"the bar", kEsc + kRight + kResized},
      {"the bar, moving on", kEsc + kRight + kResized + kRight},
      {"the File menu", kEsc + "F" + kDown + kResized + kDown},
      {"the Windows menu", kEsc + "W" + kResized},
      {"the Help menu, then Left", kEsc + "H" + kResized + kLeft},
      {"New's name over the bar", kEsc + "FN" + "ab" + kResized + "c", true},
      {"the About box", kEsc + "HA" + kResized, true},
  };
  for (const IdeCase& c : cases) {
    ExpectLikeStartedThere(c);
  }
}

TEST_F(IdeAfterAResize, TheDialogs) {
  const IdeCase cases[] = {
      {"a question", "x" + kF4 + kRight + kResized},
      {"a question answered after it", "x" + kF4 + kResized + kRight},
      {"the name prompt", "x" + kF4 + "y" + kEnd + "zz" + kResized + "w"},
      {"Find", kCtrlF + "na" + kResized + "me"},
      {"what Find did not find", kCtrlF + "nothing" + kEnter + kResized},
      {"Replace's question", kCtrlE + "integer" + kEnter + "longint" + kEnter + kResized},
      {"Replace's question answered after it",
       kCtrlE + "integer" + kEnter + "longint" + kEnter + kResized + "y"},
      {"Go to line", kCtrlG + "1" + kResized},
      {"the compile box", kF9 + kResized},
  };
  for (const IdeCase& c : cases) {
    ExpectLikeStartedThere(c);
  }
}

TEST_F(IdeAfterAResize, TheOpenDialog) {
  const IdeCase cases[] = {
      {"the file list", kF3 + kResized},
      {"the directory list", kF3 + kTab + kResized + kDown},
      {"the mask field", kF3 + kTab + kTab + "x" + kResized + "y"},
      {"the directory field", kF3 + kTab + kTab + kTab + kResized},
  };
  for (const IdeCase& c : cases) {
    ExpectLikeStartedThere(c);
  }
}

TEST_F(IdeAfterAResize, TheHelp) {
  const IdeCase cases[] = {
      {"help on a word", kF1 + kResized},
      {"the index", kEsc + "HI" + kDown + kResized + kDown, true},
      {"help on help", kEsc + "HH" + kResized, true},
      // On line 3: the check before the list redraws the cursor's row, which
      // would take the thumb with it on line 2 of a tiny screen until the
      // main loop draws it again.
      {"the completion list", kDown + kEnd + " w" + kCtrlN + kDown + kResized + kDown, true},
  };
  for (const IdeCase& c : cases) {
    ExpectLikeStartedThere(c);
  }
}

}  // namespace
}  // namespace qide
