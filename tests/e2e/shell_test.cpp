// The IDE's shell seen from outside: desktop, status line, settings, quit,
// and the ways it ends by itself.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/captured_cells.h"
#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

const std::string kShade = "\u2591";     // code page 437's 176 on a UTF-8 terminal
const std::string kVertical = "\u2502";  // 179

// Takes off trailing blanks only, so the leading space of a status line stays. An empty or
// all-blank string comes back empty.
std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') {
    s.pop_back();
  }
  return s;
}

// The fixed parts take 25 columns: 13 for the name, 1 for each of the two lines and 10 for the
// menu hint. At 80 columns the gap is 55 blanks. `cols` must be at least 25, since a negative gap
// would turn into a huge `size_t`; the 20-column test spells out its own line instead.
std::string StatusLine(int cols) {
  return " QIDE v2.0.0 " + kVertical + std::string(static_cast<size_t>(cols - 25), ' ') + kVertical +
         " ESC/Menu ";
}

using ShellTest = SessionTest;

// A failed ASSERT here leaves only this helper, and the calling test runs on. A caller that goes
// on to index rows must therefore check their number itself.
void ExpectDesktop(const TmuxSession& session, int cols, int rows) {
  ASSERT_TRUE(session.WaitForText("ESC/Menu")) << session.Capture();
  const auto lines = session.Lines();
  // Has to come before the loop, which indexes `lines` up to `rows - 1`.
  ASSERT_EQ(lines.size(), static_cast<size_t>(rows)) << session.Capture();
  for (int y = 0; y < rows - 1; ++y) {
    // The shade is three bytes in UTF-8, so the row is built by repeating a string, not a char.
    EXPECT_EQ(lines[y], Repeat(kShade, cols)) << "row " << y + 1;
  }
  // The expected text ends in a blank, but the captured row is compared without trailing blanks.
  EXPECT_EQ(lines[rows - 1], RightTrimmed(StatusLine(cols)));
}

TEST_F(ShellTest, DesktopAndStatusLineAt80x25) {
  ASSERT_TRUE(session.Start(SessionOptions().Size(80, 25)));
  ExpectDesktop(session, 80, 25);
  // The colours: dark grey for the pattern, black on light grey for the status line.
  const std::string coloured = session.Capture(true);
  const auto rows = CapturedRows(coloured);
  ASSERT_EQ(rows.size(), 25u) << coloured;
  const auto& pattern = rows[0];
  ASSERT_EQ(pattern.size(), 80u) << coloured;
  for (const CapturedCell& c : pattern) {
    EXPECT_EQ(c.glyph, kShade);
    // The low four bits are the foreground and the high ones the background: 8 on 0 is dark grey
    // on black.
    EXPECT_EQ(c.attr, 0x08);
  }
  const auto& status = rows[24];
  ASSERT_GE(status.size(), 13u) << coloured;
  for (size_t x = 0; x < 13; ++x) {
    // Only the background is compared over the 13 columns of the name field; the Q below stands
    // for the foreground too.
    EXPECT_EQ(status[x].attr & 0xF0, 0x70) << "column " << x + 1;
  }
  EXPECT_EQ(status[1].glyph, "Q");
  EXPECT_EQ(status[1].attr, 0x70);
}

TEST_F(ShellTest, DesktopAndStatusLineAt132x43) {
  ASSERT_TRUE(session.Start(SessionOptions().Size(132, 43)));
  ExpectDesktop(session, 132, 43);
}

TEST_F(ShellTest, TinyTerminalShowsAClippedDesktopAndQuits) {
  ASSERT_TRUE(session.Start(SessionOptions().Size(20, 6)));
  ASSERT_TRUE(session.WaitForText(" QIDE v2.0.0 ")) << session.Capture();
  const auto lines = session.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], Repeat(kShade, 20));
  // Here the gap is gone and the row is cut at the edge: 13 + 1 + 1 columns leave 5 of the 20 for
  // the hint.
  EXPECT_EQ(lines[5], " QIDE v2.0.0 " + kVertical + kVertical + " ESC/");
  session.Quit();
}

