// The check while typing: the error mark comes with an error and goes with
// the next check, the status line tells the error or the signature of the
// call at the cursor, the file on disk is never touched, and live_check
// turns it all off.
#include "app/language/live_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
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
  // The name the error is about is marked, from its first letter to its last.
  ASSERT_TRUE(h.W().Check.Marked);
  EXPECT_EQ(h.W().Check.Mark, (TTextPos{2, 1}));
  EXPECT_EQ(h.W().Check.MarkEnd, (TTextPos{2, 8}));
  EXPECT_EQ(CellOf(h, 2, 1).attr, kErrorMarkAttr);
  EXPECT_EQ(CellOf(h, 2, 1).ch, 'h');
  EXPECT_EQ(CellOf(h, 2, 7).attr, kErrorMarkAttr);
  EXPECT_NE(CellOf(h, 2, 8).attr, kErrorMarkAttr);
  EXPECT_EQ(MarkedCells(h), 7);
  EXPECT_EQ(Middle(h), "Modified  2:8 Unknown identifier: headlin");

  // A change of the mark's line takes the mark away at once...
  h.Feed("\x19");  // Ctrl-Y: the line goes
  EXPECT_EQ(h.W().Lines, (std::vector<std::string>{"begin", "end."}));
  EXPECT_EQ(MarkedCells(h), 0);
  // ... and the next check finds no error.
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
    EXPECT_EQ(MarkedCells(h), c.due ? 4 : 0);  // "oops"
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
  EXPECT_EQ(MarkedCells(h), 3);  // the mark ("end") stays either way
}

// Changes before the mark's line move it with the text, changes after it
// leave it, a change on its line takes it away until the next check, which
// marks again.
TEST(LiveCheck, TheMarkFollowsTheLines) {
  EditorHarness h;
  std::vector<std::string> program = {"var n: integer;"};
  for (int i = 2; i <= 14; ++i) {
    program.push_back("// line " + std::to_string(i));
  }
  program.push_back("begin n := nosuch; end.");  // line 15
  program.push_back("// after");
  h.AddWindow(program, "/nonexistent/follow.qps");
  RunLiveCheck(*h.ide);
  ASSERT_EQ(h.W().Check.Mark, (TTextPos{15, 12}));
  ASSERT_EQ(MarkedCells(h), 6);
  const auto marked_row = [&h](int line) { return CellOf(h, line, 12).attr == kErrorMarkAttr; };

  h.W().CurLine = 13;
  h.W().CurRow = 13;
  h.Feed("\x19");  // Ctrl-Y on line 13: the mark moves up a line
  ASSERT_TRUE(ErrorSpan(*h.ide, h.W()));
  EXPECT_EQ(ErrorSpan(*h.ide, h.W())->Line, 14);
  EXPECT_TRUE(marked_row(14));
  EXPECT_EQ(CellOf(h, 14, 12).ch, 'n');
  EXPECT_EQ(MarkedCells(h), 6);

  h.Feed("\r");  // a line split before it: down again
  EXPECT_EQ(ErrorSpan(*h.ide, h.W())->Line, 15);
  EXPECT_TRUE(marked_row(15));
  EXPECT_EQ(MarkedCells(h), 6);

  h.W().CurLine = 16;
  h.W().CurRow = 16;
  h.Feed("x");  // after the mark: it stays
  EXPECT_EQ(ErrorSpan(*h.ide, h.W())->Line, 15);
  EXPECT_EQ(MarkedCells(h), 6);

  h.Feed("\x1a\x1a");  // Ctrl-Z twice: undone changes move it as well
  EXPECT_EQ(ErrorSpan(*h.ide, h.W())->Line, 14);
  EXPECT_EQ(MarkedCells(h), 6);

  h.W().CurLine = 14;
  h.W().CurRow = 14;
  h.Feed("x");  // on its line: gone
  EXPECT_FALSE(ErrorSpan(*h.ide, h.W()));
  EXPECT_EQ(MarkedCells(h), 0);
  RunLiveCheck(*h.ide);  // the next check marks the new text's error
  EXPECT_TRUE(ErrorSpan(*h.ide, h.W()));
  EXPECT_GT(MarkedCells(h), 0);
}

