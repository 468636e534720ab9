// Help and the check while typing in the real IDE: F1 on copy, the index
// and its search, and the error mark that comes and goes while the file on
// disk stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "e2e/captured_cells.h"
#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

// The error mark: red behind the character.
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kRedBackground = 0x40;

// Whether the cell in column `col` (1-based) of a captured row is marked.
bool MarkedAt(const std::vector<CapturedCell>& row, size_t col) {
  return col <= row.size() && (row[col - 1].attr & kBackgroundBits) == kRedBackground;
}

class HelpTest : public SessionTest {
 protected:
  void StartOn(const std::string& source) {
    session.WriteFile("prog.qps", source);
    ASSERT_TRUE(session.Start(SessionOptions().Args({"prog.qps"})));
    ASSERT_TRUE(session.WaitForText("prog.qps [1]")) << session.Capture();
  }
  // The pane's rows in colour.
  std::vector<std::vector<CapturedCell>> Coloured() const { return CapturedRows(session.Capture(true)); }
  // Whether the text area holds a cell in the mark's colour.
  static bool AnyMark(const std::vector<std::vector<CapturedCell>>& coloured) {
    for (size_t y = 1; y + 2 < coloured.size(); ++y) {
      for (size_t x = 2; x <= 78; ++x) {
        if (MarkedAt(coloured[y], x)) {
          return true;
        }
      }
    }
    return false;
  }
};

TEST_F(HelpTest, F1OnCopy) {
  StartOn("begin\n  writeln(copy('abc', 1, 2));\nend.\n");
  session.SendKeys({"Down"});
  for (int i = 0; i < 11; ++i) {
    session.SendKeys({"Right"});  // onto the o of copy
  }
  ASSERT_TRUE(session.WaitForText("\u2550\u2550\u2550\u2550\u25502:12")) << session.Capture();
  session.SendKeys({"F1"});
  ASSERT_TRUE(session.WaitForText("copy(string, longint, longint): string")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), "Built-in function, identifier number 12")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), " Help: copy ")) << session.Capture();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForGone("identifier number 12")) << session.Capture();
  session.Quit();
}

TEST_F(HelpTest, TheIndexFindsANameByTypingAndInsertsIt) {
  StartOn("begin\n  writeln(\nend.\n");
  session.SendKeys({"Down", "End"});
  session.Menu("H");
  ASSERT_TRUE(session.WaitForText("Help on Help")) << session.Capture();
  session.SendKeys({"I"});
  ASSERT_TRUE(session.WaitForText(" Help Index ")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("abs(longint): longint")) << session.Capture();
  session.SendText("copy");
  // The search shows on the frame, and the status line tells the number
  // of the entry it found.
  ASSERT_TRUE(session.WaitForText("[COPY]")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Built-in function, identifier number 12")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForGone(" Help Index ")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("writeln(copy")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();
  session.SendKeys({"C-z"});  // undone like typing
  ASSERT_TRUE(session.WaitForGone("writeln(copy")) << session.Capture();
  session.Quit();  // back as loaded: nothing to save
}

TEST_F(HelpTest, TheErrorMarkComesAndGoesAndTheFileStaysAsItWas) {
  const std::string source = "begin\nend.\n";
  StartOn(source);
  const std::string path = session.Path("prog.qps");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  session.SendKeys({"End", "Enter"});
  session.SendText("headlin := 1;");
  // After the pause the status line tells the error, and the name is
  // marked from its first letter to its last.
  ASSERT_TRUE(session.WaitForText("2:8 Unknown identifier: headlin")) << session.Capture();
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) {
    const auto coloured = Coloured();
    return coloured.size() > 2 && MarkedAt(coloured[2], 2) && MarkedAt(coloured[2], 8) &&
           !MarkedAt(coloured[2], 9);
  })) << session.Capture(true);

  session.SendKeys({"C-y"});  // the line goes, and the mark with it
  ASSERT_TRUE(session.WaitForGone("Unknown identifier")) << session.Capture();
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) { return !AnyMark(Coloured()); }))
      << session.Capture(true);

  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(session.ReadFile("prog.qps"), source);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_FALSE(session.FileExists("prog.qpx"));

  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitForText("Save file?")) << session.Capture();
  session.SendKeys({"n"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("prog.qps"), source);
}

// Every error of the text is marked, F7 lists them all, Enter goes to the
// chosen one; the Compile menu's row does the same.
TEST_F(HelpTest, EveryErrorIsMarkedAndF7ListsThemAll) {
  StartOn("var n: integer;\nbegin\n  first := 1;\n  n := 2;\n  second := 3;\nend.\n");
  // The window's text starts on pane row 2 (row index 1): line 3 on row index 3.
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) {
    const auto coloured = Coloured();
    return coloured.size() > 5 && MarkedAt(coloured[3], 4) && MarkedAt(coloured[5], 4) &&
           !MarkedAt(coloured[4], 4);
  })) << session.Capture(true);
  ASSERT_TRUE(session.WaitForText("3:8 Unknown identifier: first")) << session.Capture();

  session.SendKeys({"F7"});
  ASSERT_TRUE(session.WaitForText(" Errors ")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("5:9 Unknown identifier: second")) << session.Capture();
  session.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(session.WaitForGone(" Errors ")) << session.Capture();
  // The cursor on the second error's line: the status line tells it.
  ASSERT_TRUE(session.WaitForText("5:9 Unknown identifier: second")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("\u2550\u2550\u2550\u2550\u25505:3")) << session.Capture();

  session.Menu("C");
  ASSERT_TRUE(session.WaitForText("Errors   F7")) << session.Capture();
  session.SendKeys({"E"});
  ASSERT_TRUE(session.WaitForText(" Errors ")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("\u2550\u2550\u2550\u2550\u25503:3")) << session.Capture();
  EXPECT_FALSE(session.FileExists("prog.qpx"));
  session.Quit();
}

}  // namespace
}  // namespace qide::e2e
