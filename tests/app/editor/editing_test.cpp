// The cursor and text commands, run through the main loop's key dispatch on
// a window of a chosen screen size: keys in, lines, cursor and view out.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/editing.h"
#include "app/editor/editor_harness.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

std::string A(int n, char c = 'a') {
  return std::string(static_cast<size_t>(n), c);
}

// Lines that can be told apart, all of the same length: the label is filled up with "a" and then
// cut, so 1 gives "L1aaa" and 10 gives "L10aa".
std::vector<std::string> Numbered(int n, int length = 5) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    lines.push_back(("L" + std::to_string(i) + A(length)).substr(0, static_cast<size_t>(length)));
  }
  return lines;
}

// Where the cursor is and which part of the text is shown. The place in the line is x + hscroll: x
// 77 with hscroll 124 is position 201, just past the end of a line of 200.
struct View {
  int line, x, row, top, hscroll;
  bool operator==(const View&) const = default;
};

// Lets gtest print a view by its field names when a comparison fails.
std::ostream& operator<<(std::ostream& os, const View& v) {
  return os << "{line " << v.line << ", x " << v.x << ", row " << v.row << ", top " << v.top << ", hscroll "
            << v.hscroll << "}";
}

View ViewOf(const TEditWindow& w) {
  return {w.CurLine, w.CurX, w.CurRow, w.TopLine, w.HScroll};
}

// What must hold whichever keys were pressed. An ASSERT in here leaves only this function and the
// run goes on, so a test that wants to stop must ask for HasFatalFailure() itself.
void ExpectInvariants(const TEditWindow& w, const TEditGeometry& g) {
  ASSERT_EQ(w.CurLine, w.TopLine + w.CurRow - 1) << ViewOf(w);
  ASSERT_GE(w.HScroll, 0);
  // LineCount is kept beside the vector, and each insertion or removal of a line must bring both
  // along. It never falls to 0, as an emptied text still has one empty line.
  ASSERT_EQ(w.Lines.size(), w.LineCount);
  ASSERT_GE(w.LineCount, 1);
  ASSERT_GE(w.CurLine, 1);
  ASSERT_LE(w.CurLine, w.LineCount);
  ASSERT_GE(w.CurRow, 1);
  ASSERT_LE(w.CurRow, g.V());
  ASSERT_GE(w.CurX, 1);
  ASSERT_LE(w.CurX, g.MaxCurX());
  for (const auto& line : w.Lines) {
    ASSERT_LE(line.size(), kMaxLineLength);
  }
}

// One run of keys and the state it must lead to. The cases fill the fields in this order and may
// leave off only the last ones, so a case with its own screen size has to give modified as well.
struct EditCase {
  const char* name;
  std::vector<std::string> lines;
  std::string keys;
  std::vector<std::string> expect;
  View view;
  // The expected changed flag. A command that is refused, or that only moves the cursor, must
  // leave it false.
  bool modified = true;
  int cols = 80;
  int rows = 25;
  bool auto_indent = true;
  uint8_t tab_spaces = 2;
};