TEST_F(ShellTest, CodePage437TurnsTheTranslationOff) {
  session.WriteFile("qide.ini", "[General]\ncodepage=cp437\n");
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu")) << session.Capture();
  // The single bytes are no UTF-8: the pane shows no shade and no line.
  const std::string screen = session.Capture();
  // Finding nothing means something only because the wait above has seen the status line drawn; a
  // blank pane would pass as well.
  EXPECT_EQ(screen.find(kShade), std::string::npos) << screen;
  EXPECT_EQ(screen.find(kVertical), std::string::npos) << screen;
}

TEST_F(ShellTest, Utf8CodePageKeepsTheTranslation) {
  session.WriteFile("qide.ini", "[General]\ncodepage=utf-8\n");
  ASSERT_TRUE(session.Start());
  ExpectDesktop(session, 80, 25);
}

TEST_F(ShellTest, AltXWritesTheBannerAndGivesTheTerminalBack) {
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  // Raw mode while the IDE runs.
  const std::string running = RunProgram({"stty", "-a", "-F", session.PaneTty()});
  EXPECT_NE(running.find("-icanon"), std::string::npos) << running;
  // The blank after the word keeps `-echo` from matching settings such as `-echonl` or `-echoprt`.
  EXPECT_NE(running.find("-echo "), std::string::npos) << running;
  EXPECT_NE(running.find("-isig"), std::string::npos) << running;
  EXPECT_NE(running.find("-opost"), std::string::npos) << running;

  session.SendKeys({"M-x"});
  ASSERT_EQ(session.WaitForExit(), 0);
  const auto lines = session.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Qorvan Integrated Development Environment v2.0.0");
  EXPECT_EQ(lines[1], "QPL Engine: 11247C");
  EXPECT_EQ(session.ReadFile("stty.after"), session.ReadFile("stty.before"));
  // Two empty strings would also compare equal above, so this makes sure there were settings to
  // compare.
  EXPECT_FALSE(session.ReadFile("stty.before").empty());
}

TEST_F(ShellTest, EndOfInputEndsTheIdeWithAnError) {
  ASSERT_TRUE(session.Start(SessionOptions().Stdin("/dev/null")));
  const auto status = session.WaitForExit();
  // Checked before the dereference below, as the status is empty if no exit was seen.
  ASSERT_TRUE(status.has_value()) << session.Capture();
  EXPECT_NE(*status, 0);
  EXPECT_EQ(session.ReadFile("stty.after"), session.ReadFile("stty.before"));
}

// A signal and the exit status expected after it, by the shell's rule of 128 plus the number: 143
// for SIGTERM, 129 for SIGHUP.
struct SignalCase {
  int signo;
  int status;
};

TEST_F(ShellTest, HangUpAndTerminationTakeTheExitPath) {
  for (const SignalCase c : {SignalCase{SIGTERM, 128 + SIGTERM}, SignalCase{SIGHUP, 128 + SIGHUP}}) {
    // Each signal ends its IDE, so each case needs a session of its own; the fixture's stays
    // unstarted.
    TmuxSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.WaitForText("ESC/Menu"));
    ASSERT_TRUE(s.Signal(c.signo));
    EXPECT_EQ(s.WaitForExit(), c.status) << c.signo;
    // A shell reports the same status for a process the signal simply kills, so it is the restored
    // settings that show the exit path was taken.
    EXPECT_EQ(s.ReadFile("stty.after"), s.ReadFile("stty.before")) << c.signo;
  }
}

TEST_F(ShellTest, KeysWithoutCommandsDoNothing) {
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  // Typing, editing and window keys with no window open leave the desktop.
  session.SendText("hello");
  session.SendKeys({"Enter", "Tab",   "BSpace", "C-k", "C-u", "C-y", "Up",  "Down", "Left", "Right", "Home",
                    "End",   "PPage", "NPage",  "DC",  "F2",  "F4",  "M-1", "M-9",  "F1",   "F5"});
  session.SendKeys({"M-x"});
  // The desktop itself is not looked at: the proof is that Alt-X still quits at once, with no
  // question to answer first.
  ASSERT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.Lines()[0], "Qorvan Integrated Development Environment v2.0.0");
}

}  // namespace
}  // namespace qide::e2e
