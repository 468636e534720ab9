// The mouse in the IDE, its reports as a terminal sends them in the SGR
// form, through the main loop's key dispatch: clicks, drags and double
// clicks in the text, and clicks on the frame, the status line and the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/editor/selection.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

std::string Report(int button, int col, int row, char final_byte) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" + std::to_string(row) +
         final_byte;
}
std::string Press(int col, int row) {
  return Report(0, col, row, 'M');
}
std::string Release(int col, int row) {
  return Report(0, col, row, 'm');
}
std::string Drag(int col, int row) {
  return Report(32, col, row, 'M');
}
std::string Click(int col, int row) {
  return Press(col, row) + Release(col, row);
}

const std::vector<std::string> kText = {"  hello world", "ab", "", "count := 12;"};

// Text starts in screen column 2 and row 2: character n of line l is the
// cell (n + 1, l + 1) on an unscrolled view.
TEST(Mouse, AClickPutsTheCursorOnTheCharacterClicked) {
  const struct {
    const char* name;
    std::string keys;
    TTextPos place;
  } cases[] = {
      {"on a character", Click(4, 2), {1, 3}},
      {"on the first column", Click(2, 5), {4, 1}},
      {"past the end of a line: at its end", Click(40, 3), {2, 3}},
      {"on an empty line", Click(10, 4), {3, 1}},
      {"below the last line: the last line", Click(6, 20), {4, 5}},
      {"the last click counts", Click(4, 2) + Click(3, 3), {2, 2}},
      {"the right button moves nothing", Report(2, 4, 2, 'M') + Report(2, 4, 2, 'm'), {1, 1}},
      {"the frame moves nothing", Click(1, 3) + Click(5, 1), {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.AddWindow(kText);
    h.Run(c.keys);
    EXPECT_EQ(CursorPlace(h.W()), c.place);
    EXPECT_FALSE(HasSelection(h.W()));
    EXPECT_FALSE(h.W().Modified);
  }
}

TEST(Mouse, ADragSelectsFromWhereTheButtonWentDown) {
  const struct {
    const char* name;
    std::string keys;
    TTextRange selected;
    TTextPos cursor;
  } cases[] = {
      {"along a line", Press(4, 2) + Drag(6, 2) + Drag(9, 2) + Release(9, 2), {{1, 3}, {1, 8}}, {1, 8}},
      {"down over lines", Press(4, 2) + Drag(3, 3) + Drag(5, 5) + Release(5, 5), {{1, 3}, {4, 4}}, {4, 4}},
      {"backwards", Press(9, 2) + Drag(4, 2) + Release(4, 2), {{1, 3}, {1, 8}}, {1, 3}},
      {"past a line's end: to its end", Press(2, 3) + Drag(30, 3) + Release(30, 3), {{2, 1}, {2, 3}}, {2, 3}},
      {"a drag back to where it began selects nothing",
       Press(4, 2) + Drag(6, 2) + Drag(4, 2) + Release(4, 2),
       {{1, 3}, {1, 3}},
       {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.AddWindow(kText);
    h.Run(c.keys);
    EXPECT_EQ(SelectionRange(h.W()), c.selected);
    EXPECT_EQ(CursorPlace(h.W()), c.cursor);
    EXPECT_FALSE(h.W().DragFrom.has_value());
  }
}

// A new click ends the selection a drag made; a drag that began off the
// text (on the frame) selects nothing.
TEST(Mouse, AClickEndsASelectionAndADragFromTheFrameSelectsNothing) {
  EditorHarness h;
  h.AddWindow(kText);
  h.Feed(Press(4, 2) + Drag(9, 2) + Release(9, 2));
  ASSERT_TRUE(HasSelection(h.W()));
  h.Feed(Click(3, 3));
  EXPECT_FALSE(HasSelection(h.W()));
  h.Feed(Press(1, 2) + Drag(9, 2) + Release(9, 2));
  EXPECT_FALSE(HasSelection(h.W()));
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{2, 2}));
}

TEST(Mouse, ADoubleClickSelectsTheWord) {
  const struct {
    const char* name;
    int col, row;
    TTextRange selected;
  } cases[] = {
      {"a name", 6, 2, {{1, 3}, {1, 8}}},
      {"its last character", 8, 2, {{1, 3}, {1, 8}}},
      {"a number", 12, 5, {{4, 10}, {4, 12}}},
      {"a keyword-free operator is no word", 9, 5, {{4, 8}, {4, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.keyboard->DoubleClickMs = 60000;  // the two clicks are one double click, however slow the run
    h.AddWindow(kText);
    h.Run(Click(c.col, c.row) + Click(c.col, c.row));
    EXPECT_EQ(SelectionRange(h.W()), c.selected);
  }
}

// Inside a string or a comment the highlighter sees no words; a double
// click there still takes the run of letters and digits under it.
TEST(Mouse, ADoubleClickInAStringOrCommentSelectsItsWord) {
  const struct {
    const char* name;
    int col, row;
    TTextRange selected;
  } cases[] = {
      {"a word in a string", 14, 2, {{1, 12}, {1, 17}}},
      {"a word in a comment", 24, 2, {{1, 23}, {1, 28}}},
      {"a blank in a comment", 22, 2, {{1, 21}, {1, 21}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.keyboard->DoubleClickMs = 60000;  // the two clicks are one double click, however slow the run
    h.AddWindow({"  name := 'sysop'; // check"});
    h.Run(Click(c.col, c.row) + Click(c.col, c.row));
    EXPECT_EQ(SelectionRange(h.W()), c.selected);
  }
}

// A drag beyond the text area's last row scrolls the view a line at a time.
TEST(Mouse, ADragPastTheViewScrollsIt) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) {
    lines.push_back("line " + std::to_string(i));
  }
  EditorHarness h;  // 80 x 25: text rows 2 .. 23, lines 1 .. 22 on view
  h.AddWindow(lines);
  h.Feed(Press(2, 2) + Drag(3, 23) + Drag(3, 24) + Drag(3, 24));
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{24, 2}));
  EXPECT_EQ(h.W().TopLine, 3);
  EXPECT_EQ(h.Text(2, 23, 7), "line 24");
  h.Feed(Release(3, 24));
  EXPECT_EQ(SelectionRange(h.W()), (TTextRange{{1, 1}, {24, 2}}));
}

// The scroll track above the thumb pages up, below it down.
TEST(Mouse, TheScrollTrackPages) {
  std::vector<std::string> lines(100, "x");
  EditorHarness h;
  h.AddWindow(lines);
  h.Feed(Click(80, 20));
  EXPECT_EQ(h.W().CurLine, 21);
  h.Feed(Click(80, 2));
  EXPECT_EQ(h.W().CurLine, 1);
}

// Columns past 223 arrive whole in the SGR form.
TEST(Mouse, ClicksOnAWideScreen) {
  EditorHarness h(160, 60);
  h.AddWindow({std::string(200, 'a')});
  h.Run(Click(150, 2));
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{1, 149}));
}

// ESC/Menu on the status line opens the menu bar; a click on a title opens
// its menu, on a row runs it, and anywhere else closes the menu.
TEST(Mouse, TheStatusLineAndTheMenus) {
  {
    EditorHarness h;
    h.AddWindow(kText);
    // File's Exit is its menu's seventh row (row 11).
    EXPECT_FALSE(h.Run(Click(75, 25) + Click(5, 2) + Click(6, 11)));
  }
  {
    EditorHarness h;
    h.AddWindow(kText);
    // Edit's title, then a click on the text closes the menu; a click after
    // it is a click in the text again.
    EXPECT_TRUE(h.Run(Click(75, 25) + Click(17, 2) + Click(50, 20) + Click(4, 3)));
    EXPECT_EQ(CursorPlace(h.W()), (TTextPos{2, 3}));
    EXPECT_EQ(h.Text(2, 2, 13), "  hello world");  // the bar is gone
  }
  {
    // The middle of the status line is no key.
    EditorHarness h;
    h.AddWindow(kText);
    std::string seen;
    h.AtWait = [&] { seen = h.Text(1, 2, 80); };
    h.Run(Click(30, 25));
    EXPECT_EQ(seen.find("File"), std::string::npos) << seen;
  }
}

// In a line input a report types nothing.
TEST(Mouse, ReportsInALineInputTypeNothing) {
  EditorHarness h;
  h.AddWindow(kText);
  h.Run(kCtrlF + Click(3, 3) + Drag(4, 4) + "count" + kEnter);
  EXPECT_EQ(h.ide->LastFind, "count");
  EXPECT_EQ(h.W().CurLine, 4);
}

}  // namespace
}  // namespace qide
