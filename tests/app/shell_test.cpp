#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/ide.h"
#include "app/ide_exit.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "term/keys.h"

namespace qide {
namespace {

// An IDE on an in-memory screen whose keyboard reads a pipe the test fills.
class ShellFixture : public ::testing::Test {
 protected:
  explicit ShellFixture(int cols = 80, int rows = 25) : screen_(false, cols, rows) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      std::abort();
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    keyboard_ = std::make_unique<TInput>(read_fd_);
    ide_ = std::make_unique<TIde>(screen_, *keyboard_);
  }
  ~ShellFixture() override {
    ide_.reset();
    keyboard_.reset();
    close(read_fd_);
    close(write_fd_);
  }

  // Feeds the bytes and runs their keys; false once a key asked to quit.
  bool Keys(const std::string& bytes) {
    EXPECT_EQ(write(write_fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    while (keyboard_->WaitInput(0)) {
      if (!HandleKey(*ide_, keyboard_->NextKey())) {
        return false;
      }
    }
    return true;
  }

  // Opens a window holding `lines` in the next slot, as the window commands would.
  TEditWindow& AddWindow(std::vector<std::string> lines = {""}) {
    auto w = std::make_unique<TEditWindow>();
    w->Lines = std::move(lines);
    w->LineCount = static_cast<uint16_t>(w->Lines.size());
    TEditWindow& ref = *w;
    ide_->Windows[++ide_->WindowCount] = std::move(w);
    ide_->CurWindow = ide_->WindowCount;
    return ref;
  }

  std::string Row(int y, int from = 1, int n = 80) const {
    std::string out;
    for (int x = from; x < from + n; ++x) {
      out += static_cast<char>(screen_.CellChar(x, y));
    }
    return out;
  }

  TOutput screen_;
  std::unique_ptr<TInput> keyboard_;
  std::unique_ptr<TIde> ide_;
  int read_fd_ = -1;
  int write_fd_ = -1;
};

// ---- the command-line file ----

TEST(FileArgument, NameRules) {
  const struct {
    const char* arg;
    const char* start_dir;
    const char* opened;
  } cases[] = {
      {"test", "/home/u/", "/home/u/test.qps"},
      {"sub/test", "/home/u/", "sub/test.qps"},        // a path gets no directory in front
      {"a.b/test", "/home/u/", "a.b/test"},            // it has a "." already
      {"test", "/home/my.dir/", "/home/my.dir/test"},  // so does the directory
      {"prog.qps", "/home/u/", "/home/u/prog.qps"},
      {"prog.txt", "/home/u/", "/home/u/prog.txt"},
      {"/abs/prog", "/home/u/", "/abs/prog.qps"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveFileArgument(c.arg, c.start_dir), c.opened) << c.arg;
  }
}

// ---- desktop, status line, position field and thumb ----

class Shell80x25 : public ShellFixture {};

TEST_F(Shell80x25, DesktopAndStatusLine) {
  DrawDesktop(*ide_);
  for (int y = 1; y <= 24; ++y) {
    EXPECT_EQ(Row(y), std::string(80, static_cast<char>(kLightShade))) << y;
    EXPECT_EQ(screen_.CellAttr(1, y), kDesktopAttr);
    EXPECT_EQ(screen_.CellAttr(80, y), kDesktopAttr);
  }
  const std::string status = std::string(" QIDE v2.0.0 ") + static_cast<char>(kVerticalLine) +
                             std::string(55, ' ') + static_cast<char>(kVerticalLine) + " ESC/Menu ";
  EXPECT_EQ(Row(25), status);
  EXPECT_EQ(screen_.CellAttr(1, 25), kStatusAttr);
  EXPECT_EQ(screen_.CellAttr(80, 25), kStatusAttr);
}

TEST(Desktop, ClippedOnATinyScreen) {
  TOutput screen(false, 20, 6);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    TInput keyboard(fds[0]);
    TIde ide(screen, keyboard);
    DrawDesktop(ide);
  }
  close(fds[0]);
  close(fds[1]);
  std::string status;
  for (int x = 1; x <= 20; ++x) {
    status += static_cast<char>(screen.CellChar(x, 6));
  }
  EXPECT_EQ(status, std::string(" QIDE v2.0.0 ") + static_cast<char>(kVerticalLine) +
                        static_cast<char>(kVerticalLine) + " ESC/");
  EXPECT_EQ(screen.CellChar(21, 6), ' ');  // beyond the screen: untouched
}

TEST(PositionField, Layout) {
  const std::string d(1, static_cast<char>(kDoubleHorizontal));
  EXPECT_EQ(PositionField(12, 7), d + d + "12:7" + d + d);
  EXPECT_EQ(PositionField(1, 1), d + d + d + "1:1" + d + d);
  EXPECT_EQ(PositionField(9999, 254), "9999:254");
  EXPECT_EQ(PositionField(10000, 1000), "1000:100");  // longer numbers are cut to the field
}

TEST(Thumb, Rows) {
  const struct {
    int line, count, rows, thumb;
  } cases[] = {
      {1, 1, 25, 2},       // a one-line document
      {1, 100, 25, 2},     // the first line
      {100, 100, 25, 23},  // the last line: Rows - 2
      {50, 100, 25, 13},   // 50/100 x 20 = 10, + 3
      {12, 100, 25, 5},    // 2.4 -> 2
      {2, 3, 25, 16},      // 13.33 -> 13
      {3, 8, 25, 11},      // 7.5 -> 8: halves go to the even neighbour
      {2, 16, 25, 5},      // 2.5 -> 2
      {5, 8, 25, 15},      // 12.5 -> 12
      {7, 8, 25, 21},      // 17.5 -> 18
      {2, 3, 43, 28},      // 2/3 x 38 = 25.33 -> 25
      {2, 3, 6, 4},        // a tiny screen: 0.67 -> 1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThumbRowFor(c.line, c.count, c.rows), c.thumb) << c.line << "/" << c.count << " on " << c.rows;
  }
}

TEST_F(Shell80x25, ShowPositionDrawsFieldThumbAndCursor) {
  DrawDesktop(*ide_);
  TEditWindow& w = AddWindow(std::vector<std::string>(100, "x"));
  w.CurLine = 12;
  w.CurX = 5;
  w.HScroll = 2;
  w.CurRow = 4;
  ShowPosition(*ide_);
  const std::string d(1, static_cast<char>(kDoubleHorizontal));
  EXPECT_EQ(Row(24, 6, 8), d + d + "12:7" + d + d);
  EXPECT_EQ(screen_.CellAttr(6, 24), kFrameAttr);
  // The old thumb row (3) shows the track, the new one the block.
  EXPECT_EQ(screen_.CellChar(80, 3), kLightShade);
  EXPECT_EQ(screen_.CellAttr(80, 3), kFrameAttr);
  const int thumb = 12 * 20 / 100 + 3;  // 2.4 -> 2
  EXPECT_EQ(w.ThumbRow, thumb);
  EXPECT_EQ(screen_.CellChar(80, thumb), kFullBlock);
  EXPECT_EQ(screen_.CursorCol, 6);
  EXPECT_EQ(screen_.CursorRow, 5);

  w.CurLine = 100;
  ShowPosition(*ide_);
  EXPECT_EQ(w.ThumbRow, 23);
  EXPECT_EQ(screen_.CellChar(80, thumb), kLightShade);
  EXPECT_EQ(screen_.CellChar(80, 23), kFullBlock);
}

TEST_F(Shell80x25, ShowPositionWithoutWindowDrawsNothing) {
  DrawDesktop(*ide_);
  ShowPosition(*ide_);
  EXPECT_EQ(Row(24), std::string(80, static_cast<char>(kLightShade)));
}

// ---- key tables and dispatch ----

TEST(KeyTables, PlainKeys) {
  EXPECT_EQ(PlainKeyCommand(8), IdeCommand::kBackspaceKey);
  EXPECT_EQ(PlainKeyCommand(9), IdeCommand::kInsertTab);
  EXPECT_EQ(PlainKeyCommand(11), IdeCommand::kCutLine);
  EXPECT_EQ(PlainKeyCommand(13), IdeCommand::kNewLine);
  EXPECT_EQ(PlainKeyCommand(21), IdeCommand::kPasteLines);
  EXPECT_EQ(PlainKeyCommand(25), IdeCommand::kDeleteLine);
  EXPECT_EQ(PlainKeyCommand(27), IdeCommand::kMainMenu);
  for (int b = 32; b <= 254; ++b) {
    EXPECT_EQ(PlainKeyCommand(static_cast<uint8_t>(b)), IdeCommand::kInsertChar) << b;
  }
  for (int b : {0, 1, 3, 10, 12, 26, 31, 255}) {
    EXPECT_EQ(PlainKeyCommand(static_cast<uint8_t>(b)), IdeCommand::kNone) << b;
  }
}

TEST(KeyTables, ExtendedKeys) {
  const std::pair<int, IdeCommand> bound[] = {
      {45, IdeCommand::kQuit},        {60, IdeCommand::kSaveWindow},  {61, IdeCommand::kOpenFile},
      {62, IdeCommand::kCloseWindow}, {66, IdeCommand::kRunCurrent},  {67, IdeCommand::kCompileCurrent},
      {71, IdeCommand::kCursorHome},  {72, IdeCommand::kCursorUp},    {73, IdeCommand::kPageUp},
      {75, IdeCommand::kCursorLeft},  {77, IdeCommand::kCursorRight}, {79, IdeCommand::kCursorEnd},
      {80, IdeCommand::kCursorDown},  {81, IdeCommand::kPageDown},    {83, IdeCommand::kDeleteChar},
  };
  for (const auto& [code, command] : bound) {
    EXPECT_EQ(ExtendedKeyCommand(static_cast<uint8_t>(code)), command) << code;
  }
  for (int code = 120; code <= 128; ++code) {
    EXPECT_EQ(ExtendedKeyCommand(static_cast<uint8_t>(code)), IdeCommand::kSelectWindow);
  }
  for (int code : {0, 59, 63, 64, 65, 68, 82, 129, 133, 255}) {
    EXPECT_EQ(ExtendedKeyCommand(static_cast<uint8_t>(code)), IdeCommand::kNone) << code;
  }
}

TEST_F(Shell80x25, AltXQuitsAndUnboundKeysDoNothing) {
  EXPECT_TRUE(Keys("abc\r\t\x08\x0b\x15\x19\x1b[A\x1bOP\x1b[20~"));  // no commands installed, no window
  EXPECT_FALSE(Keys("\x1bx"));
}

TEST_F(Shell80x25, EditingKeysReachTheEditorOnlyWithAWindow) {
  std::vector<std::string> calls;
  auto record = [&calls](const char* name) { return [&calls, name](TIde&) { calls.push_back(name); }; };
  TIdeCommands& c = ide_->Commands;
  c.InsertChar = [&calls](TIde&, uint8_t ch) {
    calls.push_back(std::string("char ") + static_cast<char>(ch));
  };
  c.BackspaceKey = record("backspace");
  c.InsertTab = record("tab");
  c.NewLine = record("newline");
  c.DeleteLine = [&calls](TIde&, bool redraw) {
    calls.push_back(redraw ? "deleteline redraw" : "deleteline");
  };
  c.CursorHome = record("home");
  c.CursorUp = record("up");
  c.PageUp = record("pgup");
  c.CursorLeft = record("left");
  c.CursorRight = record("right");
  c.CursorEnd = record("end");
  c.CursorDown = record("down");
  c.PageDown = record("pgdn");
  c.DeleteChar = record("delete");

  const std::string keys = "a\x08\t\r\x19\x1b[H\x1b[A\x1b[5~\x1b[D\x1b[C\x1b[F\x1b[B\x1b[6~\x1b[3~\xff";
  EXPECT_TRUE(Keys(keys));
  EXPECT_TRUE(calls.empty());

  AddWindow();
  EXPECT_TRUE(Keys(keys));
  EXPECT_EQ(calls,
            (std::vector<std::string>{"char a", "backspace", "tab", "newline", "deleteline redraw", "home",
                                      "up", "pgup", "left", "right", "end", "down", "pgdn", "delete"}));
}

// A size change reaches the main loop, which does nothing with it yet;
// neither does it with the wheel, whose keys are no arrows.
TEST_F(Shell80x25, SizeChangesAndTheWheelRunNoCommand) {
  std::vector<std::string> calls;
  TIdeCommands& c = ide_->Commands;
  c.InsertChar = [&calls](TIde&, uint8_t ch) {
    calls.push_back(std::string("char ") + static_cast<char>(ch));
  };
  c.CursorUp = [&calls](TIde&) { calls.push_back("up"); };
  c.CursorDown = [&calls](TIde&) { calls.push_back("down"); };
  AddWindow();
  EXPECT_TRUE(Keys(std::string("\0\xF2", 2) + "\x1b[M`!!\x1b[Ma!!\x1b[<64;1;1M"));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Keys("\x1b[A"));
  EXPECT_EQ(calls, std::vector<std::string>{"up"});
}

TEST_F(Shell80x25, WindowAndCompileKeys) {
  std::vector<std::string> calls;
  TIdeCommands& c = ide_->Commands;
  c.SaveWindow = [&calls](TIde&, int slot, bool ask, bool name) {
    calls.push_back("save " + std::to_string(slot) + (ask ? " ask" : "") + (name ? " name" : ""));
    return true;
  };
  c.CloseWindow = [&calls](TIde& ide) {
    calls.push_back("close");
    ide.Windows[ide.WindowCount--].reset();
    ide.CurWindow = ide.WindowCount;
  };
  c.OpenFileDialog = [&calls](TIde& ide, const std::string& mask, std::string& dir, std::string& name) {
    calls.push_back("dialog " + mask + " " + dir);
    EXPECT_EQ(dir, ide.StartDir);
    dir = "/src/";
    name = "prog.qps";
    return true;
  };
  c.OpenWindow = [&calls](TIde&, const std::string& name) { calls.push_back("open " + name); };
  c.CompileCurrent = [&calls](TIde&) {
    calls.push_back("compile");
    return true;
  };
  c.RunCurrent = [&calls](TIde&) { calls.push_back("run"); };
  c.DrawEditWindow = [&calls](TIde&, int slot) { calls.push_back("draw " + std::to_string(slot)); };
  ide_->StartDir = "/home/u/";

  // With no window: F2 and F4 do nothing; F3, F9 and F8 run.
  EXPECT_TRUE(Keys("\x1b[12~\x1b[14~\x1b[13~\x1b[20~\x1b[19~"));
  EXPECT_EQ(calls,
            (std::vector<std::string>{"dialog *.qps /home/u/", "open /src/prog.qps", "compile", "run"}));
  calls.clear();

  AddWindow();
  AddWindow();
  EXPECT_TRUE(Keys("\x1b[12~"));  // F2: the current window, no questions
  EXPECT_TRUE(
      Keys("\x1b"
           "1\x1b"
           "3\x1b"
           "2"));                 // Alt-1, Alt-3 (no such window), Alt-2
  EXPECT_TRUE(Keys("\x1b[14~"));  // F4
  EXPECT_EQ(calls, (std::vector<std::string>{"save 2", "draw 1", "draw 2", "close"}));
  EXPECT_EQ(ide_->WindowCount, 1);
}

TEST_F(Shell80x25, OpenFileDoesNothingWithTenWindows) {
  bool asked = false;
  ide_->Commands.OpenFileDialog = [&asked](TIde&, const std::string&, std::string&, std::string&) {
    asked = true;
    return false;
  };
  for (int i = 0; i < kMaxWindows; ++i) {
    AddWindow();
  }
  EXPECT_TRUE(Keys("\x1b[13~"));
  EXPECT_FALSE(asked);
}

TEST_F(Shell80x25, EscapeOpensTheMenuWhichMayQuit) {
  int menus = 0;
  ide_->Commands.MainMenu = [&menus](TIde&) { return ++menus == 2; };
  EXPECT_TRUE(Keys("\x1b"));
  EXPECT_FALSE(Keys("\x1b"));
  EXPECT_EQ(menus, 2);
}

// ---- cut and paste ----

// The document operations the cut buffer relies on, as the editor does them.
void InstallLineOperations(TIde& ide) {
  ide.Commands.DeleteLine = [](TIde& ide, bool) {
    TEditWindow& w = *ide.Current();
    if (w.LineCount == 1 || w.CurLine == w.LineCount) {
      w.Lines[w.CurLine - 1].clear();
      if (w.LineCount > 1) {
        w.Lines.erase(w.Lines.begin() + (w.CurLine - 1));
        w.Lines.push_back("");
      }
      return;
    }
    w.Lines.erase(w.Lines.begin() + (w.CurLine - 1));
    --w.LineCount;
  };
  ide.Commands.InsertEmptyLine = [](TIde& ide, int n) {
    TEditWindow& w = *ide.Current();
    if (w.LineCount >= kMaxLines) {
      return;
    }
    w.Lines.insert(w.Lines.begin() + (n - 1), "");
    ++w.LineCount;
  };
}

TEST_F(Shell80x25, CutLinesCollectAndPasteInOrder) {
  InstallLineOperations(*ide_);
  TEditWindow& w = AddWindow({"one", "two", "three", "four", "five", "six"});
  w.CurLine = 1;
  EXPECT_TRUE(Keys("\x0b\x0b\x0b\x0b"));  // four cuts
  EXPECT_EQ(w.Lines, (std::vector<std::string>{"five", "six"}));
  EXPECT_EQ(ide_->CutCount(), 4);
  w.CurLine = 2;
  EXPECT_TRUE(Keys("\x15"));  // paste above "six"
  EXPECT_EQ(w.Lines, (std::vector<std::string>{"five", "one", "two", "three", "four", "six"}));
  EXPECT_EQ(w.CurLine, 2);
  EXPECT_TRUE(ide_->CutPasted);
  EXPECT_TRUE(Keys("\x15"));  // again
  EXPECT_EQ(w.LineCount, 10);
  EXPECT_EQ(w.Lines[1], "one");
  EXPECT_EQ(w.Lines[5], "one");
  EXPECT_TRUE(Keys("\x0b"));  // a cut after a paste starts a new buffer
  EXPECT_EQ(ide_->CutBuffer, (std::vector<std::string>{"one"}));
  EXPECT_FALSE(ide_->CutPasted);
}

TEST_F(Shell80x25, CutBufferHoldsAtMost200Lines) {
  InstallLineOperations(*ide_);
  std::vector<std::string> lines;
  for (int i = 1; i <= 250; ++i) {
    lines.push_back("line " + std::to_string(i));
  }
  TEditWindow& w = AddWindow(lines);
  EXPECT_TRUE(Keys(std::string(200, '\x0b')));
  EXPECT_EQ(ide_->CutCount(), 200);
  EXPECT_EQ(w.Lines[0], "line 201");
  EXPECT_TRUE(Keys("\x0b"));  // the 201st leaves the line where it is
  EXPECT_EQ(w.Lines[0], "line 201");
  EXPECT_EQ(w.LineCount, 50);
}

TEST_F(Shell80x25, PasteStopsAtTheLineLimit) {
  InstallLineOperations(*ide_);
  TEditWindow& w = AddWindow({"a", "b", "c"});
  EXPECT_TRUE(Keys("\x0b\x0b"));
  w.Lines.resize(kMaxLines - 1, "x");
  w.LineCount = kMaxLines - 1;
  EXPECT_TRUE(Keys("\x15"));
  EXPECT_EQ(w.LineCount, kMaxLines);
  EXPECT_EQ(w.Lines[0], "b");  // the last cut line goes in first; then the document is full
}

// ---- quitting ----

TEST_F(Shell80x25, QuitClosesEveryWindowClearsAndWritesTheBanner) {
  int closes = 0;
  ide_->Commands.CloseWindow = [&closes](TIde& ide) {
    ++closes;
    ide.Windows[ide.CurWindow].reset();
    ide.CurWindow = --ide.WindowCount;
  };
  AddWindow();
  AddWindow();
  AddWindow();
  ide_->CutBuffer = {"x"};
  DrawDesktop(*ide_);
  screen_.ChangeColor(0x1F);
  QuitIde(*ide_);
  EXPECT_EQ(closes, 3);
  EXPECT_EQ(ide_->WindowCount, 0);
  EXPECT_TRUE(ide_->CutBuffer.empty());
  EXPECT_EQ(Row(1, 1, 48), "Qorvan Integrated Development Environment v2.0.0");
  EXPECT_EQ(Row(2, 1, 18), "QPL Engine: 11247C");
  EXPECT_EQ(screen_.CellAttr(1, 1), kDefaultAttr);
  EXPECT_EQ(Row(5), std::string(80, ' '));
  EXPECT_EQ(screen_.CursorRow, 3);
}

TEST_F(Shell80x25, QuitEndsEvenWhenAWindowWillNotClose) {
  AddWindow();
  AddWindow();
  QuitIde(*ide_);
  EXPECT_EQ(ide_->WindowCount, 0);
}

// ---- the exit path ----

TEST(ExitPath, StatusesForEveryReason) {
  EXPECT_EQ(ExitStatus(ExitReason::kQuit), 0);
  EXPECT_NE(ExitStatus(ExitReason::kInputEnded), 0);
  EXPECT_EQ(ExitStatus(ExitReason::kHangUp), 128 + SIGHUP);
  EXPECT_EQ(ExitStatus(ExitReason::kTerminated), 128 + SIGTERM);
  EXPECT_EQ(ExitStatus(ExitReason::kFailed), 128 + SIGABRT);
}

// An exception that escapes the IDE's body keeps the changed windows and
// gives the terminal back, then ends the process as an uncaught one would.
TEST_F(Shell80x25, AnEscapedExceptionKeepsWindowsReleasesAndAborts) {
  EXPECT_EXIT(
      {
        std::string order;
        ide_->Commands.SaveRecoveryCopies = [&order](TIde&) { order += "save "; };
        ide_->ReleaseTerminal = [&order] {
          order += "release";
          if (order != "save release") _exit(99);
          // The terminal is given back: the abort is the end of the story.
          static_cast<void>(write(STDERR_FILENO, "released\n", 9));
        };
        RunGuarded(*ide_, [] { throw std::length_error("too long"); });
        _exit(98);  // not reached
      },
      ::testing::KilledBySignal(SIGABRT), "released");
}

TEST_F(Shell80x25, ABodyThatReturnsReturns) {
  bool ran = false;
  RunGuarded(*ide_, [&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(Shell80x25, EndOfInputKeepsChangedWindowsThenReleasesTheTerminal) {
  EXPECT_EXIT(
      {
        // A keyboard of the child's own whose input has ended.
        int fds[2];
        if (pipe(fds) != 0) _exit(96);
        close(fds[1]);
        TInput keyboard(fds[0]);
        TIde ide(screen_, keyboard);
        std::string order;
        ide.Commands.SaveRecoveryCopies = [&order](TIde&) { order += "save "; };
        ide.ReleaseTerminal = [&order] {
          order += "release";
          if (order != "save release") _exit(99);
        };
        keyboard.OnInputEnded = [&ide] { IdeExit(ide, InputEndReason()); };
        keyboard.NextKey();
        _exit(98);  // not reached
      },
      ::testing::ExitedWithCode(ExitStatus(ExitReason::kInputEnded)), "");
}

TEST_F(Shell80x25, QuitPathSavesNoRecoveryCopies) {
  EXPECT_EXIT(
      {
        ide_->Commands.SaveRecoveryCopies = [](TIde&) { _exit(97); };
        IdeExit(*ide_, ExitReason::kQuit);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qide
