#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/desktop.h"
#include "app/editor/editor_harness.h"
#include "app/ide.h"
#include "app/ide_exit.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "support/scratch_dir.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/widget_test_kit.h"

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

TEST_F(Shell80x25, TheStatusLineTellsWhetherTheWindowIsChanged) {
  const std::string long_name = "/home/u/" + std::string(60, 'd') + "/prog.qps";
  const struct {
    const char* name;
    bool modified, saved;
    std::string file;
    std::string middle;
  } cases[] = {
      {"as loaded", false, false, "/src/a.qps", ""},
      {"changed", true, false, "/src/a.qps", "Modified"},
      {"saved", false, true, "/src/a.qps", "Saved /src/a.qps"},
      {"changed after a save", true, true, "/src/a.qps", "Modified"},
      {"a long name loses its start", false, true, long_name,
       "Saved ..." + long_name.substr(long_name.size() - 44)},
  };
  TEditWindow& w = AddWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w.Modified = c.modified;
    w.ShowSaved = c.saved;
    w.FileName = c.file;
    DrawStatusLine(*ide_);
    EXPECT_EQ(Row(25, 1, 14), std::string(" QIDE v2.0.0 ") + static_cast<char>(kVerticalLine));
    EXPECT_EQ(Row(25, 16, 53), c.middle + std::string(53 - c.middle.size(), ' '));
    EXPECT_EQ(Row(25, 70, 11), static_cast<char>(kVerticalLine) + std::string(" ESC/Menu "));
    EXPECT_EQ(screen_.CellAttr(16, 25), kStatusAttr);
  }
}

TEST_F(Shell80x25, TheStatusLineIsDrawnAgainOnlyWhenItsTextChanges) {
  TEditWindow& w = AddWindow();
  DrawStatusLine(*ide_);
  screen_.DrawText(16, 25, kStatusAttr, "x");  // stands for a cell nobody needs to send again
  UpdateStatusLine(*ide_);
  EXPECT_EQ(screen_.CellChar(16, 25), 'x');
  w.Modified = true;
  UpdateStatusLine(*ide_);
  EXPECT_EQ(Row(25, 16, 8), "Modified");
}

TEST(StatusLine, SavingTypingAndUndoingThroughTheKeys) {
  qide::testing::ScratchDir dir;
  const std::string file = dir.Write("s.qps", "x\n");
  test::EditorHarness h;
  h.AddWindow({"x"}, file);
  const auto middle = [&h] { return TrimRightChar(h.Text(16, 25, 53), ' '); };
  h.Feed("");
  EXPECT_EQ(middle(), "");
  h.Feed("a");
  EXPECT_EQ(middle(), "Modified");
  h.Feed(test::kF2);
  EXPECT_EQ(middle(), "Saved " + file);
  h.Feed("b");
  EXPECT_EQ(middle(), "Modified");
  h.Feed("\x1a");  // undo: the text as saved again
  EXPECT_EQ(middle(), "Saved " + file);
  EXPECT_NE(h.Text(1, 1, 80).find(" " + file + " [1] "), std::string::npos);  // the title as it was
}

TEST(PositionField, Layout) {
  const std::string d(1, static_cast<char>(kDoubleHorizontal));
  EXPECT_EQ(PositionField(12, 7), d + d + "12:7" + d + d);
  EXPECT_EQ(PositionField(1, 1), d + d + d + "1:1" + d + d);
  EXPECT_EQ(PositionField(9999, 254), "9999:254");
  EXPECT_EQ(PositionField(10000, 1000), "10000:1000");  // longer numbers take the cells they need
}

