// Undo and redo through the keys: every change the editor makes, what one
// step holds, where the cursor goes and what the changed flag says.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/editor_harness.h"
#include "support/scratch_dir.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

// The cursor as a line and a position in it.

TEST(UndoKeys, EveryChangeIsOneStepBackAndForth) {
  const Lines start = {"begin", "  x := 1;", "  y := 2;", "end."};
  const struct {
    const char* name;
    std::string to_place;  // moves the cursor before the change
    std::string change;
    Lines changed;
    TTextPos cursor;  // where the change was: the cursor after Ctrl-Z
  } cases[] = {
      {"typing a run on one line",
       kDown + kEnd,
       " // one",
       {"begin", "  x := 1; // one", "  y := 2;", "end."},
       {2, 10}},
      {"Tab", kDown, kTab, {"begin", "    x := 1;", "  y := 2;", "end."}, {2, 1}},
      {"Enter with its indentation",
       kDown + kEnd,
       kEnter,
       {"begin", "  x := 1;", "  ", "  y := 2;", "end."},
       {2, 10}},
      {"Enter splitting a line",
       kDown + kEnd + kLeft + kLeft,
       kEnter,
       {"begin", "  x :=", "  1;", "  y := 2;", "end."},
       {2, 8}},
      {"Backspace joining two lines",
       kDown + kDown + kHome,
       kBackspace,
       {"begin", "  x := 1;  y := 2;", "end."},
       {3, 1}},
      {"Backspace on an empty line", kEnd + kEnter, kBackspace, start, {2, 1}},
      {"Delete joining two lines", kEnd, kDel, {"begin  x := 1;", "  y := 2;", "end."}, {1, 6}},
      {"Delete of a character", kDown, kDel, {"begin", " x := 1;", "  y := 2;", "end."}, {2, 1}},
      {"Ctrl-Y", kDown, kCtrlY, {"begin", "  y := 2;", "end."}, {2, 1}},
      {"Ctrl-Y on the last line",
       kDown + kDown + kDown,
       kCtrlY,
       {"begin", "  x := 1;", "  y := 2;", ""},
       {4, 1}},
      {"Ctrl-K", kDown + kDown, kCtrlK, {"begin", "  x := 1;", "end."}, {3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(start);
    h.Feed(c.to_place);
    const Lines before = w.Lines;
    const TTextPos at = CursorPlace(w);
    h.Feed(c.change);
    if (before == start) {
      EXPECT_EQ(w.Lines, c.changed);
    }
    const Lines after = w.Lines;
    const TTextPos end = CursorPlace(w);
    h.Feed(kCtrlZ);
    EXPECT_EQ(w.Lines, before);
    EXPECT_EQ(w.LineCount, before.size());
    EXPECT_EQ(CursorPlace(w), at);
    EXPECT_EQ(CursorPlace(w), c.cursor);
    h.Feed(kCtrlR);
    EXPECT_EQ(w.Lines, after);
    EXPECT_EQ(CursorPlace(w), end);
    EXPECT_EQ(w.CurLine, w.TopLine + w.CurRow - 1);
  }
}

TEST(UndoKeys, APasteOfManyLinesIsOneStep) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"1", "2", "3", "4", "5"});
  h.Feed(kCtrlK + kCtrlK + kCtrlK);  // "1", "2", "3" in the buffer
  h.Feed(kDown + kCtrlU);
  EXPECT_EQ(w.Lines, (Lines{"4", "1", "2", "3", "5"}));
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, (Lines{"4", "5"}));
  h.Feed(kCtrlZ + kCtrlZ + kCtrlZ);
  EXPECT_EQ(w.Lines, (Lines{"1", "2", "3", "4", "5"}));
}

TEST(UndoKeys, AReplaceOfAllIsOneStep) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"a b a", "b", "a"});
  h.Feed(kDown + kEnd);
  // The text, the replacement, all of them, and a key for the report.
  h.Feed(kCtrlE + "a" + kEnter + "xy" + kEnter + "A" + " ");
  EXPECT_EQ(w.Lines, (Lines{"xy b xy", "b", "xy"}));
  EXPECT_TRUE(w.Modified);
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, (Lines{"a b a", "b", "a"}));
  EXPECT_EQ(CursorPlace(w), (TTextPos{3, 1}));  // the first match replaced
  EXPECT_FALSE(w.Modified);
  h.Feed(kCtrlZ);  // that was all
  EXPECT_EQ(w.Lines, (Lines{"a b a", "b", "a"}));
  h.Feed(kCtrlR);
  EXPECT_EQ(w.Lines, (Lines{"xy b xy", "b", "xy"}));
}

