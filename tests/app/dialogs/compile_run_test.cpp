/*
 * Tests of compiling from the editor: the progress bar's rounding, the status box, the compile
 * command from source file to module, and the cursor's place after an error. The command tests put
 * a window on a real file in a scratch directory, call CompileCurrent and then read the box from
 * waits, because the box is closed again when the call returns. Tests that open the box or a
 * TCompileView themselves read the live screen through t. Keys have to be typed before the call,
 * since the command reads them while it runs. Columns and rows count from 1.
 */
#include "app/dialogs/compile_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/ide_fixture.h"
#include "compiler/compile.h"
#include "support/strings.h"
#include "ui/menu_box.h"

namespace qide {
namespace {

using namespace test;

// The bar's done and remaining cells, one byte each; the casts are there because 178 and 176 do
// not fit a signed char.
const std::string kDark(1, static_cast<char>(178));
const std::string kLight(1, static_cast<char>(176));

// Gives an empty string for n of 0 or less, which the bars with no dark or no light cells need.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += s;
  }
  return out;
}

// ---- the progress bar ----

TEST(ProgressCells, RoundsToTheNearestCellWithHalvesToEven) {
  // Cells are position * 20 / file_size, rounded, and the percentage is five times the cells, not
  // the exact share: 99 of 100 is 19.8, so 20 cells and 100%. 11 of 10 would be 22 and is held at
  // 20, an empty file must not divide by zero, and 2000000000 * 20 does not fit 32 bits.
  const struct {
    int32_t position, file_size;
    int cells;
    const char* percent;
  } cases[] = {
      {0, 100, 0, "   0%"},
      {1, 100, 0, "   0%"},
      {2, 100, 0, "   0%"},   // 0.4 cells
      {3, 100, 1, "   5%"},   // 0.6
      {5, 200, 0, "   0%"},   // 0.5: to the even 0
      {15, 200, 2, "  10%"},  // 1.5: to the even 2
      {25, 200, 2, "  10%"},  // 2.5: to the even 2
      {35, 200, 4, "  20%"},  // 3.5: to the even 4
      {1, 40, 0, "   0%"},    // 0.5, not 0.5000001
      {3, 40, 2, "  10%"},    // 1.5
      {50, 100, 10, "  50%"},
      {99, 100, 20, " 100%"},
      {100, 100, 20, " 100%"},
      {11, 10, 20, " 100%"},  // one past the end of a small file
      {7, 0, 0, "   0%"},     // an empty file
      {2000000000, 2000000000, 20, " 100%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.file_size));
    const int cells = ProgressCells(c.position, c.file_size);
    EXPECT_EQ(cells, c.cells);
    // The line is 25 columns whatever the progress, 20 of bar and 5 of percentage, so a new one
    // covers the old one completely.
    EXPECT_EQ(ProgressLine(cells), Repeat(kDark, c.cells) + Repeat(kLight, 20 - c.cells) + c.percent);
  }
}

// ---- the status box and the compile command ----

class CompileTest : public IdeFixture {
 protected:
  // A window on a file of `source` in the scratch directory.
  TEditWindow& Program(const std::string& source, std::vector<std::string> lines = {""},
                       const std::string& name = "prog.qps") {
    // The compiler reads the file, not the window's lines, so the two may differ here as long as
    // the window is not marked Modified.
    return AddWindow(dir.Write(name, source), std::move(lines));
  }
  // Where the compiler puts its output: the source's name with .qpx for .qps, beside it. The
  // default matches the one of Program.
  std::string Module(const std::string& name = "prog.qpx") const { return dir.File(name); }
};

TEST_F(CompileTest, SuccessShowsTheFullBarAndWaitsForAKey) {
  TEditWindow& w = Program("begin end.\n");
  t.Type("");
  EXPECT_TRUE(CompileCurrent(ide));
  EXPECT_TRUE(std::filesystem::exists(Module()));
  ASSERT_EQ(waits.size(), 1u);  // the key wait at the end, nothing before it
  const auto& box = waits[0];
  EXPECT_EQ(TextIn(box, 19, 9, 6), "File: ");
  EXPECT_EQ(CellIn(box, 19, 9).attr, 0x70);
  // The name's field is columns 25 to 69, right up to the box's edge in column 70.
  EXPECT_EQ(TextIn(box, 25, 9, 45), PadRight(w.FileName, 45, ' '));
  EXPECT_EQ(TextIn(box, 17, 10, 7), "Status:");
  EXPECT_EQ(TextIn(box, 25, 10, 25), Repeat(kDark, 20) + " 100%");
  EXPECT_EQ(CellIn(box, 25, 10).attr, 0x70);
  EXPECT_EQ(TextIn(box, 16, 11, 11), "Message: Ok");
  const std::string note = "Compile successful: Press any key.";
  // The note is centred in the 59 columns between the edges, the odd blank going to the right: 12
  // + 34 + 13.
  EXPECT_EQ(TextIn(box, 11, 13, 59), std::string(12, ' ') + note + std::string(13, ' '));
  EXPECT_EQ(CellIn(box, 11, 13).attr, 0x1F);
  // The frame of the box: (10, 7) to (70, 14).
  EXPECT_EQ(CellIn(box, 10, 7).ch, 0xDB);
  EXPECT_EQ(CellIn(box, 70, 14).ch, 0xDB);
  // Closed again, and the window drawn.
  EXPECT_NE(t.Text(11, 13, 59).find("Compile"), 0u);
  EXPECT_NE(t.Text(1, 1, 80).find(" " + w.FileName + " [1] "), std::string::npos);
}

TEST_F(CompileTest, TheBoxBeforeTheFirstReportAndAProgressReport) {
  TMenuBox box(t.screen);
  OpenCompileBox(box);
  EXPECT_EQ(t.Text(19, 9, 6), "File: ");
  EXPECT_EQ(t.Text(17, 10, 7), "Status:");
  EXPECT_EQ(t.Text(16, 11, 11), "Message: Ok");
  EXPECT_EQ(t.Attr(16, 11), 0x70);
  EXPECT_EQ(t.Text(11, 13, 59), std::string(24, ' ') + "Working..." + std::string(25, ' '));
  EXPECT_EQ(t.Attr(11, 13), 0x1F);

  // The view outlives the single reports: it carries the count of draws that the checks below
  // compare.
  TCompileView view(ide);
  CompileStatus status;
  status.FileName = "/bbs/scripts/test.qps";
  status.Mode = kStatusMainOpened;
  t.Type("");
  ShowCompileStatus(view, status);  // a file opened: nothing drawn, no key read
  status.Mode = kStatusIncludeOpened;
  ShowCompileStatus(view, status);
  EXPECT_EQ(t.Text(25, 9, 10), std::string(10, ' '));
  EXPECT_EQ(view.ProgressDraws, 0u);

  status.Mode = kStatusProgress;
  status.Position = 45;
  status.FileSize = 100;
  ShowCompileStatus(view, status);
  EXPECT_EQ(t.Text(25, 9, 45), PadRight(status.FileName, 45, ' '));
  // 45 of 100 is exactly 9 of 20 cells.
  EXPECT_EQ(t.Text(25, 10, 25), Repeat(kDark, 9) + Repeat(kLight, 11) + "  45%");
  // The same picture again is not drawn again.
  status.Position = 46;
  // 46 of 100 is 9.2 cells, which rounds to the same 9, so the count of draws stays at 1.
  ShowCompileStatus(view, status);
  EXPECT_EQ(view.ProgressDraws, 1u);
  EXPECT_TRUE(waits.empty());
}

TEST_F(CompileTest, ALongPathInTheBoxKeepsItsEnd) {
  TMenuBox box(t.screen);
  OpenCompileBox(box);
  TCompileView view(ide);
  CompileStatus status;
  status.FileName = "/bbs/a-rather-long-directory-name/and-another-nested-one/test.qps";
  status.Mode = kStatusProgress;
  status.Position = 45;
  status.FileSize = 100;
  ShowCompileStatus(view, status);
  // The path has 65 characters: the first 23 go, and the dots with the last 42 fill the 45
  // columns.
  EXPECT_EQ(t.Text(25, 9, 45), "..." + status.FileName.substr(status.FileName.size() - 42));
  EXPECT_EQ(t.Text(70, 9, 1), std::string(1, static_cast<char>(0xDB)));  // the box's edge
}

TEST_F(CompileTest, ErrorShowsPositionAndMessageAndMovesTheCursor) {
  std::vector<std::string> lines = {"begin", "", "  ?", "end."};
  TEditWindow& w = Program("begin\n\n  ?\nend.\n", lines);
  // What the compiler itself says about the file.
  CompileRequest request;
  request.FileName = w.FileName;
  request.Output = CompileOutput::CheckOnly;
  // The expected position and text come from the compiler itself, so a reworded message does not
  // break this test. Only checking matters: a module written here would fail the check below that
  // none exists.
  const CompileResult reference = Compile(request);
  ASSERT_FALSE(reference.Ok);
  const CompileStatus& expected = reference.Status;
  w.CurLine = 4;
  w.CurX = 2;
  t.Type("");
  EXPECT_FALSE(CompileCurrent(ide));
  EXPECT_FALSE(std::filesystem::exists(Module()));
  ASSERT_EQ(waits.size(), 1u);
  const auto& box = waits[0];
  const std::string where = "Error (line " + std::to_string(expected.ErrorLine) + ", col " +
                            std::to_string(expected.ErrorColumn) + ")";
  EXPECT_EQ(TextIn(box, 25, 10, 40), where + std::string(40 - where.size(), ' '));
  EXPECT_EQ(TextIn(box, 25, 11, static_cast<int>(expected.ErrorText.size())), expected.ErrorText);
  EXPECT_EQ(expected.ErrorLine, 3);  // the line of the "?"
  const std::string note = "Compile error: Press any key.";
  EXPECT_EQ(TextIn(box, 11, 13, 59), std::string(15, ' ') + note + std::string(15, ' '));
  // The cursor is where the message says, its line on the first text row.
  EXPECT_EQ(w.CurLine, expected.ErrorLine);
  // A column of 0 would put the cursor in column 1, as GotoErrorPosition does.
  EXPECT_EQ(w.CurX, std::max<int>(expected.ErrorColumn, 1));
  EXPECT_EQ(w.TopLine, expected.ErrorLine);
  EXPECT_EQ(w.CurRow, 1);
  EXPECT_EQ(w.HScroll, 0);
}

// A missing include is reported at its directive, and the cursor goes there.
TEST_F(CompileTest, AMissingIncludePutsTheCursorOnItsDirective) {
  std::vector<std::string> lines = {"begin", "  writeln('a');", "    include nothere.qps", "end."};
  TEditWindow& w = Program("begin\n  writeln('a');\n    include nothere.qps\nend.\n", lines);
  t.Type("");
  EXPECT_FALSE(CompileCurrent(ide));
  ASSERT_EQ(waits.size(), 1u);
  const auto& box = waits[0];
  // Four blanks stand before the directive, so it starts in column 5.
  EXPECT_EQ(TextIn(box, 25, 10, 21), "Error (line 3, col 5)");
  EXPECT_EQ(TextIn(box, 25, 11, 16), "File not found: ");
  EXPECT_EQ(w.CurLine, 3);
  EXPECT_EQ(w.CurX, 5);
}

TEST_F(CompileTest, ALongMessageStaysInsideTheBox) {
  // The window's second line is only a placeholder; the 90-letter name that causes the error is in
  // the file.
  Program("begin\n  " + std::string(90, 'v') + " := 1;\nend.\n", {"begin", "x", "end."});
  t.Type("");
  EXPECT_FALSE(CompileCurrent(ide));
  ASSERT_EQ(waits.size(), 1u);
  const auto& box = waits[0];
  const std::string shown = TrimRightChar(TextIn(box, 25, 11, 45), ' ');
  const std::string below = TrimRightChar(TextIn(box, 25, 12, 45), ' ');
  EXPECT_EQ(CellIn(box, 70, 11).ch, 0xDB);  // the box's edge is whole
  EXPECT_EQ(CellIn(box, 70, 12).ch, 0xDB);
  // On an empty row size() - 3 would wrap round and substr would throw, so the test stops here
  // first.
  ASSERT_FALSE(below.empty());
  EXPECT_EQ(below.substr(below.size() - 3), "...");
  // The 21 characters up to that blank would leave 24 of the 45 columns empty, so the long name is
  // split instead.
  EXPECT_EQ(shown.size(), 45u);  // a break at the blank after "long:" would waste the row
  EXPECT_EQ(shown.substr(0, 21), "Identifier too long: ");
}

TEST_F(CompileTest, AModuleThatCannotBeCreatedIsReportedAndTheCursorStays) {
  TEditWindow& w = Program("begin end.\n", {"begin end."});
  // A directory with something in it takes the module's name, so no file can be created there or
  // renamed over it.
  std::filesystem::create_directories(dir.File("prog.qpx/blocker"));
  w.CurX = 5;
  t.Type("");
  EXPECT_FALSE(CompileCurrent(ide));
  ASSERT_EQ(waits.size(), 1u);
  const auto& box = waits[0];
  // There is no place in the source to report, so this text stands where the line and column
  // would, and the cursor is left alone.
  EXPECT_EQ(TextIn(box, 25, 10, 40), "Nothing compiled" + std::string(24, ' '));
  // Too long for its field, the message goes on below, inside the box.
  EXPECT_EQ(TextIn(box, 25, 11, 46),
            "Error writing output file: File could be in" + std::string(2, ' ') + "\xDB");
  EXPECT_EQ(TextIn(box, 25, 12, 4), "use ");
  EXPECT_TRUE(Shows(box, "Compile error: Press any key."));
  EXPECT_EQ(w.CurX, 5);
  EXPECT_EQ(w.CurLine, 1);
}

TEST_F(CompileTest, AChangedWindowIsOfferedForSavingFirst) {
  const struct {
    const char* answer;
    bool compiled;
    const char* file;
  } cases[] = {
      {"n", false, "begin\n"},      // not saved: the compiler would read the old text
      {"y", true, "begin end.\n"},  // saved, then compiled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case gets its own screen, keys and editor, so no window or unread key carries over from
    // the one before.
    ScreenAndKeys keys;
    TIde run(keys.screen, keys.keyboard);
    const std::string file = dir.Write("prog.qps", "begin\n");
    // The cases share the scratch directory: a module left there would pass for one compiled now.
    std::filesystem::remove(Module());
    AddWindowTo(run, file, {"begin end."}).Modified = true;
    keys.Type(c.answer);
    EXPECT_EQ(CompileCurrent(run), c.compiled);
    EXPECT_EQ(std::filesystem::exists(Module()), c.compiled);
    EXPECT_EQ(qide::testing::ScratchDir::Read(file), c.file);
  }
}

TEST_F(CompileTest, NoWindowCompilesNothing) {
  t.Type("");
  EXPECT_FALSE(CompileCurrent(ide));
  EXPECT_TRUE(waits.empty());
}

TEST_F(CompileTest, AnExtendedKeyEndsTheWaitWhole) {
  Program("begin end.\n");
  // The key is a sequence. If the wait took only its first part, the rest would come out of
  // NextKey before the x.
  t.Type(kDown + "x");
  EXPECT_TRUE(CompileCurrent(ide));
  EXPECT_EQ(t.keyboard.NextKey(), 'x');
}

// A program of the shape sysops write: `routines` functions with
// parameters and locals, a loop, a condition and a call of the one before,
// then a main block calling the last; `padding` bytes of comment before it.
std::string RealProgram(int routines, size_t padding = 0) {
  // Needs at least one routine, as the main block calls step number routines - 1.
  std::string s = "// generated\nvar\n  total: longint;\n  text: string;\n\n";
  for (int i = 0; i < routines; ++i) {
    const std::string n = std::to_string(i);
    s += "function step" + n +
         "(count: integer; var acc: longint): integer;\n"
         "var\n  i: integer;\n  tag: string[20];\n"
         "begin\n"
         "  tag := 'step' + int2str(count);\n"
         "  for i := 1 to count do\n"
         "  begin\n"
         "    acc := acc + i * 2;\n"
         "    if acc > 1000 then acc := acc - 1000;\n"
         "  end;\n"
         "  while count > 0 do count := count - 1;\n";
    // The first function has none before it to call, so it returns its count.
    s += i == 0 ? "  step0 := count;\n"
                : "  step" + n + " := step" + std::to_string(i - 1) + "(count + 1, acc);\n";
    s += "end;\n\n";
  }
  if (padding > 0) {
    // One long comment makes the file bigger without giving the compiler more statements.
    s += "(*" + std::string(padding, 'x') + "*)\n";
  }
  return s + "begin\n  total := 0;\n  text := 'done';\n  total := step" + std::to_string(routines - 1) +
         "(3, total);\n  writeln(text + ' ' + int2str(total));\nend.\n";
}

TEST_F(CompileTest, ProgressIsRedrawnAtMostTwentyTimesWhateverTheFileSize) {
  const struct {
    int routines;
    size_t padding;
  } cases[] = {{1, 0}, {40, 0}, {300, 0}, {20, 2000000}};
  for (const auto& c : cases) {
    const std::string source = RealProgram(c.routines, c.padding);
    SCOPED_TRACE(std::to_string(source.size()) + " bytes");
    // The size in the name gives each case a file of its own.
    TEditWindow& w = Program(source, {""}, "big" + std::to_string(source.size()) + ".qps");
    TCompileView view(ide);
    CompileRequest request;
    request.FileName = w.FileName;
    request.Progress = [&view](CompileStatus& s) {
      // The final report is held back, so the full bar checked below must come from the progress
      // reports alone.
      if (s.Mode != kStatusFinished) {
        ShowCompileStatus(view, s);
      }
    };
    const CompileResult result = Compile(request);
    EXPECT_TRUE(result.Ok) << result.Error.Message;
    EXPECT_GE(view.ProgressDraws, 1u);
    // The compiler may report far more often than this; the bound holds because a report that
    // leaves the number of cells as it was draws nothing.
    EXPECT_LE(view.ProgressDraws, 20u);
    EXPECT_EQ(t.Text(25, 10, 25), Repeat(kDark, 20) + " 100%");
  }
}

// ---- the error position ----

TEST_F(CompileTest, GotoErrorPosition) {
  // The text view is three columns narrower than the screen, 77 of 80 or 129 of 132. A column
  // beyond it puts the cursor in the last one and scrolls by the rest, so cur_x + h_scroll is the
  // column: 77 + 23 = 100, 129 + 126 = 255.
  const struct {
    const char* name;
    int cols, line_count, column, line;
    int top_line, cur_line, cur_x, h_scroll;
  } cases[] = {
      {"inside the view", 80, 600, 7, 12, 12, 12, 7, 0},
      {"line 500 column 100 on 80 columns", 80, 600, 100, 500, 500, 500, 77, 23},
      {"the widest column still in view", 80, 600, 77, 3, 3, 3, 77, 0},
      {"one column past it", 80, 600, 78, 3, 3, 3, 77, 1},
      {"a line past the document is its last", 80, 20, 4, 35, 20, 20, 4, 0},
      {"column 0 is column 1", 80, 20, 0, 2, 2, 2, 1, 0},
      {"line 0 is line 1", 80, 20, 3, 0, 1, 1, 3, 0},
      {"a wider screen shows more columns", 132, 600, 100, 5, 5, 5, 100, 0},
      {"255 on a wide screen", 132, 600, 255, 5, 5, 5, 129, 126},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys keys(c.cols, 25);
    TIde wide(keys.screen, keys.keyboard);
    TEditWindow& ref =
        AddWindowTo(wide, "", std::vector<std::string>(static_cast<size_t>(c.line_count), "x"));
    // Leftovers from an earlier position: the row and the scroll must be set anew even where the
    // result is row 1 and no scroll.
    ref.CurRow = 9;
    ref.HScroll = 40;
    GotoErrorPosition(wide, c.column, c.line);
    EXPECT_EQ(ref.TopLine, c.top_line);
    EXPECT_EQ(ref.CurLine, c.cur_line);
    EXPECT_EQ(ref.CurRow, 1);
    EXPECT_EQ(ref.CurX, c.cur_x);
    EXPECT_EQ(ref.HScroll, c.h_scroll);
  }
}

}  // namespace
}  // namespace qide
