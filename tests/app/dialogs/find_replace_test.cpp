// Find, find again, replace and go to line through their keys, on an
// in-memory screen: the boxes they show, where the cursor lands, what the
// text becomes.
#include "app/dialogs/find_replace.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/editor_harness.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// Drives each command by one string of keys: the command key, the answers to its boxes, then any
// replies to its questions. Run plays the string, and the test then compares the window's lines,
// the cursor and the recorded prompts with what is expected. Boxes that the keys answered leave no
// prompt, so Prompts tells what was still waiting when the keys ran out. Where the screen matters
// at that moment, an AtWait hook set before Run inspects it. Every case starts from a fresh
// harness, because the last search text is kept in the IDE.
TEST(Find, WhereTheCursorLands) {
  const Lines doc = {"program p;", "begin", "  WriteLn('x');", "  writeln(y)", "end."};
  const struct {
    const char* name;
    std::string keys;
    TTextPos place;
    const char* told;  // the information box, if any
  } cases[] = {
      {"the first match from the cursor", kCtrlF + "writeln" + kEnter, {3, 3}, ""},
      {"a match at the cursor counts", kDown + kDown + kCtrlF + "  W" + kEnter, {3, 1}, ""},
      {"Ctrl-L finds the next one", kCtrlF + "writeln" + kEnter + kCtrlL, {4, 3}, ""},
      {"and wraps round from the top", kCtrlF + "writeln" + kEnter + kCtrlL + kCtrlL, {3, 3}, ""},
      {"the cursor's own line before it comes last", kEnd + kCtrlF + "PROG" + kEnter, {1, 1}, ""},
      {"not found: the cursor stays", kDown + kCtrlF + "repeat" + kEnter, {2, 1}, "Not found: repeat"},
      {"ESC finds nothing", kDown + kCtrlF + "end" + kEsc, {2, 1}, ""},
      {"an empty text finds nothing", kDown + kCtrlF + kEnter, {2, 1}, ""},
      {"a pasted line break runs no search and types nothing into the text",
       kCtrlF + kPasteStart + "writeln\nGARBAGE" + kPasteEnd + kEnter,
       {3, 3},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    const TEditWindow& w = h.AddWindow(doc);
    h.Run(c.keys);
    EXPECT_EQ(CursorPlace(w), c.place);
    // Searching must leave the text alone; this also catches pasted characters that slip past the
    // box into the window.
    EXPECT_EQ(w.Lines, doc);
    const std::string told = c.told;
    if (told.empty()) {
      for (const std::string& prompt : h.Prompts) {
        EXPECT_EQ(prompt.find("Not found"), std::string::npos) << prompt;
      }
    } else {
      ASSERT_FALSE(h.Prompts.empty());
      EXPECT_EQ(h.Prompts.front(), told);
    }
  }
}

TEST(Find, AMatchOffTheViewIsScrolledIntoIt) {
  Lines doc(100, "filler");
  // 200 dots put the match at column 201, far beyond an 80-column screen, so the view has to
  // scroll both down and sideways.
  doc[79] = std::string(200, '.') + "Needle" + std::string(48, '.');  // line 80, 254 bytes
  EditorHarness h(80, 25);
  const TEditWindow& w = h.AddWindow(doc);
  h.Run(kCtrlF + "needle" + kEnter);
  EXPECT_EQ(CursorPlace(w), (TTextPos{80, 201}));
  EXPECT_EQ(w.CurLine, w.TopLine + w.CurRow - 1);
  EXPECT_GE(w.CurRow, 1);
  EXPECT_LE(w.CurRow, 22);
  EXPECT_GT(w.HScroll, 0);
  // The frame takes the first screen row and column, hence the 1 added to both window coordinates.
  EXPECT_EQ(h.Text(w.CurX + 1, w.CurRow + 1, 6), "Needle");  // on the screen at the cursor
  EXPECT_EQ(h.screen.CursorCol, w.CurX + 1);
}

TEST(Find, TheBoxOffersTheTextLookedForLast) {
  EditorHarness h;
  h.AddWindow({"alpha", "beta"});
  h.Run(kCtrlF + "bet" + kEnter + kCtrlF);  // the input ends in the second box
  ASSERT_FALSE(h.Prompts.empty());
  EXPECT_EQ(h.Prompts.back(), "Text to find:");
  // Only the start of the field is compared, so whatever follows the offered text does not matter.
  EXPECT_EQ(h.Fields.back().substr(0, 3), "bet");
  EXPECT_EQ(h.ide->LastFind, "bet");
}

TEST(Find, FindAgainWithNothingLookedForAsksForTheText) {
  EditorHarness h;
  h.AddWindow({"alpha"});
  h.Run(kCtrlL);
  ASSERT_FALSE(h.Prompts.empty());
  EXPECT_EQ(h.Prompts.front(), "Text to find:");
}

TEST(Replace, EachMatchIsAskedAbout) {
  const Lines doc = {"x := x + 1;", "y := x;"};
  // The capital X finds the small x, three times in the text. The answers of each case follow this
  // prefix, one for each question.
  const std::string replace_x_by_z = kCtrlE + "X" + kEnter + "z" + kEnter;
  // A key that is no answer leaves the question standing, so the Y after it still applies to the
  // first match. Had the pasted a counted as an answer, all three matches would have changed. ESC
  // keeps the replacements already made.
  const struct {
    const char* name;
    std::string answers;
    Lines lines;
    const char* report;
  } cases[] = {
      {"yes to all three", "YYY", {"z := z + 1;", "y := z;"}, "3 matches replaced"},
      {"no, yes, no", "NYN", {"x := z + 1;", "y := x;"}, "1 match replaced"},
      {"lower case answers", "ny", {"x := z + 1;", "y := x;"}, "1 match replaced"},
      {"all the rest after one no", "NA", {"x := z + 1;", "y := z;"}, "2 matches replaced"},
      {"ESC stops", "Y" + kEsc, {"z := x + 1;", "y := x;"}, "1 match replaced"},
      {"other keys are not answers",
       "q" + kDown + "Y" + kEsc,
       {"z := x + 1;", "y := x;"},
       "1 match replaced"},
      {"a pasted A is no answer",
       kPasteStart + "a" + kPasteEnd + "Y" + kEsc,
       {"z := x + 1;", "y := x;"},
       "1 match replaced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(doc);
    h.Run(replace_x_by_z + c.answers);
    EXPECT_EQ(w.Lines, c.lines);
    ASSERT_FALSE(h.Prompts.empty());
    EXPECT_EQ(h.Prompts.back(), c.report);
    EXPECT_EQ(w.Modified, c.lines != doc);
  }
}

TEST(Replace, LinesThatWouldGrowTooLongAreLeftAndCounted) {
  // 252 characters: putting abcde for ab adds three and makes 255, one over the limit of 254. The
  // short second line has room and is still replaced after the first is passed over.
  const std::string near_full = std::string(250, '.') + "ab";
  EditorHarness h;
  TEditWindow& w = h.AddWindow({near_full, "ab"});
  h.Run(kCtrlE + "ab" + kEnter + "abcde" + kEnter + "A");
  // The new text contains ab itself, so this also shows that a replacement is not searched again.
  EXPECT_EQ(w.Lines, (Lines{near_full, "abcde"}));
  ASSERT_FALSE(h.Prompts.empty());
  EXPECT_EQ(h.Prompts.back(), "1 match replaced; 1 left, its line would pass 254 characters");
}

TEST(Replace, NothingToReplaceOrNoAnswer) {
  const struct {
    const char* name;
    std::string keys;
    // Empty where no message is expected; then only the text and the Modified flag are checked.
    const char* told;
  } cases[] = {
      {"not found", kCtrlE + "zzz" + kEnter + "y" + kEnter, "Not found: zzz"},
      {"ESC at the text", kCtrlE + kEsc, ""},
      {"ESC at the replacement", kCtrlE + "a" + kEnter + kEsc, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow({"a"});
    h.Run(c.keys);
    EXPECT_EQ(w.Lines, Lines{"a"});
    EXPECT_FALSE(w.Modified);
    if (*c.told) {
      ASSERT_FALSE(h.Prompts.empty());
      EXPECT_EQ(h.Prompts.back(), c.told);
    }
  }
}

TEST(Replace, AnEmptyReplacementDeletes) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"a-b-c"});
  // The first Enter ends the text to find, the second accepts an empty replacement.
  h.Run(kCtrlE + "-" + kEnter + kEnter + "A");
  EXPECT_EQ(w.Lines, Lines{"abc"});
}