TEST(LiveCheck, FollowingALineThroughShifts) {
  const struct {
    const char* what;
    std::vector<TLineShift> shifts;
    std::optional<int> line;  // where line 10 ends up
  } cases[] = {
      {"no change", {}, 10},
      {"a line removed before", {{1, 3, 1, 0}}, 9},
      {"lines inserted before", {{1, 4, 0, 2}}, 12},
      {"inserted right above it", {{1, 10, 0, 1}}, 11},
      {"two lines made one before it", {{1, 8, 2, 1}}, 9},
      {"after it", {{1, 11, 1, 5}}, 10},
      {"its own line", {{1, 10, 1, 1}}, std::nullopt},
      {"a range that covers it", {{1, 8, 4, 0}}, std::nullopt},
      {"one change after another", {{1, 1, 0, 3}, {2, 13, 1, 1}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FollowLine(10, c.shifts), c.line);
  }
}

// An include open in another window is read from its lines, saved or not;
// a change there makes the check of the window that includes it stale.
TEST(LiveCheck, AnIncludeOpenInAWindowIsReadFromItAndItsChangesRecheck) {
  qide::testing::ScratchDir dir;
  dir.Write("inc.qps", "procedure hello; begin end;\n");
  EditorHarness h;
  h.AddWindow({"procedure renamed; begin end;"}, dir.File("inc.qps"));
  h.AddWindow({"include inc.qps", "begin", "  renamed;", "end."}, dir.File("prog.qps"));
  TEditWindow& prog = h.W();
  RunLiveCheck(*h.ide);
  EXPECT_EQ(prog.Check.ErrorCode, 0) << prog.Check.Message;
  EXPECT_FALSE(LiveCheckDue(*h.ide));

  TEditWindow& inc = *h.ide->Windows[1];
  ChangeText(inc.Lines, inc.Undo, {{1, 26}, {1, 26}}, "x := 1; ");
  ASSERT_EQ(inc.Lines, std::vector<std::string>{"procedure renamed; begin x := 1; end;"});
  EXPECT_TRUE(LiveCheckDue(*h.ide)) << "the included window changed";
  EXPECT_TRUE(CheckWhenPaused(*h.ide, 0));
  EXPECT_EQ(prog.Check.ErrorCode, kErrUnknownIdent);
  EXPECT_EQ(prog.Check.Message, "inc.qps:1:27 Unknown identifier: x");
  // The error lies in the include: its directive is marked, to its end.
  EXPECT_EQ(prog.Check.Mark, (TTextPos{1, 1}));
  EXPECT_EQ(prog.Check.MarkEnd, (TTextPos{1, 16}));
  EXPECT_EQ(MarkedCells(h), 15);
  EXPECT_EQ(qide::testing::ScratchDir::Read(dir.File("inc.qps")), "procedure hello; begin end;\n");
  EXPECT_FALSE(LiveCheckDue(*h.ide));

  // Closed, the include is read from disk again.
  h.ide->Windows[1].swap(h.ide->Windows[2]);
  h.ide->Windows[2].reset();
  h.ide->WindowCount = 1;
  h.ide->CurWindow = 1;
  EXPECT_TRUE(LiveCheckDue(*h.ide));
  RunLiveCheck(*h.ide);
  EXPECT_EQ(h.W().Check.ErrorCode, kErrUnknownIdent);
  EXPECT_EQ(h.W().Check.Message, "3:10 Unknown identifier: renamed");
}

}  // namespace
}  // namespace qide

namespace qide {
namespace {

// The cells of the text area that carry the mark's colour, by line of the window.
std::vector<int> MarkedLinesOnScreen(EditorHarness& h) {
  std::vector<int> lines;
  for (int y = 2; y <= 23; ++y) {
    for (int x = 2; x <= 78; ++x) {
      if (h.screen.CellAttr(x, y) == kErrorMarkAttr) {
        lines.push_back(h.W().TopLine + y - 2);
        break;
      }
    }
  }
  return lines;
}

TEST(LiveCheck, EveryErrorIsMarkedAndTheStatusLineTellsTheOneOnTheCursorsLine) {
  EditorHarness h;
  h.AddWindow(
      {"var n: integer;", "begin", "  first := 1;", "  n := 2;", "  n := 'x';", "  second := 3;", "end."},
      "/nonexistent/many.qps");
  RunLiveCheck(*h.ide);
  ASSERT_EQ(h.W().Check.Errors.size(), 3U);
  EXPECT_EQ(MarkedLinesOnScreen(h), (std::vector<int>{3, 5, 6}));
  EXPECT_EQ(CellOf(h, 6, 3).ch, 's');
  EXPECT_EQ(CellOf(h, 6, 3).attr, kErrorMarkAttr);
  EXPECT_EQ(CellOf(h, 4, 3).attr == kErrorMarkAttr, false);
  // The cursor on a line without an error: the first error.
  EXPECT_EQ(Middle(h), "3:8 Unknown identifier: first");
  h.Feed(Ext(kScanDown) + Ext(kScanDown) + Ext(kScanDown) + Ext(kScanDown) + Ext(kScanDown));
  ASSERT_EQ(h.W().CurLine, 6);
  EXPECT_EQ(Middle(h), "6:9 Unknown identifier: second");
  h.Feed(Ext(kScanUp) + Ext(kScanUp));
  EXPECT_EQ(Middle(h), "3:8 Unknown identifier: first");
  // A line put in before them moves every mark with its line.
  h.Feed(Ext(kScanUp) + Ext(kScanUp) + Ext(kScanHome) + "\r");
  EXPECT_EQ(MarkedLinesOnScreen(h), (std::vector<int>{4, 6, 7}));
}

}  // namespace
}  // namespace qide
