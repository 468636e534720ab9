#include "app/editor/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qide {
namespace {

using Lines = std::vector<std::string>;

// A document with its history, changed the way the editor changes it: a
// range replaced by a text in a step of its own.
class Document {
 public:
  explicit Document(Lines lines, size_t limit = kUndoByteLimit) : lines_(std::move(lines)), history_(limit) {}

  // The range becomes `text`; the cursor moves from `from` to `to`.
  ChangeResult Change(TTextRange range, std::string_view text, TTextPos from, TTextPos to,
                      bool typing = false) {
    history_.BeginStep(from, typing ? StepKind::kTyping : StepKind::kCommand);
    const ChangeResult result = ChangeText(lines_, history_, range, text);
    history_.EndStep(to);
    return result;
  }
  // Line `line` becomes `text`.
  void SetLine(int line, std::string_view text) {
    const int end = static_cast<int>(lines_[static_cast<size_t>(line - 1)].size()) + 1;
    Change({{line, 1}, {line, end}}, text, {line, 1}, {line, 1});
  }
  // Typing `c` at the position of line `line`.
  void Type(int line, int pos, char c) {
    Change({{line, pos}, {line, pos}}, std::string(1, c), {line, pos}, {line, pos + 1}, true);
  }

  std::optional<TTextPos> Undo() { return history_.Undo(lines_); }
  std::optional<TTextPos> Redo() { return history_.Redo(lines_); }

  const Lines& lines() const { return lines_; }
  TUndoHistory& history() { return history_; }

