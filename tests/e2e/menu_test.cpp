// The menu bar in the real IDE: File/New, Help/About and the Windows list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace qide::e2e {
namespace {

const std::string kVertical = "\u2502";  // 179

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux or the qide binary is missing";
    }
    dir = std::filesystem::canonical(session.Dir()).string();
  }

  // One key, then the screen that shows it has been taken: a lone ESC must
  // not run into the next key's sequence.
  void Key(const std::string& key, const std::string& then) {
    session.SendKeys({key});
    ASSERT_TRUE(session.WaitForText(then)) << key << " did not show " << then << "\n" << session.Capture();
  }

  TmuxSession session;
  std::string dir;
};

TEST_F(MenuTest, EscThroughFileNewCreatesAndOpensTheFile) {
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  Key("Escape", "File related options");
  Key("Down", "Create a new file");
  Key("Enter", "File Name:");
  EXPECT_TRUE(Contains(session.Lines(), "new.qps"));
  EXPECT_TRUE(Contains(session.Lines(), " New QPL Program "));
  Key("Enter", dir + "/new.qps [1]");
  EXPECT_EQ(session.ReadFile("new.qps"), "// New QPL Program\n");
  const auto lines = session.Lines();
  EXPECT_NE(lines[1].find("// New QPL Program"), std::string::npos) << lines[1];
  EXPECT_FALSE(Contains(lines, "File related options"));  // the bar is gone

  // Again while its window is open: refused, the window keeps its file.
  Key("Escape", "File related options");
  Key("F", "Create a new file");
  Key("N", "File Name:");
  Key("Enter", "new.qps is open in window 1.");
  Key("Enter", "ESC/Menu");
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& l) { return !Contains(l, "is open in"); }));
  EXPECT_FALSE(Contains(session.Lines(), "[2]"));

  // Again with the same name once its window is closed: the question, and No
  // keeps the file as it is.
  Key("F4", "ESC/Menu");
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& l) { return !Contains(l, "[1]"); }));
  session.WriteFile("new.qps", "precious\n");
  Key("Escape", "File related options");
  Key("F", "Create a new file");
  Key("N", "File Name:");
  Key("Enter", "new.qps exists.  Overwrite?");
  Key("n", "ESC/Menu");
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& l) { return !Contains(l, "Overwrite?"); }));
  EXPECT_EQ(session.ReadFile("new.qps"), "precious\n");
  EXPECT_FALSE(Contains(session.Lines(), "[1]"));
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(MenuTest, HelpAbout) {
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  Key("Escape", "File related options");
  Key("H", "About");
  Key("A", "(PRESS A KEY)");
  const auto box = session.Lines();
  EXPECT_TRUE(Contains(box, "QIDE"));
  EXPECT_TRUE(Contains(box, "Version 2.0.0 (QPL v11247C)"));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& l) { return !Contains(l, "PRESS A KEY"); }));
  EXPECT_FALSE(Contains(session.Lines(), "Help on Help"));
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(MenuTest, TheWindowsMenuWithTwoFiles) {
  session.WriteFile("first.qps", "begin end.\n");
  session.WriteFile("qide.ini", "[General]\ntab_spaces=2\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"first.qps"})));
  ASSERT_TRUE(session.WaitForText(dir + "/first.qps [1]"));
  // Options/Editor Options opens the settings file as the second window.
  Key("Escape", "File related options");
  Key("O", "Editor Options");
  Key("E", dir + "/qide.ini [2]");
  EXPECT_TRUE(Contains(session.Lines(), "tab_spaces=2"));

  Key("Escape", "File related options");
  Key("W", "Unassigned");
  const auto menu = session.Lines();
  EXPECT_TRUE(Contains(menu, " 1 " + kVertical + " " + dir + "/first.qps"));
  EXPECT_TRUE(Contains(menu, " 2 " + kVertical + " " + dir + "/qide.ini"));
  EXPECT_TRUE(Contains(menu, " 3 " + kVertical + " Unassigned"));
  EXPECT_TRUE(Contains(menu, " 0 " + kVertical + " Unassigned"));
  // An unassigned slot keeps the menu; a window's digit shows that window.
  session.SendKeys({"3", "Down"});
  Key("Down", "Window not opened");
  Key("1", dir + "/first.qps [1]");
  EXPECT_FALSE(Contains(session.Lines(), "Unassigned"));
  EXPECT_TRUE(Contains(session.Lines(), "begin end."));
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
}  // namespace qide::e2e