// At line 10000 the whole number shows, the ":" where it always is; back
// at a shorter number the cell the fifth digit took is the frame again.
TEST_F(Shell80x25, ThePositionFieldGrowsForLine10000) {
  DrawDesktop(*ide_);
  TEditWindow& w = AddWindow(std::vector<std::string>(10000, "x"));
  const std::string d(1, static_cast<char>(kDoubleHorizontal));
  const struct {
    int line;
    std::string field;  // columns 5 to 13
  } steps[] = {
      {10000, "10000:1" + d + d},
      {9999, d + "9999:1" + d + d},
      {12, d + d + d + "12:1" + d + d},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    w.CurLine = step.line;
    ShowPosition(*ide_);
    EXPECT_EQ(Row(24, 5, 9), step.field);
  }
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

// ---- keys and their commands ----

TEST_F(Shell80x25, AltXQuitsAndKeysThatNeedAWindowDoNothingWithout) {
  DrawDesktop(*ide_);
  const auto before = Row(12);
  EXPECT_TRUE(Keys("abc\r\t\x08\x0b\x15\x19\x1a\x12\x1b[A\x1bOP\x1b[20~\x1b[19~\x1b[12~\x1b[14~"));
  EXPECT_EQ(ide_->WindowCount, 0);
  EXPECT_EQ(Row(12), before);
  EXPECT_FALSE(Keys("\x1bx"));
}

// ---- the mouse wheel ----

const std::string kWheelUp = "\x1b[M`!!";    // X10 report, button 64
const std::string kWheelDown = "\x1b[Ma!!";  // ... 65
const std::string kSgrWheelDown = "\x1b[<65;3;4M";

// 100 lines: lines 2, 6, 10, ... short ("ab"), the others 120 characters long.
std::vector<std::string> WheelText() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 100; ++i) {
    lines.push_back(i % 4 == 2 ? std::string("ab") : std::string(120, static_cast<char>('a' + i % 26)));
  }
  return lines;
}

