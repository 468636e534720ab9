// The editor seen from outside: the real qide in a tmux pane editing real
// files.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

using EditorTest = SessionTest;

// The argument is "prog" without its extension, and the window title shows prog.qps was opened.
// The typed "y := 2" carries no spaces of its own, so the two in the saved file must come from
// Enter repeating the indent of the line above.
TEST_F(EditorTest, OpenTypeIndentAndSave) {
  session.WriteFile("prog.qps", "begin\n  x := 1\nend\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"prog"})));
  ASSERT_TRUE(session.WaitForText(session.Path("prog.qps") + " [1]")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("  x := 1"));
  session.SendKeys({"Down", "End", "Enter"});
  session.SendText("y := 2");
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("prog.qps", "begin\n  x := 1\n  y := 2\nend\n"))
      << session.ReadFile("prog.qps");
  // The position field: line 3, column 9.
  ASSERT_TRUE(session.WaitForText("3:9")) << session.Capture();
  session.Quit();  // nothing left to ask about
}

// A tab in a string constant is kept: one cell, drawn by its code-page
// picture, and saved as the tab it was; the tab outside became spaces.
TEST_F(EditorTest, ATabInAStringIsDrawnByItsPictureAndSavedAsATab) {
  session.WriteFile("tab.qps", "\twriteln('a\tb');\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"tab.qps"})));
  ASSERT_TRUE(session.WaitForText("  writeln('a\u25cbb');")) << session.Capture();
  // The drawn line is 17 cells, so End is column 18 and four Lefts reach column 14, between the
  // tab's picture and the b. Typing X there moves the cursor to 15. Were the tab wider than one
  // cell, these numbers would not hold.
  session.SendKeys({"End", "Left", "Left", "Left", "Left"});
  session.SendText("X");
  ASSERT_TRUE(session.WaitForText("  writeln('a\u25cbXb');")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("1:15")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("tab.qps", "  writeln('a\tXb');\n")) << session.ReadFile("tab.qps");
  session.Quit();
}

// Answering yes does not save at once: a name prompt follows, and Enter accepts the name already
// in it, so the text lands in a.qps itself.
TEST_F(EditorTest, QuitAsksAboutAChangedWindowYesSaves) {
  session.WriteFile("a.qps", "one\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(session.WaitForText("one"));
  session.SendText("new ");
  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitForText(session.Path("a.qps") + " has been changed.  Save file?"))
      << session.Capture();
  session.SendKeys({"y"});
  ASSERT_TRUE(session.WaitForText("File Name:")) << session.Capture();
  session.SendKeys({"Enter"});
  // The file is read only after the exit, when the save can no longer be in progress.
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("a.qps"), "new one\n");
}

// A deliberate no is a normal exit: status 0, the file untouched, and no recovery copy left
// behind, unlike the hang-up test below.
TEST_F(EditorTest, QuitAsksAboutAChangedWindowNoDiscards) {
  session.WriteFile("a.qps", "one\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(session.WaitForText("one"));
  session.SendText("new ");
  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitForText("has been changed.  Save file?")) << session.Capture();
  session.SendKeys({"n"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("a.qps"), "one\n");
  EXPECT_FALSE(session.FileExists("a.qps.save"));
}

TEST_F(EditorTest, CutAndPasteLines) {
  session.WriteFile("c.qps", "1\n2\n3\n4\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"c.qps"})));
  ASSERT_TRUE(session.WaitForText("4")) << session.Capture();
  // Two cuts in a row gather "1" and "2" together and leave the cursor on "3". Down moves to "4",
  // and each C-u inserts both lines above it, so the second paste shows that the first did not
  // empty the buffer.
  session.SendKeys({"C-k", "C-k", "Down", "C-u", "C-u", "F2"});
  ASSERT_TRUE(session.WaitForFile("c.qps", "3\n1\n2\n1\n2\n4\n")) << session.ReadFile("c.qps");
}

TEST_F(EditorTest, TheTwoLoadLimits) {
  // One character over the limit of 254, on the second line, so a valid first line does not let
  // the file through.
  session.WriteFile("long.qps", "ok\n" + std::string(255, 'x') + "\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"long.qps"})));
  ASSERT_TRUE(session.WaitForText("Line length cannot be more than 254 chars")) << session.Capture();
  session.SendKeys({"Enter"});
  // No window: the desktop is back.
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& lines) {
    // An rfind from position 0 is a prefix test: the top row must begin with the desktop's
    // shading. The empty check comes first because lines[0] needs a row to exist.
    return !lines.empty() && lines[0].rfind("\u2591\u2591\u2591", 0) == 0;
  })) << session.Capture();
  session.Quit();

  TmuxSession many;
  std::string text;
  // The "<=" is deliberate: it makes 10001 lines, one more than the limit.
  for (int i = 0; i <= 10000; ++i) {
    text += "x\n";
  }
  many.WriteFile("many.qps", text);
  ASSERT_TRUE(many.Start(SessionOptions().Args({"many.qps"})));
  ASSERT_TRUE(many.WaitForText("File cannot be more than 10000 lines")) << many.Capture();
  many.SendKeys({"Enter"});
  many.Quit();
}

