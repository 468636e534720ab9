// Help and the check while typing in the real IDE: F1 on copy, the index
// and its search, and the error mark that comes and goes while the file on
// disk stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace qide::e2e {
namespace {

// The background colour (SGR 40..47, 49 or 0: -1) of the cell in column
// `col` (1-based) of a row captured with its escapes.
int BackgroundAt(const std::string& row, int col) {
  int background = -1;
  int column = 0;
  for (size_t i = 0; i < row.size(); ++i) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      const size_t end = row.find('m', i);
      if (end == std::string::npos) {
        break;
      }
      const std::string params = row.substr(i + 2, end - i - 2);
      size_t from = 0;
      for (;;) {
        const size_t semi = std::min(params.find(';', from), params.size());
        const int p = semi > from ? std::stoi(params.substr(from, semi - from)) : 0;
        if (p == 0 || p == 49) {
          background = -1;
        } else if (p >= 40 && p <= 47) {
          background = p;
        }
        if (semi == params.size()) {
          break;
        }
        from = semi + 1;
      }
      i = end;
      continue;
    }
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80 && ++column == col) {
      return background;
    }
  }
  return -2;  // no such column
}

constexpr int kRed = 41;

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux or the qide binary is missing";
    }
  }
  void StartOn(const std::string& source) {
    session.WriteFile("prog.qps", source);
    ASSERT_TRUE(session.Start(SessionOptions().Args({"prog.qps"})));
    ASSERT_TRUE(session.WaitForText("prog.qps [1]")) << session.Capture();
  }
  // ESC, and once the bar shows, the menu's letter.
  void Menu(const std::string& letter) {
    session.SendKeys({"Escape"});
    ASSERT_TRUE(session.WaitForText("File related options")) << session.Capture();
    session.SendKeys({letter});
  }
  bool WaitForGone(const std::string& text) {
    return session.WaitFor([&](const std::vector<std::string>& lines) { return !Contains(lines, text); });
  }
  // Whether the text area holds a cell in the mark's colour.
  static bool AnyMark(const std::vector<std::string>& coloured) {
    for (size_t y = 1; y + 2 < coloured.size(); ++y) {
      for (int x = 2; x <= 78; ++x) {
        if (BackgroundAt(coloured[y], x) == kRed) {
          return true;
        }
      }
    }
    return false;
  }

  TmuxSession session;
};

TEST_F(HelpTest, F1OnCopy) {
  StartOn("begin\n  writeln(copy('abc', 1, 2));\nend.\n");
  session.SendKeys({"Down"});
  for (int i = 0; i < 11; ++i) {
    session.SendKeys({"Right"});  // onto the o of copy
  }
  ASSERT_TRUE(session.WaitForText("\u2550\u2550\u2550\u2550\u25502:12")) << session.Capture();
  session.SendKeys({"F1"});
  ASSERT_TRUE(session.WaitForText("copy(string, longint, longint): string")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), "Built-in function, identifier number 12")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), " Help: copy ")) << session.Capture();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForGone("identifier number 12")) << session.Capture();
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);
}

TEST_F(HelpTest, TheIndexFindsANameByTypingAndInsertsIt) {
  StartOn("begin\n  writeln(\nend.\n");
  session.SendKeys({"Down", "End"});
  Menu("H");
  ASSERT_TRUE(session.WaitForText("Help on Help")) << session.Capture();
  session.SendKeys({"I"});
  ASSERT_TRUE(session.WaitForText(" Help Index ")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("abs(longint): longint")) << session.Capture();
  session.SendText("copy");
  // The search shows on the frame, and the status line tells the number
  // of the entry it found.
  ASSERT_TRUE(session.WaitForText("[COPY]")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Built-in function, identifier number 12")) << session.Capture();
  session.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForGone(" Help Index ")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("writeln(copy")) << session.Capture();
  ASSERT_TRUE(session.WaitForText("Modified")) << session.Capture();
  session.SendKeys({"C-z"});  // undone like typing
  ASSERT_TRUE(WaitForGone("writeln(copy")) << session.Capture();
  session.SendKeys({"M-x"});
  EXPECT_EQ(session.WaitForExit(), 0);  // back as loaded: nothing to save
}

TEST_F(HelpTest, TheErrorMarkComesAndGoesAndTheFileStaysAsItWas) {
  const std::string source = "begin\nend.\n";
  StartOn(source);
  const std::string path = session.Dir() + "/prog.qps";
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  session.SendKeys({"End", "Enter"});
  session.SendText("headlin := 1;");
  // After the pause the status line tells the error, and the character
  // after the name (where the compiler found it) is marked.
  ASSERT_TRUE(session.WaitForText("2:8 Unknown identifier: headlin")) << session.Capture();
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) {
    const std::vector<std::string> coloured = session.Lines(true);
    return coloured.size() > 2 && BackgroundAt(coloured[2], 9) == kRed;
  })) << session.Capture(true);

  session.SendKeys({"C-y"});  // the line goes: the next check clears the mark
  ASSERT_TRUE(WaitForGone("Unknown identifier")) << session.Capture();
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>&) { return !AnyMark(session.Lines(true)); }))
      << session.Capture(true);

  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(session.ReadFile("prog.qps"), source);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_FALSE(session.FileExists("prog.qpx"));

  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitForText("Save file?")) << session.Capture();
  session.SendKeys({"n"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("prog.qps"), source);
}

}  // namespace
}  // namespace qide::e2e
