/*
 * Exercises TOutput, which keeps an image of character and colour cells and sends a terminal only
 * what has changed in it. Most drawing tests change the image, call an update and then look at
 * three things: the cells, the bytes sent, and an emulated terminal that was fed those bytes.
 * Pseudo-terminals stand in where a reported size or terminal mode matters, and plain pipes where
 * the bytes alone do. The image is larger than most of the screens used, so cells beyond the
 * screen edge can still be queried. Destroying a screen also writes to its descriptor, which is
 * why many tests put the screen in an inner scope and read the output afterwards.
 */
#include "term/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "term/fd_helpers.h"
#include "term/terminal_emulator.h"

namespace qide {
namespace {

using testing::OutputPipe;
using testing::PipedScreen;
using testing::PseudoTerminal;

// ---- size and terminal mode ----

struct SizeCase {
  // What the pseudo-terminal claims; zero stands for a size it does not know.
  unsigned short reported_cols, reported_rows;
  // What the screen must settle on for that claim.
  int cols, rows;
};

// Each dimension is settled by itself: above 160 columns or 60 rows it is cut to that limit, and
// zero becomes the default of 80 or 25 instead of being raised to 1. So 0x43 gives 80x43, keeping
// the row count that was reported.
TEST(ScreenSize, ReportedSizeIsLimitedToTheImage) {
  const SizeCase cases[] = {
      {200, 80, 160, 60}, {0, 0, 80, 25},     {1, 1, 1, 1},
      {132, 43, 132, 43}, {160, 60, 160, 60}, {0, 43, 80, 43},
  };
  for (const auto& c : cases) {
    PseudoTerminal tty(c.reported_cols, c.reported_rows);
    {
      // A caller size of 0, 0 makes the screen ask the descriptor.
      TOutput screen(true, 0, 0, tty.Fd());
      EXPECT_EQ(screen.ScreenCols, c.cols) << c.reported_cols << "x" << c.reported_rows;
      EXPECT_EQ(screen.ScreenRows, c.rows) << c.reported_cols << "x" << c.reported_rows;
      EXPECT_EQ(screen.StartCols, c.cols);
      EXPECT_EQ(screen.StartRows, c.rows);
      // The scroll region starts out as the full height, so its bottom must follow the limited row
      // count, not the reported one.
      EXPECT_EQ(screen.ScrollBottom, c.rows);
    }
    // Empties the terminal after the destructor has written its closing sequences to it.
    tty.Take();
  }
}

// A pipe is not a terminal, so asking it for a window size fails; the result must match a terminal
// that reports 0x0.
TEST(ScreenSize, FailedQueryGivesDefault) {
  OutputPipe pipe;
  TOutput screen(true, 0, 0, pipe.WriteFd());
  EXPECT_EQ(screen.ScreenCols, 80);
  EXPECT_EQ(screen.ScreenRows, 25);
}

// With no console there is nothing to ask, yet the caller's numbers go through the same limits,
// and leaving them out counts as zero.
TEST(ScreenSize, CallerSizeIsLimitedLikeAReportedOne) {
  TOutput big(false, 200, 80);
  EXPECT_EQ(big.ScreenCols, 160);
  EXPECT_EQ(big.ScreenRows, 60);
  TOutput none(false);
  EXPECT_EQ(none.ScreenCols, 80);
  EXPECT_EQ(none.ScreenRows, 25);
  TOutput tiny(false, 1, 1);
  EXPECT_EQ(tiny.ScreenCols, 1);
  EXPECT_EQ(tiny.ScreenRows, 1);
}

TEST(TerminalMode, RawWhileTheScreenLivesThenExactlyAsBefore) {
  PseudoTerminal tty(80, 25);
  // Taken before the screen exists, since the constructor changes these settings at once.
  const termios before = tty.Settings();
  {
    TOutput screen(true, 0, 0, tty.Fd());
    const termios raw = tty.Settings();
    EXPECT_EQ(raw.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    // CSIZE masks the whole character-size field, so equality with CS8 proves both eight-bit
    // characters and, through PARENB, parity off.
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    // With VMIN 1 and VTIME 0 a blocking read waits for one byte and has no timeout.
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    // Flags outside the recipe stay as they were.
    EXPECT_EQ(raw.c_oflag & ~static_cast<tcflag_t>(OPOST), before.c_oflag & ~static_cast<tcflag_t>(OPOST));
    tty.Take();
  }
  // The screen is gone by now, so these are the settings its destructor put back.
  const termios after = tty.Settings();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  // Compares the complete control character array, because raw mode overwrites VMIN and VTIME
  // inside it.
  EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc));
}

TEST(TerminalMode, NoConsoleLeavesTheTerminalAloneAndWritesNothing) {
  PseudoTerminal tty(80, 25);
  const termios before = tty.Settings();
  {
    // The descriptor is passed although the console is off, so that any stray write or mode change
    // would show up on this terminal.
    TOutput screen(false, 80, 25, tty.Fd());
    EXPECT_EQ(tty.Settings().c_lflag, before.c_lflag);
    screen.DrawText(1, 1, 0x1F, "hello");
    screen.PutLine("line");
    screen.SetTitle("QIDE");
    screen.ClearAll();
    screen.UpdateScreen();
    // The image and the cursor are kept all the same.
    EXPECT_EQ(screen.CellChar(1, 1), ' ');
    // PutLine had moved the cursor down a row; ClearAll brought it home even with no terminal
    // attached.
    EXPECT_EQ(screen.CursorRow, 1);
  }
  // Read after the scope closes, so the destructor's silence is covered as well.
  EXPECT_EQ(tty.Take(), "");
  EXPECT_EQ(tty.Settings().c_lflag, before.c_lflag);
}

// ---- drawing and updating ----

using testing::EmulatedScreen;

// Every drawing operation changes the image only: nothing reaches the
// terminal until the update, which is one write, after which the terminal
// shows the image.
TEST(Drawing, NothingIsWrittenUntilTheUpdateWhichIsOneWrite) {
  EmulatedScreen s;
  ScreenSnapshot snap;
  // Saves the still blank screen, giving the RestoreRegion operation below something valid to put
  // back.
  s.screen.SaveRegion(1, 1, 80, 25, snap);
  // The operations run in order on one screen, so later ones meet the cursor, colour and scroll
  // region left by earlier ones. Once SetScrollRegion has run, for instance, ClearAll clears only
  // rows 1 to 10.
  const std::function<void(TOutput&)> operations[] = {
      [](TOutput& o) { o.ChangeColor(0x1F); },
      [](TOutput& o) { o.MoveCursor(10, 10); },
      [](TOutput& o) { o.MoveCursorAnywhere(3, 25); },
      [](TOutput& o) { o.DrawText(5, 5, 0x4E, "text"); },
      [](TOutput& o) { o.DrawPipeText(5, 6, 0x1F, 20, "|04red|15white"); },
      [](TOutput& o) { o.PutText("teletype"); },
      [](TOutput& o) { o.PutLine("a line"); },
      [](TOutput& o) { o.EraseToLineEnd(); },
      [](TOutput& o) { o.SetScrollRegion(1, 1, 80, 10, false); },
      [](TOutput& o) { o.ClearAll(); },
      [&snap](TOutput& o) { o.RestoreRegion(snap); },
      [](TOutput& o) { o.PutChar(10); },
  };
  for (size_t i = 0; i < std::size(operations); ++i) {
    // Counting calls catches an update split over several writes, which the joined bytes read from
    // the pipe could not reveal.
    const uint64_t writes = s.screen.WriteCalls;
    operations[i](s.screen);
    EXPECT_EQ(s.pipe.Take(), "") << "operation " << i;
    // Some operations, such as ChangeColor, alter no cell. This text differs in every round, so
    // the update always has something to send and the count must rise by exactly one.
    s.screen.DrawText(1, 1, 0x70, "changed " + std::to_string(i));
    s.Update();
    EXPECT_EQ(s.screen.WriteCalls, writes + 1) << "operation " << i;
    EXPECT_EQ(s.Difference(), "") << "operation " << i;
  }
}

TEST(Drawing, AnUpdateWithNothingChangedSendsNothing) {
  EmulatedScreen s;
  s.screen.DrawText(1, 1, 0x1F, "once");
  s.Update();
  // The counter is compared again at the end, so even a write of zero bytes would be noticed.
  const uint64_t writes = s.screen.WriteCalls;
  EXPECT_EQ(s.Update(), "");
  // Drawing what is there already changes nothing either.
  s.screen.DrawText(1, 1, 0x1F, "once");
  // A new current colour matters only to later output; by itself it must not cause a write.
  s.screen.ChangeColor(0x4E);
  EXPECT_EQ(s.Update(), "");
  EXPECT_EQ(s.screen.WriteCalls, writes);
}

// ---- cursor ----

TEST(MoveCursor, Limits) {
  // Out-of-range coordinates go to the nearest edge, each axis separately: (500, 500) becomes (80,
  // 25) and (-7, -300) becomes (1, 1).
  const struct {
    int x, y;
    int col, row;
  } cases[] = {{0, 0, 1, 1}, {500, 500, 80, 25}, {-7, -300, 1, 1}, {40, 12, 40, 12}};
  for (const auto& c : cases) {
    EmulatedScreen s;
    s.screen.MoveCursor(c.x, c.y);
    EXPECT_EQ(s.screen.CursorCol, c.col);
    EXPECT_EQ(s.screen.CursorRow, c.row);
    // The cursor reaches the terminal only with an update, even when no cell has changed.
    s.Update();
    EXPECT_EQ(s.terminal.CursorCol(), c.col) << c.x << "," << c.y;
    EXPECT_EQ(s.terminal.CursorRow(), c.row) << c.x << "," << c.y;
  }
}

TEST(MoveCursor, RowLimitedToTheRegionAnywhereToTheScreen) {
  EmulatedScreen s;
  // With the region ending at row 10, row 20 is still on the screen, which tells the two moves
  // apart.
  s.screen.SetScrollRegion(1, 1, 80, 10, false);
  s.screen.MoveCursor(5, 20);
  EXPECT_EQ(s.screen.CursorRow, 10);
  s.screen.MoveCursorAnywhere(5, 20);
  EXPECT_EQ(s.screen.CursorRow, 20);
  s.Update();
  EXPECT_EQ(s.terminal.CursorRow(), 20);
}

TEST(SetScrollRegion, KeepsTheCursorInsideAndReachesTheTerminal) {
  EmulatedScreen s;
  // One letter per row, A on row 1 to Y on row 25, so a cell shows which row it came from.
  for (int y = 1; y <= 25; ++y) {
    s.screen.DrawText(1, y, 7, std::string(1, static_cast<char>('A' + y - 1)));
  }
  s.screen.MoveCursor(7, 20);
  // With false as the last argument the cursor is moved only as far as needed: row 20 is pulled up
  // to 10.
  s.screen.SetScrollRegion(1, 1, 80, 10, false);
  EXPECT_EQ(s.screen.ScrollBottom, 10);
  EXPECT_EQ(s.screen.CursorRow, 10);
  // With true the cursor goes to the region's first cell, here column 1 of row 3.
  s.screen.SetScrollRegion(1, 3, 80, 8, true);
  EXPECT_EQ(s.screen.ScrollTop, 3);
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 3);
  s.Update();
  // A program that feeds a line on the region's last row scrolls only the
  // region: the terminal was given it.
  s.terminal.Feed("\x1b[8;1H\n");
  EXPECT_EQ(s.terminal.Char(1, 2), U'B');
  EXPECT_EQ(s.terminal.Char(1, 3), U'D');
  EXPECT_EQ(s.terminal.Char(1, 7), U'H');
  EXPECT_EQ(s.terminal.Char(1, 8), U' ');
  EXPECT_EQ(s.terminal.Char(1, 9), U'I');
  // A region beyond the screen is held to the screen.
  s.screen.SetScrollRegion(1, 0, 80, 200, false);
  EXPECT_EQ(s.screen.ScrollTop, 1);
  EXPECT_EQ(s.screen.ScrollBottom, 25);
}