// The match shown highlighted, and the question in a box that leaves its
// row free: below it when the match is high on the screen, above it when
// it is low.
TEST(Replace, TheQuestionLeavesTheMatchInSight) {
  const std::string keys = kCtrlE + "KEY" + kEnter + "lock" + kEnter;
  for (const int line : {3, 20}) {
    SCOPED_TRACE(line);
    Lines doc(30, "....");
    doc[static_cast<size_t>(line - 1)] = "ab key cd";
    EditorHarness h(80, 25);
    const TEditWindow& w = h.AddWindow(doc);
    bool seen = false;
    // The hook also runs at waits where the question is not on the screen, so it looks for the
    // question's row first and checks the picture once.
    h.AtWait = [&] {
      int box_row = 0;
      for (int y = 1; y <= 25; ++y) {
        if (h.Text(1, y, 80).find("Replace this one?") != std::string::npos) {
          box_row = y;
        }
      }
      if (seen || box_row == 0) {
        return;
      }
      seen = true;
      // The match starts at column 4 of the text, screen column 5. Screen column 9 holds the c
      // after it, which must keep the normal colour, so the highlight covers the match alone.
      const int row = w.CurRow + 1;
      EXPECT_EQ(h.Text(5, row, 3), "key");
      EXPECT_EQ(h.screen.CellAttr(5, row), 0x70);  // the match stands out
      EXPECT_EQ(h.screen.CellAttr(9, row), h.ide->Settings.SynNormal);
      EXPECT_GT(std::abs(box_row - row), 1);  // the box, frame and all, is elsewhere
    };
    h.Run(keys);  // the input ends at the question
    // Without this the test would pass even if the question never came up, since the checks above
    // sit inside the hook.
    EXPECT_TRUE(seen);
    EXPECT_EQ(w.CurLine, line);
    EXPECT_EQ(w.Lines[static_cast<size_t>(line - 1)], "ab key cd");  // the end of the input stops it
  }
}