TEST_F(Shell80x25, TheWheelScrollsTheViewAndTheCursorStaysOnIt) {
  // The text area has 22 rows; the last line comes no further up than the
  // bottom row (top line 79).
  const struct {
    const char* name;
    std::string keys;
    int top, line, pos;  // before: the top line, the cursor's line and place in it
    int want_top, want_line, want_pos;
  } cases[] = {
      {"down: the cursor on view stays", kWheelDown, 1, 11, 5, 4, 11, 5},
      {"down: the cursor left behind comes to the top row", kWheelDown, 1, 3, 5, 4, 4, 5},
      {"down by an SGR report too", kSgrWheelDown, 1, 3, 5, 4, 4, 5},
      {"down onto a short line: its end", kWheelDown + kWheelDown + kWheelDown, 1, 1, 50, 10, 10, 3},
      {"the column comes back after a short line", kWheelDown + kWheelDown + kWheelDown + kWheelDown, 1, 1,
       50, 13, 13, 50},
      {"up: the cursor left behind comes to the bottom row", kWheelUp, 21, 42, 5, 18, 39, 5},
      {"up at the top does nothing", kWheelUp, 1, 5, 5, 1, 5, 5},
      {"up stops at the first line", kWheelUp, 2, 3, 5, 1, 3, 5},
      {"down stops with the last line at the bottom", kWheelDown, 77, 80, 5, 79, 80, 5},
      {"down at that point does nothing", kWheelDown, 79, 100, 5, 79, 100, 5},
      {"a view paged further down stays", kWheelDown, 90, 95, 5, 90, 95, 5},
      {"and goes up from there", kWheelUp, 90, 95, 5, 87, 95, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ide_->WindowCount = 0;
    TEditWindow& w = AddWindow(WheelText());
    w.TopLine = static_cast<int16_t>(c.top);
    w.CurLine = static_cast<uint16_t>(c.line);
    w.CurRow = static_cast<int16_t>(c.line - c.top + 1);
    w.CurX = static_cast<int16_t>(c.pos);
    EXPECT_TRUE(Keys(c.keys));
    EXPECT_EQ(w.TopLine, c.want_top);
    EXPECT_EQ(w.CurLine, c.want_line);
    EXPECT_EQ(w.Pos(), c.want_pos);
    EXPECT_EQ(w.CurLine, w.TopLine + w.CurRow - 1);
    if (c.want_top != c.top) {
      EXPECT_EQ(Row(2, 2, 2), w.Line(w.TopLine).substr(0, 2));  // the view is drawn
    }
    EXPECT_FALSE(w.Modified);
  }
}

TEST_F(Shell80x25, TheWheelKeepsTheColumnUntilAnotherKeyMovesTheCursor) {
  TEditWindow& w = AddWindow(WheelText());
  w.CurX = 50;
  EXPECT_TRUE(Keys(kWheelDown + kWheelDown + kWheelDown));  // line 10 is short
  EXPECT_EQ(w.CurLine, 10);
  EXPECT_EQ(w.Pos(), 3);
  // Left moves the cursor: the wheel keeps that column from now on.
  EXPECT_TRUE(Keys("\x1b[D" + kWheelDown));
  EXPECT_EQ(w.CurLine, 13);
  EXPECT_EQ(w.Pos(), 2);
}

TEST_F(Shell80x25, TheWheelScrollsSidewaysAsTheCursorNeeds) {
  TEditWindow& w = AddWindow(WheelText());
  // The cursor at place 100 of line 1: scrolled sideways by 23.
  w.CurX = 77;
  w.HScroll = 23;
  EXPECT_TRUE(Keys(kWheelDown + kWheelDown + kWheelDown));  // line 10 is short
  EXPECT_EQ(w.Pos(), 3);
  EXPECT_EQ(w.HScroll, 0);
  EXPECT_TRUE(Keys(kWheelDown));  // and line 13 long again
  EXPECT_EQ(w.Pos(), 100);
  EXPECT_EQ(w.HScroll, 23);
  EXPECT_EQ(w.CurX, 77);
}

TEST_F(Shell80x25, TheWheelWithoutAWindowOrOnAShortTextDoesNothing) {
  DrawDesktop(*ide_);
  const std::string desktop = Row(12);
  EXPECT_TRUE(Keys(kWheelDown + kWheelUp));
  EXPECT_EQ(Row(12), desktop);
  TEditWindow& w = AddWindow({"abc", "def"});
  EXPECT_TRUE(Keys(kWheelDown + kWheelUp));
  EXPECT_EQ(w.TopLine, 1);
  EXPECT_EQ(w.CurLine, 1);
}

// ---- a change of the terminal's size in the main loop ----

TEST_F(Shell80x25, ASizeChangeFollowsTheTerminalAndKeepsTheCursorsPlace) {
  std::vector<std::pair<int, int>> sizes = {{100, 30}, {40, 10}, {20, 6}, {200, 80}};
  size_t next = 0;
  ide_->TerminalSize = [&] {
    const auto [cols, rows] = sizes[next++];
    return TTerminalSize{cols, rows};
  };
  TEditWindow& w = AddWindow(WheelText());
  RedrawCurrent(*ide_);
  // Line 20, place 100: row 20 of the view, scrolled sideways.
  w.CurLine = 20;
  w.CurRow = 20;
  w.CurX = 77;
  w.HScroll = 23;
  const struct {
    int cols, rows;
    int top, row, hscroll;  // the view after the change
  } want[] = {
      {100, 30, 1, 20, 23},  // larger: nothing needs to move
      {40, 10, 14, 7, 62},   // 7 rows, 38 columns on view: as little scrolled as shows the cursor
      {20, 6, 18, 3, 82},
      {160, 60, 18, 3, 82},  // larger again: the view stays where it was
  };
  for (const auto& c : want) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    EXPECT_TRUE(Keys(std::string("\0\xF2", 2)));
    EXPECT_EQ(screen_.ScreenCols, c.cols);
    EXPECT_EQ(screen_.ScreenRows, c.rows);
    EXPECT_EQ(w.CurLine, 20);
    EXPECT_EQ(w.Pos(), 100);
    EXPECT_EQ(w.TopLine, c.top);
    EXPECT_EQ(w.CurRow, c.row);
    EXPECT_EQ(w.HScroll, c.hscroll);
    // Drawn at the new size: the frame's corners, the status line's end.
    EXPECT_EQ(screen_.CellChar(c.cols, 1), 187);
    EXPECT_EQ(screen_.CellChar(c.cols, c.rows - 1), 188);
    EXPECT_EQ(screen_.CellChar(c.cols - 1, c.rows), c.cols >= 25 ? 'u' : 'C');
    EXPECT_EQ(screen_.CursorCol, w.CurX + 1);
    EXPECT_EQ(screen_.CursorRow, w.CurRow + 1);
  }
}