// ---- clearing ----

TEST(ClearAll, FullScreenIsOneClearOfTheTerminal) {
  EmulatedScreen s;
  // Fills the whole screen first, so that clearing it changes every visible cell.
  for (int y = 1; y <= 25; ++y) {
    s.screen.DrawText(1, y, 0x4E, std::string(80, 'x'));
  }
  s.Update();
  s.screen.ChangeColor(0x1F);
  s.screen.ClearAll();
  // Goes through the full image, not just the 80x25 screen: a full clear also resets the cells
  // that are off screen.
  for (int y = 1; y <= kImageRows; ++y) {
    for (int x = 1; x <= kImageCols; ++x) {
      ASSERT_EQ(s.screen.CellChar(x, y), ' ');
      ASSERT_EQ(s.screen.CellAttr(x, y), 0x1F);
    }
  }
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 1);
  const std::string sent = s.Update();
  EXPECT_NE(sent.find("\x1b[2J"), std::string::npos);
  // Repainting 2000 cells could not fit in 20 bytes, so this rules out blanks being sent one by
  // one.
  EXPECT_LE(sent.size(), 20u);
  EXPECT_EQ(s.Difference(), "");
  // Only the background bits are compared, since they are what an erased cell shows.
  EXPECT_EQ(s.terminal.Attr(80, 25) & 0xF0, 0x10);  // the blue of the colour
}

