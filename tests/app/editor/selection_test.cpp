// The selection: Shift with a movement key extends it, other keys end it or
// work on it, and it is drawn in its own colour wherever the view is.
#include "app/editor/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/edit_window.h"
#include "app/editor/editor_harness.h"
#include "term/keys.h"
#include "ui/widget_test_kit.h"

namespace qide {

// Feeds keys to an editor window and checks the selected range, the text, the cursor and the
// colours of the cells on the screen. Lines and positions count from 1 and a range ends just after
// its last character, so 1:1..1:3 is two characters. The selection runs between an anchor, kept in
// SelAnchor, and the cursor, and the tests reach it by keys alone. A new harness is made for each
// case, so no selection or undo step is left over from another. PrintTo is the hook googletest
// uses to show a range in a failure message.
inline void PrintTo(const TTextRange& range, std::ostream* os) {
  *os << range.Start.Line << ":" << range.Start.Pos << ".." << range.End.Line << ":" << range.End.Pos;
}

namespace {

using namespace test;
using Lines = std::vector<std::string>;

// The positions expected below are counted on these lines. They have 5, 10, 13 and 4 characters,
// so End puts the cursor at 6, 11, 14 and 5.
const Lines kProgram = {"begin", "  x := 10;", "  y := x + 1;", "end."};
const std::string kShiftLeft = Ext(kScanShiftLeft);
const std::string kShiftRight = Ext(kScanShiftRight);
const std::string kShiftUp = Ext(kScanShiftUp);
const std::string kShiftDown = Ext(kScanShiftDown);
const std::string kShiftHome = Ext(kScanShiftHome);
const std::string kShiftEnd = Ext(kScanShiftEnd);
const std::string kShiftTab = Ext(kScanShiftTab);
const std::string kCtrlA = "\x01";
const std::string kEsc = "\x1b";

TEST(Selection, ShiftWithAMovementKeyExtendsIt) {
  // SelectionRange gives the earlier place first, whichever way the cursor went: from End at 1:6,
  // two steps left give 1:4..1:6. In the case over a number, the cursor starts before the
  // semicolon at 2:10 and goes back over "10" to 2:8.
  const struct {
    const char* name;
    std::string keys;
    TTextRange selected;
  } cases[] = {
      {"Shift-Right twice", kShiftRight + kShiftRight, {{1, 1}, {1, 3}}},
      {"back over the anchor", kEnd + kShiftLeft + kShiftLeft, {{1, 4}, {1, 6}}},
      {"Shift-Down takes in the line break", kShiftDown, {{1, 1}, {2, 1}}},
      {"Shift-End, then Shift-Down", kShiftEnd + kShiftDown, {{1, 1}, {2, 6}}},
      {"Shift-Up from below", kDown + kDown + kShiftUp, {{2, 1}, {3, 1}}},
      {"Shift-Home from inside a line", kDown + kEnd + kShiftHome, {{2, 1}, {2, 11}}},
      {"Shift-Ctrl-End to the end of the text", kDown + Ext(kScanShiftCtrlEnd), {{2, 1}, {4, 5}}},
      {"Shift-Ctrl-Home to the start", kDown + kRight + kRight + Ext(kScanShiftCtrlHome), {{1, 1}, {2, 3}}},
      {"Shift-Ctrl-Right to the next word",
       kDown + kRight + kRight + Ext(kScanShiftCtrlRight),
       {{2, 3}, {2, 8}}},
      {"Shift-Ctrl-Left over a number", kDown + kEnd + kLeft + Ext(kScanShiftCtrlLeft), {{2, 8}, {2, 10}}},
      {"Shift-PgDn", Ext(kScanShiftPgDn), {{1, 1}, {4, 1}}},
      {"Ctrl-A, the whole text", kDown + kCtrlA, {{1, 1}, {4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(kProgram);
    h.Feed(c.keys);
    EXPECT_TRUE(HasSelection(w));
    EXPECT_EQ(SelectionRange(w), c.selected);
    EXPECT_EQ(w.Lines, kProgram);
    EXPECT_FALSE(w.Modified);
  }
}

TEST(Selection, WhatEndsIt) {
  const struct {
    const char* name;
    std::string keys;
    TTextPos cursor;
  } cases[] = {
      {"Right", kRight, {1, 5}},
      {"Down", kDown, {2, 4}},
      {"Home", kHome, {1, 1}},
      {"ESC, which opens no menu", kEsc, {1, 4}},
      {"a change of the text", "\x19", {1, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(kProgram);
    // Leaves the anchor at 1:2 and the cursor at 1:4. The keys then work from the cursor and not
    // from an edge of the selection: Right goes to 1:5 and Down to 2:4.
    h.Feed(kRight + kShiftRight + kShiftRight);
    ASSERT_TRUE(HasSelection(w));
    h.Feed(c.keys);
    // The anchor itself must be gone, so a later Shift with a movement key starts from where the
    // cursor is then.
    EXPECT_FALSE(w.SelAnchor.has_value());
    EXPECT_EQ(CursorPlace(w), c.cursor);
    EXPECT_EQ(h.Text(2, 1, 10).find("File"), std::string::npos);  // no menu bar
  }
}

TEST(Selection, KeysThatChangeTheTextReplaceIt) {
  // In the typing case 7 steps from 2:3 select "x := 10", so z leaves "  z;" with the cursor at
  // 2:4. Enter over the same selection leaves an empty line where just the 2 spaces were left, and
  // indents the rest by 2. Tab over a selection within one line replaces it by 2 spaces; it does
  // not indent the line.
  const struct {
    const char* name;
    std::string keys;
    Lines changed;
    TTextPos cursor;
  } cases[] = {
      {"typing",
       kDown + kRight + kRight + Times(kShiftRight, 7) + "z",
       {"begin", "  z;", "  y := x + 1;", "end."},
       {2, 4}},
      {"Backspace", kDown + kShiftDown + kShiftDown + kBackspace, {"begin", "end."}, {2, 1}},
      {"Delete across lines",
       kEnd + kShiftDown + kShiftEnd + kDel,
       {"begin", "  y := x + 1;", "end."},
       {1, 6}},
      {"Enter",
       kDown + kRight + kRight + Times(kShiftRight, 7) + kEnter,
       {"begin", "", "  ;", "  y := x + 1;", "end."},
       {3, 3}},
      {"Tab in one line", kDown + kEnd + kShiftHome + kTab, {"begin", "  ", "  y := x + 1;", "end."}, {2, 3}},
      {"the whole text typed over", kCtrlA + "x", {"x"}, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(kProgram);
    h.Feed(c.keys);
    EXPECT_EQ(w.Lines, c.changed);
    EXPECT_EQ(CursorPlace(w), c.cursor);
    EXPECT_FALSE(w.SelAnchor.has_value());
    // The selection and what took its place are one step.
    h.Feed(kCtrlZ);
    // One Ctrl-Z must bring everything back. Were the removal and the new text two steps, the text
    // would return without the selected part.
    EXPECT_EQ(w.Lines, kProgram);
    EXPECT_FALSE(w.Modified);
  }
}

TEST(Selection, TabAndShiftTabIndentTheSelectedLines) {
  const Lines text = {"a", "  b", "", "    c", "d"};
  const struct {
    const char* name;
    std::string keys;
    Lines changed;
    TTextRange selected;
  } cases[] = {
      {"Tab over lines 2 to 4",
       kDown + kRight + kShiftDown + kShiftDown + kShiftEnd + kTab,
       {"a", "    b", "", "      c", "d"},
       {{2, 1}, {4, 8}}},
      {"a selection ending at the start of a line leaves that line",
       kDown + kShiftDown + kShiftDown + kTab,
       {"a", "    b", "", "    c", "d"},
       {{2, 1}, {3, 1}}},
      {"Shift-Tab takes off as much as there is",
       kDown + kShiftDown + kShiftDown + kShiftDown + kShiftTab,
       {"a", "b", "", "  c", "d"},
       {{2, 1}, {4, 4}}},
      {"Shift-Tab without a selection, on the cursor's line",
       Times(kDown, 3) + kShiftTab,
       {"a", "  b", "", "  c", "d"},
       {{4, 1}, {4, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(text);
    h.Feed(c.keys);
    EXPECT_EQ(w.Lines, c.changed);
    EXPECT_EQ(SelectionRange(w), c.selected);
    h.Feed(kCtrlZ);
    // All the lines moved by one key come back with one Ctrl-Z.
    EXPECT_EQ(w.Lines, text);
  }
}

TEST(Selection, AChangePastTheLineLimitChangesNothing) {
  // A Tab adds 2 spaces, and 253 + 2 = 255 is one too many. In the first case "a" could be
  // indented but must stay as it is too. In the second the selected "a" and its line break must
  // not be lost, although the limit is passed by what would replace them.
  const Lines text = {"a", std::string(253, 'b')};
  const struct {
    const char* name;
    std::string keys;
  } cases[] = {
      {"an indent of the lines", kShiftDown + kShiftEnd + kTab},
      {"Tab typed over a selection", kShiftDown + kTab},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(text);
    h.Feed(c.keys);
    EXPECT_EQ(w.Lines, text);
    EXPECT_FALSE(w.Modified);
    EXPECT_FALSE(w.Undo.CanUndo());
    EXPECT_EQ(h.StatusMiddle(), "Line length cannot be more than 254 chars");
  }
}

// The cells of screen row `row` from column `from` on that are drawn in the
// selection colour, as a string of '#' and '.'.
std::string Marked(EditorHarness& h, int row, int from, int n) {
  std::string out;
  // Without sideways scrolling, line n of the text is on screen row n + 1 and position p in column
  // p + 1, because the frame takes the first row and column.
  for (int x = from; x < from + n; ++x) {
    out += h.screen.CellAttr(x, row) == h.ide->Settings.SynSelect ? '#' : '.';
  }
  return out;
}

TEST(Selection, IsDrawnInItsColourOverTheSyntaxColours) {
  EditorHarness h(40, 10);
  h.AddWindow(kProgram);
  h.Feed(kDown + kRight + kRight + kShiftDown + kShiftRight);
  h.screen.UpdateScreen();
  EXPECT_EQ(Marked(h, 2, 2, 12), "............");
  EXPECT_EQ(Marked(h, 3, 2, 12), "..#########.");  // "x := 10;" and the line break
  EXPECT_EQ(Marked(h, 4, 2, 12), "###.........");  // "  y"
  EXPECT_EQ(h.Text(2, 4, 5), "  y :");
  // Past the selection the syntax colours are as before.
  EXPECT_EQ(h.screen.CellAttr(6, 4), h.ide->Settings.SynKeyword);  // ":="
  EXPECT_EQ(h.screen.CellAttr(8, 3), h.ide->Settings.SynSelect);   // the ":=" of line 2, selected
  // Ending it draws the rows in their colours again.
  h.Feed(kLeft);
  EXPECT_EQ(Marked(h, 3, 2, 12), "............");
  EXPECT_EQ(Marked(h, 4, 2, 12), "............");
}

TEST(Selection, ScrolledSidewaysAndResizedItStaysOnItsCharacters) {
  const std::string long_line = std::string(60, 'a') + "SELECTED" + std::string(40, 'b');
  EditorHarness h(40, 10);
  // The size the editor is told when the resize key comes in below, so it has to be set before
  // that key is fed.
  h.ide->TerminalSize = [] { return TTerminalSize{70, 12}; };
  TEditWindow& w = h.AddWindow({long_line});
  h.Feed(Times(kRight, 60) + Times(kShiftRight, 8));
  // The line has 108 characters on a screen of 40 columns. Without this check the test could pass
  // on a view that never scrolled.
  ASSERT_GT(w.HScroll, 0);
  const auto expect_on_view = [&h, &w] {
    // Worked out anew at each call, as the resize may change HScroll. With HScroll at 30, position
    // 61 would be in column 32. The cells on both sides are looked at as well, so a mark one cell
    // too wide or out of place is noticed.
    const int first = 61 - w.HScroll + 1;  // the screen column of position 61
    EXPECT_EQ(h.Text(first, 2, 8), "SELECTED");
    EXPECT_EQ(Marked(h, 2, first - 1, 10), ".########.");
  };
  expect_on_view();
  h.Feed(Ext(kScanResized));
  EXPECT_EQ(h.screen.ScreenCols, 70);
  ASSERT_TRUE(HasSelection(w));
  expect_on_view();
  // Scrolled back to the start, the selection is off the view: no cell shows it.
  h.Feed(Ext(kScanShiftHome));
  EXPECT_EQ(w.HScroll, 0);
  // The anchor stays at position 61 and the cursor goes to 1, so the selection now covers the 60
  // letters before "SELECTED". The 7 cells after them show the start of that word, no longer
  // marked.
  EXPECT_EQ(Marked(h, 2, 2, 67), std::string(60, '#') + ".......");
}

}  // namespace
}  // namespace qide
