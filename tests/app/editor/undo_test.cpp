#include "app/editor/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qide {
namespace {

using Lines = std::vector<std::string>;

TEST(ChangeBetween, KeepsOnlyTheLinesThatDiffer) {
  // Lines from line `first` before and after; what the change keeps of them.
  const struct {
    const char* name;
    Lines before, after;
    Lines changed_before, changed_after;
    int first, changed_first;
  } cases[] = {
      {"one line changed", {"a", "bc", "d"}, {"a", "bxc", "d"}, {"bc"}, {"bxc"}, 4, 5},
      {"a line inserted", {"a", "b"}, {"a", "new", "b"}, {}, {"new"}, 1, 2},
      {"a line removed", {"a", "b", "c"}, {"a", "c"}, {"b"}, {}, 1, 2},
      {"two lines joined", {"ab", "cd"}, {"abcd"}, {"ab", "cd"}, {"abcd"}, 10, 10},
      {"a line split", {"x", "abcd", "y"}, {"x", "ab", "cd", "y"}, {"abcd"}, {"ab", "cd"}, 1, 2},
      {"equal lines on both sides of an insertion", {"a", "a"}, {"a", "a", "a"}, {}, {"a"}, 1, 3},
      {"everything differs", {"a"}, {"b", "c"}, {"a"}, {"b", "c"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto change = ChangeBetween(c.first, c.before, c.after);
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(change->First, c.changed_first);
    EXPECT_EQ(change->Before, c.changed_before);
    EXPECT_EQ(change->After, c.changed_after);
  }
  EXPECT_FALSE(ChangeBetween(1, {"a", "b"}, {"a", "b"}).has_value());
  EXPECT_FALSE(ChangeBetween(1, {}, {}).has_value());
}

TEST(ChangeBetween, ApplyAndRevertAreEachOthersInverse) {
  const Lines before = {"one", "two", "three", "four", "five"};
  const struct {
    const char* name;
    int first;
    size_t count;
    Lines with;
  } cases[] = {
      {"replace one", 2, 1, {"TWO"}},
      {"insert", 3, 0, {"x", "y"}},
      {"remove", 1, 2, {}},
      {"grow a stretch", 4, 2, {"4", "4b", "5", "6"}},
      {"shrink a stretch", 2, 3, {"234"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines after = before;
    after.erase(after.begin() + (c.first - 1), after.begin() + (c.first - 1) + static_cast<int>(c.count));
    after.insert(after.begin() + (c.first - 1), c.with.begin(), c.with.end());
    const auto change = ChangeBetween(1, before, after);
    ASSERT_TRUE(change.has_value());
    Lines text = before;
    Apply(*change, text);
    EXPECT_EQ(text, after);
    Revert(*change, text);
    EXPECT_EQ(text, before);
  }
}

// A document with its history, changed the way the editor records changes:
// a stretch of lines around the cursor before and after.
class Document {
 public:
  explicit Document(Lines lines, size_t limit = kUndoByteLimit) : lines_(std::move(lines)), history_(limit) {}

  // Lines first .. first + count - 1 become `with`; the cursor moves from
  // `from` to `to`.
  void Change(int first, size_t count, Lines with, TTextPos from, TTextPos to, bool typing = false) {
    const auto at = lines_.begin() + (first - 1);
    Lines before(at, at + static_cast<std::ptrdiff_t>(count));
    lines_.erase(at, at + static_cast<std::ptrdiff_t>(count));
    lines_.insert(lines_.begin() + (first - 1), with.begin(), with.end());
    TUndoStep step;
    if (auto change = ChangeBetween(first, std::move(before), std::move(with))) {
      step.Changes.push_back(std::move(*change));
    }
    step.CursorBefore = from;
    step.CursorAfter = to;
    step.Typing = typing;
    history_.Add(std::move(step));
  }
  // Typing `c` at the position of line `line`.
  void Type(int line, int pos, char c) {
    std::string text = lines_[static_cast<size_t>(line - 1)];
    text.insert(static_cast<size_t>(pos - 1), 1, c);
    Change(line, 1, {text}, {line, pos}, {line, pos + 1}, true);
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
         d.Change(2, 1, {}, {2, 1}, {1, 3});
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
  doc.Change(1, 1, {"y"}, {1, 1}, {1, 1});
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.Undo();
  EXPECT_TRUE(doc.history().AtSavedPoint());  // back to the text as loaded
  doc.Redo();
  EXPECT_FALSE(doc.history().AtSavedPoint());

  doc.history().MarkSaved();  // "y" is on disk; the history stays
  EXPECT_TRUE(doc.history().AtSavedPoint());
  EXPECT_TRUE(doc.history().CanUndo());
  doc.Change(1, 1, {"z"}, {1, 1}, {1, 1});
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
  doc.Change(1, 1, {"x"}, {1, 1}, {1, 1});
  doc.Undo();
  EXPECT_FALSE(doc.history().AtSavedPoint());
  doc.history().MarkSaved();  // until the next save
  EXPECT_TRUE(doc.history().AtSavedPoint());
}

TEST(UndoHistory, ANewChangeDropsTheRedoSteps) {
  Document doc({"1"});
  doc.Change(1, 1, {"2"}, {1, 1}, {1, 1});
  doc.Change(1, 1, {"3"}, {1, 1}, {1, 1});
  doc.history().MarkSaved();  // "3" saved
  doc.Undo();
  doc.Undo();
  EXPECT_TRUE(doc.history().CanRedo());
  doc.Change(1, 1, {"4"}, {1, 1}, {1, 1});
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
  doc.Change(1, 1, {"a"}, {1, 1}, {1, 2});  // a refused insertion: the text is the same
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
  doc.Change(1, 1, {"abc"}, {1, 1}, {1, 1});  // no change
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
  // A step of several changes, as a replace of all matches makes it.
  Lines lines = {"a a", "b", "a"};
  TUndoHistory history;
  TUndoStep step;
  const auto change = [&lines, &step](int line, std::string text) {
    step.Changes.push_back(*ChangeBetween(line, {lines[static_cast<size_t>(line - 1)]}, {text}));
    lines[static_cast<size_t>(line - 1)] = std::move(text);
  };
  change(1, "x a");
  change(1, "x x");
  change(3, "x");
  step.CursorBefore = {1, 1};
  step.CursorAfter = {3, 1};
  history.Add(std::move(step));
  EXPECT_EQ(history.StepCount(), 1u);
  EXPECT_EQ(history.Undo(lines), (TTextPos{1, 1}));
  EXPECT_EQ(lines, (Lines{"a a", "b", "a"}));
  EXPECT_EQ(history.Redo(lines), (TTextPos{3, 1}));
  EXPECT_EQ(lines, (Lines{"x x", "b", "x"}));
}

TEST(UndoHistory, MemoryIsBoundedByDroppingTheOldestSteps) {
  const std::string line(100, 'x');
  const size_t one_step = kUndoStepCost + 2 * (line.size() + 1 + kUndoLineCost);
  const size_t limit = 10 * one_step;
  Document doc({""}, limit);
  for (int i = 1; i <= 50; ++i) {
    doc.history().CloseGroup();
    doc.Change(1, 1, {line + std::to_string(i % 10)}, {1, 1}, {1, 1});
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
  Document doc({"a"}, 100);
  doc.Change(1, 1, {std::string(1000, 'b')}, {1, 1}, {1, 1});
  EXPECT_EQ(doc.history().StepCount(), 1u);
  doc.Change(1, 1, {std::string(1000, 'c')}, {1, 1}, {1, 1});
  EXPECT_EQ(doc.history().StepCount(), 1u);  // the older one made room
  doc.Undo();
  EXPECT_EQ(doc.lines(), (Lines{std::string(1000, 'b')}));
}

}  // namespace
}  // namespace qide