TEST(Editing, KeySequences) {
  // Eight Rights from column 1 stop in column 9, before "bar". Enter there drops the blank that
  // would end the first line and repeats the four leading spaces. After only two Rights the first
  // part is all blanks and becomes "", and the rest gets the full indentation again.
  const std::string foo_bar = "    foo bar";
  // The joins are tested around the limit of 254 bytes: 200 and 55 would make 255, so Delete joins
  // nothing and leaves the changed flag alone. A Backspace that takes up the text of the last line
  // leaves an empty line in its place, as Ctrl-Y does there, while a joined line with another
  // below it is removed.
  const EditCase cases[] = {
      // typing
      {"typing inserts at the cursor", {"ac"}, kRight + "b", {"abc"}, {1, 3, 1, 1, 0}},
      {"typing on a 254-byte line does nothing", {A(254)}, "x", {A(254)}, {1, 1, 1, 1, 0}, false},
      {"typing into a 253-byte line makes it 254, and no more",
       {A(253)},
       "xy",
       {"x" + A(253)},
       {1, 2, 1, 1, 0}},
      {"Tab inserts tab_spaces spaces", {"x"}, kTab, {"   x"}, {1, 4, 1, 1, 0}, true, 80, 25, true, 3},
      {"Tab that would pass the line limit puts in no space at all",
       {A(253)},
       kTab,
       {A(253)},
       {1, 1, 1, 1, 0},
       false},
      {"typing in the last column scrolls sideways",
       {""},
       A(20, 'x'),
       {A(20, 'x')},
       {1, 18, 1, 1, 3},
       true,
       20,
       10},
      // Delete and Backspace
      {"Delete removes the character at the cursor", {"abc"}, kDel, {"bc"}, {1, 1, 1, 1, 0}},
      {"Delete at the end joins the next line untrimmed",
       {"ab", "  cd  "},
       kEnd + kDel,
       {"ab  cd  "},
       {1, 3, 1, 1, 0}},
      {"Delete at the end of the last line changes nothing, not even the changed flag",
       {"ab"},
       kEnd + kDel,
       {"ab"},
       {1, 3, 1, 1, 0},
       false},
      {"Delete that would pass 254 bytes joins nothing",
       {A(200), A(55, 'b')},
       kEnd + kDel,
       {A(200), A(55, 'b')},
       {1, 77, 1, 1, 124},
       false},
      {"Delete on an empty line removes it", {"a", "", "b"}, kDown + kDel, {"a", "b"}, {2, 1, 2, 1, 0}},
      {"Backspace removes the character before the cursor",
       {"abc"},
       kEnd + kBackspace,
       {"ab"},
       {1, 3, 1, 1, 0}},
      {"Backspace at the start of line 2 joins, trimming the joined part only",
       {"ab  ", "cd  ", "e"},
       kDown + kBackspace,
       {"ab  cd", "e"},
       {1, 5, 1, 1, 0}},
      {"Backspace join that would pass 254 bytes only moves to the end of line 1",
       {A(200), A(60, 'b')},
       kDown + kBackspace,
       {A(200), A(60, 'b')},
       {1, 77, 1, 1, 124},
       false},
      {"Backspace on an empty line 5 removes it, cursor after the end of line 4",
       {"1", "2", "3", "four", "", "6"},
       Times(kDown, 4) + kBackspace,
       {"1", "2", "3", "four", "6"},
       {4, 5, 4, 1, 0}},
      {"Backspace on an empty line 1 changes nothing, not even the changed flag",
       {"", "x"},
       kBackspace,
       {"", "x"},
       {1, 1, 1, 1, 0},
       false},
      {"Backspace on an empty last line goes up and changes nothing",
       {"ab", ""},
       kDown + kBackspace,
       {"ab", ""},
       {1, 3, 1, 1, 0},
       false},
      {"Backspace joining a long line scrolls to the join",
       {A(100), "b"},
       kDown + kBackspace,
       {A(100) + "b", ""},
       {1, 77, 1, 1, 24}},
      {"Backspace joining a part of spaces scrolls to the join",
       {A(100), "   "},
       kDown + kBackspace,
       {A(100), ""},
       {1, 77, 1, 1, 24}},
      {"Backspace in column 1 of a scrolled row removes the hidden character",
       {A(100) + "b"},
       kEnd + Times(kLeft, 76) + kBackspace,
       {A(99) + "b"},
       {1, 1, 1, 1, 24}},
      // Enter
      {"Enter with auto-indent keeps the indentation",
       {foo_bar},
       Times(kRight, 8) + kEnter,
       {"    foo", "    bar"},
       {2, 5, 2, 1, 0}},
      {"Enter without auto-indent starts in column 1",
       {foo_bar},
       Times(kRight, 8) + kEnter,
       {"    foo", "bar"},
       {2, 1, 2, 1, 0},
       true,
       80,
       25,
       false},
      {"Enter inside the leading spaces restores the full indentation",
       {foo_bar},
       Times(kRight, 2) + kEnter,
       {"", "    foo bar"},
       {2, 5, 2, 1, 0}},
      {"Enter at the end of a line opens a line of the indentation",
       {"  ab"},
       kEnd + kEnter,
       {"  ab", "  "},
       {2, 3, 2, 1, 0}},
      {"Enter near the bottom scrolls the view, keeping the cursor above the last row",
       Numbered(8),
       Times(kDown, 5) + kEnd + kEnter + kEnter,
       {"L1aaa", "L2aaa", "L3aaa", "L4aaa", "L5aaa", "L6aaa", "", "", "L7aaa", "L8aaa"},
       {8, 1, 6, 3, 0},
       true,
       20,
       10},
      // Ctrl-Y
      {"Ctrl-Y on the only line empties it", {"abc"}, kCtrlY, {""}, {1, 1, 1, 1, 0}},
      {"Ctrl-Y on the last of several lines empties it",
       {"a", "b", "c"},
       Times(kDown, 2) + kCtrlY,
       {"a", "b", ""},
       {3, 1, 3, 1, 0}},
      {"Ctrl-Y pulls the cursor back to the end of the new current line",
       {"abcdef", "xy"},
       kEnd + kCtrlY,
       {"xy"},
       {1, 3, 1, 1, 0}},
      // vertical movement
      {"Down from column 60 to a 10-character line goes to column 11, and back to 60 on a longer line",
       {A(70), A(10), A(70)},
       Times(kRight, 59) + kDown + kDown,
       {A(70), A(10), A(70)},
       {3, 60, 3, 1, 0},
       false},
      {"the wanted column is forgotten once another key moves the cursor",
       {A(70), A(10), A(70)},
       Times(kRight, 59) + kDown + kLeft + kDown,
       {A(70), A(10), A(70)},
       {3, 10, 3, 1, 0},
       false},
      {"PgDn keeps the wanted column as Down does",
       {A(70), A(10), A(70)},
       Times(kRight, 59) + kDown + kPgDn,
       {A(70), A(10), A(70)},
       {3, 60, 2, 2, 0},
       false},
      {"the wanted column past the view scrolls the longer line back into it",
       {A(200), "", A(200)},
       kEnd + kDown + kDown,
       {A(200), "", A(200)},
       {3, 77, 3, 1, 124},
       false},
      {"Up on line 1 does nothing", {"ab"}, kRight + kUp, {"ab"}, {1, 2, 1, 1, 0}, false},
      {"Down on the last line does nothing", {"ab"}, kDown, {"ab"}, {1, 1, 1, 1, 0}, false},
      {"Down past the last row scrolls one line",
       Numbered(10),
       Times(kDown, 8),
       Numbered(10),
       {9, 1, 7, 3, 0},
       false,
       20,
       10},
      {"Up past the first row scrolls back",
       Numbered(10),
       Times(kDown, 8) + Times(kUp, 7),
       Numbered(10),
       {2, 1, 1, 2, 0},
       false,
       20,
       10},
      {"Down from a scrolled long line to a short one scrolls back",
       {A(200), "ab"},
       kEnd + kDown,
       {A(200), "ab"},
       {2, 3, 2, 1, 0},
       false},
      // horizontal movement
      {"Right on a 200-byte line stops at column 78, then scrolls until Pos is 201",
       {A(200)},
       Times(kRight, 250),
       {A(200)},
       {1, 78, 1, 1, 123},
       false},
      {"End on a 200-byte line", {A(200)}, kEnd, {A(200)}, {1, 77, 1, 1, 124}, false},
      {"End then Home", {A(200)}, kEnd + kHome, {A(200)}, {1, 1, 1, 1, 0}, false},
      {"Left in column 1 of a scrolled row scrolls back",
       {A(200)},
       kEnd + Times(kLeft, 78),
       {A(200)},
       {1, 1, 1, 1, 122},
       false},
      {"Left in column 1 of an unscrolled row does nothing", {"ab"}, kLeft, {"ab"}, {1, 1, 1, 1, 0}, false},
      {"Right never passes the end of the line", {"ab"}, Times(kRight, 5), {"ab"}, {1, 3, 1, 1, 0}, false},
      // pages
      {"PageDown moves a page", Numbered(30), kPgDn, Numbered(30), {6, 1, 1, 6, 0}, false, 20, 10},
      {"PageDown near the end brings the last line to the cursor's row",
       Numbered(12),
       kDown + kPgDn + kPgDn,
       Numbered(12),
       {12, 1, 2, 11, 0},
       false,
       20,
       10},
      {"PageDown again at the end does nothing",
       Numbered(12),
       kDown + kPgDn + kPgDn + kPgDn,
       Numbered(12),
       {12, 1, 2, 11, 0},
       false,
       20,
       10},
      {"PageUp moves a page back",
       Numbered(30),
       kPgDn + kPgDn + kDown + kPgUp,
       Numbered(30),
       {7, 1, 2, 6, 0},
       false,
       20,
       10},
      {"PageUp near the top puts line 1 on the first row",
       Numbered(30),
       kPgDn + kUp + Times(kDown, 3) + kPgUp + kPgUp,
       Numbered(30),
       {1, 1, 1, 1, 0},
       false,
       20,
       10},
      {"PageUp with line 1 on view goes to line 1 and pulls back to its end",
       {"ab", A(60), A(60)},
       kDown + kDown + Times(kRight, 50) + kPgUp,
       {"ab", A(60), A(60)},
       {1, 3, 1, 1, 0},
       false},
      {"PageUp below the first page with the top shown",
       Numbered(10),
       Times(kDown, 6) + kPgUp,
       Numbered(10),
       {2, 1, 2, 1, 0},
       false,
       20,
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(c.cols, c.rows);
    // Set before any key is fed, since Enter and Tab depend on them.
    h.ide->Settings.AutoIndent = c.auto_indent;
    h.ide->Settings.TabSpaces = c.tab_spaces;
    h.AddWindow(c.lines);
    const TEditGeometry g = EditGeometry(*h.ide);
    // The invariants are handed to Run as a callback; the expected text and view below are
    // compared once, after all the keys.
    h.Run(c.keys, [&] { ExpectInvariants(h.W(), g); });
    EXPECT_EQ(h.W().Lines, c.expect);
    EXPECT_EQ(ViewOf(h.W()), c.view);
    EXPECT_EQ(h.W().Modified, c.modified);
  }
}

TEST(Editing, CutAndPasteMoveLinesInOrder) {
  EditorHarness h(20, 10);
  h.AddWindow({"a", "b", "c", "d", "e", "f"});
  // Four cuts collect a..d; they go above f, twice; the next cut starts a
  // new buffer with the line under the cursor, the first pasted a.
  h.Run(Times(kCtrlK, 4) + kDown + kCtrlU + kCtrlU + kCtrlK);
  EXPECT_EQ(h.W().Lines, (std::vector<std::string>{"e", "b", "c", "d", "a", "b", "c", "d", "f"}));
  // The earlier a to d are gone: cuts add to the buffer only while they follow each other, and
  // other commands came between.
  ASSERT_EQ(h.ide->CutBuffer, (std::vector<std::string>{"a"}));
  // A paste leaves the cursor on the first pasted line and not behind the block. That is why the
  // second paste went in above the first and the last cut took an "a".
  EXPECT_EQ(h.W().CurLine, 2);
}

TEST(Editing, CutAndPasteCarryLinesToAnotherWindow) {
  EditorHarness h(20, 10);
  h.AddWindow({"one", "two"});
  h.AddWindow({"x"});
  // The window added last is the current one, so Alt-1 is needed before the cut. The cut lines
  // belong to the IDE and not to a window, which lets them be pasted in the second.
  h.Run(Alt(1) + kCtrlK + Alt(2) + kCtrlU);
  EXPECT_EQ(h.ide->Windows[1]->Lines, (std::vector<std::string>{"two"}));
  EXPECT_EQ(h.ide->Windows[2]->Lines, (std::vector<std::string>{"one", "x"}));
}

TEST(Editing, EnterOnAFullDocumentChangesNothing) {
  EditorHarness h(20, 10);
  std::vector<std::string> lines(kMaxLines, "x");
  lines[kMaxLines - 1] = "last line";
  h.AddWindow(lines);
  // The cursor is put on the last line directly, without a key press for each line before it.
  // CurLine and TopLine are set together because the row, 1 in a new window, ties them to each
  // other.
  h.W().CurLine = kMaxLines;
  h.W().TopLine = kMaxLines;
  // Column 5 is just after "last", so an Enter that was let through would split the line and show
  // up in the check of its text.
  h.W().CurX = 5;
  h.Feed(kEnter);
  EXPECT_EQ(h.W().LineCount, kMaxLines);
  EXPECT_EQ(h.W().Lines.back(), "last line");
  EXPECT_EQ(h.W().CurLine, kMaxLines);
  EXPECT_FALSE(h.W().Modified);
  // Neither a paste nor a line break in the middle adds a line.
  h.ide->CutBuffer = {"p"};
  // Two pages up bring the cursor in among the "x" lines, where a new line would push the others
  // down. The count and the last line together show that none was added and none fell off the end.
  h.Feed(kPgUp + kPgUp + kCtrlU + kDown + kEnter);
  EXPECT_EQ(h.W().LineCount, kMaxLines);
  EXPECT_EQ(h.W().Lines.front(), "x");
  EXPECT_EQ(h.W().Lines.back(), "last line");
}

TEST(Editing, TypingRedrawsTheRowOnly) {
  EditorHarness h(30, 10);
  h.AddWindow({"abc", "second line", "third"});
  h.Feed(kDown + kRight);
  // Paint over the rows the typing must not touch.
  h.screen.DrawText(2, 2, 0x4F, "XXXXXXXXXX");
  h.screen.DrawText(2, 4, 0x4F, "XXXXXXXXXX");
  h.Feed("!");
  EXPECT_EQ(h.Text(2, 3, 12), "s!econd line");
  EXPECT_EQ(h.Text(2, 2, 10), "XXXXXXXXXX");
  EXPECT_EQ(h.Text(2, 4, 10), "XXXXXXXXXX");
}

TEST(Editing, CommandsWithoutAWindowDoNothing) {
  EditorHarness h(20, 10);
  EXPECT_TRUE(h.Run("abc" + kEnter + kBackspace + kDel + kTab + kUp + kDown + kLeft + kRight + kHome + kEnd +
                    kPgUp + kPgDn + kCtrlY + kCtrlK + kCtrlU));
  EXPECT_EQ(h.ide->WindowCount, 0);
}

// Random keys on a small window with long and short lines: whatever the
// sequence, the cursor stays on its line, the view matches it and no line
// grows past the limit.
TEST(Editing, RandomKeysKeepTheInvariants) {
  const std::vector<std::string>& keys = EditingKeys();
  for (int seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    // The seed is the number in the trace, so a failing sequence can be run again by itself.
    std::mt19937 random(static_cast<unsigned>(seed));
    // Widths from 8 to 37 and, below, heights from 7 to 16: small enough that the keys often
    // scroll in both directions.
    const int cols = 8 + static_cast<int>(random() % 30);
    const int rows = 7 + static_cast<int>(random() % 10);
    EditorHarness h(cols, rows);
    // Even seeds run with auto-indent and odd ones without, so both ways of Enter are covered.
    h.ide->Settings.AutoIndent = seed % 2 == 0;
    std::vector<std::string> lines;
    lines.reserve(25);
    for (int i = 0; i < 25; ++i) {
      // Up to 2 blanks and 251 letters make at most 253 bytes, one below the limit, so typing and
      // joining soon run into it.
      lines.push_back(std::string(random() % 3, ' ') + A(static_cast<int>(random() % 252), 'q'));
    }
    h.AddWindow(lines);
    std::string typed;
    for (int i = 0; i < 3000; ++i) {
      // Weighted towards movement and long runs of typing.
      const size_t k = random() % (keys.size() + 6);
      typed += k < keys.size() ? keys[k] : A(static_cast<int>(random() % 8) + 1, 'z');
    }
    const TEditGeometry g = EditGeometry(*h.ide);
    h.Run(typed, [&] { ExpectInvariants(h.W(), g); });
    // Ends the test at the first seed that breaks an invariant, as the later ones would only bury
    // its trace.
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

TEST(Editing, ATinyScreenStillEdits) {
  // The sizes seen above, cols - 2 columns and rows - 3 rows, would come to 1 and 0 here. The
  // invariants want the cursor on row 1 or below and within V(), so the geometry must still give
  // at least one row.
  EditorHarness h(3, 3);
  h.AddWindow({"abc", "def"});
  const TEditGeometry g = EditGeometry(*h.ide);
  h.Run("xy" + kEnter + kDown + kEnd + kPgDn + kPgUp + kBackspace, [&] { ExpectInvariants(h.W(), g); });
  // Enter makes the third line by splitting "xyabc" into "xy" and "abc"; the keys after it must
  // not change the count.
  EXPECT_EQ(h.W().LineCount, 3);
}

}  // namespace
}  // namespace qide
