/*
 * Checks what TMenuBox draws and what it puts back. Each test sets the box's public fields first,
 * then calls Open, which reads them, and inspects characters and attributes on a test screen. The
 * restore tests fill the screen with a pattern, keep an image of it and expect Close to bring back
 * that image, including cells outside the box that the shadow or a wide title touched.
 */
#include "ui/menu_box.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using test::ScreenAndKeys;

// Builds a string from character codes above 0x7F, written as ints so that the tables need no
// casts.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) {
    s.push_back(static_cast<char>(v));
  }
  return s;
}

struct StyleCase {
  uint8_t style;
  std::string chars;  // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right
};

TEST(MenuBox, EachFrameStyleDrawsItsEightCharactersInTheRaisedColours) {
  const StyleCase cases[] = {
      {1, Bytes({0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9})},
      {2, Bytes({0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC})},
      {3, Bytes({0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD})},
      {4, Bytes({0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE})},
      {5, Bytes({0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB})},
      {6, Bytes({0xDB, 0xDF, 0xDC, 0xDB, 0xDB, 0xDF, 0xDC, 0xDB})},
      {7, "        "},
      {8, ".-.||`-'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    ScreenAndKeys t;
    TMenuBox box(t.screen);
    box.FrameStyle = c.style;
    // Without the shadow, only the frame and the inside of the box are drawn.
    box.Shadow = false;
    box.Open(10, 5, 20, 9);
    // One cell for each corner and edge; index points into StyleCase::chars. The top and left
    // edges and the two left corners are light (0x7F), the right and bottom edges and the two
    // right corners dark (0x78), which gives the raised look.
    const struct {
      int x, y;
      int index;
      uint8_t attr;
    } cells[] = {{10, 5, 0, 0x7F}, {15, 5, 1, 0x7F}, {20, 5, 2, 0x78}, {10, 7, 3, 0x7F},
                 {20, 7, 4, 0x78}, {10, 9, 5, 0x7F}, {15, 9, 6, 0x78}, {20, 9, 7, 0x78}};
    for (const auto& cell : cells) {
      // char may be signed, so 0xDA could read as -38; the cast turns it back into 218 before the
      // comparison.
      EXPECT_EQ(t.screen.CellChar(cell.x, cell.y), static_cast<uint8_t>(c.chars[cell.index]))
          << cell.x << "," << cell.y;
      EXPECT_EQ(t.Attr(cell.x, cell.y), cell.attr) << cell.x << "," << cell.y;
    }
    EXPECT_EQ(t.Text(11, 6, 9), std::string(9, ' '));
    EXPECT_EQ(t.Attr(11, 6), 0x7F);
    // Columns 11 to 19 lie between the corners, so the edge character must fill the whole gap.
    EXPECT_EQ(t.Text(11, 5, 9), std::string(9, c.chars[1]));
    EXPECT_EQ(t.Text(11, 9, 9), std::string(9, c.chars[6]));
  }
}

TEST(MenuBox, NotRaisedGivesEveryEdgeTheFrameColourAndKeepsIt) {
  ScreenAndKeys t;
  TMenuBox box(t.screen);
  box.Raised = false;
  box.FrameColor = 0x1E;
  box.Shadow = false;
  box.Open(3, 3, 12, 8);
  // The first pair is spelled out so that the list's type can be deduced; the bare braces after it
  // then become pairs too. (6, 5) is inside the box.
  for (auto [x, y] : {std::pair{3, 3}, {7, 3}, {12, 3}, {3, 5}, {12, 5}, {3, 8}, {7, 8}, {12, 8}, {6, 5}}) {
    EXPECT_EQ(t.Attr(x, y), 0x1E) << x << "," << y;
  }
  // Open writes FrameColor into the three edge fields themselves, so their earlier values are gone
  // after it.
  EXPECT_EQ(box.DarkEdgeColor, 0x1E);
  EXPECT_EQ(box.LowerLeftColor, 0x1E);
  EXPECT_EQ(box.UpperRightColor, 0x1E);
}

struct TitleCase {
  const char* name;
  uint8_t align;
  std::string title;
  int x1, x2;
  int start;  // expected first column, 0 when no title is drawn
};

// A centred title starts at x1 + 1 + (inner width - length) / 2. For "Abc" in 10..21 that is 11 +
// (10 - 3) / 2 = 14, the odd column going to the right. Left starts at x1 + 1, and right at x2 -
// length, next to the corner.
TEST(MenuBox, TitlePlacement) {
  const TitleCase cases[] = {
      {"centred", 0, "Hi", 10, 21, 15},
      {"centred, odd room", 0, "Abc", 10, 21, 14},
      {"left", 1, "Hi", 10, 21, 11},
      {"right", 2, "Hi", 10, 21, 19},
      {"wider than the box starts left of it", 0, "Fourteen chars", 10, 21, 9},
      {"unknown alignment draws none", 3, "Hi", 10, 21, 0},
      {"empty title draws none", 0, "", 10, 21, 0},
      // 1 + 1 + (4 - 20) / 2 is -6: as a byte that is column 250, off the screen.
      {"a start below 0 wraps off the screen", 0, "A twenty-byte title!", 1, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    TMenuBox box(t.screen);
    box.Shadow = false;
    box.TitleAlign = c.align;
    box.Title = c.title;
    box.Open(c.x1, 4, c.x2, 8);
    if (c.start == 0) {
      // A title is recognised by its attribute 0x1F, so the whole row is searched for it, not just
      // the box.
      for (int x = 1; x <= 80; ++x) {
        EXPECT_NE(t.Attr(x, 4), 0x1F) << x;
      }
    } else {
      EXPECT_EQ(t.Text(c.start, 4, static_cast<int>(c.title.size())), c.title);
      EXPECT_EQ(t.Attr(c.start, 4), 0x1F);
      // The cells on both sides must have another attribute, which proves that the title colour
      // covers exactly the title.
      EXPECT_NE(t.Attr(c.start - 1, 4), 0x1F);
      EXPECT_NE(t.Attr(c.start + static_cast<int>(c.title.size()), 4), 0x1F);
    }
  }
}

TEST(MenuBox, ShadowKeepsTheCharactersUnderItAndOnlyRecoloursThem) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  auto old_char = [&](int x, int y) { return before[static_cast<std::size_t>((y - 1) * 80 + x - 1)].ch; };
  TMenuBox box(t.screen);
  box.ShadowColor = 0x08;
  box.Open(10, 5, 20, 9);
  // Two columns right of the box, rows 6 to 10, and row 10 from column 12.
  for (int y = 6; y <= 10; ++y) {
    for (int x : {21, 22}) {
      EXPECT_EQ(t.screen.CellChar(x, y), old_char(x, y)) << x << "," << y;
      EXPECT_EQ(t.Attr(x, y), 0x08) << x << "," << y;
    }
  }
  for (int x = 12; x <= 22; ++x) {
    EXPECT_EQ(t.screen.CellChar(x, 10), old_char(x, 10)) << x;
    EXPECT_EQ(t.Attr(x, 10), 0x08) << x;
  }
  // Offset by one row and two columns: these stay as they were.
  for (auto [x, y] : {std::pair{21, 5}, {22, 5}, {10, 10}, {11, 10}, {23, 7}, {15, 11}}) {
    // The remaining attributes are compared with the saved image, since the pattern decides what
    // they were.
    EXPECT_EQ(t.Attr(x, y), before[static_cast<std::size_t>((y - 1) * 80 + x - 1)].attr) << x << "," << y;
  }
}

TEST(MenuBox, SavesOnceAndCloseRestoresAsOftenAsCalled) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  TMenuBox box(t.screen);
  box.Title = "First";
  box.Open(10, 5, 30, 12);
  box.Title = "A longer second title";
  // The second Open must not save again: it would store the first box as background, and Close
  // would bring that back.
  box.Open(10, 5, 30, 12);
  EXPECT_EQ(t.Text(10, 5, 21), "A longer second title");
  box.Close();
  EXPECT_EQ(t.Image(), before);
  // Close keeps the saved cells, so a later Close can wipe out something drawn after the first
  // one.
  t.screen.DrawText(12, 7, 0x4E, "scribble");
  box.Close();
  EXPECT_EQ(t.Image(), before);
  // Close does not reset IsOpen, so the flag tells that the box was opened at some time, not that
  // it is showing.
  EXPECT_TRUE(box.IsOpen);
}

