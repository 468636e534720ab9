// The clipboard seen from outside: a copy in qide reaches the terminal's
// clipboard (tmux's paste buffer, with set-clipboard on) through OSC 52, and
// a paste in the terminal arrives as one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

class ClipboardTest : public SessionTest {
 protected:
  bool WaitForBuffer(const std::string& text) {
    return session.WaitFor([&](const std::vector<std::string>&) { return session.Buffer() == text; });
  }
};

TEST_F(ClipboardTest, ACopyIsInTheTerminalsClipboard) {
  // Code page 437's e with acute (0x82) reaches the clipboard as UTF-8.
  session.WriteFile("c.qps", "begin\n  writeln('caf\x82');\nend.\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"c.qps"})));
  ASSERT_TRUE(session.WaitForText("writeln")) << session.Capture();
  session.SendKeys({"C-a", "C-c"});
  ASSERT_TRUE(WaitForBuffer("begin\n  writeln('caf\u00e9');\nend.")) << session.Buffer();
  // Without a selection the current line goes, with its line break.
  session.SendKeys({"Up", "C-c"});
  ASSERT_TRUE(WaitForBuffer("  writeln('caf\u00e9');\n")) << session.Buffer();
  // Ctrl-C is a key, not a signal: qide is still there, unchanged.
  ASSERT_TRUE(session.WaitForText("c.qps [1]")) << session.Capture();
  session.SendKeys({"C-x", "Up", "C-v"});
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("c.qps", "  writeln('caf\x82');\nbegin\nend.\n"))
      << session.ReadFile("c.qps");
  session.Quit();
}

TEST_F(ClipboardTest, APasteInTheTerminalIsOneUndoStep) {
  session.WriteFile("p.qps", "begin\nend.\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"p.qps"})));
  ASSERT_TRUE(session.WaitForText("p.qps [1]")) << session.Capture();
  session.SendKeys({"End"});
  session.Paste("\n  a := 1;\n  b := 2;\n  c := 3");
  ASSERT_TRUE(session.WaitForText("c := 3")) << session.Capture();
  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitForGone("a := 1;")) << session.Capture();
  ASSERT_TRUE(session.WaitForGone("Modified")) << session.Capture();
  session.Quit();
}

}  // namespace
}  // namespace qide::e2e