 private:
  Lines lines_;
  TUndoHistory history_;
};

TEST(UndoHistory, ARunOfTypingOnOneLineIsOneStep) {
  Document doc({"begin", "end"});
  doc.Type(1, 6, ' ');
  doc.Type(1, 7, 'x');
  doc.Type(1, 8, ';');
  EXPECT_EQ(doc.lines()[0], "begin x;");
  EXPECT_EQ(doc.history().StepCount(), 1u);
  EXPECT_EQ(doc.Undo(), (TTextPos{1, 6}));  // where the typing began
  EXPECT_EQ(doc.lines(), (Lines{"begin", "end"}));
  EXPECT_FALSE(doc.history().CanUndo());
  EXPECT_EQ(doc.Redo(), (TTextPos{1, 9}));  // where it ended
  EXPECT_EQ(doc.lines()[0], "begin x;");
}

TEST(UndoHistory, WhatEndsARunOfTyping) {
  const struct {
    const char* name;
    void (*between)(Document&);
    int next_line, next_pos;
    size_t steps;
  } cases[] = {
      {"nothing: one step", [](Document&) {}, 1, 3, 1},
      {"another command closed the group", [](Document& d) { d.history().CloseGroup(); }, 1, 3, 2},
      {"the cursor moved away and typing went on there", [](Document&) {}, 1, 1, 2},
      {"typing on another line", [](Document&) {}, 2, 1, 2},
      {"a change that is not typing",
       [](Document& d) {
         d.Change({{1, 3}, {2, 2}}, "", {2, 1}, {1, 3});
       },
       1, 3, 3},
      {"a save", [](Document& d) { d.history().MarkSaved(); }, 1, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc({"a", "b"});
    doc.Type(1, 2, 'x');
    c.between(doc);
    doc.Type(c.next_line, c.next_pos, 'y');
    EXPECT_EQ(doc.history().StepCount(), c.steps);
    // However it was grouped, undoing everything gives the text back.
    while (doc.Undo()) {
    }
    EXPECT_EQ(doc.lines(), (Lines{"a", "b"}));
  }
}

TEST(UndoHistory, TheSavedPointTellsWhetherTheTextIsChanged) {
  Document doc({"x"});
  EXPECT_TRUE(doc.history().AtSavedPoint());  // as loaded
  doc.SetLine(1, "y");
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.Undo();
  EXPECT_TRUE(doc.history().AtSavedPoint());  // back to the text as loaded
  doc.Redo();
  EXPECT_FALSE(doc.history().AtSavedPoint());

  doc.history().MarkSaved();  // "y" is on disk; the history stays
  EXPECT_TRUE(doc.history().AtSavedPoint());
  EXPECT_TRUE(doc.history().CanUndo());
  doc.SetLine(1, "z");
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.Undo();
  EXPECT_TRUE(doc.history().AtSavedPoint());
  doc.Undo();  // "x": the text as loaded, but not as saved
  EXPECT_FALSE(doc.history().AtSavedPoint());
  EXPECT_EQ(doc.lines(), (Lines{"x"}));
  doc.Redo();
  EXPECT_TRUE(doc.history().AtSavedPoint());
}

TEST(UndoHistory, AForgottenSavedPointIsNeverReachedAgain) {
  Document doc({"text not on disk"});
  doc.history().ForgetSavedPoint();
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.SetLine(1, "x");
  doc.Undo();
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.history().MarkSaved();  // until the next save
  EXPECT_TRUE(doc.history().AtSavedPoint());
}

TEST(UndoHistory, ANewChangeDropsTheRedoSteps) {
  Document doc({"1"});
  doc.SetLine(1, "2");
  doc.SetLine(1, "3");
  doc.history().MarkSaved();  // "3" saved
  doc.Undo();
  doc.Undo();
  EXPECT_TRUE(doc.history().CanRedo());
  doc.SetLine(1, "4");
  EXPECT_FALSE(doc.history().CanRedo());
  EXPECT_FALSE(doc.Redo().has_value());
  EXPECT_EQ(doc.history().StepCount(), 1u);
  EXPECT_EQ(doc.lines(), (Lines{"4"}));
  // The saved text was among the dropped steps: nothing leads back to it.
  doc.Undo();
  EXPECT_EQ(doc.lines(), (Lines{"1"}));
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.Redo();
  EXPECT_FALSE(doc.history().AtSavedPoint());
}

TEST(UndoHistory, AStepWithoutChangesIsNotKept) {
  Document doc({"a"});
  EXPECT_EQ(doc.Change({{1, 1}, {1, 2}}, "a", {1, 1}, {1, 2}), ChangeResult::kUnchanged);
  EXPECT_EQ(doc.history().StepCount(), 0u);
  EXPECT_FALSE(doc.Undo().has_value());
  EXPECT_TRUE(doc.history().AtSavedPoint());
}

TEST(UndoHistory, TheRevisionGrowsWithEveryChangeOfTheText) {
  // What the check while typing goes by: typing that joins the last step
  // changes the text as much as a step of its own.
  Document doc({"a"});
  uint64_t last = doc.history().Revision();
  const auto grew = [&doc, &last] {
    const bool more = doc.history().Revision() > last;
    last = doc.history().Revision();
    return more;
  };
  doc.Type(1, 2, 'b');
  EXPECT_TRUE(grew());
  doc.Type(1, 3, 'c');  // joins the step
  EXPECT_EQ(doc.history().StepCount(), 1u);
  EXPECT_TRUE(grew());
  doc.SetLine(1, "abc");  // no change
  EXPECT_FALSE(grew());
  doc.Undo();
  EXPECT_TRUE(grew());
  doc.Undo();  // nothing left to undo
  EXPECT_FALSE(grew());
  doc.Redo();
  EXPECT_TRUE(grew());
  doc.history().MarkSaved();
  EXPECT_FALSE(grew());
}

TEST(UndoHistory, StepsAreUndoneInReverseOrderOfTheirChanges) {
  // A step of several edits, as a replace of all matches makes it.
  Lines lines = {"a a", "b", "a"};
  TUndoHistory history;
  history.BeginStep({1, 1});
  ChangeText(lines, history, {{1, 1}, {1, 2}}, "xy");
  ChangeText(lines, history, {{1, 4}, {1, 5}}, "x");
  ChangeText(lines, history, {{3, 1}, {3, 2}}, "x");
  history.EndStep({3, 1});
  EXPECT_EQ(lines, (Lines{"xy x", "b", "x"}));
  EXPECT_EQ(history.StepCount(), 1u);
  EXPECT_EQ(history.Undo(lines), (TTextPos{1, 1}));
  EXPECT_EQ(lines, (Lines{"a a", "b", "a"}));
  EXPECT_EQ(history.Redo(lines), (TTextPos{3, 1}));
  EXPECT_EQ(lines, (Lines{"xy x", "b", "x"}));
}

TEST(UndoHistory, AnAbandonedStepLeavesTextAndHistoryAsTheyWere) {
  // How a paste that meets a limit half-way is taken back.
  Lines lines = {"one", "two"};
  TUndoHistory history;
  history.BeginStep({1, 4});
  ChangeText(lines, history, {{1, 4}, {1, 4}}, "\nthree");
  ChangeText(lines, history, {{2, 6}, {2, 6}}, "\nfour");
  EXPECT_EQ(ChangeText(lines, history, {{3, 5}, {3, 5}}, std::string(260, 'x')), ChangeResult::kLineTooLong);
  EXPECT_EQ(history.Refused(), ChangeResult::kLineTooLong);
  EXPECT_EQ(history.AbandonStep(lines), (TTextPos{1, 4}));
  EXPECT_EQ(lines, (Lines{"one", "two"}));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.StepUnderWay());
}

TEST(UndoHistory, ARunOfCharactersIsKeptAsOneEdit) {
  // A long paste typed key by key must not cost an edit per character.
  Lines lines = {""};
  TUndoHistory history(kUndoStepCost + 2 * kUndoLineCost + 2000);
  history.BeginStep({1, 1});
  TTextPos at{1, 1};
  for (int i = 0; i < 1000; ++i) {
    const std::string text = i % 50 == 49 ? "\n" : "x";
    ChangeText(lines, history, {at, at}, text);
    at = EndOfText(at, text);
  }
  history.EndStep(at);
  EXPECT_EQ(lines.size(), 21u);
  EXPECT_LE(history.Bytes(), kUndoStepCost + kUndoLineCost + 1000);
  history.Undo(lines);
  EXPECT_EQ(lines, Lines{""});
}

TEST(UndoHistory, MemoryIsBoundedByDroppingTheOldestSteps) {
  const std::string line(100, 'x');
  const size_t one_step = kUndoStepCost + 2 * (line.size() + 1) + kUndoLineCost;
  const size_t limit = 10 * one_step;
  Document doc({""}, limit);
  for (int i = 1; i <= 50; ++i) {
    doc.history().CloseGroup();
    doc.SetLine(1, line + std::to_string(i % 10));
    ASSERT_LE(doc.history().Bytes(), limit) << i;
  }
  EXPECT_EQ(doc.history().StepCount(), 10u);
  // The ten newest steps can be undone, and no more.
  int undone = 0;
  while (doc.Undo()) {
    ++undone;
  }
  EXPECT_EQ(undone, 10);
  EXPECT_EQ(doc.lines(), (Lines{line + "0"}));  // the text after step 40
  EXPECT_FALSE(doc.history().AtSavedPoint());   // the loaded text is out of reach
}

TEST(UndoHistory, TheNewestStepIsKeptHoweverLarge) {
  // Ten lines of 99 bytes: a thousand bytes, ten times the limit.
  const auto block = [](char c) {
    std::string text(99, c);
    for (int i = 1; i < 10; ++i) {
      text += "\n" + std::string(99, c);
    }
    return text;
  };
  const TTextRange all{{1, 1}, {kMaxLines, 256}};
  Document doc({"a"}, 100);
  doc.Change(all, block('b'), {1, 1}, {1, 1});
  EXPECT_EQ(doc.history().StepCount(), 1u);
  doc.Change(all, block('c'), {1, 1}, {1, 1});
  EXPECT_EQ(doc.history().StepCount(), 1u);  // the older one made room
  doc.Undo();
  EXPECT_EQ(TextOfRange(doc.lines(), all), block('b'));
}

}  // namespace
}  // namespace qide
