#include "term/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "term/fd_helpers.h"

namespace qide {
namespace {

using testing::OutputPipe;
using testing::PipedScreen;
using testing::PseudoTerminal;

// ---- size and terminal mode ----

struct SizeCase {
  unsigned short reported_cols, reported_rows;
  int cols, rows;
};

TEST(ScreenSize, ReportedSizeIsLimitedToTheImage) {
  const SizeCase cases[] = {
      {200, 80, 160, 60}, {0, 0, 80, 25},     {1, 1, 1, 1},
      {132, 43, 132, 43}, {160, 60, 160, 60}, {0, 43, 80, 43},
  };
  for (const auto& c : cases) {
    PseudoTerminal tty(c.reported_cols, c.reported_rows);
    {
      TOutput screen(true, 0, 0, tty.Fd());
      EXPECT_EQ(screen.ScreenCols, c.cols) << c.reported_cols << "x" << c.reported_rows;
      EXPECT_EQ(screen.ScreenRows, c.rows) << c.reported_cols << "x" << c.reported_rows;
      EXPECT_EQ(screen.StartCols, c.cols);
      EXPECT_EQ(screen.StartRows, c.rows);
      EXPECT_EQ(screen.ScrollBottom, c.rows);
    }
    tty.Take();
  }
}

TEST(ScreenSize, FailedQueryGivesDefault) {
  OutputPipe pipe;
  TOutput screen(true, 0, 0, pipe.WriteFd());
  EXPECT_EQ(screen.ScreenCols, 80);
  EXPECT_EQ(screen.ScreenRows, 25);
}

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
  const termios before = tty.Settings();
  {
    TOutput screen(true, 0, 0, tty.Fd());
    const termios raw = tty.Settings();
    EXPECT_EQ(raw.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    // Flags outside the recipe stay as they were.
    EXPECT_EQ(raw.c_oflag & ~static_cast<tcflag_t>(OPOST), before.c_oflag & ~static_cast<tcflag_t>(OPOST));
    tty.Take();
  }
  const termios after = tty.Settings();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc));
}

TEST(TerminalMode, NoConsoleLeavesTheTerminalAloneAndWritesNothing) {
  PseudoTerminal tty(80, 25);
  const termios before = tty.Settings();
  {
    TOutput screen(false, 80, 25, tty.Fd());
    EXPECT_EQ(tty.Settings().c_lflag, before.c_lflag);
    screen.DrawText(1, 1, 0x1F, "hello");
    screen.PutLine("line");
    screen.SetTitle("QIDE");
    screen.ClearAll();
    // The image and the cursor are kept all the same.
    EXPECT_EQ(screen.CellChar(1, 1), ' ');
    EXPECT_EQ(screen.CursorRow, 1);
  }
  EXPECT_EQ(tty.Take(), "");
  EXPECT_EQ(tty.Settings().c_lflag, before.c_lflag);
}

// ---- colours ----

struct ColorCase {
  uint8_t from, to;
  const char* sequence;
};

TEST(AnsiColorChange, TheDocumentedExamples) {
  const ColorCase cases[] = {
      {0x07, 0x1F, "\x1b[1;44m"},
      {0x1F, 0x07, "\x1b[0m"},
      {0x07, 0x4E, "\x1b[1;33;41m"},
      {0x07, 0x70, "\x1b[30;47m"},
      {0x0F, 0x0E, "\x1b[0;1;33m"},
      {0x07, 0x8F, "\x1b[1;5m"},
      {0x07, 0x07, ""},
  };
  for (const auto& c : cases) {
    PipedScreen s;
    s.screen.ChangeColor(c.from);
    s.screen.FlushOutput();
    s.Take();
    EXPECT_EQ(s.screen.AnsiColorChange(c.to), c.sequence) << int(c.from) << "->" << int(c.to);
    EXPECT_EQ(s.screen.ColorAttr, c.to);
    // ChangeColor queues the same bytes.
    s.screen.ChangeColor(c.from);
    s.screen.FlushOutput();
    s.Take();
    s.screen.ChangeColor(c.to);
    s.screen.FlushOutput();
    EXPECT_EQ(s.Take(), c.sequence);
  }
}