TEST_F(Shell80x25, TypingAcrossASizeChangeIsOneStepToUndo) {
  TEditWindow& w = AddWindow({"x"});
  EXPECT_TRUE(Keys("ab" + std::string("\0\xF2", 2) + "c"));
  EXPECT_EQ(w.Lines[0], "abcx");
  EXPECT_TRUE(Keys("\x1a"));
  EXPECT_EQ(w.Lines[0], "x");
}

TEST(Keys, EachKeyReachesItsCommand) {
  using test::kBackspace;
  using test::kDel;
  using test::kDown;
  using test::kEnd;
  using test::kEnter;
  using test::kHome;
  using test::kLeft;
  using test::kPgDn;
  using test::kPgUp;
  using test::kRight;
  using test::kTab;
  using test::kUp;
  using test::Times;
  using Lines = std::vector<std::string>;
  const Lines start = {"abc", "def"};
  const struct {
    const char* name;
    std::string keys;
    Lines lines;
    int line, pos;
  } cases[] = {
      {"a character", "x", {"xabc", "def"}, 1, 2},
      {"Right", kRight, start, 1, 2},
      {"Right, Left", kRight + kLeft, start, 1, 1},
      {"End", kEnd, start, 1, 4},
      {"End, Home", kEnd + kHome, start, 1, 1},
      {"Down", kDown, start, 2, 1},
      {"Down, Up", kDown + kUp, start, 1, 1},
      {"PgDn", kPgDn, start, 2, 1},
      {"PgDn, PgUp", kPgDn + kPgUp, start, 1, 1},
      {"Delete", kDel, {"bc", "def"}, 1, 1},
      {"Backspace", kEnd + kBackspace, {"ab", "def"}, 1, 3},
      {"Enter", kEnter, {"", "abc", "def"}, 2, 1},
      {"Tab", kTab, {"  abc", "def"}, 1, 3},
      {"Ctrl-Y", "\x19", {"def"}, 1, 1},
      {"Ctrl-K, Ctrl-U, Down, Ctrl-U", "\x0b\x15" + kDown + "\x15", {"abc", "abc", "def"}, 2, 1},
      {"Ctrl-Z", "xy\x1a", start, 1, 1},
      {"Ctrl-Z, Ctrl-R", "xy\x1a\x12", {"xyabc", "def"}, 1, 3},
      {"Ctrl-G",
       "\x07"
       "2" +
           kEnter,
       start, 2, 1},
      {"Ctrl-F, found on the next line",
       "\x06"
       "EF" +
           kEnter,
       start, 2, 2},
      {"Ctrl-F, found after the cursor",
       "c\x06"
       "C" +
           kEnter,
       {"cabc", "def"},
       1,
       4},
      {"Ctrl-F, Ctrl-L",
       "c\x06"
       "C" +
           kEnter + "\x0c",
       {"cabc", "def"},
       1,
       1},
      {"Ctrl-E, then A",
       "\x05"
       "c" +
           kEnter + "C!" + kEnter + "A",
       {"abC!", "def"},
       1,
       3},
      {"Ctrl-E, then ESC",
       "\x05"
       "c" +
           kEnter + "C!" + kEnter + "\x1b",
       start, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::EditorHarness h;
    const TEditWindow& w = h.AddWindow(start);
    EXPECT_TRUE(h.Run(c.keys));
    EXPECT_EQ(w.Lines, c.lines);
    EXPECT_EQ(w.CurLine, c.line);
    EXPECT_EQ(w.Pos(), c.pos);
  }
}

TEST(Keys, SaveSwitchAndCloseWindows) {
  qide::testing::ScratchDir dir;
  test::EditorHarness h;
  const std::string a = dir.Write("a.qps", "a\n");
  const std::string b = dir.Write("b.qps", "b\n");
  h.AddWindow({"a changed"}, a).Modified = true;
  h.AddWindow({"b"}, b);
  EXPECT_TRUE(h.Run(test::kF2 + test::Alt(1) + test::Alt(3) + test::kF2 + test::kF4));
  EXPECT_EQ(qide::testing::ScratchDir::Read(b), "b\n");          // F2 saved window 2 as it was
  EXPECT_EQ(qide::testing::ScratchDir::Read(a), "a changed\n");  // Alt-1 made window 1 current, F2 saved it
  ASSERT_EQ(h.ide->WindowCount, 1);                              // Alt-3 found no window; F4 closed 1
  EXPECT_EQ(h.ide->Windows[1]->FileName, b);
  EXPECT_TRUE(h.Prompts.empty());  // nothing was changed when closed: no question
}

TEST(Keys, F3OpensTheChosenFileAndDoesNothingWithTenWindows) {
  qide::testing::ScratchDir dir;
  const std::string file = dir.Write("only.qps", "x := 1;\n");
  // Whether the open dialog was on the screen at some wait for a key.
  const auto watch = [](test::EditorHarness& h, bool& shown) {
    h.AtWait = [&h, &shown] { shown = shown || h.Text(1, 5, 80).find(" Open a file ") != std::string::npos; };
  };

  test::EditorHarness cancelled;
  cancelled.ide->StartDir = dir.Path() + "/";
  bool shown = false;
  watch(cancelled, shown);
  EXPECT_TRUE(cancelled.Run(test::kF3));  // the dialog, left as with ESC when the input ends
  EXPECT_TRUE(shown);
  EXPECT_EQ(cancelled.ide->WindowCount, 0);

  test::EditorHarness chosen;
  chosen.ide->StartDir = dir.Path() + "/";
  EXPECT_TRUE(chosen.Run(test::kF3 + test::kEnter));  // the dialog's first file
  ASSERT_EQ(chosen.ide->WindowCount, 1);
  EXPECT_EQ(chosen.ide->Windows[1]->FileName, file);

  test::EditorHarness full;
  full.ide->StartDir = dir.Path() + "/";
  for (int i = 0; i < kMaxWindows; ++i) {
    full.AddWindow({""}, dir.File("w" + std::to_string(i)));
  }
  bool dialog = false;
  watch(full, dialog);
  EXPECT_TRUE(full.Run(test::kF3));
  EXPECT_FALSE(dialog);
  EXPECT_EQ(full.ide->WindowCount, kMaxWindows);
}

TEST(Keys, EscapeOpensTheMenuWhichMayQuit) {
  test::EditorHarness stays;
  EXPECT_TRUE(stays.Run("\x1b\x1b"));  // the bar, left again
  EXPECT_FALSE(stays.ide->QuitRequested);
  test::EditorHarness quits;
  EXPECT_FALSE(
      quits.Run("\x1b"
                "FX"));
  EXPECT_TRUE(quits.ide->QuitRequested);
}

// ---- the command table and the key lists ----

TEST(CommandTable, EveryRowHasItsFunction) {
  for (const TCommand& c : CommandTable()) {
    EXPECT_NE(c.Run, nullptr) << c.Description;
  }
  EXPECT_NE(CommandRow(CommandId::kOpenFile).ChooseFile, nullptr);
  EXPECT_NE(CommandRow(CommandId::kNewFile).ChooseFile, nullptr);
}

TEST(CommandTable, EveryMenuRowRunsItsOwnCommand) {
  // Within a menu the hot keys differ, so each row can be chosen.
  for (const TCommand& a : CommandTable()) {
    for (const TCommand& b : CommandTable()) {
      if (&a != &b && a.Menu != MenuId::kNone && a.Menu == b.Menu && a.Menu != MenuId::kWindows) {
        EXPECT_NE(a.HotKey, b.HotKey) << a.Label << " and " << b.Label;
      }
    }
  }
  for (const CommandId id : {CommandId::kUndo, CommandId::kRedo, CommandId::kFind, CommandId::kReplace}) {
    EXPECT_EQ(CommandRow(id).Menu, MenuId::kEdit);
  }
}

// The README's table of keys, as the command table gives it.
std::string ReadmeKeyTable() {
  std::string table = "| key | does |\n|---|---|\n";
  for (const TKeyHelp& k : KeyList()) {
    table += "| " + std::string(k.Key) + " | " + std::string(k.Does) + " |\n";
  }
  return table;
}

std::string ReadSource(const std::string& name) {
  return qide::testing::ScratchDir::Read(std::string(QIDE_TEST_SOURCE_DIR) + "/" + name);
}

TEST(CommandTable, TheReadmeListsTheKeysOfTheTable) {
  const std::string readme = ReadSource("README.md");
  ASSERT_FALSE(readme.empty());
  EXPECT_NE(readme.find(ReadmeKeyTable()), std::string::npos) << "The README's key table should read:\n"
                                                              << ReadmeKeyTable();
}

TEST(CommandTable, TheManualPageNamesEveryKey) {
  const std::string page = ReadSource("doc/qide.1");
  ASSERT_FALSE(page.empty());
  for (const TKeyHelp& k : KeyList()) {
    // Key names are written in bold, "-" escaped as "\-".
    std::string name(k.Key);
    for (size_t at = name.find('-'); at != std::string::npos; at = name.find('-', at + 2)) {
      name.replace(at, 1, "\\-");
    }
    EXPECT_NE(page.find(name), std::string::npos) << k.Key;
  }
}

TEST(CommandTable, TheHelpOptionPrintsTheKeyList) {
  // With the wrapped lines joined again.
  std::string help = HelpText();
  const std::string wrap = "\n" + std::string(24, ' ');
  for (size_t at = help.find(wrap); at != std::string::npos; at = help.find(wrap, at)) {
    help.replace(at, wrap.size(), " ");
  }
  for (const TKeyHelp& k : KeyList()) {
    EXPECT_NE(help.find(std::string(k.Key)), std::string::npos) << k.Key;
    EXPECT_NE(help.find(std::string(k.Does)), std::string::npos) << k.Does;
  }
}

// Every line of the key list fits 79 columns, every text starts in column
// 25, and a key too long to leave a blank before it has its text below.
TEST(CommandTable, TheHelpOptionsKeyListKeepsToItsColumns) {
  const std::string help = HelpText();
  const size_t keys_at = help.find("Keys:\n");
  ASSERT_NE(keys_at, std::string::npos);
  const std::string indent(24, ' ');
  std::string pending_key;  // a key whose text is on the next line
  size_t from = keys_at + 6;
  for (size_t end = help.find('\n', from); end != std::string::npos; end = help.find('\n', from)) {
    const std::string line = help.substr(from, end - from);
    from = end + 1;
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 79u);
    ASSERT_GT(line.size(), 24u);
    EXPECT_EQ(line.substr(0, 2), "  ");
    if (line.substr(0, 24) == indent) {
      EXPECT_NE(line[24], ' ');
      pending_key.clear();
      continue;
    }
    ASSERT_TRUE(pending_key.empty()) << "no text after " << pending_key;
    if (line[23] != ' ') {
      pending_key = line;  // the key alone
    } else {
      EXPECT_NE(line[24], ' ');
    }
  }
  EXPECT_TRUE(pending_key.empty());
  EXPECT_NE(help.find("  a change of the terminal's size\n" + indent + "everything is drawn again"),
            std::string::npos)
      << help;
}

