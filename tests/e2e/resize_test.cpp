// The real IDE in a tmux pane whose window changes size (resize-window),
// in the editor, with a menu open and with a dialog open: everything is
// drawn at the new size and the cursor keeps its line and column. And the
// mouse wheel, as the terminal reports it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

// The code points of a captured row, so that columns can be counted.
std::u32string Decoded(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + static_cast<size_t>(k) < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    }
    out.push_back(c);
    i += static_cast<size_t>(n);
  }
  return out;
}

// The character at column x, row y (1-based) of a capture; 0 past its end.
char32_t At(const std::vector<std::string>& lines, int x, int y) {
  if (y < 1 || y > static_cast<int>(lines.size())) {
    return 0;
  }
  const std::u32string row = Decoded(lines[static_cast<size_t>(y - 1)]);
  return x >= 1 && x <= static_cast<int>(row.size()) ? row[static_cast<size_t>(x - 1)] : 0;
}

// The text of row y from column x on.
std::u32string From(const std::vector<std::string>& lines, int x, int y) {
  const std::u32string row = y >= 1 && y <= static_cast<int>(lines.size())
                                 ? Decoded(lines[static_cast<size_t>(y - 1)])
                                 : std::u32string();
  return x >= 1 && x <= static_cast<int>(row.size()) ? row.substr(static_cast<size_t>(x - 1))
                                                     : std::u32string();
}

std::u32string U32(const std::string& ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

constexpr char32_t kTopRight = U'\u2557';     // 187, the window's frame
constexpr char32_t kBottomRight = U'\u255D';  // 188
constexpr char32_t kDoubleLine = U'\u2550';   // 205
constexpr char32_t kLowerHalf = U'\u2584';    // 220, the menu bar's first row

// The position field as the frame shows it: "==30:151".
std::u32string Position(int line, int column) {
  std::u32string l = U32(std::to_string(line));
  std::u32string c = U32(std::to_string(column));
  while (l.size() < 4) {
    l.insert(l.begin(), kDoubleLine);
  }
  while (c.size() < 3) {
    c.push_back(kDoubleLine);
  }
  return l + U":" + c;
}

// 60 lines "line N"; line 30 is 150 x's long.
std::string Text() {
  std::string text;
  for (int i = 1; i <= 60; ++i) {
    text += i == 30 ? std::string(150, 'x') : "line " + std::to_string(i);
    text += '\n';
  }
  return text;
}

class ResizeInTmux : public TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    s.WriteFile("a.qps", Text());
    ASSERT_TRUE(s.Start(SessionOptions().Args({"a.qps"})));
    ASSERT_TRUE(s.WaitForText("line 2")) << s.Capture();
  }

  // The IDE drawn at cols x rows (at most 160 x 60): the window's right
  // corners in the last column, the status line on the last row.
  bool DrawnAt(int cols, int rows) const {
    return s.WaitFor([cols, rows](const std::vector<std::string>& l) {
      return static_cast<int>(l.size()) >= rows && At(l, cols, 1) == kTopRight &&
             At(l, cols, rows - 1) == kBottomRight && From(l, 1, rows).find(U"QIDE v") == 1 &&
             At(l, cols + 1, 1) == 0;
    });
  }

  // The cursor as tmux has it, 1-based: column, row.
  std::pair<int, int> Cursor() const {
    const std::string at = s.Format("#{cursor_x},#{cursor_y}");
    const size_t comma = at.find(',');
    return {std::stoi(at.substr(0, comma)) + 1, std::stoi(at.substr(comma + 1)) + 1};
  }

  TmuxSession s;
};

TEST_F(ResizeInTmux, TheEditorAtEverySizeKeepsTheCursorsLineAndColumn) {
  // The end of line 30, place 151: scrolled sideways.
  s.SendKeys({"C-g"});
  ASSERT_TRUE(s.WaitForText("Line number:")) << s.Capture();
  s.SendText("30");
  s.SendKeys({"Enter", "End"});
  ASSERT_TRUE(s.WaitFor([](const std::vector<std::string>& l) {
    return From(l, 6, 24).find(Position(30, 151)) == 0;
  })) << s.Capture();
  const struct {
    int cols, rows;         // the terminal
    int shown_cols, rows_;  // what the IDE uses of it
  } sizes[] = {
      {120, 40, 120, 40}, {40, 12, 40, 12}, {20, 6, 20, 6},
      {200, 80, 160, 60}, {81, 25, 81, 25}, {80, 25, 80, 25},
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cols) + "x" + std::to_string(size.rows));
    s.Resize(size.cols, size.rows);
    ASSERT_TRUE(DrawnAt(size.shown_cols, size.rows_)) << s.Capture();
    const auto lines = s.Lines();
    EXPECT_EQ(From(lines, 6, size.rows_ - 1).find(Position(30, 151)), 0U) << s.Capture();
    // The cursor stands just after the line's last x.
    const auto [x, y] = Cursor();
    EXPECT_EQ(At(lines, x - 1, y), U'x') << s.Capture();
    EXPECT_EQ(At(lines, x, y), U' ');
    EXPECT_LE(x, size.shown_cols - 1);
    EXPECT_LE(y, size.rows_ - 2);
  }
  std::string want = Text();
  want.insert(want.find(std::string(150, 'x')) + 150, "Z");
  EXPECT_EQ(s.TypeZAndSave("a.qps"), want);
  s.Quit();
}

