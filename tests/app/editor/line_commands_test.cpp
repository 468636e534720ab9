// Word deletion, moving lines and duplicating, through the main loop's key
// dispatch as a terminal sends the keys; each is one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/editor/selection.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

const std::string kCtrlBackspace = Ext(182);
// A control key arrives as its letter's place in the alphabet: W is the 23rd, 0x17, and D further
// down the 4th, 0x04.
const std::string kCtrlW = "\x17";
// In the xterm form the number after the semicolon is one plus the modifiers: 5 is Ctrl (1 + 4),
// and 3 in the two Alt keys below is Alt (1 + 2).
const std::string kCtrlDeleteKey = "\x1b[3;5~";
const std::string kAltUp = "\x1b[1;3A";
const std::string kAltDown = "\x1b[1;3B";
const std::string kCtrlD = "\x04";

using Lines = std::vector<std::string>;

// Places are {line, column}, both counted from 1. `from` is where the cursor starts and also where
// the undo must put it back; `cursor` is where the keys leave it.
struct LineCase {
  const char* name;
  Lines lines;
  TTextPos from;
  // The selection's other end, with `from` as the cursor's end; empty means nothing is selected.
  std::optional<TTextPos> anchor;
  std::string keys;
  Lines expect;
  TTextPos cursor;
};

void RunCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each case, so no text, selection or undo step carries over from the case
    // before.
    EditorHarness h;
    h.AddWindow(c.lines);
    ShowCursorAt(*h.ide, c.from, true);
    h.W().SelAnchor = c.anchor;
    h.Feed(c.keys);
    EXPECT_EQ(h.W().Lines, c.expect);
    EXPECT_EQ(CursorPlace(h.W()), c.cursor);
    // One step: a single undo gives the text back, the cursor where it was.
    h.Feed(kCtrlZ);
    EXPECT_EQ(h.W().Lines, c.lines);
    EXPECT_EQ(CursorPlace(h.W()), c.from);
  }
}

TEST(LineCommands, DeleteAWord) {
  // In the first line "total" fills columns 3 to 7, "count" 12 to 16 and "12" 20 to 21, and column
  // 23 is the place after the semicolon. So Ctrl-W at column 14 takes columns 12 and 13, "co", and
  // leaves "unt".
  const Lines prog = {"  total := count + 12;", "next"};
  RunCases({
      {"Ctrl-Backspace from a word's end",
       prog,
       {1, 8},
       {},
       kCtrlBackspace,
       {"   := count + 12;", "next"},
       {1, 3}},
      {"Ctrl-W from inside a word", prog, {1, 14}, {}, kCtrlW, {"  total := unt + 12;", "next"}, {1, 12}},
      {"over the operators to the word before", prog, {1, 12}, {}, kCtrlW, {"  count + 12;", "next"}, {1, 3}},
      {"before the first word: to the line's start",
       prog,
       {1, 3},
       {},
       kCtrlW,
       {"total := count + 12;", "next"},
       {1, 1}},
      {"at the start of a line: joined to the line above (the last line stays, empty)",
       prog,
       {2, 1},
       {},
       kCtrlW,
       {"  total := count + 12;next", ""},
       {1, 23}},
      {"Ctrl-Delete up to the next word, over the operators",
       prog,
       {1, 3},
       {},
       kCtrlDeleteKey,
       {"  count + 12;", "next"},
       {1, 3}},
      {"Ctrl-Delete after the last word: to the end",
       prog,
       {1, 20},
       {},
       kCtrlDeleteKey,
       {"  total := count + ", "next"},
       {1, 20}},
      {"Ctrl-Delete at the end: the next line joined",
       prog,
       {1, 23},
       {},
       kCtrlDeleteKey,
       {"  total := count + 12;next"},
       {1, 23}},
  });
}

TEST(LineCommands, MoveAndDuplicateLines) {
  const Lines abc = {"a1", "b22", "c333", "d4444"};
  RunCases({
      {"Alt-Up", abc, {3, 3}, {}, kAltUp, {"a1", "c333", "b22", "d4444"}, {2, 3}},
      {"Alt-Down", abc, {2, 2}, {}, kAltDown, {"a1", "c333", "b22", "d4444"}, {3, 2}},
      {"the selected lines go together",
       abc,
       {3, 2},
       TTextPos{2, 2},
       kAltUp,
       {"b22", "c333", "a1", "d4444"},
       {2, 2}},
      {"a selection ending at a line's start leaves that line",
       abc,
       {3, 1},
       TTextPos{1, 1},
       kAltDown,
       {"c333", "a1", "b22", "d4444"},
       {4, 1}},
      {"Ctrl-D copies the line below, the cursor on the copy",
       abc,
       {2, 3},
       {},
       kCtrlD,
       {"a1", "b22", "b22", "c333", "d4444"},
       {3, 3}},
      {"Ctrl-D with a selection copies the text after it",
       abc,
       {1, 3},
       TTextPos{1, 1},
       kCtrlD,
       {"a1a1", "b22", "c333", "d4444"},
       {1, 3}},
  });
}

// At the edges nothing moves and nothing is recorded.
TEST(LineCommands, NothingMovesPastTheEdges) {
  EditorHarness h;
  h.AddWindow({"a", "b"});
  h.Feed(kAltUp);
  EXPECT_EQ(h.W().Lines, (Lines{"a", "b"}));
  EXPECT_FALSE(h.W().Modified);
  // An empty step on record would make the next Ctrl-Z appear to do nothing, so the history is
  // checked as well as the text.
  EXPECT_FALSE(h.W().Undo.CanUndo());
  ShowCursorAt(*h.ide, {2, 1}, true);
  h.Feed(kAltDown);
  EXPECT_EQ(h.W().Lines, (Lines{"a", "b"}));
  EXPECT_FALSE(h.W().Undo.CanUndo());
}

// The selection moves with its lines, so Alt-Down again takes the same ones.
TEST(LineCommands, TheSelectionMovesWithItsLines) {
  EditorHarness h;
  h.AddWindow({"a", "b", "c", "d"});
  h.W().SelAnchor = TTextPos{1, 1};
  ShowCursorAt(*h.ide, {2, 2}, true);
  h.Run(kAltDown + kAltDown);
  EXPECT_EQ(h.W().Lines, (Lines{"c", "d", "a", "b"}));
  EXPECT_EQ(SelectionRange(h.W()), (TTextRange{{3, 1}, {4, 2}}));
  EXPECT_EQ(h.Text(2, 4, 1), "a");  // drawn where they went
}

// A duplicate that would pass the line limit is refused whole, and the
// status line says why.
TEST(LineCommands, ADuplicatePastTheLimitIsRefused) {
  EditorHarness h;
  // The window is filled exactly to the limit, so a single copied line is already one too many.
  h.AddWindow(Lines(10000, "x"));
  h.Run(kCtrlD);
  EXPECT_EQ(h.W().LineCount, 10000);
  EXPECT_FALSE(h.W().Modified);
  // Row 25 is the status line; only the number is looked for, so the message may be reworded
  // around it.
  EXPECT_NE(h.Text(1, 25, 80).find("10000"), std::string::npos) << h.Text(1, 25, 80);
}

}  // namespace
}  // namespace qide
