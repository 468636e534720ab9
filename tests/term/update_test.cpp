// The update: what the terminal is sent to show the image, checked on a
// terminal emulator, and how little that is for the cases that matter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "term/fd_helpers.h"
#include "term/output.h"
#include "term/terminal_emulator.h"

namespace qide {
namespace {

using testing::EmulatedScreen;
using testing::PseudoTerminal;
using testing::TerminalEmulator;

constexpr uint8_t kText = 0x1E;
constexpr uint8_t kFrame = 0x19;

// An editor-like screen: a frame column on the left, a track column on the
// right with a thumb, rows of distinct text between, a status line.
void DrawEditorRows(TOutput& s, int first_line, int thumb_row) {
  const int cols = s.ScreenCols;
  for (int y = 1; y < s.ScreenRows; ++y) {
    static const char* const kWords[] = {
        "begin", "total", "writeln('area')", "count",     "if", "shown := 0;",
        "end;",  "var",   "// note",         "name + #13"};
    const int n = first_line + y;
    std::string text = std::to_string(n) + " ";
    for (int w = 0; w < 4; ++w) {
      text += kWords[((static_cast<uint32_t>(n) * 2654435761u) >> (w * 5 + 7)) % std::size(kWords)];
      text += ' ';
    }
    text.resize(static_cast<size_t>(cols - 3), ' ');
    s.DrawText(1, y, kFrame, "\xBA");
    s.DrawText(2, y, kText, text);
    s.DrawText(cols - 1, y, kText, " ");
    s.DrawText(cols, y, kFrame, y == thumb_row ? "\xDB" : "\xB0");
  }
  s.DrawText(1, s.ScreenRows, 0x70, std::string(static_cast<size_t>(cols), ' '));
  s.DrawText(2, s.ScreenRows, 0x70, "status " + std::to_string(first_line));
}

bool Has(const std::string& sent, const std::string& sequence) {
  return sent.find(sequence) != std::string::npos;
}

// What one change of the picture costs, and that the terminal then shows it.
struct ChangeCase {
  const char* name;
  void (*change)(TOutput&);
  size_t most_bytes;
  const char* uses;  // a sequence the cheap way needs, or ""
};

TEST(Update, SmallChangesCostFewBytes) {
  const ChangeCase cases[] = {
      // The cell, the cursor there and back, a colour.
      {"one cell", [](TOutput& s) { s.DrawText(40, 12, kText, "Q"); }, 24, ""},
      // The move, the thumb put back in place, the new row, the status line.
      {"the rows move up one", [](TOutput& s) { DrawEditorRows(s, 2, 5); }, 160, "\x1b[M"},
      {"the rows move down one", [](TOutput& s) { DrawEditorRows(s, 0, 5); }, 160, "\x1b[L"},
      {"the rows move up three", [](TOutput& s) { DrawEditorRows(s, 4, 5); }, 300, "\x1b[3M"},
      {"a line inserted in the middle",
       [](TOutput& s) {
         for (int y = 23; y > 12; --y) {
           for (int x = 2; x <= 78; ++x) {
             s.DrawText(x, y, s.CellAttr(x, y - 1), std::string(1, static_cast<char>(s.CellChar(x, y - 1))));
           }
         }
         s.DrawText(2, 12, kText, "a new line" + std::string(67, ' '));
       },
       80, "\x1b[L"},
      {"a character typed in a row",
       [](TOutput& s) {
         std::string row;
         for (int x = 20; x <= 77; ++x) {
           row += static_cast<char>(s.CellChar(x, 8));
         }
         s.DrawText(20, 8, kText, "x" + row);
       },
       40, "\x1b[@"},
      {"a character deleted in a row",
       [](TOutput& s) {
         std::string row;
         for (int x = 7; x <= 78; ++x) {
           row += static_cast<char>(s.CellChar(x, 9));
         }
         s.DrawText(6, 9, kText, row + " ");
       },
       34, "\x1b[P"},
      {"the thumb moves",
       [](TOutput& s) {
         s.DrawText(80, 5, kFrame, "\xB0");
         s.DrawText(80, 6, kFrame, "\xDB");
       },
       34, ""},
  };
  for (const auto& c : cases) {
    EmulatedScreen s;
    DrawEditorRows(s.screen, 1, 5);
    s.Update();
    ASSERT_EQ(s.Difference(), "") << c.name;
    c.change(s.screen);
    const uint64_t writes = s.screen.WriteCalls;
    const std::string sent = s.Update();
    EXPECT_EQ(s.screen.WriteCalls, writes + 1) << c.name;
    EXPECT_EQ(s.Difference(), "") << c.name;
    EXPECT_LE(sent.size(), c.most_bytes) << c.name << ": " << ::testing::PrintToString(sent);
    EXPECT_TRUE(Has(sent, c.uses)) << c.name;
  }
}

// The terminal is larger than the screen: nothing may move into the columns
// beyond it, so characters are not inserted or deleted within a row.
TEST(Update, ATerminalWiderThanTheScreenGetsNothingBeyondIt) {
  PseudoTerminal tty(200, 70);
  TerminalEmulator terminal(200, 70);
  TOutput screen(true, 0, 0, tty.Fd());
  screen.UseUtf8 = true;
  ASSERT_EQ(screen.ScreenCols, 160);
  DrawEditorRows(screen, 1, 5);
  screen.UpdateScreen();
  terminal.Feed(tty.Take());
  std::string row;
  for (int x = 20; x <= 157; ++x) {
    row += static_cast<char>(screen.CellChar(x, 8));
  }
  screen.DrawText(20, 8, kText, "x" + row);
  DrawEditorRows(screen, 2, 6);
  screen.UpdateScreen();
  terminal.Feed(tty.Take());
  EXPECT_EQ(ScreenDifference(screen, terminal), "");
  for (int y = 1; y <= 60; ++y) {
    for (int x = 161; x <= 200; ++x) {
      ASSERT_EQ(terminal.Char(x, y), U' ') << x << "," << y;
    }
  }
}

TEST(Update, AfterAnotherProgramRowsAreSentAsTheyAreDrawn) {
  EmulatedScreen s;
  DrawEditorRows(s.screen, 1, 5);
  s.Update();
  // Another program writes over the terminal.
  s.terminal.Feed("\x1b[0m\x1b[H\x1b[2Jother program's output\x1b[10;1Hmore");
  s.screen.ForgetShown();
  // Only what is drawn now goes out, whole; the rest stays as it is.
  s.screen.MoveCursorAnywhere(1, 25);
  s.screen.ChangeColor(0x1F);
  s.screen.PutText("press a key");
  s.Update();
  EXPECT_EQ(s.terminal.RowText(1).substr(0, 22), "other program's output");
  EXPECT_EQ(s.terminal.RowText(10).substr(0, 4), "more");
  EXPECT_EQ(s.terminal.RowText(25).substr(0, 11), "press a key");
  EXPECT_EQ(s.terminal.Attr(1, 25), 0x1F);
  // Drawn again, every row is what the image holds.
  ScreenSnapshot all;
  s.screen.SaveRegion(1, 1, 80, 25, all);
  s.screen.RestoreRegion(all);
  s.Update();
  EXPECT_EQ(s.Difference(), "");
}

TEST(Update, RepaintAllSendsEveryRow) {
  EmulatedScreen s;
  DrawEditorRows(s.screen, 1, 5);
  s.Update();
  s.terminal.Feed("\x1b[0m\x1b[H\x1b[2J");
  s.screen.RepaintAll();
  s.Update();
  EXPECT_EQ(s.Difference(), "");
}

TEST(Update, HandOverLeavesTheScreensColour) {
  EmulatedScreen s;
  s.screen.DrawText(1, 1, 0x4E, "x");
  s.screen.ChangeColor(0x1F);
  s.screen.HandOver();
  // The next program writes at the cursor, in the screen's colour.
  s.terminal.Feed(s.pipe.Take() + "y");
  EXPECT_EQ(s.terminal.Char(1, 1), U'y');
  EXPECT_EQ(s.terminal.Attr(1, 1), 0x1F);
}

// Random drawing of every kind on screens of several sizes: after each
// update the emulator shows the image.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  int Below(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_;
};

std::string RandomText(Random& r, int length) {
  static const char kChars[] = "abc xyz  ::==''\xB0\xB3\xC4\xDB\x01\x1b\x7f\0";
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += kChars[r.Below(sizeof kChars - 1)];
  }
  return text;
}