// ---- cut and paste ----

TEST_F(Shell80x25, CutLinesCollectAndPasteInOrder) {
  TEditWindow& w = AddWindow({"one", "two", "three", "four", "five", "six"});
  w.CurLine = 1;
  EXPECT_TRUE(Keys("\x0b\x0b\x0b\x0b"));  // four cuts
  EXPECT_EQ(w.Lines, (std::vector<std::string>{"five", "six"}));
  EXPECT_EQ(ide_->CutCount(), 4);
  w.CurLine = 2;
  w.CurRow = 2;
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

TEST_F(Shell80x25, APasteOfLinesPastTheLineLimitIsRefusedWhole) {
  TEditWindow& w = AddWindow({"a", "b", "c"});
  EXPECT_TRUE(Keys("\x0b\x0b"));
  w.Lines.resize(kMaxLines - 1, "x");
  w.LineCount = kMaxLines - 1;
  w.Modified = false;
  EXPECT_TRUE(Keys("\x15"));
  EXPECT_EQ(w.LineCount, kMaxLines - 1);
  EXPECT_EQ(w.Lines[0], "c");
  EXPECT_FALSE(w.Modified);
  UpdateStatusLine(*ide_);
  EXPECT_EQ(Row(25, 16, 36), "File cannot be more than 10000 lines");
}

// ---- quitting ----

TEST_F(Shell80x25, QuitClosesEveryWindowClearsAndWritesTheBanner) {
  AddWindow();
  AddWindow();
  AddWindow();
  ide_->CutBuffer = {"x"};
  DrawDesktop(*ide_);
  screen_.ChangeColor(0x1F);
  QuitIde(*ide_);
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
  ide_->Windows[2].reset();  // counted, but not there: closing it closes nothing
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
  qide::testing::ScratchDir dir;
  TEditWindow& w = AddWindow({"kept"});
  w.FileName = dir.File("changed.qps");
  w.Modified = true;
  const std::string file = w.FileName;
  EXPECT_EXIT(
      {
        // The copy is on disk before the terminal is given back.
        ide_->ReleaseTerminal = [&file] {
          if (qide::testing::ScratchDir::Read(file + ".save") != "kept\n") {
            _exit(99);
          }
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
  qide::testing::ScratchDir dir;
  const std::string file = dir.File("changed.qps");
  EXPECT_EXIT(
      {
        // A keyboard of the child's own whose input has ended.
        int fds[2];
        if (pipe(fds) != 0) _exit(96);
        close(fds[1]);
        TInput keyboard(fds[0]);
        TIde ide(screen_, keyboard);
        ide.Windows[1] = std::make_unique<TEditWindow>();
        ide.Windows[1]->FileName = file;
        ide.Windows[1]->Lines = {"kept"};
        ide.Windows[1]->Modified = true;
        ide.WindowCount = ide.CurWindow = 1;
        // The copy is on disk before the terminal is given back.
        ide.ReleaseTerminal = [&file] {
          if (qide::testing::ScratchDir::Read(file + ".save") != "kept\n") _exit(99);
        };
        keyboard.OnInputEnded = [&ide] { IdeExit(ide, InputEndReason()); };
        keyboard.NextKey();
        _exit(98);  // not reached
      },
      ::testing::ExitedWithCode(ExitStatus(ExitReason::kInputEnded)), "");
}

TEST_F(Shell80x25, QuitPathSavesNoRecoveryCopies) {
  qide::testing::ScratchDir dir;
  TEditWindow& w = AddWindow({"changed"});
  w.FileName = dir.File("q.qps");
  w.Modified = true;
  EXPECT_EXIT(IdeExit(*ide_, ExitReason::kQuit), ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists(w.FileName + ".save"));
}

}  // namespace
}  // namespace qide
