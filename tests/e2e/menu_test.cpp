// The menu bar in the real IDE: File/New, Help/About and the Windows list.
#include <gtest/gtest.h>

#include <string>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

const std::string kVertical = "\u2502";  // 179

using MenuTest = SessionTest;

TEST_F(MenuTest, EscThroughFileNewCreatesAndOpensTheFile) {
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  session.Key("Escape", "File related options");
  session.Key("Down", "Create a new file");
  session.Key("Enter", "File Name:");
  EXPECT_TRUE(Contains(session.Lines(), "new.qps"));
  EXPECT_TRUE(Contains(session.Lines(), " New QPL Program "));
  session.Key("Enter", session.Path("new.qps") + " [1]");
  EXPECT_EQ(session.ReadFile("new.qps"), "// New QPL Program\n");
  const auto lines = session.Lines();
  EXPECT_NE(lines[1].find("// New QPL Program"), std::string::npos) << lines[1];
  EXPECT_FALSE(Contains(lines, "File related options"));  // the bar is gone

  // Again while its window is open: refused, the window keeps its file.
  session.Key("Escape", "File related options");
  session.Key("F", "Create a new file");
  session.Key("N", "File Name:");
  session.Key("Enter", "new.qps is open in window 1.");
  session.Key("Enter", "ESC/Menu");
  ASSERT_TRUE(session.WaitForGone("is open in"));
  EXPECT_FALSE(Contains(session.Lines(), "[2]"));

  // Again with the same name once its window is closed: the question, and No
  // keeps the file as it is.
  session.Key("F4", "ESC/Menu");
  ASSERT_TRUE(session.WaitForGone("[1]"));
  session.WriteFile("new.qps", "precious\n");
  session.Key("Escape", "File related options");
  session.Key("F", "Create a new file");
  session.Key("N", "File Name:");
  session.Key("Enter", "new.qps exists.  Overwrite?");
  session.Key("n", "ESC/Menu");
  ASSERT_TRUE(session.WaitForGone("Overwrite?"));
  EXPECT_EQ(session.ReadFile("new.qps"), "precious\n");
  EXPECT_FALSE(Contains(session.Lines(), "[1]"));
  session.Quit();
}

TEST_F(MenuTest, HelpAbout) {
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  session.Key("Escape", "File related options");
  session.Key("H", "About");
  session.Key("A", "(PRESS A KEY)");
  const auto box = session.Lines();
  EXPECT_TRUE(Contains(box, "QIDE"));
  EXPECT_TRUE(Contains(box, "Version 2.0.0 (QPL v11247C)"));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForGone("PRESS A KEY"));
  EXPECT_FALSE(Contains(session.Lines(), "Help on Help"));
  session.Quit();
}

TEST_F(MenuTest, TheWindowsMenuWithTwoFiles) {
  session.WriteFile("first.qps", "begin end.\n");
  session.WriteFile("qide.ini", "[General]\ntab_spaces=2\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"first.qps"})));
  ASSERT_TRUE(session.WaitForText(session.Path("first.qps") + " [1]"));
  // Options/Editor Options opens the settings file as the second window.
  session.Key("Escape", "File related options");
  session.Key("O", "Editor Options");
  session.Key("E", session.Path("qide.ini") + " [2]");
  EXPECT_TRUE(Contains(session.Lines(), "tab_spaces=2"));

  session.Key("Escape", "File related options");
  session.Key("W", "Unassigned");
  const auto menu = session.Lines();
  EXPECT_TRUE(Contains(menu, " 1 " + kVertical + " " + session.Path("first.qps")));
  EXPECT_TRUE(Contains(menu, " 2 " + kVertical + " " + session.Path("qide.ini")));
  EXPECT_TRUE(Contains(menu, " 3 " + kVertical + " Unassigned"));
  EXPECT_TRUE(Contains(menu, " 0 " + kVertical + " Unassigned"));
  // An unassigned slot keeps the menu; a window's digit shows that window.
  session.SendKeys({"3", "Down"});
  session.Key("Down", "Window not opened");
  session.Key("1", session.Path("first.qps") + " [1]");
  EXPECT_FALSE(Contains(session.Lines(), "Unassigned"));
  EXPECT_TRUE(Contains(session.Lines(), "begin end."));
  session.Quit();
}

}  // namespace
}  // namespace qide::e2e