// The report comes up over the window as the replacing left it: the
// status line, the position field, the thumb and the cursor at the last
// replacement, not where the first question had them.
TEST(Replace, TheWindowBehindTheReportIsUpToDate) {
  Lines doc(60, "....");
  doc[2] = "key";
  doc[49] = "   key";
  EditorHarness h(80, 25);
  const TEditWindow& w = h.AddWindow(doc);
  const std::string d(1, static_cast<char>(kDoubleHorizontal));
  bool seen = false;
  h.AtWait = [&] {
    // Two matches give the plural wording; the report is awaited on screen row 12.
    if (seen || h.Text(1, 12, 80).find("matches replaced") == std::string::npos) {
      return;
    }
    seen = true;
    // The position field sits in the bottom frame on row 24: two frame characters, the four of
    // 50:4 and two more make the eight cells read.
    EXPECT_EQ(h.Text(6, 24, 8), d + d + "50:4" + d + d);
    EXPECT_EQ(h.screen.CellChar(80, w.ThumbRow), kFullBlock);
    EXPECT_EQ(w.ThumbRow, ThumbRowFor(50, 60, 25));
    EXPECT_EQ(h.Text(16, 25, 8), "Modified");
    EXPECT_EQ(h.screen.CursorCol, w.CurX + 1);
    EXPECT_EQ(h.screen.CursorRow, w.CurRow + 1);
  };
  h.Run(kCtrlE + "key" + kEnter + "lock" + kEnter + "A");
  EXPECT_TRUE(seen);
  EXPECT_EQ(CursorPlace(w), (TTextPos{50, 4}));
}

// A number that names no line says why; nothing typed does nothing.
TEST(GoToLine, WhereTheCursorGoes) {
  const std::string to_line_4 = kDown + kDown + kDown + kEnd + kLeft + kLeft + kCtrlG;
  const struct {
    const char* name;
    std::string typed;
    TTextPos place;
    const char* told;
  } cases[] = {
      {"a line", "3", {3, 1}, ""},
      {"spaces around it", " 2 ", {2, 1}, ""},
      {"a plus sign", "+2", {2, 1}, ""},
      {"past the end: the last line", "999", {5, 1}, ""},
      {"zero", "0", {4, 3}, "No line 0: lines are numbered from 1"},
      {"below zero", "-3", {4, 3}, "No line -3: lines are numbered from 1"},
      {"not a number", "abc", {4, 3}, "Not a line number: abc"},
      {"a number with more after it", "3x", {4, 3}, "Not a line number: 3x"},
      {"nothing: nowhere, without a word", "", {4, 3}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    const TEditWindow& w = h.AddWindow({"1", "2", "3", "four", "5"});
    std::string keys = to_line_4;
    keys += c.typed;
    keys += kEnter;
    h.Run(keys);
    EXPECT_EQ(CursorPlace(w), c.place);
    // An accepted number leaves no box waiting, so an empty list of prompts counts as no message.
    EXPECT_EQ(h.Prompts.empty() ? "" : h.Prompts.back(), c.told);
  }
  EditorHarness esc;
  const TEditWindow& w = esc.AddWindow({"1", "2"});
  // The number is already typed when ESC comes, so only Enter may move the cursor.
  esc.Run(kCtrlG + "2" + kEsc);
  EXPECT_EQ(CursorPlace(w), (TTextPos{1, 1}));
}

TEST(Replace, Report) {
  // Zero takes the plural, and the part about lines left out appears only when that count is above
  // zero.
  EXPECT_EQ(ReplaceReport(0, 0), "0 matches replaced");
  EXPECT_EQ(ReplaceReport(1, 0), "1 match replaced");
  EXPECT_EQ(ReplaceReport(12, 3), "12 matches replaced; 3 left, their lines would pass 254 characters");
}

}  // namespace
}  // namespace qide
