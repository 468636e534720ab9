// The everyday movement keys, as a terminal sends them, through the main
// loop's key dispatch: word moves, the ends of the text, and the column Up
// and Down keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/editing.h"
#include "app/editor/editor_harness.h"
#include "app/editor/words.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

const std::string kCtrlLeftKey = "\x1b[1;5D";
const std::string kCtrlRightKey = "\x1b[1;5C";
const std::string kCtrlHomeKey = "\x1b[1;5H";
const std::string kCtrlEndKey = "\x1b[1;5F";

struct MoveCase {
  const char* name;
  std::vector<std::string> lines;
  TTextPos from;
  std::string keys;
  TTextPos to;
};

TEST(Movement, WordsAndTheEndsOfTheText) {
  const std::vector<std::string> prog = {"  x := foo(12, $1F) + 3.5;  // total", "", "end."};
  const MoveCase cases[] = {
      {"Ctrl-Right goes to the start of the next word", prog, {1, 1}, kCtrlRightKey, {1, 3}},
      {"operators and brackets are passed over", prog, {1, 3}, kCtrlRightKey, {1, 8}},
      {"numbers are words", prog, {1, 8}, kCtrlRightKey + kCtrlRightKey, {1, 16}},
      {"a decimal number is one word; no word in a comment; then the end of the line",
       prog,
       {1, 16},
       kCtrlRightKey + kCtrlRightKey,
       {1, 37}},
      {"at the end of a line: the next line's first word", prog, {1, 37}, kCtrlRightKey, {2, 1}},
      {"an empty line, then the word of the next", prog, {2, 1}, kCtrlRightKey, {3, 1}},
      {"on the last line's end Ctrl-Right stays", prog, {3, 5}, kCtrlRightKey, {3, 5}},
      {"Ctrl-Left from inside a word goes to its start", prog, {1, 10}, kCtrlLeftKey, {1, 8}},
      {"Ctrl-Left from a word's start goes to the word before", prog, {1, 8}, kCtrlLeftKey, {1, 3}},
      {"before the first word: the start of the line", prog, {1, 3}, kCtrlLeftKey, {1, 1}},
      {"at the start of a line: the end of the line above", prog, {3, 1}, kCtrlLeftKey, {2, 1}},
      {"and on again to the last word above",
       prog,
       {3, 1},
       kCtrlLeftKey + kCtrlLeftKey + kCtrlLeftKey,
       {1, 23}},
      {"on the first place Ctrl-Left stays", prog, {1, 1}, kCtrlLeftKey, {1, 1}},
      {"the keys as they arrive raw", prog, {1, 1}, kCtrlRight + kCtrlRight + kCtrlLeft, {1, 3}},
      {"Ctrl-Home", prog, {3, 3}, kCtrlHomeKey, {1, 1}},
      {"Ctrl-End", prog, {1, 3}, kCtrlEndKey, {3, 5}},
      {"Ctrl-Home and Ctrl-End as rxvt sends them", prog, {1, 3}, "\x1b[8^", {3, 5}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.AddWindow(c.lines);
    ShowCursorAt(*h.ide, c.from, true);
    h.Run(c.keys);
    EXPECT_EQ(CursorPlace(h.W()), c.to);
    EXPECT_FALSE(h.W().Modified);
  }
}

// Far off the view, the ends of the text scroll it there and back, and the
// screen shows the line the cursor is on.
TEST(Movement, TheEndsOfALongTextScrollTheView) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 500; ++i) {
    lines.push_back("line " + std::to_string(i));
  }
  EditorHarness h;
  h.AddWindow(lines);
  h.Feed(kCtrlEndKey);
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{500, 9}));
  EXPECT_EQ(h.Text(2, h.W().CurRow + 1, 8), "line 500");
  EXPECT_EQ(h.screen.CursorCol, 10);
  h.Feed(kCtrlHomeKey);
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{1, 1}));
  EXPECT_EQ(h.W().TopLine, 1);
  EXPECT_EQ(h.Text(2, 2, 6), "line 1");
}

// The case: from column 21 of line 12, Up Up across the short
// `begin` line and Down Down come back to column 21.
TEST(Movement, UpAndDownKeepTheColumnAcrossShorterLines) {
  std::vector<std::string> lines(20, "    writeln('a longer line here');");
  lines[10] = "begin";
  EditorHarness h;
  h.AddWindow(lines);
  ShowCursorAt(*h.ide, {12, 21}, true);
  h.Feed(kUp);
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{11, 6}));
  h.Feed(kUp);
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{10, 21}));
  h.Feed(kDown + kDown);
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{12, 21}));
  EXPECT_EQ(h.screen.CursorCol, 22);  // the screen's cursor is there too
}

// Word spans as double clicks and word deletion use them.
TEST(Movement, TheWordUnderAPlace) {
  const std::string row = "if count1 > 10 then x.y";
  const struct {
    size_t at;
    TRowWord word;
  } cases[] = {
      {0, {0, 2}},    {1, {0, 2}},    {2, {0, 2}},  // at a word's end: that word
      {3, {3, 9}},    {8, {3, 9}},    {10, {10, 10}}, {12, {12, 14}}, {20, {20, 21}},
      {21, {20, 21}}, {22, {22, 23}}, {23, {22, 23}}, {30, {30, 30}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordAt(row, c.at), c.word) << c.at;
  }
}

}  // namespace
}  // namespace qide
