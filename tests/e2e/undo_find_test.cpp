// Undo, redo, find and replace seen from outside: the real qide in a tmux
// pane, keys typed and menus used as a user would, the saved file compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace qide::e2e {
namespace {

class UndoFindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux or the qide binary is missing";
    }
  }

  bool WaitForFile(const std::string& name, const std::string& bytes) {
    return session.WaitFor([&](const std::vector<std::string>&) { return session.ReadFile(name) == bytes; });
  }
  bool WaitForGone(const std::string& text) {
    return session.WaitFor([&](const std::vector<std::string>& lines) { return !Contains(lines, text); });
  }
  // The position field on the window's bottom frame: "line:column".
  bool WaitForPosition(const std::string& line_column) {
    const std::string frame = "\u2550";
    return session.WaitFor([&](const std::vector<std::string>& lines) {
      return lines.size() >= 2 && lines[lines.size() - 2].find(line_column + frame) != std::string::npos;
    });
  }
  std::string Path(const std::string& name) const { return session.Dir() + "/" + name; }
  // ESC, and once the bar shows, the menu's letter: sent together they
  // would arrive as an Alt key.
  void Menu(const std::string& letter) {
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("File related options")) << session.Capture();
    session.SendKeys({letter});
  }

  TmuxSession session;
};

TEST_F(UndoFindTest, TypeUndoRedoAndSave) {
  session.WriteFile("a.qps", "begin\nend.\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(session.WaitForText(Path("a.qps") + " [1]")) << session.Capture();
  // A statement that compiles: the check while typing has nothing to say,
  // so the status line keeps the saved file's name whenever it runs.
  session.SendKeys({"End", "Enter"});
  session.SendText("clrscr");
  ASSERT_TRUE(session.WaitForText("clrscr")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();

  session.SendKeys({"C-z"});  // the typing, as one step
  ASSERT_TRUE(WaitForGone("clrscr")) << session.Capture();
  ASSERT_TRUE(WaitForPosition("2:1")) << session.Capture();
  session.SendKeys({"C-z"});  // the Enter: the text as loaded, unchanged again
  ASSERT_TRUE(WaitForPosition("1:6")) << session.Capture();
  ASSERT_TRUE(WaitForGone("Modified")) << session.Capture();

  session.SendKeys({"C-r", "C-r"});
  ASSERT_TRUE(session.WaitForText("clrscr")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(WaitForFile("a.qps", "begin\nclrscr\nend.\n")) << session.ReadFile("a.qps");
  ASSERT_TRUE(session.WaitForText("Saved " + Path("a.qps"))) << session.Capture();

  // The history outlives the save.
  session.SendKeys({"C-z", "C-z"});
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(WaitForFile("a.qps", "begin\nend.\n")) << session.ReadFile("a.qps");
  session.SendKeys({"C-r", "F2"});
  ASSERT_TRUE(WaitForFile("a.qps", "begin\n\nend.\n")) << session.ReadFile("a.qps");
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(UndoFindTest, UndoAndRedoFromTheEditMenu) {
  session.WriteFile("m.qps", "one\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"m.qps"})));
  ASSERT_TRUE(session.WaitForText("one")) << session.Capture();
  session.SendKeys({"C-y"});
  ASSERT_TRUE(WaitForGone("one")) << session.Capture();
  Menu("e");
  ASSERT_TRUE(session.WaitForText("Undo    C+Z")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Redo    C+R")) << session.Capture();
  session.SendKeys({"u"});
  ASSERT_TRUE(session.WaitForText("one")) << session.Capture();
  Menu("e");
  ASSERT_TRUE(session.WaitForText("Redo    C+R")) << session.Capture();
  session.SendKeys({"e"});  // Redo
  ASSERT_TRUE(WaitForGone("one")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(WaitForFile("m.qps", "\n")) << session.ReadFile("m.qps");
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(UndoFindTest, FindThroughTheKeysAndTheMenu) {
  session.WriteFile("f.qps", "program p;\nbegin\n  writeln('a');\n  WriteLn('b');\nend.\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"f.qps"})));
  ASSERT_TRUE(session.WaitForText("program p;")) << session.Capture();
  session.SendKeys({"C-f"});
  ASSERT_TRUE(session.WaitForText("Text to find:")) << session.Capture();
  session.SendText("writeln");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForPosition("3:3")) << session.Capture();
  session.SendKeys({"C-l"});  // in another letter case
  ASSERT_TRUE(WaitForPosition("4:3")) << session.Capture();
  session.SendKeys({"C-l"});  // round from the top
  ASSERT_TRUE(WaitForPosition("3:3")) << session.Capture();

  Menu("e");
  session.SendKeys({"f"});
  ASSERT_TRUE(session.WaitForText("Text to find:")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("writeln")) << session.Capture();  // offered again
  session.SendKeys({"C-y"});
  session.SendText("END");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForPosition("5:1")) << session.Capture();

  session.SendKeys({"C-f", "C-y"});
  session.SendText("repeat");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Not found: repeat")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForGone("Not found")) << session.Capture();
  ASSERT_TRUE(WaitForPosition("5:1")) << session.Capture();

  session.SendKeys({"C-g"});
  ASSERT_TRUE(session.WaitForText("Line number:")) << session.Capture();
  session.SendText("2");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForPosition("2:1")) << session.Capture();
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(UndoFindTest, ReplaceThroughTheMenuAndTheKeys) {
  session.WriteFile("r.qps", "x := x + 1;\ny := x;\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"r.qps"})));
  ASSERT_TRUE(session.WaitForText("y := x;")) << session.Capture();
  Menu("e");
  session.SendKeys({"r"});
  ASSERT_TRUE(session.WaitForText("Text to find:")) << session.Capture();
  session.SendText("X");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Replace with:")) << session.Capture();
  session.SendText("count");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Replace this one?")) << session.Capture();
  ASSERT_TRUE(WaitForPosition("1:1")) << session.Capture();
  session.SendKeys({"y"});
  ASSERT_TRUE(WaitForPosition("1:10")) << session.Capture();  // the next one, after the replacement
  session.SendKeys({"n"});
  ASSERT_TRUE(WaitForPosition("2:6")) << session.Capture();
  session.SendKeys({"y"});
  ASSERT_TRUE(session.WaitForText("2 matches replaced")) << session.Capture();
  session.SendKeys({"Enter", "F2"});
  ASSERT_TRUE(WaitForFile("r.qps", "count := x + 1;\ny := count;\n")) << session.ReadFile("r.qps");

  // The keys: the text and the replacement offered again, A for all.
  session.SendKeys({"C-e"});
  ASSERT_TRUE(session.WaitForText("Text to find:")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Replace with:")) << session.Capture();
  session.SendKeys({"C-y"});
  session.SendText("n");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Replace this one?")) << session.Capture();
  session.SendKeys({"a"});
  ASSERT_TRUE(session.WaitForText("1 match replaced")) << session.Capture();
  session.SendKeys({"Enter", "F2"});
  ASSERT_TRUE(WaitForFile("r.qps", "count := n + 1;\ny := count;\n")) << session.ReadFile("r.qps");

  // One Replace, one undo step.
  session.SendKeys({"C-z", "F2"});
  ASSERT_TRUE(WaitForFile("r.qps", "count := x + 1;\ny := count;\n")) << session.ReadFile("r.qps");
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace qide::e2e