TEST(ClearAll, Region) {
  EmulatedScreen s;
  s.screen.DrawText(1, 2, 0x4E, "keep");
  s.screen.DrawText(1, 11, 0x4E, "keep");
  s.screen.DrawText(1, 5, 0x4E, "gone");
  s.Update();
  // Rows 3 to 10 become the region, leaving the text on rows 2 and 11 just outside it at either
  // end.
  s.screen.SetScrollRegion(1, 3, 80, 10, false);
  s.screen.ClearAll();
  EXPECT_EQ(s.screen.CellChar(1, 2), 'k');
  EXPECT_EQ(s.screen.CellChar(1, 11), 'k');
  EXPECT_EQ(s.screen.CellChar(1, 5), ' ');
  // DrawText takes its own colour and leaves the current one at 7, so the cleared cells get 7 and
  // not 0x4E.
  EXPECT_EQ(s.screen.CellAttr(1, 5), 7);
  EXPECT_EQ(s.screen.CursorRow, 3);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
}

// Erasing includes the cursor's own cell, uses the current colour and leaves the cursor in place.
// It runs to column 160 of the image, past the screen's 80 columns.
TEST(EraseToLineEnd, ClearsFromTheCursor) {
  EmulatedScreen s;
  s.screen.DrawText(1, 4, 7, "abcdef");
  s.screen.MoveCursor(3, 4);
  s.screen.ChangeColor(0x1F);
  s.screen.EraseToLineEnd();
  EXPECT_EQ(s.screen.CellChar(2, 4), 'b');
  EXPECT_EQ(s.screen.CellChar(3, 4), ' ');
  EXPECT_EQ(s.screen.CellAttr(3, 4), 0x1F);
  EXPECT_EQ(s.screen.CellAttr(160, 4), 0x1F);
  EXPECT_EQ(s.screen.CursorCol, 3);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
  EXPECT_EQ(s.terminal.Attr(80, 4) & 0x70, 0x10);
}