// What a terminal shows after a list of SGR codes: foreground 0..7 with the
// bold bit as 8, background 0..7 with the blink bit as 8.
struct Rendition {
  int fg = 7, bg = 0;
  bool bold = false, blink = false;
  uint8_t Attr() const { return static_cast<uint8_t>((fg + (bold ? 8 : 0)) | ((bg + (blink ? 8 : 0)) << 4)); }
};

Rendition Apply(Rendition r, const std::string& seq) {
  static const std::string ansi_to_pc = "04261537";  // symmetric table
  EXPECT_EQ(seq.substr(0, 2), "\x1b[");
  EXPECT_EQ(seq.back(), 'm');
  std::string body = seq.substr(2, seq.size() - 3);
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find(';', pos);
    if (end == std::string::npos) end = body.size();
    const std::string code = body.substr(pos, end - pos);
    if (code == "0") {
      r = Rendition{};
    } else if (code == "1") {
      r.bold = true;
    } else if (code == "5") {
      r.blink = true;
    } else if (code.size() == 2 && code[0] == '3') {
      r.fg = ansi_to_pc[code[1] - '0'] - '0';
    } else if (code.size() == 2 && code[0] == '4') {
      r.bg = ansi_to_pc[code[1] - '0'] - '0';
    } else {
      ADD_FAILURE() << "unexpected code " << code;
    }
    pos = end + 1;
  }
  return r;
}

TEST(AnsiColorChange, EveryPairLeavesTheTerminalInTheNewAttribute) {
  TOutput screen(false);
  for (int from = 0; from < 256; ++from) {
    // The terminal was brought to `from` from the default by its own change.
    Rendition start;
    if (from != 7) {
      TOutput fresh(false);
      start = Apply(start, fresh.AnsiColorChange(static_cast<uint8_t>(from)));
    }
    ASSERT_EQ(start.Attr(), from);
    for (int to = 0; to < 256; ++to) {
      if (from == to) continue;
      screen.ChangeColor(static_cast<uint8_t>(from));
      const Rendition end = Apply(start, screen.AnsiColorChange(static_cast<uint8_t>(to)));
      ASSERT_EQ(end.Attr(), to) << from << "->" << to;
    }
  }
}

TEST(ChangeColor, SameAttributeSendsNothing) {
  PipedScreen s;
  s.screen.ChangeColor(7);
  s.screen.FlushOutput();
  EXPECT_EQ(s.Take(), "");
  EXPECT_EQ(s.screen.AnsiColorChange(7), "");
}

// ---- cursor ----

TEST(MoveCursor, LimitsAndExactBytes) {
  PipedScreen s;
  s.screen.MoveCursor(0, 0);
  EXPECT_EQ(s.Take(), "\x1b[1;1H");
  s.screen.MoveCursor(500, 500);
  EXPECT_EQ(s.Take(), "\x1b[25;80H");
  EXPECT_EQ(s.screen.CursorCol, 80);
  EXPECT_EQ(s.screen.CursorRow, 25);
  s.screen.MoveCursor(-7, -300);
  EXPECT_EQ(s.Take(), "\x1b[1;1H");
}

TEST(MoveCursor, RowLimitedToTheRegionAnywhereToTheScreen) {
  PipedScreen s;
  s.screen.SetScrollRegion(1, 1, 80, 10, false);
  s.Take();
  s.screen.MoveCursor(5, 20);
  EXPECT_EQ(s.Take(), "\x1b[10;5H");
  s.screen.MoveCursorAnywhere(5, 20);
  EXPECT_EQ(s.Take(), "\x1b[20;5H");
  EXPECT_EQ(s.screen.CursorRow, 20);
}

TEST(SetScrollRegion, SendsTheRegionAndKeepsTheCursorInside) {
  PipedScreen s;
  s.screen.MoveCursor(7, 20);
  s.Take();
  s.screen.SetScrollRegion(1, 1, 80, 10, false);
  EXPECT_EQ(s.Take(), "\x1b[1;10r\x1b[10;7H");
  EXPECT_EQ(s.screen.ScrollBottom, 10);
  s.screen.SetScrollRegion(1, 3, 80, 8, true);
  EXPECT_EQ(s.Take(), "\x1b[3;8r\x1b[3;1H");
  EXPECT_EQ(s.screen.ScrollTop, 3);
  // A region beyond the screen is held to the screen.
  s.screen.SetScrollRegion(1, 0, 80, 200, false);
  EXPECT_EQ(s.Take(), "\x1b[1;25r\x1b[3;1H");
  EXPECT_EQ(s.screen.ScrollBottom, 25);
}