TEST_F(ResizeInTmux, AMenuStaysOpenAndIsDrawnAtTheNewSize) {
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText("File related options")) << s.Capture();
  s.SendKeys({"F"});
  ASSERT_TRUE(s.WaitForText("Create a new file")) << s.Capture();
  for (const auto& [cols, rows] : std::vector<std::pair<int, int>>{{120, 40}, {50, 14}, {100, 30}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    s.Resize(cols, rows);
    // The bar across the new width, the menu under it, its help on the new
    // last row.
    ASSERT_TRUE(s.WaitFor([cols = cols, rows = rows](const std::vector<std::string>& l) {
      return static_cast<int>(l.size()) >= rows && At(l, cols, 1) == kLowerHalf && At(l, cols + 1, 1) == 0 &&
             From(l, 16, rows).find(U"Create a new file") == 0;
    })) << s.Capture();
    EXPECT_TRUE(Contains(s.Lines(), "Open...    F3")) << s.Capture();
  }
  // Down to Open, and the menu still works: Escape leaves it, and the window
  // is whole again under it.
  s.SendKeys({"Down"});
  ASSERT_TRUE(s.WaitForText("Open a new editor file/window")) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Open...    F3")) << s.Capture();
  ASSERT_TRUE(DrawnAt(100, 30)) << s.Capture();
  const auto lines = s.Lines();
  EXPECT_EQ(From(lines, 2, 2).find(U"line 1"), 0U) << s.Capture();
  EXPECT_EQ(From(lines, 2, 4).find(U"line 3"), 0U) << s.Capture();
  EXPECT_EQ(From(lines, 6, 29).find(Position(1, 1)), 0U) << s.Capture();
  EXPECT_EQ(s.TypeZAndSave("a.qps"), "Z" + Text());
  s.Quit();
}

TEST_F(ResizeInTmux, ADialogIsCentredAgainAndGoesOnWhereItWas) {
  s.SendKeys({"C-f"});
  ASSERT_TRUE(s.WaitForText("Text to find:")) << s.Capture();
  s.SendText("line 4");
  // The input box is 54 columns wide: its label two columns into it.
  for (const auto& [cols, rows] : std::vector<std::pair<int, int>>{{120, 40}, {60, 20}}) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    s.Resize(cols, rows);
    const int label = (cols - 48) / 2 + 2;
    ASSERT_TRUE(s.WaitFor([rows = rows, label](const std::vector<std::string>& l) {
      return static_cast<int>(l.size()) >= rows && From(l, label, 12).find(U"Text to find:") == 0 &&
             From(l, label, 13).find(U"line 4") == 0;
    })) << s.Capture();
    const auto [x, y] = Cursor();
    EXPECT_EQ(y, 13);
    EXPECT_EQ(x, label + 6);  // after what was typed
  }
  // The edit goes on where it was: a character typed and taken back again,
  // then Enter finds line 4.
  s.SendText("2");
  s.SendKeys({"BSpace", "Enter"});
  ASSERT_TRUE(s.WaitFor([](const std::vector<std::string>& l) {
    return !Contains(l, "Text to find:") && From(l, 6, 19).find(Position(4, 1)) == 0;
  })) << s.Capture();
  // Find selected the match: typing replaces it.
  std::string want = Text();
  want.replace(want.find("line 4"), 6, "Z");
  EXPECT_EQ(s.TypeZAndSave("a.qps"), want);
  s.Quit();
}

// X10 mouse reports: ESC [ M, then 32 + the button (64 wheel up, 65 wheel
// down) and the column and row.
const std::vector<std::string> kWheelDown = {"-H", "1b", "5b", "4d", "61", "21", "21"};
const std::vector<std::string> kWheelUp = {"-H", "1b", "5b", "4d", "60", "21", "21"};

TEST_F(ResizeInTmux, TheWheelScrollsTheViewAndTheCursorStaysOnIt) {
  s.SendKeys(kWheelDown);
  s.SendKeys(kWheelDown);
  // Three lines a turn: line 7 on the first text row, and the cursor with it.
  ASSERT_TRUE(s.WaitFor([](const std::vector<std::string>& l) {
    return From(l, 2, 2).find(U"line 7") == 0 && From(l, 6, 24).find(Position(7, 1)) == 0;
  })) << s.Capture();
  // Back up: the cursor is still on view and stays on line 7.
  s.SendKeys(kWheelUp);
  ASSERT_TRUE(s.WaitFor([](const std::vector<std::string>& l) { return From(l, 2, 2).find(U"line 4") == 0; }))
      << s.Capture();
  EXPECT_EQ(From(s.Lines(), 6, 24).find(Position(7, 1)), 0U) << s.Capture();
  std::string want = Text();
  want.insert(want.find("line 7"), "Z");
  EXPECT_EQ(s.TypeZAndSave("a.qps"), want);
  s.Quit();
}

}  // namespace
}  // namespace qide::e2e