// ---- one write per update, UTF-8 ----

TEST(Update, AWholeScreenOfChangesIsOneWrite) {
  // The largest screen allowed, so the update has 9600 cells to send.
  EmulatedScreen s(160, 60);
  for (int y = 1; y <= 60; ++y) {
    std::string row;
    for (int x = 1; x <= 160; ++x) {
      row += static_cast<char>(0xB0 + (x + y) % 3);  // shades: three bytes each in UTF-8
    }
    // Draws two cells at a time, each pair in a different colour from the next, which forces about
    // 4800 colour changes. The largest colour is 16 + 99 = 115, so the cast loses nothing.
    for (int x = 1; x <= 160; x += 2) {
      s.screen.DrawText(x, y, static_cast<uint8_t>(0x10 + (x + y) % 100),
                        row.substr(static_cast<size_t>(x - 1), 2));
    }
  }
  const uint64_t writes = s.screen.WriteCalls;
  const std::string sent = s.Update();
  EXPECT_EQ(s.screen.WriteCalls, writes + 1);
  // The characters alone take 9600 * 3 = 28800 bytes; the rest must come from the colour
  // sequences.
  EXPECT_GT(sent.size(), 50000u);  // three bytes a cell and colours
  EXPECT_EQ(s.Difference(), "");
}

// The image holds single bytes whatever the terminal's encoding. Only the outgoing text differs:
// one screen sends three bytes for 0xB3, the other sends the byte as it is.
TEST(Utf8, TranslatedOnTheWayOutOnly) {
  EmulatedScreen s;
  s.screen.PutText("\xB3");
  EXPECT_EQ(s.screen.CellChar(1, 1), 0xB3);
  EXPECT_NE(s.Update().find("\xE2\x94\x82"), std::string::npos);
  EXPECT_EQ(s.terminal.Char(1, 1), U'\u2502');

  testing::PipedScreen plain;
  plain.screen.PutText("\xB3");
  plain.screen.UpdateScreen();
  const std::string sent = plain.Take();
  EXPECT_NE(sent.find('\xB3'), std::string::npos);
  EXPECT_EQ(sent.find("\xE2\x94\x82"), std::string::npos);
}

// Covers one, two and three byte results: 0x41 stays as it is, 0x81 becomes U+00FC in two bytes
// and 0xB3 becomes U+2502 in three.
TEST(Utf8, EncodeExamples) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0x41, "A"},
      {0x81, "\xC3\xBC"},
      {0xB3, "\xE2\x94\x82"},
      {0xC4, "\xE2\x94\x80"},
      {0xDB, "\xE2\x96\x88"},
      {0xFF, "\xC2\xA0"},
      {0xB0, "\xE2\x96\x91"},
      {0xCD, "\xE2\x95\x90"},
  };
  for (const auto& [b, utf8] : cases) {
    // The cast makes a failure print a number; a uint8_t would be streamed as a raw character.
    EXPECT_EQ(TOutput::EncodeUtf8(b), utf8) << int(b);
  }
}

