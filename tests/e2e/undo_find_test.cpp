// Undo, redo, find and replace seen from outside: the real qide in a tmux
// pane, keys typed and menus used as a user would, the saved file compared
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

// The tests here follow one pattern: send keys, then wait for a visible sign that they were taken
// before sending more. The cursor's place is read off the screen, since a test has no other view
// of it.
class UndoFindTest : public SessionTest {
 protected:
  // The position field on the window's bottom frame: "line:column".
  bool WaitForPosition(const std::string& line_column) {
    const std::string frame = "\u2550";
    return session.WaitFor([&](const std::vector<std::string>& lines) {
      // The field is looked for in the row above the last one. The frame character after the
      // column closes the number: without it "1:1" would also be found in "1:10".
      return lines.size() >= 2 && lines[lines.size() - 2].find(line_column + frame) != std::string::npos;
    });
  }
};

// The text moves between three states: as loaded, with an empty second line, and with clrscr on
// that line. Undo and redo step through them, and the saves show which one the editor holds.
TEST_F(UndoFindTest, TypeUndoRedoAndSave) {
  session.WriteFile("a.qps", "begin\nend.\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(session.WaitForText(session.Path("a.qps") + " [1]")) << session.Capture();
  // A statement that compiles: the check while typing has nothing to say,
  // so the status line keeps the saved file's name whenever it runs.
  session.SendKeys({"End", "Enter"});
  session.SendText("clrscr");
  ASSERT_TRUE(session.WaitForText("clrscr")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();

  session.SendKeys({"C-z"});  // the typing, as one step
  ASSERT_TRUE(session.WaitForGone("clrscr")) << session.Capture();
  // Undoing the typing leaves the empty line that Enter made, with the cursor at its start.
  ASSERT_TRUE(WaitForPosition("2:1")) << session.Capture();
  session.SendKeys({"C-z"});  // the Enter: the text as loaded, unchanged again
  // "begin" has five letters, so column 6 is its end, where Enter was pressed.
  ASSERT_TRUE(WaitForPosition("1:6")) << session.Capture();
  ASSERT_TRUE(session.WaitForGone("Modified")) << session.Capture();

  // Two steps to redo, the Enter and then the typing, matching the two undone above.
  session.SendKeys({"C-r", "C-r"});
  ASSERT_TRUE(session.WaitForText("clrscr")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("a.qps", "begin\nclrscr\nend.\n")) << session.ReadFile("a.qps");
  ASSERT_TRUE(session.WaitForText("Saved " + session.Path("a.qps"))) << session.Capture();

  // The history outlives the save.
  session.SendKeys({"C-z", "C-z"});
  // The text is again as first loaded, but the file on disk now has clrscr in it, so it counts as
  // modified.
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("a.qps", "begin\nend.\n")) << session.ReadFile("a.qps");
  // A single redo brings back the Enter alone, hence the empty line in the file.
  session.SendKeys({"C-r", "F2"});
  ASSERT_TRUE(session.WaitForFile("a.qps", "begin\n\nend.\n")) << session.ReadFile("a.qps");
  session.Quit();
}

TEST_F(UndoFindTest, UndoAndRedoFromTheEditMenu) {
  session.WriteFile("m.qps", "one\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"m.qps"})));
  ASSERT_TRUE(session.WaitForText("one")) << session.Capture();
  session.SendKeys({"C-y"});
  ASSERT_TRUE(session.WaitForGone("one")) << session.Capture();
  session.Menu("e");
  ASSERT_TRUE(session.WaitForText("Undo        C+Z")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Redo        C+R")) << session.Capture();
  session.SendKeys({"u"});
  ASSERT_TRUE(session.WaitForText("one")) << session.Capture();
  session.Menu("e");
  ASSERT_TRUE(session.WaitForText("Redo        C+R")) << session.Capture();
  session.SendKeys({"e"});  // Redo
  ASSERT_TRUE(session.WaitForGone("one")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("m.qps", "\n")) << session.ReadFile("m.qps");
  session.Quit();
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

  // The first ESC ends the selection of the match and the marks of the
  // others; the menu is the next.
  session.SendKeys({"Escape"});
  session.Menu("e");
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
  ASSERT_TRUE(session.WaitForGone("Not found")) << session.Capture();
  ASSERT_TRUE(WaitForPosition("5:1")) << session.Capture();

  session.SendKeys({"C-g"});
  ASSERT_TRUE(session.WaitForText("Line number:")) << session.Capture();
  session.SendText("2");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForPosition("2:1")) << session.Capture();
  session.Quit();
}

// The x to find stands at 1:1, 1:6 and 2:6. Answering y, n, y replaces the first and the third, so
// the count shown is 2 and the middle one stays for the second Replace.
TEST_F(UndoFindTest, ReplaceThroughTheMenuAndTheKeys) {
  session.WriteFile("r.qps", "x := x + 1;\ny := x;\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"r.qps"})));
  ASSERT_TRUE(session.WaitForText("y := x;")) << session.Capture();
  session.Menu("e");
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
  // The match was at column 6; "count" is four letters longer than "x", which moves it to column
  // 10.
  ASSERT_TRUE(WaitForPosition("1:10")) << session.Capture();  // the next one, after the replacement
  session.SendKeys({"n"});
  ASSERT_TRUE(WaitForPosition("2:6")) << session.Capture();
  session.SendKeys({"y"});
  ASSERT_TRUE(session.WaitForText("2 matches replaced")) << session.Capture();
  // Enter closes the message first, so that F2 reaches the editor.
  session.SendKeys({"Enter", "F2"});
  ASSERT_TRUE(session.WaitForFile("r.qps", "count := x + 1;\ny := count;\n")) << session.ReadFile("r.qps");

  // The keys: the text and the replacement offered again, A for all.
  session.SendKeys({"C-e"});
  ASSERT_TRUE(session.WaitForText("Text to find:")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Replace with:")) << session.Capture();
  // Empties the offered "count", so that the replacement is just n.
  session.SendKeys({"C-y"});
  session.SendText("n");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Replace this one?")) << session.Capture();
  session.SendKeys({"a"});
  // Only the x passed over with n is left, so A finds one match.
  ASSERT_TRUE(session.WaitForText("1 match replaced")) << session.Capture();
  session.SendKeys({"Enter", "F2"});
  ASSERT_TRUE(session.WaitForFile("r.qps", "count := n + 1;\ny := count;\n")) << session.ReadFile("r.qps");

  // One Replace, one undo step.
  session.SendKeys({"C-z", "F2"});
  // The undo takes back the second Replace only; the two replacements of the first one stay.
  ASSERT_TRUE(session.WaitForFile("r.qps", "count := x + 1;\ny := count;\n")) << session.ReadFile("r.qps");
  session.Quit();
}

}  // namespace
}  // namespace qide::e2e