// ---- clearing ----

TEST(ClearAll, FullScreen) {
  PipedScreen s;
  s.screen.DrawText(3, 3, 0x4E, "xyz");
  s.screen.ChangeColor(0x1F);
  s.screen.FlushOutput();
  s.Take();
  s.screen.ClearAll();
  EXPECT_EQ(s.Take(), "\x1b[1;1H\x1b[2J\x1b[1;1H");
  for (int y = 1; y <= kImageRows; ++y) {
    for (int x = 1; x <= kImageCols; ++x) {
      ASSERT_EQ(s.screen.CellChar(x, y), ' ');
      ASSERT_EQ(s.screen.CellAttr(x, y), 0x1F);
    }
  }
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 1);
}

TEST(ClearAll, Region) {
  PipedScreen s;
  s.screen.DrawText(1, 2, 0x4E, "keep");
  s.screen.DrawText(1, 11, 0x4E, "keep");
  s.screen.DrawText(1, 5, 0x4E, "gone");
  s.screen.SetScrollRegion(1, 3, 80, 10, false);
  s.Take();
  s.screen.ClearAll();
  std::string expected;
  for (int y = 3; y <= 10; ++y)
    expected += "\x1b[" + std::to_string(y) + ";1H\x1b[K";
  expected += "\x1b[1;1H\x1b[3;1H";
  EXPECT_EQ(s.Take(), expected);
  EXPECT_EQ(s.screen.CellChar(1, 2), 'k');
  EXPECT_EQ(s.screen.CellChar(1, 11), 'k');
  EXPECT_EQ(s.screen.CellChar(1, 5), ' ');
  EXPECT_EQ(s.screen.CellAttr(1, 5), 7);
  EXPECT_EQ(s.screen.CursorRow, 3);
}

TEST(EraseToLineEnd, ClearsFromTheCursorWithoutFlushing) {
  PipedScreen s;
  s.screen.DrawText(1, 4, 7, "abcdef");
  s.screen.MoveCursor(3, 4);
  s.screen.ChangeColor(0x1F);
  s.Take();
  s.screen.EraseToLineEnd();
  EXPECT_EQ(s.Take(), "");
  EXPECT_GT(s.screen.OutLen, 0);
  s.screen.FlushOutput();
  EXPECT_EQ(s.Take(), "\x1b[1;44m\x1b[K");
  EXPECT_EQ(s.screen.CellChar(2, 4), 'b');
  EXPECT_EQ(s.screen.CellChar(3, 4), ' ');
  EXPECT_EQ(s.screen.CellAttr(3, 4), 0x1F);
  EXPECT_EQ(s.screen.CellAttr(160, 4), 0x1F);
  EXPECT_EQ(s.screen.CursorCol, 3);
}

// ---- the output buffer and UTF-8 ----

TEST(OutputBuffer, FullBufferIsWrittenInOnePiece) {
  PipedScreen s;
  const uint64_t writes = s.screen.WriteCalls;
  for (int i = 0; i < kOutBufSize - 1; ++i)
    s.screen.QueueByte('a');
  EXPECT_EQ(s.Take(), "");
  s.screen.QueueByte('b');
  EXPECT_EQ(s.screen.WriteCalls, writes + 1);
  const std::string written = s.Take();
  EXPECT_EQ(written.size(), static_cast<size_t>(kOutBufSize));
  EXPECT_EQ(written.back(), 'b');
  s.screen.QueueByte('c');
  EXPECT_EQ(s.screen.OutLen, 1);
  EXPECT_EQ(s.Take(), "");
  s.screen.FlushOutput();
  EXPECT_EQ(s.Take(), "c");
}

