// The IDE and the terminal seen from outside: key sequences the decoder
// does not know or that arrive split, bracketed paste, mouse and resize
// reports, and the terminal given back on every way out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

// "1b 5b 42": the bytes of a send-keys -H.
std::vector<std::string> Hex(const std::string& bytes) {
  std::vector<std::string> keys = {"-H"};
  std::string word;
  for (const char c : bytes + " ") {
    if (c == ' ') {
      if (!word.empty()) {
        keys.push_back(word);
      }
      word.clear();
    } else {
      word += c;
    }
  }
  return keys;
}

const std::string kDownHex = "1b 5b 42";
const std::string kTwoLines = "one\ntwo\n";

class TerminalTest : public TmuxTest {
 protected:
  // qide on a.qps holding kTwoLines, ready for keys.
  void StartOnTwoLines(TmuxSession& s) {
    s.WriteFile("a.qps", kTwoLines);
    ASSERT_TRUE(s.Start(SessionOptions().Args({"a.qps"})));
    ASSERT_TRUE(s.WaitForText("two")) << s.Capture();
  }

  static bool NoTemporaryFiles(const TmuxSession& s) {
    for (const auto& entry : std::filesystem::directory_iterator(s.Dir())) {
      if (entry.path().filename().string().find(".qide-") != std::string::npos) {
        return false;
      }
    }
    return true;
  }
};

// ---- key sequences ----

// The reproductions: each of these, then a Down arrow, typed a 'P'
// at 1:1. The Down must move down one line and nothing be typed.
TEST_F(TerminalTest, UnknownSequencesLeaveTheNextKeyAlone) {
  const struct {
    const char* hex;
    const char* saved;
  } cases[] = {
      {"1b 4f 7a", "one\nZtwo\n"},     // ESC O z
      {"1b 5b 5b", "one\nZtwo\n"},     // ESC [ [
      {"1b 5b 31", "one\nZtwo\n"},     // ESC [ 1
      {"1b 4f", "one\nZtwo\n"},        // ESC O
      {"1b 5b", "one\nZtwo\n"},        // ESC [
      {"1b 5b 32 78", "one\nZtwo\n"},  // ESC [ 2 x
      // ESC [ 1 x is the sequence; the '~' after its final byte is typed.
      {"1b 5b 31 78 7e", "~one\ntZwo\n"},
  };
  for (const auto& c : cases) {
    TmuxSession s;
    StartOnTwoLines(s);
    s.SendKeys(Hex(c.hex));
    s.SendKeys(Hex(kDownHex));
    EXPECT_EQ(s.TypeZAndSave("a.qps"), c.saved) << c.hex << "\n" << s.Capture();
    s.SendKeys({"M-x"});
    EXPECT_EQ(s.WaitForExit(), 0) << c.hex;
  }
}

// A Down or Right arrow split in two, as a slow link delivers it: either the
// arrow (the rest came within the wait) or nothing (it came later and was
// dropped with it), never F8 or F9.
TEST_F(TerminalTest, SplitArrowsNeverStartACommand) {
  const struct {
    const char* first;
    const char* rest;
    std::vector<std::string> saved;
  } cases[] = {
      {"1b 5b", "42", {"one\nZtwo\n", "Zone\ntwo\n"}},
      {"1b 5b", "43", {"oZne\ntwo\n", "Zone\ntwo\n"}},
  };
  for (const auto& c : cases) {
    TmuxSession s;
    StartOnTwoLines(s);
    s.SendKeys(Hex(c.first));
    // The split itself, as the issue measured it; nothing waits on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    s.SendKeys(Hex(c.rest));
    const std::string saved = s.TypeZAndSave("a.qps");
    EXPECT_TRUE(saved == c.saved[0] || saved == c.saved[1]) << c.rest << ": " << saved << "\n" << s.Capture();
    EXPECT_FALSE(Contains(s.Lines(), "Compil")) << s.Capture();
    s.Quit();
  }
}

// Mouse reports: the wheel does nothing yet in the editor, and no byte of a
// report is typed.
TEST_F(TerminalTest, MouseReportsTypeNothing) {
  TmuxSession s;
  StartOnTwoLines(s);
  // Asked for at start: button and drag reports, in the SGR form.
  EXPECT_EQ(s.Format("#{mouse_button_flag}#{mouse_sgr_flag}"), "11");
  s.SendKeys(Hex("1b 5b 4d 60 21 21"));              // wheel up
  s.SendKeys(Hex("1b 5b 4d 61 41 42"));              // wheel down, coordinates 'A' 'B'
  s.SendKeys(Hex("1b 5b 4d 20 7a 7a"));              // a click
  s.SendKeys(Hex("1b 5b 3c 36 34 3b 35 3b 35 4d"));  // ESC [ < 64 ; 5 ; 5 M
  EXPECT_EQ(s.TypeZAndSave("a.qps"), "Zone\ntwo\n") << s.Capture();
  s.Quit();
  EXPECT_EQ(s.Format("#{mouse_button_flag}#{mouse_sgr_flag}"), "00");  // given back
}

// ---- bracketed paste ----

