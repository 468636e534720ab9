// qide's command line: --help and --version print and end without touching
// the terminal; an unknown option is a usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace qide::e2e {
namespace {

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "the qide binary is missing";
  }
  const struct {
    const char* option;
    int status;
    std::vector<std::string> shown;  // on standard output
  } cases[] = {
      {"--version", 0, {"QIDE 2.0.0\nQPL Engine: 11247C\n"}},
      {"--help", 0, {"usage: qide [FILE...]\n", "  Ctrl-Z ", "undo the last change", "  Alt-X "}},
      {"--bogus", 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    int status = -1;
    // Standard input and output are no terminal here: nothing is needed of one.
    const std::string out = RunProgram({QidePath(), c.option}, &status);
    EXPECT_EQ(status, c.status);
    for (const std::string& text : c.shown) {
      EXPECT_NE(out.find(text), std::string::npos) << out;
    }
    if (c.shown.empty()) {
      EXPECT_EQ(out, "");  // the complaint goes to standard error
    }
  }
}

TEST(CommandLine, VersionInAPaneLeavesTheTerminalAsItWas) {
  if (!TmuxSession::Available()) {
    GTEST_SKIP() << "tmux or the qide binary is missing";
  }
  TmuxSession session;
  ASSERT_TRUE(session.Start(SessionOptions().Args({"--version"})));
  EXPECT_EQ(session.WaitForExit(), 0);
  const auto lines = session.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "QIDE 2.0.0");
  EXPECT_EQ(lines[1], "QPL Engine: 11247C");
  EXPECT_FALSE(Contains(lines, "ESC/Menu"));  // no desktop was ever drawn
  EXPECT_EQ(session.ReadFile("stty.after"), session.ReadFile("stty.before"));
}

}  // namespace
}  // namespace qide::e2e
