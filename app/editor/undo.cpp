/*
 * Keeps an undo history as one list of steps, split by done_ into those made and those that can be
 * redone. Edits passed to Record between BeginStep and EndStep gather in open_; the outermost
 * EndStep hands them to Add, which drops the redoable steps, joins runs of typing and trims the
 * list to the byte limit. Undo and Redo move done_ by one and replay a step's edits on the
 * caller's lines, so those must be the lines the edits were recorded for, in the state the history
 * last left them.
 */
#include "app/editor/undo.h"

#include <algorithm>
#include <utility>

namespace qide {
namespace {

bool OnOneLine(const TUndoStep& step) {
  return std::all_of(step.Edits.begin(), step.Edits.end(), [&step](const TTextEdit& e) {
    return e.Start.Line == step.CursorBefore.Line && e.Removed.find('\n') == std::string::npos &&
           e.Inserted.find('\n') == std::string::npos;
  });
}

// Two edits one after the other where the first one's text ends are one
// edit: a run of typed or pasted characters is kept as one text.
bool Merge(TTextEdit& last, TTextEdit& next) {
  // Typing "ab" at position 1 ends at position 3; a "c" put in at 3 then makes the one edit "abc".
  // The text the second edit removed lay right after the first one's, so the removed texts can be
  // strung together too.
  if (next.Start != EndOfText(last.Start, last.Inserted)) {
    return false;
  }
  last.Removed += next.Removed;
  last.Inserted += next.Inserted;
  return true;
}

}  // namespace

size_t TUndoHistory::Cost(const TUndoStep& step) {
  size_t bytes = kUndoStepCost;
  for (const TTextEdit& edit : step.Edits) {
    bytes += edit.Removed.size() + edit.Inserted.size() + kUndoLineCost;
  }
  return bytes;
}

void TUndoHistory::BeginStep(TTextPos cursor, StepKind kind) {
  // A nested call only counts: its cursor and kind are ignored, and the outer step's stay.
  if (depth_++ > 0) {
    return;
  }
  open_ = TUndoStep{{}, cursor, cursor, kind};
  refused_ = ChangeResult::kChanged;
}

void TUndoHistory::EndStep(TTextPos cursor) {
  // After AbandonStep the depth is 0, so an EndStep that still follows does nothing.
  if (depth_ == 0 || --depth_ > 0) {
    return;
  }
  open_.CursorAfter = cursor;
  Add(std::move(open_));
  open_ = TUndoStep{};
}

void TUndoHistory::Record(TTextEdit edit) {
  ++revision_;
  if (depth_ == 0) {
    TUndoStep step{{}, edit.Start, EndOfText(edit.Start, edit.Inserted), StepKind::kCommand};
    step.Edits.push_back(std::move(edit));
    group_open_ = false;
    Add(std::move(step));
    return;
  }
  if (open_.Edits.empty() || !Merge(open_.Edits.back(), edit)) {
    open_.Edits.push_back(std::move(edit));
  }
}

void TUndoHistory::NoteRefused(ChangeResult why) {
  // The first refusal stands until the next outermost BeginStep clears it.
  if (refused_ == ChangeResult::kChanged) {
    refused_ = why;
  }
}

TTextPos TUndoHistory::AbandonStep(std::vector<std::string>& lines) {
  const TTextPos cursor = open_.CursorBefore;
  if (!open_.Edits.empty()) {
    ++revision_;
  }
  // Newest first, because each edit's places are those of the text as the edits before it left it.
  for (auto edit = open_.Edits.rbegin(); edit != open_.Edits.rend(); ++edit) {
    UndoEdit(*edit, lines);
  }
  open_ = TUndoStep{};
  depth_ = 0;
  return cursor;
}

bool TUndoHistory::JoinsLast(const TUndoStep& step) const {
  // At the saved point a join would alter the saved step while done_ stayed the same, and the
  // changed text would still count as saved.
  if (!group_open_ || step.Kind != StepKind::kTyping || done_ == 0 || done_ != steps_.size() ||
      AtSavedPoint()) {
    return false;
  }
  const TUndoStep& last = steps_.back().Step;
  return last.Kind == StepKind::kTyping && last.CursorAfter == step.CursorBefore &&
         last.CursorAfter.Line == step.CursorBefore.Line && OnOneLine(last) && OnOneLine(step);
}

void TUndoHistory::Add(TUndoStep step) {
  if (step.Edits.empty()) {
    return;
  }
  // A new change makes the undone steps unreachable.
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().Bytes;
    steps_.pop_back();
  }
  // Saved at 5, undone to 3, then changed: the saved text was among the steps just dropped.
  if (saved_ > static_cast<std::ptrdiff_t>(done_)) {
    saved_ = -1;
  }
  const bool typing = step.Kind == StepKind::kTyping;
  if (JoinsLast(step)) {
    TStoredStep& last = steps_.back();
    for (TTextEdit& edit : step.Edits) {
      if (!Merge(last.Step.Edits.back(), edit)) {
        last.Step.Edits.push_back(std::move(edit));
      }
    }
    last.Step.CursorAfter = step.CursorAfter;
    // The step is counted afresh, since a merged edit adds its characters but no further
    // kUndoLineCost.
    bytes_ -= last.Bytes;
    last.Bytes = Cost(last.Step);
    bytes_ += last.Bytes;
  } else {
    const size_t cost = Cost(step);
    steps_.push_back({std::move(step), cost});
    bytes_ += cost;
    ++done_;
  }
  group_open_ = typing;
  while (bytes_ > byte_limit_ && steps_.size() > 1) {
    DropOldest();
  }
}

void TUndoHistory::DropOldest() {
  bytes_ -= steps_.front().Bytes;
  steps_.pop_front();
  --done_;
  // The saved text lay before the dropped step: no undo reaches it now.
  saved_ = saved_ > 0 ? saved_ - 1 : -1;
}

std::optional<TTextPos> TUndoHistory::Undo(std::vector<std::string>& lines) {
  if (!CanUndo()) {
    return std::nullopt;
  }
  ++revision_;
  // With done_ at 3 this takes back steps_[2] and leaves done_ at 2; Redo then makes steps_[2]
  // again.
  const TUndoStep& step = steps_[--done_].Step;
  for (auto edit = step.Edits.rbegin(); edit != step.Edits.rend(); ++edit) {
    UndoEdit(*edit, lines);
  }
  group_open_ = false;
  return step.CursorBefore;
}

std::optional<TTextPos> TUndoHistory::Redo(std::vector<std::string>& lines) {
  if (!CanRedo()) {
    return std::nullopt;
  }
  ++revision_;
  const TUndoStep& step = steps_[done_++].Step;
  for (const TTextEdit& edit : step.Edits) {
    RedoEdit(edit, lines);
  }
  group_open_ = false;
  return step.CursorAfter;
}

void TUndoHistory::MarkSaved() {
  saved_ = static_cast<std::ptrdiff_t>(done_);
  group_open_ = false;
}

ChangeResult ChangeText(std::vector<std::string>& lines, TUndoHistory& history, TTextRange range,
                        std::string_view text) {
  TTextEdit edit;
  const ChangeResult result = ReplaceRange(lines, range, text, &edit);
  if (result == ChangeResult::kChanged) {
    history.Record(std::move(edit));
  } else if (result != ChangeResult::kUnchanged) {
    // A change that altered nothing is neither recorded nor noted as refused.
    history.NoteRefused(result);
  }
  return result;
}

}  // namespace qide