TEST(MenuBox, CloseAlsoPutsBackWhereATitleWiderThanTheBoxReached) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  TMenuBox box(t.screen);
  box.Shadow = false;
  box.Title = "Fourteen chars";
  // The 14 characters start at 11 + (10 - 14) / 2 = 9 and end at 22, one column beyond the box on
  // either side. With the shadow off, only the title can make the restored area wider.
  box.Open(10, 4, 21, 8);
  EXPECT_EQ(t.Text(9, 4, 14), "Fourteen chars");
  box.Close();
  EXPECT_EQ(t.Image(), before);
}

TEST(MenuBox, CloseOnABoxNeverOpenedChangesNothing) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  TMenuBox box(t.screen);
  // Nothing has been saved yet, so Close has to leave the screen alone.
  box.Close();
  EXPECT_EQ(t.Image(), before);
  EXPECT_FALSE(box.IsOpen);
}

TEST(MenuBox, RestoreCoversTheShadowToo) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  TMenuBox box(t.screen);
  // The shadow is on unless switched off; here it reaches column 17 and row 9, two columns and one
  // row past the box.
  box.Open(5, 3, 15, 8);
  box.Close();
  EXPECT_EQ(t.Image(), before);
}

TEST(MenuBox, BoxesPartlyOffTheScreenAreClippedAndRestored) {
  // The cases hang over the right and bottom, the left and top, or several edges, lie wholly
  // outside, cover a single cell, or have their corners swapped.
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{30, 8, 50, 14},      {-5, -3, 8, 4}, {35, 1, 60, 30},
               {100, 100, 120, 110}, {5, 5, 5, 5},   {9, 6, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    ScreenAndKeys t(40, 12);
    t.FillPattern();
    const auto before = t.Image();
    TMenuBox box(t.screen);
    box.Title = "A title that is rather long for this";
    box.Open(c.x1, c.y1, c.x2, c.y2);
    box.Close();
    EXPECT_EQ(t.Image(), before);
  }
  ScreenAndKeys t(40, 12);
  TMenuBox box(t.screen);
  box.Open(30, 8, 50, 14);
  EXPECT_EQ(t.screen.CellChar(30, 8), 0xDB);
  // The box keeps its real size and is cut, not shrunk: column 40 shows the top edge because the
  // corner belongs to column 50, and row 12 is still inside the box.
  EXPECT_EQ(t.screen.CellChar(40, 8), 0xDF);
  EXPECT_EQ(t.screen.CellChar(31, 12), ' ');
}

}  // namespace
}  // namespace qide
