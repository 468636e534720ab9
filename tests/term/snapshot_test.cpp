/*
 * Two ways of filling the screen image are checked here: text with embedded colour codes, and
 * rectangles saved and put back. Most cases draw on a bare TOutput and read the cells back. Those
 * that concern the terminal draw through a pipe, where drawing changes the image alone and the
 * bytes leave with the next update, so Update has to come before the terminal is compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "term/fd_helpers.h"
#include "term/output.h"
#include "term/terminal_emulator.h"

namespace qide {
namespace {

using testing::EmulatedScreen;
using testing::PipedScreen;

// The characters and attributes of cells x..x+n-1 of row y.
std::string RowText(const TOutput& s, int x, int y, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    // A vacated cell holds 0 and becomes a zero byte within the string; it does not end it.
    out += static_cast<char>(s.CellChar(x + i, y));
  }
  return out;
}

// ---- DrawPipeText ----

TEST(DrawPipeText, ColourCodesTakeNoCellAndTheTextFillsTheWidth) {
  EmulatedScreen s;
  // The codes replace only the foreground, so 0x1F becomes 0x14 and then 0x17. "Red ok" takes six
  // of the ten cells, and the four blanks after it carry the last colour.
  s.screen.DrawPipeText(5, 3, 0x1F, 10, "|04Red|07 ok");
  EXPECT_EQ(RowText(s.screen, 5, 3, 10), "Red ok    ");
  for (int x = 5; x <= 7; ++x) {
    EXPECT_EQ(s.screen.CellAttr(x, 3), 0x14) << x;
  }
  for (int x = 8; x <= 14; ++x) {
    EXPECT_EQ(s.screen.CellAttr(x, 3), 0x17) << x;
  }
  EXPECT_EQ(s.screen.CellAttr(15, 3), 7);  // beyond the width: untouched
  // The colour and cursor are still those of a new screen: the call uses its own attribute and
  // position and leaves the current ones alone.
  EXPECT_EQ(s.screen.ColorAttr, 7);
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 1);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
  // Column 5 is offset 4 in the string.
  EXPECT_EQ(s.terminal.RowText(3).substr(4, 10), "Red ok    ");
  EXPECT_EQ(s.terminal.Attr(5, 3), 0x14);
  EXPECT_EQ(s.terminal.CursorCol(), 1);
  EXPECT_EQ(s.terminal.CursorRow(), 1);
}

struct PipeCase {
  const char* text;
  const char* cells;  // the first cells drawn
  uint8_t attr;
  uint8_t first_attr;  // attribute of the first cell
};

// Codes 00 to 15 set the low four bits and 16 to 31 the high four, less 16: 31 gives 15, so 0x07
// becomes 0xF7. From 32 on, or without two digits, the pipe and what follows are drawn as text.
TEST(DrawPipeText, WhatCountsAsAColourCode) {
  const PipeCase cases[] = {
      {"|00x", "x", 0x1F, 0x10},  // foreground black
      {"|16x", "x", 0x1F, 0x0F},  // background black
      {"|24x", "x", 0x1F, 0x8F},  // background black with the blink bit
      {"|31x", "x", 0x07, 0xF7},    {"|15x", "x", 0x10, 0x1F},
      {"|32x", "|32x", 0x1F, 0x1F}, {"|99x", "|99x", 0x1F, 0x1F},
      {"|abx", "|abx", 0x1F, 0x1F}, {"|-1x", "|-1x", 0x1F, 0x1F},
      {"|$1x", "|$1x", 0x1F, 0x1F}, {"|&1x", "|&1x", 0x1F, 0x1F},
      {"ab|", "ab|", 0x1F, 0x1F},  // a pipe at the very end is text
  };
  for (const auto& c : cases) {
    TOutput screen(false);
    screen.DrawPipeText(1, 1, c.attr, 6, c.text);
    const std::string expected = c.cells;
    // Only the expected length is compared, as the rest of the six cells is padding.
    EXPECT_EQ(RowText(screen, 1, 1, static_cast<int>(expected.size())), expected) << c.text;
    EXPECT_EQ(screen.CellAttr(1, 1), c.first_attr) << c.text;
    EXPECT_EQ(screen.ColorAttr, 7) << c.text;
  }
}

// At the end of the text one digit is enough: |5 turns 0x1F into 0x15 and takes no cell, unlike a
// pipe with nothing after it.
TEST(DrawPipeText, SingleDigitAtTheEndAppliesTheColour) {
  TOutput screen(false);
  screen.DrawPipeText(1, 1, 0x1F, 4, "ab|5");
  EXPECT_EQ(RowText(screen, 1, 1, 4), "ab  ");
  EXPECT_EQ(screen.CellAttr(2, 1), 0x1F);
  EXPECT_EQ(screen.CellAttr(3, 1), 0x15);  // the padding is in the colour current at the end
  EXPECT_EQ(screen.CellAttr(4, 1), 0x15);
}

// The three letters use up the width, so neither the code nor "def" has any effect and column 4
// keeps its old attribute.
TEST(DrawPipeText, WidthCutsEvenBeforeColourCodes) {
  TOutput screen(false);
  screen.DrawPipeText(1, 2, 7, 3, "abc|04def");
  EXPECT_EQ(RowText(screen, 1, 2, 4), "abc ");
  EXPECT_EQ(screen.CellAttr(4, 2), 7);
  EXPECT_EQ(screen.ColorAttr, 7);
}

TEST(DrawPipeText, RightEdgeAndLeftOfTheScreenAreClipped) {
  TOutput screen(false, 80, 25);
  screen.DrawPipeText(78, 1, 7, 10, "|04abcdef");
  EXPECT_EQ(RowText(screen, 78, 1, 3), "abc");
  // Reading a cell past the last column is allowed and gives a blank with attribute 7.
  EXPECT_EQ(screen.CellChar(81, 1), ' ');
  EXPECT_EQ(screen.CellAttr(81, 1), 7);
  screen.DrawPipeText(-1, 2, 7, 5, "abcdef");
  EXPECT_EQ(RowText(screen, 1, 2, 4), "cde ");  // five cells from column -1: columns 1..3 show
}

// A width of zero or less leaves the image as it was, so the update has nothing to send.
TEST(DrawPipeText, NoWidthDrawsNothing) {
  PipedScreen s;
  s.screen.DrawPipeText(1, 1, 0x1F, 0, "|04abc");
  s.screen.DrawPipeText(1, 1, 0x1F, -5, "abc");
  s.screen.UpdateScreen();
  EXPECT_EQ(s.Take(), "");
  EXPECT_EQ(s.screen.CellChar(1, 1), ' ');
}

// The padding has to stop at column 80: the old 'o' cells are all replaced, and the row below must
// not be reached.
TEST(DrawPipeText, HugeWidthStopsAtTheEdge) {
  EmulatedScreen s;
  s.screen.DrawText(1, 1, 0x1F, std::string(80, 'o'));
  s.screen.DrawText(1, 2, 0x1F, "below");
  s.Update();
  s.screen.DrawPipeText(1, 1, 7, 2000000000, "x");
  EXPECT_EQ(RowText(s.screen, 1, 1, 3), "x  ");
  EXPECT_EQ(s.screen.CellAttr(80, 1), 7);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
  EXPECT_EQ(s.terminal.RowText(2).substr(0, 5), "below");
}

// ---- snapshots ----

TEST(Snapshot, RestorePutsBackExactlyTheRectangle) {
  TOutput screen(false);
  screen.DrawText(3, 2, 0x1F, "abc");
  screen.DrawText(3, 3, 0x4E, "def");
  screen.MoveCursor(7, 9);
  screen.ChangeColor(0x30);
  ScreenSnapshot snap;
  // The arguments are left, top, right and bottom, all inclusive, so this saves three columns by
  // two rows. The cursor and colour are saved too, although the cursor lies outside the rectangle.
  screen.SaveRegion(3, 2, 5, 3, snap);

  screen.ChangeColor(7);
  screen.MoveCursor(1, 1);
  screen.DrawText(1, 2, 0x70, "XXXXXXXX");
  screen.DrawText(1, 3, 0x70, "XXXXXXXX");
  screen.RestoreRegion(snap);

  EXPECT_EQ(RowText(screen, 1, 2, 8), "XXabcXXX");
  EXPECT_EQ(RowText(screen, 1, 3, 8), "XXdefXXX");
  EXPECT_EQ(screen.CellAttr(3, 2), 0x1F);
  EXPECT_EQ(screen.CellAttr(5, 3), 0x4E);
  EXPECT_EQ(screen.CellAttr(6, 3), 0x70);
  EXPECT_EQ(screen.CursorCol, 7);
  EXPECT_EQ(screen.CursorRow, 9);
  EXPECT_EQ(screen.ColorAttr, 0x30);
}

TEST(Snapshot, RestoreIsOneWriteWithAColourChangePerRun) {
  EmulatedScreen s;
  s.screen.DrawText(3, 2, 0x1F, "abc");
  s.screen.DrawText(3, 3, 0x1F, "de");
  s.screen.DrawText(5, 3, 0x4E, "f");
  ScreenSnapshot snap;
  s.screen.SaveRegion(3, 2, 5, 3, snap);
  s.screen.ClearAll();
  s.Update();
  const uint64_t writes = s.screen.WriteCalls;
  s.screen.RestoreRegion(snap);
  // Restoring only changes the image; the single write comes with the update.
  EXPECT_EQ(s.screen.WriteCalls, writes);
  const std::string sent = s.Update();
  EXPECT_EQ(s.screen.WriteCalls, writes + 1);
  EXPECT_EQ(s.Difference(), "");
  // Two runs of colour: two changes (and perhaps one more back).
  int changes = 0;
  // Each colour change ends in 'm', and none of the restored letters is an 'm', so counting that
  // letter counts the changes.
  for (size_t at = sent.find('m'); at != std::string::npos; at = sent.find('m', at + 1)) {
    ++changes;
  }
  EXPECT_LE(changes, 3) << sent;
}

// A vacated cell holds character 0 with attribute 0, which is not the same as a drawn space. The
// snapshot must keep that difference in the image, while the terminal is sent an ordinary blank to
// cover the 'q'.
TEST(Snapshot, VacatedCellIsSentAsABlankAndStaysZero) {
  EmulatedScreen s;
  s.screen.MoveCursor(1, 25);
  s.screen.PutChar(10);  // scrolls: row 25 is vacated
  ASSERT_EQ(s.screen.CellChar(1, 25), 0);
  ScreenSnapshot snap;
  s.screen.SaveRegion(1, 25, 1, 25, snap);
  s.screen.DrawText(1, 25, 0x4E, "q");
  s.Update();
  s.screen.RestoreRegion(snap);
  EXPECT_EQ(s.screen.CellChar(1, 25), 0);
  EXPECT_EQ(s.screen.CellAttr(1, 25), 0);
  s.Update();
  EXPECT_EQ(s.terminal.Char(1, 25), U' ');
  // Only the background is compared, since a blank shows no foreground.
  EXPECT_EQ(s.terminal.Attr(1, 25) & 0x70, 0);
}

TEST(Snapshot, EmptyRectangleStillRestoresColourAndCursor) {
  TOutput screen(false);
  screen.MoveCursor(4, 4);
  screen.ChangeColor(0x1F);
  ScreenSnapshot snap;
  // Right is less than left and bottom less than top, so no cell is saved. Restoring still brings
  // back the colour and cursor but not the scroll region, whose bottom stays at 10.
  screen.SaveRegion(5, 5, 4, 4, snap);
  screen.ChangeColor(7);
  screen.SetScrollRegion(1, 1, 80, 10, false);
  screen.MoveCursor(1, 1);
  screen.RestoreRegion(snap);
  EXPECT_EQ(screen.ColorAttr, 0x1F);
  EXPECT_EQ(screen.CursorCol, 4);
  EXPECT_EQ(screen.CursorRow, 4);
  EXPECT_EQ(screen.ScrollBottom, 10);
}

TEST(Snapshot, RectangleBeyondTheScreenIsClipped) {
  TOutput screen(false, 20, 6);
  screen.DrawText(19, 6, 0x1F, "ab");
  ScreenSnapshot snap;
  screen.SaveRegion(15, 4, 300, 200, snap);
  // The stored edge is limited to 255, not to the 20 columns of the screen; restoring must still
  // put back the cells that exist.
  EXPECT_EQ(snap.Right, 255);
  screen.ClearAll();
  screen.RestoreRegion(snap);
  EXPECT_EQ(screen.CellChar(19, 6), 'a');
  EXPECT_EQ(screen.CellChar(20, 6), 'b');
}

}  // namespace
}  // namespace qide