TEST(UndoKeys, TypingStopsBeingOneStepWhenTheCursorMoves) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({""});
  h.Feed("ab" + kLeft + "c" + kEnd + "d");
  EXPECT_EQ(w.Lines, Lines{"acbd"});
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, Lines{"acb"});
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, Lines{"ab"});
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, Lines{""});
  h.Feed(kCtrlZ);  // nothing more to undo
  EXPECT_EQ(w.Lines, Lines{""});
}

TEST(UndoKeys, ANewChangeDropsTheRedoSteps) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"x"});
  h.Feed("a" + kCtrlZ + kEnd + "b" + kCtrlR);
  EXPECT_EQ(w.Lines, Lines{"xb"});
}

TEST(UndoKeys, TheChangedFlagFollowsTheSavedText) {
  qide::testing::ScratchDir dir;
  const std::string file = dir.Write("f.qps", "one\n");
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"one"}, file);
  h.Feed("new ");
  EXPECT_TRUE(w.Modified);
  h.Feed(kCtrlZ);
  EXPECT_FALSE(w.Modified);  // the text as loaded
  h.Feed(kCtrlR);
  EXPECT_TRUE(w.Modified);
  h.Feed(kF2);
  EXPECT_FALSE(w.Modified);
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "new one\n");
  h.Feed(kCtrlZ);  // the history outlives the save
  EXPECT_EQ(w.Lines, Lines{"one"});
  EXPECT_TRUE(w.Modified);  // no longer the text on disk
  h.Feed(kCtrlR);
  EXPECT_FALSE(w.Modified);
}

TEST(UndoKeys, EachWindowHasItsOwnHistory) {
  EditorHarness h;
  TEditWindow& first = h.AddWindow({"1"}, "/src/one.qps");
  h.Feed("a");
  TEditWindow& second = h.AddWindow({"2"}, "/src/two.qps");
  h.Feed("b");
  h.Feed(Alt(1) + kCtrlZ);
  EXPECT_EQ(first.Lines, Lines{"1"});
  EXPECT_EQ(second.Lines, Lines{"b2"});
}

TEST(UndoKeys, UndoBringsAChangeOffTheViewBackIntoIt) {
  EditorHarness h(80, 25);
  Lines lines(200, "line");
  TEditWindow& w = h.AddWindow(lines);
  h.Feed("x" + Times(kPgDn, 5));
  ASSERT_GT(w.TopLine, 1);
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.CurLine, 1);
  EXPECT_EQ(w.TopLine, 1);
  EXPECT_EQ(w.CurRow, 1);
  EXPECT_EQ(h.Text(2, 2, 4), "line");  // the text area was drawn again
}

// Random edits, then undo until nothing is left to undo: the text is the
// one started with; redo until nothing is left: the text the edits made.
// Every step back passes through a text the edits made on the way.
TEST(UndoKeys, RandomEditsAreTakenBackAndMadeAgain) {
  const std::vector<std::string>& keys = EditingKeys();
  for (int seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(static_cast<unsigned>(seed));
    EditorHarness h(20 + static_cast<int>(random() % 40), 8 + static_cast<int>(random() % 10));
    h.ide->Settings.AutoIndent = seed % 2 == 0;
    Lines lines;
    for (int i = 0; i < 20; ++i) {
      lines.push_back(std::string(random() % 3, ' ') + std::string(random() % 60, 'q'));
    }
    TEditWindow& w = h.AddWindow(lines);
    std::vector<Lines> texts = {w.Lines};
    for (int i = 0; i < 600; ++i) {
      const size_t k = random() % (keys.size() + 3);
      // A run of typing goes in a character at a time: typed over a
      // selection, its first character is a step with the selection's
      // deletion, and the rest of the run one more.
      const std::string run = k < keys.size() ? keys[k] : std::string(random() % 5 + 1, 'z');
      for (const std::string& key :
           k < keys.size() ? std::vector<std::string>{run} : std::vector<std::string>(run.size(), "z")) {
        h.Feed(key);
        if (w.Lines != texts.back()) {
          texts.push_back(w.Lines);
        }
      }
    }
    const Lines final_text = w.Lines;
    size_t seen = texts.size() - 1;
    for (int i = 0; i < 1000 && w.Undo.CanUndo(); ++i) {
      h.Feed(kCtrlZ);
      ASSERT_EQ(w.Lines.size(), w.LineCount);
      // Typing runs are one step, so a step back may pass over texts.
      while (seen > 0 && texts[seen] != w.Lines) {
        --seen;
      }
      ASSERT_EQ(texts[seen], w.Lines) << "a text the edits never made";
    }
    EXPECT_EQ(w.Lines, lines);
    EXPECT_FALSE(w.Modified);
    for (int i = 0; i < 1000 && w.Undo.CanRedo(); ++i) {
      h.Feed(kCtrlR);
    }
    EXPECT_EQ(w.Lines, final_text);
  }
}

}  // namespace
}  // namespace qide
