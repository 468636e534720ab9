// Find selects the match it found and marks the other matches on view in
// the search colour until the text changes or ESC is pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/editor/selection.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

const std::vector<std::string> kLines = {"xab aB", "ab", "none"};

// One character per cell of the row's text: S selected, M marked, . other.
std::string Marks(const EditorHarness& h, int row, int n) {
  std::string out;
  for (int x = 2; x < 2 + n; ++x) {
    const uint8_t attr = h.screen.CellAttr(x, row);
    out += attr == h.ide->Settings.SynSelect ? 'S' : attr == h.ide->Settings.SynSearch ? 'M' : '.';
  }
  return out;
}

TEST(FindMarks, TheMatchIsSelectedAndTheOthersMarked) {
  EditorHarness h;
  h.AddWindow(kLines);
  h.Feed(kCtrlF + "ab" + kEnter);
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{1, 2}));
  EXPECT_EQ(SelectionRange(h.W()), (TTextRange{{1, 2}, {1, 4}}));
  EXPECT_EQ(Marks(h, 2, 6), ".SS.MM");  // in any letter case
  EXPECT_EQ(Marks(h, 3, 2), "MM");
  EXPECT_EQ(Marks(h, 4, 4), "....");
  // Ctrl-L: the next match is the selection, the marks stay.
  h.Feed(kCtrlL);
  EXPECT_EQ(Marks(h, 2, 6), ".MM.SS");
}

TEST(FindMarks, TypingReplacesTheMatchAndTheMarksGo) {
  EditorHarness h;
  h.AddWindow(kLines);
  h.Feed(kCtrlF + "ab" + kEnter + "Q");
  EXPECT_EQ(h.W().Lines[0], "xQ aB");
  EXPECT_EQ(Marks(h, 2, 5), ".....");
  EXPECT_EQ(Marks(h, 3, 2), "..");
  // One undo step takes the typing and the match back.
  h.Feed(kCtrlZ);
  EXPECT_EQ(h.W().Lines, kLines);
}

TEST(FindMarks, EscEndsThemWithoutOpeningTheMenuAndAMoveKeepsThem) {
  EditorHarness h;
  h.AddWindow(kLines);
  h.Feed(kCtrlF + "ab" + kEnter + kRight);
  EXPECT_FALSE(HasSelection(h.W()));    // a move ends the selection ...
  EXPECT_EQ(Marks(h, 2, 6), ".MM.MM");  // ... and the marks stay
  std::string bar;
  h.AtWait = [&] { bar = h.Text(1, 2, 80); };
  h.Run(kEsc);
  EXPECT_EQ(Marks(h, 2, 6), "......");
  EXPECT_EQ(bar.find("File"), std::string::npos) << bar;
}

}  // namespace
}  // namespace qide
