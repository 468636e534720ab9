// The everyday keys and the mouse seen from outside: the real qide in tmux
// at the smallest and the largest screen, the keys as tmux sends them, the
// mouse as raw SGR reports.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

// The bytes of a send-keys -H.
std::vector<std::string> Hex(const std::string& bytes) {
  std::vector<std::string> keys = {"-H"};
  for (const unsigned char c : bytes) {
    constexpr char kDigits[] = "0123456789abcdef";
    keys.push_back(std::string{kDigits[c >> 4], kDigits[c & 15]});
  }
  return keys;
}

std::string Sgr(int button, int col, int row, char final_byte) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         final_byte;
}

class KeysAndMouseTest : public TmuxTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void StartOn(const std::string& text) {
    session.WriteFile("k.qps", text);
    const auto [cols, rows] = GetParam();
    ASSERT_TRUE(session.Start(SessionOptions().Size(cols, rows).Args({"k.qps"})));
    ASSERT_TRUE(session.WaitForText("k.qps [1]")) << session.Capture();
  }
  // The position field on the frame's last row, between its double lines.
  bool WaitForPosition(const std::string& line_column) {
    const std::string frame = "\u2550";
    return session.WaitFor([&](const std::vector<std::string>& lines) {
      return lines.size() >= 2 &&
             lines[lines.size() - 2].find(frame + line_column + frame) != std::string::npos;
    });
  }
  void Mouse(const std::string& reports) const { session.SendKeys(Hex(reports)); }

  TmuxSession session;
};

const std::string kProgram = "program p;\nbegin\n  total := count + 12;\nend.\n";

// Ctrl-S and Ctrl-Q reach the IDE as keys (flow control is off), and the
// movement and line keys do what they say.
TEST_P(KeysAndMouseTest, TheEverydayKeys) {
  StartOn(kProgram);
  session.SendKeys({"C-End"});
  ASSERT_TRUE(WaitForPosition("4:5")) << session.Capture();
  session.SendKeys({"C-Home", "Down", "Down", "C-Right", "C-Right"});
  ASSERT_TRUE(WaitForPosition("3:12")) << session.Capture();
  session.SendKeys({"C-w"});  // the word before the cursor, and the blanks and ":=" after it
  ASSERT_TRUE(session.WaitForText("  count + 12;")) << session.Capture();
  session.SendKeys({"M-Up"});  // the line goes up, the cursor with it
  ASSERT_TRUE(WaitForPosition("2:3")) << session.Capture();
  session.SendKeys({"IC"});
  ASSERT_TRUE(session.WaitForText("Overwrite")) << session.Capture();
  session.SendText("X");
  // Ctrl-Delete from the last word: up to the end of the line.
  session.SendKeys({"IC", "C-d", "End", "C-Left", "C-DC"});
  session.SendKeys({"C-s"});
  ASSERT_TRUE(session.WaitForFile("k.qps", "program p;\n  Xount + 12;\n  Xount + \nbegin\nend.\n"))
      << session.ReadFile("k.qps") << session.Capture();
  session.SendKeys({"C-q"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
}

// Up and Down keep the column across a shorter line.
TEST_P(KeysAndMouseTest, UpAndDownKeepTheColumn) {
  StartOn("  writeln('a longer line');\nbegin\n  writeln('another line');\n");
  session.SendKeys({"End", "Left", "Left"});
  ASSERT_TRUE(WaitForPosition("1:26")) << session.Capture();
  session.SendKeys({"Down"});
  ASSERT_TRUE(WaitForPosition("2:6")) << session.Capture();
  session.SendKeys({"Down"});
  ASSERT_TRUE(WaitForPosition("3:26")) << session.Capture();
  session.Quit();
}

// A click puts the cursor there, a drag selects what Ctrl-C then copies to
// the terminal's clipboard, a double click selects a word, and a click on
// ESC/Menu opens the bar.
TEST_P(KeysAndMouseTest, ClickDragAndDoubleClick) {
  StartOn(kProgram);
  const auto [cols, rows] = GetParam();
  Mouse(Sgr(0, 10, 4, 'M') + Sgr(0, 10, 4, 'm'));
  ASSERT_TRUE(WaitForPosition("3:9")) << session.Capture();
  Mouse(Sgr(0, 30, 2, 'M') + Sgr(0, 30, 2, 'm'));  // past the end of the line
  ASSERT_TRUE(WaitForPosition("1:11")) << session.Capture();
  Mouse(Sgr(0, 2, 2, 'M') + Sgr(32, 5, 2, 'M') + Sgr(32, 9, 2, 'M') + Sgr(0, 9, 2, 'm'));
  session.SendKeys({"C-c"});
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) { return session.Buffer() == "program"; }))
      << session.Buffer();
  // The whole word under a double click, a number too.
  Mouse(Sgr(0, 21, 4, 'M') + Sgr(0, 21, 4, 'm') + Sgr(0, 21, 4, 'M') + Sgr(0, 21, 4, 'm'));
  session.SendKeys({"C-c"});
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) { return session.Buffer() == "12"; }))
      << session.Buffer();
  Mouse(Sgr(0, cols - 3, rows, 'M') + Sgr(0, cols - 3, rows, 'm'));
  ASSERT_TRUE(session.WaitForText("File related options")) << session.Capture();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForGone("File related options")) << session.Capture();
  EXPECT_EQ(session.ReadFile("k.qps"), kProgram);  // nothing of it typed
  session.Quit();
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeysAndMouseTest, ::testing::Values(std::pair{80, 25}, std::pair{160, 60}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace qide::e2e