// ---- teletype output ----

TEST(PutChar, LineFeedOnTheLastRowScrollsTheTerminalToo) {
  EmulatedScreen s;
  for (int y = 1; y <= 25; ++y) {
    // Every row differs from its neighbours across more than 70 columns, so redrawing the rows
    // instead of scrolling them would exceed the byte limit below.
    s.screen.DrawText(1, y, 0x1F, "row " + std::to_string(y) + std::string(70, static_cast<char>('a' + y)));
  }
  s.Update();
  s.screen.MoveCursor(9, 25);
  s.screen.ChangeColor(0x4E);
  s.screen.PutChar(10);
  EXPECT_EQ(s.screen.CellChar(1, 1), 'r');
  EXPECT_EQ(s.screen.CellChar(5, 1), '2');
  // Columns 5 and 6 of row 24 now read 25, the number of the row that moved up.
  EXPECT_EQ(s.screen.CellChar(5, 24), '2');
  EXPECT_EQ(s.screen.CellChar(6, 24), '5');
  // The row scrolled in is filled with character 0 and attribute 0, not with spaces in the current
  // colour as ClearAll would do.
  EXPECT_EQ(s.screen.CellChar(1, 25), 0);
  EXPECT_EQ(s.screen.CellAttr(1, 25), 0);
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 25);
  EXPECT_EQ(s.screen.ColorAttr, 0x4E);
  // The terminal scrolls: a few bytes, not the screen again.
  EXPECT_LT(s.Update().size(), 40u);
  // The few bytes sent must still leave the terminal equal to the image, including the new bottom
  // row.
  EXPECT_EQ(s.Difference(), "");
}

// A line feed also returns to column 1, so callers need no carriage return before it.
TEST(PutChar, LineFeedAboveTheLastRowMovesDown) {
  TOutput screen(false);
  screen.MoveCursor(9, 4);
  screen.PutChar(10);
  EXPECT_EQ(screen.CursorCol, 1);
  EXPECT_EQ(screen.CursorRow, 5);
}

// The wrap happens as soon as the last column is written, not when the next character arrives.
TEST(PutChar, WrapAtTheLastColumn) {
  EmulatedScreen s;
  s.screen.MoveCursor(80, 5);
  s.screen.PutChar('x');
  EXPECT_EQ(s.screen.CellChar(80, 5), 'x');
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 6);

  // A marker on row 2, which lands on row 1 once the wrap below scrolls the image.
  s.screen.DrawText(1, 2, 7, "up");
  s.screen.MoveCursor(80, 25);
  s.screen.PutChar('y');
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 25);
  EXPECT_EQ(s.screen.CellChar(80, 24), 'y');  // the image scrolled under it
  EXPECT_EQ(s.screen.CellChar(1, 1), 'u');
  EXPECT_EQ(s.screen.CellChar(80, 25), 0);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
}

TEST(PutChar, BackspaceCarriageReturnAndControlBytes) {
  EmulatedScreen s;
  s.screen.MoveCursor(5, 3);
  s.screen.PutChar(8);
  EXPECT_EQ(s.screen.CursorCol, 4);
  s.screen.PutChar(13);
  EXPECT_EQ(s.screen.CursorCol, 1);
  // No tab stops apply: byte 9 fills one cell and moves the cursor one column.
  s.screen.PutChar(9);  // a teletype control byte is a cell like any other
  EXPECT_EQ(s.screen.CellChar(1, 3), 9);
  EXPECT_EQ(s.screen.CursorCol, 2);
  // The terminal shows the byte's picture and never gets the byte itself.
  EXPECT_EQ(s.Update().find('\t'), std::string::npos);
  EXPECT_EQ(s.terminal.Char(1, 3), U'\u25CB');
  s.screen.MoveCursor(1, 1);
  // Backspace at column 1 stays there and does not climb to the row above.
  s.screen.PutChar(8);
  EXPECT_EQ(s.screen.CursorCol, 1);
}

TEST(PutLine, WritesTextThenStartsTheNextLine) {
  EmulatedScreen s;
  s.screen.MoveCursor(1, 3);
  s.screen.PutLine("ab");
  EXPECT_EQ(s.screen.CellChar(1, 3), 'a');
  EXPECT_EQ(s.screen.CellChar(2, 3), 'b');
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 4);
  s.Update();
  // The trailing space shows that the end of the line put no character of its own into the row.
  EXPECT_EQ(s.terminal.RowText(3).substr(0, 3), "ab ");
  EXPECT_EQ(s.terminal.CursorRow(), 4);
}