TEST_F(EditorTest, F3ListsADirectoryAndOpensAFileFromIt) {
  std::filesystem::create_directory(session.Path("src"));
  std::filesystem::create_directory(session.Path("src/sub"));
  session.WriteFile("src/alpha.qps", "alpha text\n");
  session.WriteFile("src/beta.qps", "beta text\n");
  // Must stay out of the list: it would make the count "Files (3)".
  session.WriteFile("src/notes.txt", "not listed\n");
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  session.SendKeys({"F3"});
  ASSERT_TRUE(session.WaitForText(" Open a file ")) << session.Capture();
  // Tab to the directories, src is the second after "..".
  session.SendKeys({"Tab", "Down", "Down"});
  session.SendKeys({"Enter"});
  // This name exists only inside src, so seeing it means the list has changed directory. The
  // checks below then share one capture instead of each reading a possibly different screen.
  ASSERT_TRUE(session.WaitForText("beta.qps")) << session.Capture();
  const std::string screen = session.Capture();
  EXPECT_NE(screen.find("alpha.qps"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" sub "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Files (2)"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("notes.txt"), std::string::npos) << screen;
  EXPECT_NE(screen.find(session.Path("src") + "/"), std::string::npos) << screen;
  // Left returns from the directories to the files, where Down moves from alpha.qps to beta.qps.
  session.SendKeys({"Left", "Down", "Enter"});
  ASSERT_TRUE(session.WaitForText(session.Path("src/beta.qps") + " [1]")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("beta text"));
  session.Quit();
}

TEST_F(EditorTest, SavingIntoARemovedDirectoryIsReportedAndKeepsTheChange) {
  std::filesystem::create_directory(session.Path("sub"));
  session.WriteFile("sub/x.qps", "text\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"sub/x.qps"})));
  ASSERT_TRUE(session.WaitForText("text")) << session.Capture();
  // Removed while the file is open, so loading succeeds and only the save can fail.
  std::filesystem::remove_all(session.Path("sub"));
  session.SendText("more ");
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForText("Cannot save sub/x.qps: No such file or directory")) << session.Capture();
  session.SendKeys({"Enter"});
  session.SendKeys({"M-x"});
  // The question shows that the failed save did not clear the changed mark; otherwise quitting
  // would lose the text silently.
  ASSERT_TRUE(session.WaitForText("sub/x.qps has been changed.  Save file?")) << session.Capture();
  session.SendKeys({"n"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(EditorTest, HangUpLeavesARecoveryCopy) {
  session.WriteFile("h.qps", "kept\n");
  session.WriteFile("h.qps.save", "an older copy\n");
  const auto file_time = std::filesystem::last_write_time(session.Path("h.qps"));
  // The copy was written after the file, so without this it would not count as older and could be
  // offered instead of only counted.
  std::filesystem::last_write_time(session.Path("h.qps.save"), file_time - std::chrono::hours(1));
  ASSERT_TRUE(session.Start(SessionOptions().Args({"h.qps"})));
  // The copy is told of, but not offered: it is older than the file.
  ASSERT_TRUE(session.WaitForText("Recovery copies found for h.qps: 1")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("kept")) << session.Capture();
  session.SendText("unsaved ");
  // The signal must not overtake the typing: the recovery copy can hold only what has already
  // reached the editor.
  ASSERT_TRUE(session.WaitForText("unsaved kept"));
  ASSERT_TRUE(session.Signal(SIGHUP));
  // The shell's form for an end by signal: SIGHUP is 1, so the status is 129.
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_EQ(session.ReadFile("h.qps"), "kept\n");
  EXPECT_EQ(session.ReadFile("h.qps.save"), "an older copy\n");
  // The name h.qps.save is taken, so the new copy gets a numbered one and the older copy survives.
  EXPECT_EQ(session.ReadFile("h.qps.save.1"), "unsaved kept\n");
}

}  // namespace
}  // namespace qide::e2e