TEST_F(TerminalTest, PastedIndentedLinesKeepTheirIndentation) {
  TmuxSession s;
  s.WriteFile("a.qps", "x\n");
  ASSERT_TRUE(s.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(s.WaitForText("x")) << s.Capture();
  s.SendKeys({"End"});
  s.Paste("begin\n  a := 1;\n    b := 2;\nend");
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitForFile("a.qps", "xbegin\n  a := 1;\n    b := 2;\nend\n")) << s.ReadFile("a.qps");
  // Typed, the same lines are indented by the editor as well.
  s.SendKeys({"Enter"});
  s.SendText("  c");
  s.SendKeys({"Enter"});
  s.SendText("d");
  s.SendKeys({"F2"});
  EXPECT_TRUE(s.WaitForFile("a.qps", "xbegin\n  a := 1;\n    b := 2;\nend\n  c\n  d\n"))
      << s.ReadFile("a.qps");
  s.Quit();
}

// A paste never runs a command: Escape and function-key bytes in it are
// dropped, the text arrives.
TEST_F(TerminalTest, APasteHoldingKeySequencesRunsNothing) {
  TmuxSession s;
  StartOnTwoLines(s);
  s.Paste("a\x1bxb\x1b[19~c\x0b");
  EXPECT_EQ(s.TypeZAndSave("a.qps"), "axbcZone\ntwo\n") << s.Capture();
  s.Quit();
}

// ---- resize ----

TEST_F(TerminalTest, AResizeTypesNothingAndDialogsCarryOn) {
  TmuxSession s;
  StartOnTwoLines(s);
  s.Resize(100, 30);
  s.SendKeys({"F3"});
  ASSERT_TRUE(s.WaitForText("Open a file")) << s.Capture();
  s.Resize(90, 28);
  s.SendKeys({"Escape"});
  s.Resize(80, 25);
  EXPECT_EQ(s.TypeZAndSave("a.qps"), "Zone\ntwo\n") << s.Capture();
  s.Quit();
}

// ---- the terminal given back ----

// After qide ends, a paste shows in the pane as plain text: bracketed paste
// is off again (with it on, the markers would be echoed).
void ExpectModesGivenBack(const TmuxSession& s) {
  EXPECT_EQ(s.ReadFile("stty.after"), s.ReadFile("stty.before"));
  EXPECT_EQ(s.Format("#{mouse_standard_flag}"), "0");
  s.Paste("pasted-after");
  EXPECT_TRUE(s.WaitForText("pasted-after")) << s.Capture();
  EXPECT_FALSE(Contains(s.Lines(), "200~")) << s.Capture();
}

TEST_F(TerminalTest, QuitGivesTheModesBack) {
  TmuxSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("ESC/Menu"));
  s.SendKeys({"M-x"});
  ASSERT_EQ(s.WaitForExit(), 0);
  ExpectModesGivenBack(s);
}

TEST_F(TerminalTest, AFatalSignalGivesTheTerminalBackAndEndsWithItsStatus) {
  for (const int signo : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) {
    TmuxSession s;
    ASSERT_TRUE(s.Start(SessionOptions().Before("ulimit -c 0")));  // no core files
    ASSERT_TRUE(s.WaitForText("ESC/Menu"));
    ASSERT_TRUE(s.Signal(signo));
    EXPECT_EQ(s.WaitForExit(), 128 + signo) << signo;
    ExpectModesGivenBack(s);
  }
}

// Signals from outside whose default ends the process: the terminal is
// given back before it ends, and the shell sees the signal's status.
TEST_F(TerminalTest, EverySignalThatEndsTheProcessGivesTheTerminalBack) {
  for (const int signo : {SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGINT, SIGUSR1, SIGALRM, SIGRTMIN}) {
    TmuxSession s;
    ASSERT_TRUE(s.Start(SessionOptions().Before("ulimit -c 0")));
    ASSERT_TRUE(s.WaitForText("ESC/Menu"));
    ASSERT_TRUE(s.Signal(signo));
    EXPECT_EQ(s.WaitForExit(), 128 + signo) << signo;
    ExpectModesGivenBack(s);
  }
}

TEST_F(TerminalTest, HangUpGivesTheModesBack) {
  TmuxSession s;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.WaitForText("ESC/Menu"));
  ASSERT_TRUE(s.Signal(SIGHUP));
  EXPECT_EQ(s.WaitForExit(), 128 + SIGHUP);
  ExpectModesGivenBack(s);
}

// ---- writes that fail ----

// Past the file-size limit the save fails with its reason, and nothing is
// lost: the window stays changed, the file as it was, no temporary file.
TEST_F(TerminalTest, ASaveOverTheFileSizeLimitFailsAndKeepsEverything) {
  TmuxSession s;
  std::string text;
  while (text.size() < 3101) {
    text += "writeln('a line of some length');\n";
  }
  text.resize(3100);
  text += "\n";
  s.WriteFile("p.qps", text);
  ASSERT_TRUE(s.Start(SessionOptions().Args({"p.qps"}).Before("ulimit -f 1")));
  ASSERT_TRUE(s.WaitForText("writeln")) << s.Capture();
  s.SendText("X");
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitForText("p.qps: File too large")) << s.Capture();
  s.SendKeys({"Enter"});
  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitForText("has been changed.  Save file?")) << s.Capture();
  s.SendKeys({"n"});
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(s.ReadFile("p.qps"), text);
  EXPECT_TRUE(NoTemporaryFiles(s));
}

}  // namespace
}  // namespace qide::e2e