TEST(ScrollImageUp, RowsOfTheRegionOnly) {
  TOutput screen(false, 80, 25);
  for (int y = 1; y <= 25; ++y) {
    screen.DrawText(1, y, 7, std::string(1, static_cast<char>('A' + y - 1)));
  }
  // Rows 3 to 10 hold C to J. After one scroll C is lost, D to J sit on rows 3 to 9, row 10 is
  // emptied with zeros, and B and K are untouched.
  screen.SetScrollRegion(1, 3, 80, 10, false);
  screen.ScrollImageUp();
  EXPECT_EQ(screen.CellChar(1, 2), 'B');
  EXPECT_EQ(screen.CellChar(1, 3), 'D');
  EXPECT_EQ(screen.CellChar(1, 9), 'J');
  EXPECT_EQ(screen.CellChar(1, 10), 0);
  EXPECT_EQ(screen.CellChar(1, 11), 'K');
}

// ---- positioned drawing ----

TEST(DrawText, WritesCellsAndLeavesCursorAndColour) {
  EmulatedScreen s;
  s.screen.MoveCursor(4, 6);
  s.screen.DrawText(10, 3, 0x1F, "abc");
  EXPECT_EQ(s.screen.CellChar(10, 3), 'a');
  EXPECT_EQ(s.screen.CellChar(12, 3), 'c');
  EXPECT_EQ(s.screen.CellAttr(11, 3), 0x1F);
  EXPECT_EQ(s.screen.CellChar(13, 3), ' ');
  EXPECT_EQ(s.screen.CursorCol, 4);
  EXPECT_EQ(s.screen.CursorRow, 6);
  // The 0x1F was for this text alone; teletype output would still use 7.
  EXPECT_EQ(s.screen.ColorAttr, 7);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
  EXPECT_EQ(s.terminal.Attr(10, 3), 0x1F);
}

TEST(DrawText, RightEdge) {
  EmulatedScreen s;
  // Clipping is at the screen's width, not the image's: column 81 exists as a cell but must not
  // receive the y.
  s.screen.DrawText(80, 2, 7, "xyz");
  EXPECT_EQ(s.screen.CellChar(80, 2), 'x');
  EXPECT_EQ(s.screen.CellChar(81, 2), ' ');  // off screen, untouched
  s.Update();
  EXPECT_EQ(s.terminal.Char(80, 2), U'x');
  s.screen.DrawText(81, 2, 0x1F, "xyz");
  // Text that starts past the edge changes no cell, so the update is empty.
  EXPECT_EQ(s.Update(), "");
  EXPECT_EQ(s.screen.CellChar(81, 2), ' ');
}

TEST(DrawText, ControlBytesAreKeptInTheImageButNeverReachTheTerminalRaw) {
  EmulatedScreen s;
  // The explicit length of 9 keeps the zero byte and the c after it, which a plain C string would
  // lose. Escape falls on column 2, tab on 6 and zero on 8.
  s.screen.DrawText(1, 1, 7, std::string("a\x1b[6n\tb\0c", 9));
  EXPECT_EQ(s.screen.CellChar(2, 1), 0x1B);
  EXPECT_EQ(s.screen.CellChar(6, 1), 9);
  EXPECT_EQ(s.screen.CellChar(8, 1), 0);
  const std::string sent = s.Update();
  // Sent raw, this sequence would ask the terminal for its cursor position, and the reply would
  // arrive as input.
  EXPECT_EQ(sent.find("\x1b[6n"), std::string::npos);
  EXPECT_EQ(sent.find('\t'), std::string::npos);
  // Escape appears as a left arrow, tab as a circle and the zero byte as a space, each taking one
  // column.
  const std::string shown = "a\u2190[6n\u25CBb c";
  EXPECT_EQ(s.terminal.RowText(1).substr(0, shown.size()), shown);
  EXPECT_EQ(s.Difference(), "");

  testing::PipedScreen plain;
  // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
  // the \x7f escape. Without UTF-8 there are no pictures to send, so both bytes go out as question
  // marks.
  plain.screen.DrawText(1, 1, 7,
                        "\x1b\x7f"
                        "b");
  plain.screen.UpdateScreen();
  EXPECT_NE(plain.Take().find("??b"), std::string::npos);
}

// A start position, a text and the few cells that show where it was cut.
struct ClipCase {
  int x, y;
  const char* text;
  std::vector<std::pair<int, char>> row_cells;  // (column, char) expected on row y
};