TEST(Update, RandomDrawingShowsOnTheTerminal) {
  const std::pair<int, int> sizes[] = {{80, 25}, {160, 60}, {33, 7}, {1, 1}};
  for (const auto& [cols, rows] : sizes) {
    EmulatedScreen s(cols, rows);
    Random r(static_cast<uint64_t>(cols * 100 + rows));
    ScreenSnapshot saved;
    s.screen.SaveRegion(1, 1, cols, rows, saved);
    for (int step = 0; step < 600; ++step) {
      const auto attr = static_cast<uint8_t>(r.Below(4) == 0 ? r.Below(256) : 0x10 + r.Below(16));
      const int x = r.Below(cols + 2);
      const int y = r.Below(rows + 2);
      switch (r.Below(9)) {
        case 0:
        case 1:
          s.screen.DrawText(x, y, attr, RandomText(r, r.Below(cols + 1)));
          break;
        case 2:
          s.screen.DrawPipeText(x, y, attr, r.Below(cols) + 1, "|04a|17b|31c " + RandomText(r, 5));
          break;
        case 3:
          s.screen.ChangeColor(attr);
          s.screen.MoveCursorAnywhere(x, y);
          s.screen.PutText(RandomText(r, r.Below(2 * cols)) + (r.Below(2) == 0 ? "\r\n" : ""));
          break;
        case 4:
          s.screen.ChangeColor(attr);
          s.screen.MoveCursorAnywhere(x, y);
          s.screen.EraseToLineEnd();
          break;
        case 5: {
          // Rows copied up or down by a few, as scrolling text does.
          const int shift = r.Below(7) - 3;
          for (int row = shift > 0 ? 1 : rows; row >= 1 && row <= rows; row += shift > 0 ? 1 : -1) {
            const int from = row + shift;
            if (from < 1 || from > rows) {
              continue;
            }
            for (int col = 1; col <= cols; ++col) {
              s.screen.DrawText(col, row, s.screen.CellAttr(col, from),
                                std::string(1, static_cast<char>(s.screen.CellChar(col, from))));
            }
          }
          break;
        }
        case 6:
          if (r.Below(3) == 0) {
            s.screen.SaveRegion(1, 1, cols, rows, saved);
          } else {
            s.screen.RestoreRegion(saved);
          }
          break;
        case 7:
          if (r.Below(8) == 0) {
            s.screen.ChangeColor(attr);
            s.screen.ClearAll();
          }
          break;
        default:
          s.screen.SetScrollRegion(1, 1, cols, r.Below(rows) + 1, r.Below(2) == 0);
          s.screen.MoveCursor(x, y);
          break;
      }
      if (r.Below(3) == 0) {
        s.Update();
        ASSERT_EQ(s.Difference(), "") << cols << "x" << rows << " step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace qide