TEST(Utf8, PutTextTranslatesOnTheWayOutOnly) {
  PipedScreen s;
  s.screen.UseUtf8 = true;
  s.screen.PutText("\xB3");
  EXPECT_EQ(s.Take(), "\xE2\x94\x82");
  EXPECT_EQ(s.screen.CellChar(1, 1), 0xB3);
  s.screen.UseUtf8 = false;
  s.screen.PutText("\xB3");
  EXPECT_EQ(s.Take(), "\xB3");
}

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
  for (const auto& [b, utf8] : cases)
    EXPECT_EQ(TOutput::EncodeUtf8(b), utf8) << int(b);
}

TEST(Utf8, EscapeSequencesPassUnchanged) {
  PipedScreen s;
  s.screen.UseUtf8 = true;
  s.screen.DrawText(2, 2, 0x1F, "\xC4");
  EXPECT_EQ(s.Take(), "\x1b[2;2H\x1b[1;44m\xE2\x94\x80\x1b[0m\x1b[1;1H");
}

// ---- teletype output ----

TEST(PutChar, LineFeedOnTheLastRowScrollsInTheDefaultColour) {
  PipedScreen s;
  s.screen.DrawText(1, 2, 7, "second");
  s.screen.DrawText(1, 25, 7, "last");
  s.screen.MoveCursor(9, 25);
  s.screen.ChangeColor(0x1F);
  s.screen.FlushOutput();
  s.Take();
  s.screen.PutChar(10);
  EXPECT_EQ(s.Take(), "\x1b[0m\n\x1b[1;44m\x1b[25;1H");
  EXPECT_EQ(s.screen.CellChar(1, 1), 's');
  EXPECT_EQ(s.screen.CellChar(1, 24), 'l');
  EXPECT_EQ(s.screen.CellChar(1, 25), 0);
  EXPECT_EQ(s.screen.CellAttr(1, 25), 0);
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 25);
  EXPECT_EQ(s.screen.ColorAttr, 0x1F);
}

TEST(PutChar, LineFeedAboveTheLastRowMovesDown) {
  PipedScreen s;
  s.screen.MoveCursor(9, 4);
  s.Take();
  s.screen.PutChar(10);
  EXPECT_EQ(s.Take(), "\n\x1b[5;1H");
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 5);
}

TEST(PutChar, WrapAtTheLastColumn) {
  PipedScreen s;
  s.screen.MoveCursor(80, 5);
  s.screen.PutChar('x');
  EXPECT_EQ(s.screen.CellChar(80, 5), 'x');
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 6);

  s.screen.DrawText(1, 2, 7, "up");
  s.screen.MoveCursor(80, 25);
  s.screen.PutChar('y');
  EXPECT_EQ(s.screen.CursorCol, 1);
  EXPECT_EQ(s.screen.CursorRow, 25);
  EXPECT_EQ(s.screen.CellChar(80, 24), 'y');  // the image scrolled under it
  EXPECT_EQ(s.screen.CellChar(1, 1), 'u');
  EXPECT_EQ(s.screen.CellChar(80, 25), 0);
}

TEST(PutChar, BackspaceCarriageReturnAndControlBytes) {
  PipedScreen s;
  s.screen.MoveCursor(5, 3);
  s.Take();
  s.screen.PutChar(8);
  EXPECT_EQ(s.screen.CursorCol, 4);
  s.screen.PutChar(13);
  EXPECT_EQ(s.screen.CursorCol, 1);
  s.screen.PutChar(9);  // a teletype control byte is a cell like any other
  EXPECT_EQ(s.screen.CellChar(1, 3), 9);
  EXPECT_EQ(s.screen.CursorCol, 2);
  s.screen.FlushOutput();
  EXPECT_EQ(s.Take(), "\b\r\t");
  s.screen.MoveCursor(1, 1);
  s.screen.PutChar(8);
  EXPECT_EQ(s.screen.CursorCol, 1);
}

TEST(PutLine, WritesTextThenStartsTheNextLine) {
  PipedScreen s;
  s.screen.MoveCursor(1, 3);
  s.Take();
  s.screen.PutLine("ab");
  EXPECT_EQ(s.Take(), "ab\r\n\x1b[4;1H");
  EXPECT_EQ(s.screen.CellChar(1, 3), 'a');
  EXPECT_EQ(s.screen.CellChar(2, 3), 'b');
  EXPECT_EQ(s.screen.CursorRow, 4);
}