// Characters left of column 1 are skipped, not shifted. From x = -2 the letters a, b and c fall on
// columns -2 to 0 and only d is drawn, at column 1; from x = 78 the d would fall on 81 and is
// dropped.
TEST(DrawText, ClipsWhateverTheCoordinates) {
  const ClipCase cases[] = {
      {0, 2, "abc", {{1, 'b'}, {2, 'c'}, {3, ' '}}},
      {-2, 2, "abcd", {{1, 'd'}, {2, ' '}}},
      {78, 2, "abcd", {{78, 'a'}, {80, 'c'}}},
  };
  for (const auto& c : cases) {
    TOutput screen(false, 80, 25);
    screen.DrawText(c.x, c.y, 0x1F, c.text);
    for (const auto& [col, ch] : c.row_cells) {
      EXPECT_EQ(screen.CellChar(col, c.y), ch) << c.x << " col " << col;
    }
  }
}

TEST(DrawText, OutsideRowsOrFullyLeftDrawNothing) {
  // Row 60 lies inside the image but below the 25-row screen. Text at -3 ends at column -1, and
  // the very large negative column checks that the skipping arithmetic copes with it.
  const std::pair<int, int> cases[] = {{1, 0},   {1, -1}, {1, 26},         {1, 60},
                                       {1, 255}, {-3, 2}, {-2000000000, 2}};
  for (const auto& [x, y] : cases) {
    testing::PipedScreen s;
    s.screen.DrawText(x, y, 0x1F, "abc");
    s.screen.UpdateScreen();
    EXPECT_EQ(s.Take(), "") << x << "," << y;
    for (int row = 1; row <= kImageRows; ++row) {
      for (int col = 1; col <= kImageCols; ++col) {
        // The text would have brought colour 0x1F, so finding 7 in all cells shows that none was
        // drawn, on screen or off.
        ASSERT_EQ(s.screen.CellAttr(col, row), 7) << x << "," << y;
      }
    }
  }
}

TEST(CellQueries, OutsideTheImageGiveZero) {
  TOutput screen(false);
  EXPECT_EQ(screen.CellChar(0, 1), 0);
  EXPECT_EQ(screen.CellChar(1, 0), 0);
  EXPECT_EQ(screen.CellChar(161, 1), 0);
  EXPECT_EQ(screen.CellChar(1, 61), 0);
  EXPECT_EQ(screen.CellAttr(-5, -5), 0);
  // The last cell of the image can be queried although the default screen is 80x25, and it starts
  // as a space.
  EXPECT_EQ(screen.CellChar(160, 60), ' ');
}

// Every drawing operation with every kind of coordinate on screens from the
// smallest to the largest: nothing may reach outside the image (the
// sanitizer build watches), the cursor stays on the screen, and after each
// round the terminal shows the image.
TEST(Clipping, SweepOverSizesAndCoordinates) {
  const std::pair<int, int> sizes[] = {{1, 1}, {20, 6}, {80, 25}, {160, 60}};
  // The values sit on and around the edges of the screens and the image, with some far outside.
  // The 15 values in both roles on four sizes make 900 rounds.
  const int coords[] = {-300, -1, 0, 1, 2, 5, 59, 60, 61, 159, 160, 161, 255, 256, 100000};
  for (const auto& [cols, rows] : sizes) {
    // One screen serves all the coordinates of a size, so each round starts from the cursor and
    // the image left by the one before.
    EmulatedScreen s(cols, rows);
    TOutput& screen = s.screen;
    ScreenSnapshot snap;
    for (int x : coords) {
      for (int y : coords) {
        screen.DrawText(x, y, 0x1F, "clipped text");
        // The width of 300 is larger than the image, so the field has to be clipped as well as its
        // start.
        screen.DrawPipeText(x, y, 0x1F, 300, "|04pipe|17text");
        screen.MoveCursor(x, y);
        screen.PutText("teletype text that wraps\r\n");
        screen.EraseToLineEnd();
        screen.MoveCursorAnywhere(x, y);
        screen.PutChar('z');
        screen.SaveRegion(x, y, x + 10, y + 3, snap);
        screen.RestoreRegion(snap);
        // Here x serves as the bottom row, so the sweep also passes regions that are reversed or
        // lie completely off the screen.
        screen.SetScrollRegion(1, y, cols, x, false);
        const std::string sent = s.Update();
        ASSERT_EQ(s.Difference(), "")
            << cols << "x" << rows << " at " << x << "," << y << " sent " << ::testing::PrintToString(sent);
        // Clears while the odd region is still set, then restores the full region so that it does
        // not limit the next round.
        screen.ClearAll();
        screen.SetScrollRegion(1, 1, cols, rows, false);
        ASSERT_GE(screen.CursorCol, 1);
        ASSERT_LE(screen.CursorCol, cols);
        ASSERT_GE(screen.CursorRow, 1);
        ASSERT_LE(screen.CursorRow, rows);
      }
    }
  }
}

