// The check while typing: the error mark comes with an error and goes with
// the next check, the status line tells the error or the signature of the
// call at the cursor, the file on disk is never touched, and live_check
// turns it all off.
#include "app/language/live_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/editor_harness.h"
#include "support/scratch_dir.h"
#include "support/strings.h"
#include "term/keys.h"

namespace qide {
namespace {

using test::EditorHarness;
using test::Ext;

// The middle of the status line as drawn.
std::string Middle(EditorHarness& h) {
  UpdateStatusLine(*h.ide);
  return TrimRightChar(h.Text(16, 25, 53), ' ');
}

// The cell of place `pos` of line `line` of the current window.
struct Cell {
  char ch;
  uint8_t attr;
};
Cell CellOf(EditorHarness& h, int line, int pos) {
  const TEditWindow& w = h.W();
  const int x = pos - w.HScroll + 1;
  const int y = line - w.TopLine + 2;
  return {static_cast<char>(h.screen.CellChar(x, y)), h.screen.CellAttr(x, y)};
}

// How many cells of the text area carry the mark's colour.
int MarkedCells(EditorHarness& h) {
  int n = 0;
  for (int y = 2; y <= 23; ++y) {
    for (int x = 2; x <= 78; ++x) {
      n += h.screen.CellAttr(x, y) == kErrorMarkAttr ? 1 : 0;
    }
  }
  return n;
}

struct FileState {
  std::string bytes;
  timespec mtime{};
};
FileState StateOf(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(stat(file.c_str(), &st), 0);
  return {qide::testing::ScratchDir::Read(file), st.st_mtim};
}

TEST(LiveCheck, TheMarkComesWithAnErrorAndGoesWithTheNextCheck) {
  qide::testing::ScratchDir dir;
  const std::string file = dir.Write("prog.qps", "begin\nend.\n");
  const FileState before = StateOf(file);
  EditorHarness h;
  h.AddWindow({"begin", "end."}, file);

  EXPECT_TRUE(CheckWhenPaused(*h.ide, 0));  // a window is checked at the first pause
  EXPECT_EQ(h.W().Check.ErrorCode, 0);
  EXPECT_FALSE(CheckWhenPaused(*h.ide, 0));  // nothing changed: no check
  EXPECT_EQ(MarkedCells(h), 0);
  EXPECT_EQ(Middle(h), "");

  h.Feed(Ext(kScanEnd) + "\r" + "headlin := 1;");
  EXPECT_TRUE(LiveCheckDue(*h.ide));
  EXPECT_TRUE(CheckWhenPaused(*h.ide, 0));
  // The compiler reports the place just past the name.
  ASSERT_TRUE(h.W().Check.Marked);
  EXPECT_EQ(h.W().Check.Mark, (TTextPos{2, 8}));
  EXPECT_EQ(CellOf(h, 2, 8).attr, kErrorMarkAttr);
  EXPECT_EQ(CellOf(h, 2, 8).ch, ' ');
  EXPECT_EQ(MarkedCells(h), 1);
  EXPECT_EQ(Middle(h), "Modified  2:8 Unknown identifier: headlin");

  // A change alone leaves the mark until the next check...
  h.Feed("\x19");  // Ctrl-Y: the line goes
  EXPECT_EQ(h.W().Lines, (std::vector<std::string>{"begin", "end."}));
  EXPECT_EQ(MarkedCells(h), 1);
  // ... which clears it.
  EXPECT_TRUE(CheckWhenPaused(*h.ide, 0));
  EXPECT_EQ(MarkedCells(h), 0);
  EXPECT_EQ(Middle(h), "Modified");

  // The document was only ever read from memory.
  const FileState after = StateOf(file);
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
  EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
  EXPECT_EQ(qide::testing::ScratchDir::Names(dir.Path()), (std::vector<std::string>{"prog.qps"}));
}

TEST(LiveCheck, TheWindowsTextIsCheckedNotTheFile) {
  qide::testing::ScratchDir dir;
  const std::string file = dir.Write("prog.qps", "begin\n  nosuch := 1;\nend.\n");
  EditorHarness h;
  h.AddWindow({"begin", "end."}, file);
  RunLiveCheck(*h.ide);
  EXPECT_EQ(h.W().Check.ErrorCode, 0);
  EXPECT_EQ(qide::testing::ScratchDir::Names(dir.Path()), (std::vector<std::string>{"prog.qps"}));
}

TEST(LiveCheck, AnErrorInAnIncludeFileMarksTheIncludeLine) {
  qide::testing::ScratchDir dir;
  dir.Write("inc.qps", "var a: integer;\n  y := 2;\n");
  EditorHarness h;
  h.AddWindow({"begin", "include inc.qps", "end."}, dir.File("prog.qps"));
  RunLiveCheck(*h.ide);
  EXPECT_EQ(h.W().Check.Mark, (TTextPos{2, 1}));
  EXPECT_EQ(CellOf(h, 2, 1).attr, kErrorMarkAttr);
  EXPECT_EQ(CellOf(h, 2, 1).ch, 'i');
  EXPECT_EQ(Middle(h), "inc.qps:2:4 Unknown identifier: y");
  EXPECT_EQ(qide::testing::ScratchDir::Names(dir.Path()), (std::vector<std::string>{"inc.qps"}));
}

TEST(LiveCheck, AnErrorAtTheEndMarksTheBlankAfterTheLastLine) {
  EditorHarness h;
  h.AddWindow({"begin", "  writeln('a')"}, "/nonexistent/end.qps");
  RunLiveCheck(*h.ide);
  EXPECT_EQ(h.W().Check.Mark, (TTextPos{2, 15}));
  EXPECT_EQ(CellOf(h, 2, 15).attr, kErrorMarkAttr);
  EXPECT_EQ(Middle(h), "2:15 Unexpected end of file");
}

TEST(LiveCheck, AKeyWaitingMeansNoCheck) {
  EditorHarness h;
  h.AddWindow({"begin", "x := 1;", "end."}, "/nonexistent/p.qps");
  h.ide->Keyboard.QueueKey('a');
  EXPECT_FALSE(CheckWhenPaused(*h.ide, 0));
  EXPECT_FALSE(h.W().Check.Done);
  EXPECT_EQ(h.ide->Keyboard.DequeueKey(), 'a');
  EXPECT_TRUE(CheckWhenPaused(*h.ide, 0));
  EXPECT_TRUE(h.W().Check.Done);
}

TEST(LiveCheck, TheScreenIsUpToDateBeforeThePauseButNotBetweenWaitingKeys) {
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null_fd, 0);
  {
    EditorHarness h(80, 25, true, null_fd);
    h.AddWindow({"begin", "end."}, "/nonexistent/p.qps");
    h.Feed("");
    HandleKey(*h.ide, 'x');  // drawn into the image only
    const uint64_t writes = h.screen.WriteCalls;
    h.ide->Keyboard.QueueKey('y');
    EXPECT_FALSE(CheckWhenPaused(*h.ide, 0));
    EXPECT_EQ(h.screen.WriteCalls, writes);  // typing ahead: no update in between
    h.ide->Keyboard.DequeueKey();
    EXPECT_TRUE(CheckWhenPaused(*h.ide, 0));
    EXPECT_GT(h.screen.WriteCalls, writes);  // the terminal shows the x during the pause
  }
  close(null_fd);
}

TEST(LiveCheck, WhatIsCheckedWhileTyping) {
  const struct {
    const char* name;
    std::string file;
    bool live_check;
    bool due;
  } cases[] = {
      {"a source file", "/src/p.qps", true, true},      {"in capitals", "/src/P.QPS", true, true},
      {"live_check off", "/src/p.qps", false, false},   {"the settings file", "/src/qide.ini", true, false},
      {"another extension", "/src/p.inc", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.ide->Settings.LiveCheck = c.live_check;
    h.AddWindow({"begin", "  oops", "end."}, c.file);
    EXPECT_EQ(LiveCheckDue(*h.ide), c.due);
    EXPECT_EQ(CheckWhenPaused(*h.ide, 0), c.due);
    // Even a check run for help's sake shows nothing where the live check
    // does not apply.
    RunLiveCheck(*h.ide);
    EXPECT_EQ(MarkedCells(h), c.due ? 1 : 0);
    EXPECT_EQ(Middle(h).empty(), !c.due);
  }
}

TEST(LiveCheck, TheStatusLineShowsTheSignatureOfTheCallAtTheCursor) {
  const std::vector<std::string> program = {
      "function twice(n: integer): integer;",
      "begin twice := n * 2 end;",
      "var s: string;",
      "begin",
      "  s := copy(s, twice(1), 2);",
      "  writeln(s);",
      "end.",
  };
  const struct {
    TTextPos at;
    std::string middle;
  } cases[] = {
      {{5, 13}, "copy(string, longint, longint): string"},
      {{5, 22}, "twice(integer): integer"},  // the inner call
      {{5, 25}, "copy(string, longint, longint): string"},
      {{5, 29}, ""},  // past the ")"
      {{6, 11}, "writeln(string)"},
      {{4, 1}, ""},
  };
  EditorHarness h;
  h.AddWindow(program, "/nonexistent/sig.qps");
  RunLiveCheck(*h.ide);
  ASSERT_EQ(h.W().Check.ErrorCode, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.Line) + ":" + std::to_string(c.at.Pos));
    h.W().CurLine = static_cast<uint16_t>(c.at.Line);
    h.W().CurRow = static_cast<int16_t>(c.at.Line);
    h.W().CurX = static_cast<int16_t>(c.at.Pos);
    EXPECT_EQ(Middle(h), c.middle);
  }
}

TEST(LiveCheck, TheSignatureComesBeforeTheError) {
  EditorHarness h;
  h.AddWindow({"begin", "  writeln(copy(", "end."}, "/nonexistent/e.qps");
  RunLiveCheck(*h.ide);
  ASSERT_NE(h.W().Check.ErrorCode, 0);
  h.W().CurLine = 2;
  h.W().CurRow = 2;
  h.W().CurX = 16;
  EXPECT_EQ(Middle(h), "copy(string, longint, longint): string");
  h.W().CurX = 1;
  EXPECT_EQ(Middle(h).substr(0, 2), "3:");
  EXPECT_EQ(MarkedCells(h), 1);  // the mark stays either way
}

}  // namespace
}  // namespace qide