TEST(ScrollImageUp, RowsOfTheRegionOnly) {
  TOutput screen(false, 80, 25);
  for (int y = 1; y <= 25; ++y)
    screen.DrawText(1, y, 7, std::string(1, static_cast<char>('A' + y - 1)));
  screen.SetScrollRegion(1, 3, 80, 10, false);
  screen.ScrollImageUp();
  EXPECT_EQ(screen.CellChar(1, 2), 'B');
  EXPECT_EQ(screen.CellChar(1, 3), 'D');
  EXPECT_EQ(screen.CellChar(1, 9), 'J');
  EXPECT_EQ(screen.CellChar(1, 10), 0);
  EXPECT_EQ(screen.CellChar(1, 11), 'K');
}

// ---- positioned drawing ----

TEST(DrawText, WritesCellsAndPutsCursorAndColourBack) {
  PipedScreen s;
  s.screen.MoveCursor(4, 6);
  s.Take();
  s.screen.DrawText(10, 3, 0x1F, "abc");
  EXPECT_EQ(s.Take(), "\x1b[3;10H\x1b[1;44mabc\x1b[0m\x1b[6;4H");
  EXPECT_EQ(s.screen.CellChar(10, 3), 'a');
  EXPECT_EQ(s.screen.CellChar(12, 3), 'c');
  EXPECT_EQ(s.screen.CellAttr(11, 3), 0x1F);
  EXPECT_EQ(s.screen.CellChar(13, 3), ' ');
  EXPECT_EQ(s.screen.CursorCol, 4);
  EXPECT_EQ(s.screen.CursorRow, 6);
  EXPECT_EQ(s.screen.ColorAttr, 7);
}

TEST(DrawText, RightEdge) {
  PipedScreen s;
  s.screen.DrawText(80, 2, 7, "xyz");
  EXPECT_EQ(s.Take(), "\x1b[2;80Hx\x1b[1;1H");
  EXPECT_EQ(s.screen.CellChar(80, 2), 'x');
  EXPECT_EQ(s.screen.CellChar(81, 2), ' ');  // off screen, untouched
  s.screen.DrawText(81, 2, 7, "xyz");
  EXPECT_EQ(s.Take(), "");
  EXPECT_EQ(s.screen.CellChar(81, 2), ' ');
}

TEST(DrawText, ControlBytesAreKeptInTheImageButNeverReachTheTerminalRaw) {
  PipedScreen s;
  s.screen.DrawText(1, 1, 7, std::string("a\x1b[6n\tb\0c", 9));
  EXPECT_EQ(s.screen.CellChar(2, 1), 0x1B);
  EXPECT_EQ(s.screen.CellChar(6, 1), 9);
  EXPECT_EQ(s.screen.CellChar(8, 1), 0);
  EXPECT_EQ(s.Take(), "\x1b[1;1Ha?[6n?b c\x1b[1;1H");
  s.screen.UseUtf8 = true;
  s.screen.DrawText(1, 1, 7, "\x1b\x7f");
  EXPECT_EQ(s.Take(), "\x1b[1;1H\xE2\x86\x90\xE2\x8C\x82\x1b[1;1H");
}

struct ClipCase {
  int x, y;
  const char* text;
  std::vector<std::pair<int, char>> row_cells;  // (column, char) expected on row y
};

TEST(DrawText, ClipsWhateverTheCoordinates) {
  const ClipCase cases[] = {
      {0, 2, "abc", {{1, 'b'}, {2, 'c'}, {3, ' '}}},
      {-2, 2, "abcd", {{1, 'd'}, {2, ' '}}},
      {78, 2, "abcd", {{78, 'a'}, {80, 'c'}}},
  };
  for (const auto& c : cases) {
    TOutput screen(false, 80, 25);
    screen.DrawText(c.x, c.y, 0x1F, c.text);
    for (const auto& [col, ch] : c.row_cells)
      EXPECT_EQ(screen.CellChar(col, c.y), ch) << c.x << " col " << col;
  }
}