// The title does not wait for an update; it is sent by the call itself.
TEST(SetTitle, SendsTheTitleSequence) {
  testing::PipedScreen s;
  s.screen.SetTitle("QIDE");
  EXPECT_EQ(s.Take(), "\x1b]0;QIDE\x07");
}

TEST(SendDirect, GoesOutAfterWhatWasDrawnInTheSameWrite) {
  testing::PipedScreen s;
  s.screen.DrawText(1, 1, 0x1F, "drawn");
  s.screen.ChangeColor(0x4E);
  // The direct text must appear where the cursor is, so a position different from the drawn text
  // makes a missing cursor move visible.
  s.screen.MoveCursor(1, 2);
  const uint64_t writes = s.screen.WriteCalls;
  s.screen.SendDirect("DIRECT");
  // The pending drawing and the direct text share one write, so nothing can come between them.
  EXPECT_EQ(s.screen.WriteCalls, writes + 1);
  const std::string sent = s.Take();
  const size_t drawn = sent.find("drawn");
  ASSERT_NE(drawn, std::string::npos);
  EXPECT_GT(sent.find("DIRECT"), drawn);
  // Handed over in the screen's colour.
  testing::TerminalEmulator terminal(80, 25);
  // Replaying the bytes proves what a search cannot: the colour and the position in force when the
  // direct text arrived.
  terminal.Feed(sent);
  EXPECT_EQ(terminal.Attr(1, 1), 0x1F);
  EXPECT_EQ(terminal.Attr(1, 2), 0x4E);
  EXPECT_EQ(terminal.RowText(2).substr(0, 6), "DIRECT");
}

// ---- shut-down ----

TEST(Destructor, SendsWhatIsDrawnThenGivesTheShellTheWholeTerminal) {
  OutputPipe pipe;
  testing::TerminalEmulator terminal(80, 25);
  {
    TOutput screen(true, 80, 25, pipe.WriteFd());
    screen.DrawText(1, 1, 0x1F, "banner");
    screen.MoveCursor(5, 10);
    EXPECT_EQ(pipe.Take(), "");
  }
  // What was drawn, CR LF, then the whole terminal as the region and the
  // cursor on the row after the last line. No size request: the descriptor
  // reported no size.
  const std::string out = pipe.Take();
  terminal.Feed(out);
  EXPECT_EQ(terminal.RowText(1).substr(0, 6), "banner");
  // The two sequences take 3 + 7 = 10 bytes. The region reset comes first because it also moves a
  // terminal's cursor home, which would undo the positioning.
  EXPECT_EQ(out.substr(out.size() - 10), "\x1b[r\x1b[11;1H");
  EXPECT_EQ(out.find("\x1b[8;"), std::string::npos);
  EXPECT_EQ(terminal.CursorRow(), 11);
  EXPECT_EQ(terminal.CursorCol(), 1);
}

TEST(Destructor, AsksATerminalForItsReportedSize) {
  PseudoTerminal tty(100, 30);
  {
    TOutput screen(true, 0, 0, tty.Fd());
    screen.MoveCursor(5, 10);
    // Discards what was sent while the screen was alive, leaving the destructor's output to be
    // read below.
    tty.Take();
  }
  const std::string out = tty.Take();
  const size_t request = out.find("\x1b[8;30;100t");
  ASSERT_NE(request, std::string::npos);
  // The request names rows before columns. The final row is the cursor's row plus one, plus the
  // reported rows minus 25: 10 + 1 + 30 - 25 = 16.
  EXPECT_EQ(out.substr(request), "\x1b[8;30;100t\x1b[r\x1b[16;1H");
}

TEST(Destructor, CursorRowOfZeroOrLessIsLimited) {
  {
    OutputPipe pipe;
    {
      TOutput screen(true, 80, 23, pipe.WriteFd());  // row 2 + 23 - 25 = 0 -> row 1
      pipe.Take();
    }
    const std::string out = pipe.Take();
    // The closing cursor move takes six bytes when the row has a single digit.
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[1;1H");
  }
  {
    OutputPipe pipe;
    {
      // The sum is -17 here. A negative row goes to the bottom, row 6, whereas zero above goes to
      // row 1.
      TOutput screen(true, 20, 6, pipe.WriteFd());  // 2 + 6 - 25 < 0 -> the region's last row
      pipe.Take();
    }
    const std::string out = pipe.Take();
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[6;1H");
  }
}

}  // namespace
}  // namespace qide
