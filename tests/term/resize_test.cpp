// The screen following a terminal that changes size: the new size as it is
// limited, the layers drawn again from the bottom up, snapshots from before
// the change kept from the new layout, and a terminal emulator showing the
// image after each change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/fd_helpers.h"
#include "term/output.h"
#include "term/terminal_emulator.h"

namespace qide {
namespace {

using testing::EmulatedScreen;
using testing::PseudoTerminal;

TEST(Resize, TheScreenTakesTheSizeLimitedAsAtStart) {
  const struct {
    const char* name;
    int cols, rows;
    int want_cols, want_rows;
  } cases[] = {
      {"larger", 132, 43, 132, 43},
      {"smaller", 40, 12, 40, 12},
      {"the largest there is", 160, 60, 160, 60},
      {"beyond it", 200, 80, 160, 60},
      {"wider only", 300, 20, 160, 20},
      {"tiny", 20, 6, 20, 6},
      {"one cell", 1, 1, 1, 1},
      {"no size said: kept", 0, 0, 80, 25},
      {"half a size said: kept", 100, 0, 80, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TOutput screen(false, 80, 25);
    screen.SetScrollRegion(1, 3, 80, 10, false);
    screen.MoveCursor(70, 9);
    screen.Resize(c.cols, c.rows);
    EXPECT_EQ(screen.ScreenCols, c.want_cols);
    EXPECT_EQ(screen.ScreenRows, c.want_rows);
    // The whole screen scrolls again, and the cursor stays as far as it can.
    EXPECT_EQ(screen.ScrollTop, 1);
    EXPECT_EQ(screen.ScrollBottom, c.want_rows);
    EXPECT_EQ(screen.CursorCol, std::min(70, c.want_cols));
    EXPECT_EQ(screen.CursorRow, std::min(9, c.want_rows));
  }
}

TEST(Resize, LayersAreDrawnAgainFromTheBottomUpOnACleanImage) {
  TOutput screen(false, 80, 25);
  std::vector<std::string> drawn;
  TScreenLayer bottom(screen.Layers, [&] {
    // The old picture is gone before the first layer draws.
    drawn.push_back("bottom sees " + std::string(1, static_cast<char>(screen.CellChar(1, 1))) + " at " +
                    std::to_string(screen.ScreenCols) + "x" + std::to_string(screen.ScreenRows));
    screen.DrawText(1, 1, 0x1F, "B");
  });
  {
    TScreenLayer gone(screen.Layers, [&] { drawn.push_back("gone"); });
  }
  TScreenLayer top(screen.Layers, [&] {
    drawn.push_back("top sees " + std::string(1, static_cast<char>(screen.CellChar(1, 1))));
  });
  screen.DrawText(1, 1, 0x1F, "X");
  EXPECT_EQ(screen.Layers.Count(), 2U);
  screen.Resize(100, 30);
  EXPECT_EQ(drawn, (std::vector<std::string>{"bottom sees   at 100x30", "top sees B"}));
  EXPECT_EQ(screen.CellAttr(50, 20), 7);  // what no layer draws is blank
}

TEST(Resize, ASnapshotFromBeforeIsNotPutBackOverTheNewLayout) {
  TOutput screen(false, 80, 25);
  screen.DrawText(1, 25, 0x70, "old status line");
  ScreenSnapshot before;
  screen.SaveRegion(1, 1, 80, 25, before);
  screen.Resize(80, 30);
  screen.DrawText(1, 30, 0x70, "new status line");
  screen.RestoreRegion(before);
  EXPECT_EQ(screen.CellChar(1, 25), ' ');
  EXPECT_EQ(screen.CellChar(1, 30), 'n');

  // Saved again at the new size, it is.
  ScreenSnapshot after;
  screen.SaveRegion(1, 1, 80, 30, after);
  screen.DrawText(1, 30, 0x1F, "covered");
  screen.RestoreRegion(after);
  EXPECT_EQ(screen.CellChar(1, 30), 'n');
  EXPECT_EQ(screen.CellAttr(1, 30), 0x70);
}

// A picture that fills the screen whatever its size: a frame of letters in
// colours, a box in the middle, a cursor inside it.
void DrawPicture(TOutput& s) {
  const int cols = s.ScreenCols;
  const int rows = s.ScreenRows;
  for (int y = 1; y <= rows; ++y) {
    std::string row;
    for (int x = 1; x <= cols; ++x) {
      row += static_cast<char>('a' + (x + y) % 26);
    }
    s.DrawText(1, y, static_cast<uint8_t>(0x10 * (y % 8) + 0x0F), row);
  }
  const int x = cols / 3 + 1;
  const int y = rows / 3 + 1;
  s.DrawText(x, y, 0x70, std::string(static_cast<size_t>(cols / 3), '\xDB'));
  s.MoveCursor(x + 1, y);
}

TEST(Resize, TheTerminalShowsTheImageAtEverySizeInOneWrite) {
  EmulatedScreen s(80, 25);
  TScreenLayer picture(s.screen.Layers, [&s] { DrawPicture(s.screen); });
  DrawPicture(s.screen);
  s.Update();
  ASSERT_EQ(s.Difference(), "");
  const struct {
    int cols, rows;
  } sizes[] = {{120, 40}, {40, 12}, {160, 60}, {200, 80}, {20, 6}, {81, 25}, {80, 25}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    // The terminal changes first; its old picture is left as it rewrapped.
    s.terminal.Resize(size.cols, size.rows);
    s.screen.Resize(size.cols, size.rows);
    const uint64_t writes = s.screen.WriteCalls;
    s.Update();
    EXPECT_EQ(s.screen.WriteCalls, writes + 1);
    EXPECT_EQ(s.Difference(), "");
  }
}

TEST(Resize, TheSizeAskedBackAtExitIsTheLastOneFollowed) {
  PseudoTerminal tty(100, 30);
  {
    TOutput screen(true, 0, 0, tty.Fd());
    tty.SetSize(120, 40);
    screen.Resize(120, 40);
    tty.Take();
  }
  EXPECT_NE(tty.Take().find("\x1b[8;40;120t"), std::string::npos);
}

}  // namespace
}  // namespace qide