TEST(DrawText, OutsideRowsOrFullyLeftDrawNothing) {
  const std::pair<int, int> cases[] = {{1, 0},   {1, -1}, {1, 26},         {1, 60},
                                       {1, 255}, {-3, 2}, {-2000000000, 2}};
  for (const auto& [x, y] : cases) {
    PipedScreen s;
    s.screen.DrawText(x, y, 0x1F, "abc");
    EXPECT_EQ(s.Take(), "") << x << "," << y;
    for (int row = 1; row <= kImageRows; ++row)
      for (int col = 1; col <= kImageCols; ++col)
        ASSERT_EQ(s.screen.CellAttr(col, row), 7) << x << "," << y;
  }
}

TEST(CellQueries, OutsideTheImageGiveZero) {
  TOutput screen(false);
  EXPECT_EQ(screen.CellChar(0, 1), 0);
  EXPECT_EQ(screen.CellChar(1, 0), 0);
  EXPECT_EQ(screen.CellChar(161, 1), 0);
  EXPECT_EQ(screen.CellChar(1, 61), 0);
  EXPECT_EQ(screen.CellAttr(-5, -5), 0);
  EXPECT_EQ(screen.CellChar(160, 60), ' ');
}

// Every drawing operation with every kind of coordinate on screens from the
// smallest to the largest: nothing may reach outside the image (the
// sanitizer build watches) and the cursor stays on the screen.
TEST(Clipping, SweepOverSizesAndCoordinates) {
  const std::pair<int, int> sizes[] = {{1, 1}, {20, 6}, {80, 25}, {160, 60}};
  const int coords[] = {-300, -1, 0, 1, 2, 5, 59, 60, 61, 159, 160, 161, 255, 256, 100000};
  for (const auto& [cols, rows] : sizes) {
    TOutput screen(false, cols, rows);
    ScreenSnapshot snap;
    for (int x : coords) {
      for (int y : coords) {
        screen.DrawText(x, y, 0x1F, "clipped text");
        screen.DrawPipeText(x, y, 0x1F, 300, "|04pipe|17text");
        screen.MoveCursor(x, y);
        screen.PutText("teletype text that wraps\r\n");
        screen.EraseToLineEnd();
        screen.MoveCursorAnywhere(x, y);
        screen.PutChar('z');
        screen.SaveRegion(x, y, x + 10, y + 3, snap);
        screen.RestoreRegion(snap);
        screen.SetScrollRegion(1, y, cols, x, false);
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

TEST(SetTitle, SendsTheTitleSequence) {
  PipedScreen s;
  s.screen.SetTitle("QIDE");
  EXPECT_EQ(s.Take(), "\x1b]0;QIDE\x07");
}

// ---- shut-down ----

TEST(Destructor, ResetsRegionAndCursorThenTheMode) {
  OutputPipe pipe;
  {
    TOutput screen(true, 80, 25, pipe.WriteFd());
    screen.MoveCursor(5, 10);
    pipe.Take();
  }
  // CR LF, the full region (cursor put back), the cursor a row lower. No
  // size request: the descriptor reported no size.
  EXPECT_EQ(pipe.Take(), "\r\n\x1b[11;1H\x1b[1;25r\x1b[11;1H\x1b[11;1H");
}

TEST(Destructor, AsksATerminalForItsReportedSize) {
  PseudoTerminal tty(100, 30);
  {
    TOutput screen(true, 0, 0, tty.Fd());
    screen.MoveCursor(5, 10);
    tty.Take();
  }
  EXPECT_EQ(tty.Take(), "\r\n\x1b[11;1H\x1b[8;30;100t\x1b[1;30r\x1b[11;1H\x1b[16;1H");
}

TEST(Destructor, CursorRowOfZeroOrLessIsLimited) {
  {
    OutputPipe pipe;
    {
      TOutput screen(true, 80, 23, pipe.WriteFd());  // row 2 + 23 - 25 = 0 -> row 1
      pipe.Take();
    }
    const std::string out = pipe.Take();
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[1;1H");
  }
  {
    OutputPipe pipe;
    {
      TOutput screen(true, 20, 6, pipe.WriteFd());  // 2 + 6 - 25 < 0 -> the region's last row
      pipe.Take();
    }
    const std::string out = pipe.Take();
    EXPECT_EQ(out.substr(out.size() - 6), "\x1b[6;1H");
  }
}

}  // namespace
}  // namespace qide
