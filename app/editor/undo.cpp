#include "app/editor/undo.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qide {
namespace {

using Lines = std::vector<std::string>;

size_t LinesCost(const Lines& lines) {
  size_t bytes = 0;
  for (const std::string& line : lines) {
    bytes += line.size() + kUndoLineCost;
  }
  return bytes;
}

// Puts `with` in the place of `count` lines from line `first`.
void Splice(Lines& lines, int first, size_t count, const Lines& with) {
  const auto at = lines.begin() + (first - 1);
  const auto end = at + static_cast<std::ptrdiff_t>(count);
  // Lines that are only changed are assigned in place; the rest of the
  // document moves only when the number of lines changes.
  const size_t common = std::min(count, with.size());
  std::copy_n(with.begin(), common, at);
  if (with.size() > count) {
    lines.insert(end, with.begin() + static_cast<std::ptrdiff_t>(common), with.end());
  } else {
    lines.erase(at + static_cast<std::ptrdiff_t>(common), end);
  }
}

}  // namespace

std::optional<TLineChange> ChangeBetween(int first, Lines before, Lines after) {
  const size_t shorter = std::min(before.size(), after.size());
  size_t head = 0;
  while (head < shorter && before[head] == after[head]) {
    ++head;
  }
  size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  if (head + tail == before.size() && head + tail == after.size()) {
    return std::nullopt;
  }
  TLineChange change;
  change.First = first + static_cast<int>(head);
  const auto slice = [head, tail](Lines& lines) {
    return Lines(std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(head)),
                 std::make_move_iterator(lines.end() - static_cast<std::ptrdiff_t>(tail)));
  };
  change.Before = slice(before);
  change.After = slice(after);
  return change;
}

void Apply(const TLineChange& change, Lines& lines) {
  Splice(lines, change.First, change.Before.size(), change.After);
}

void Revert(const TLineChange& change, Lines& lines) {
  Splice(lines, change.First, change.After.size(), change.Before);
}

size_t TUndoHistory::Cost(const TUndoStep& step) {
  size_t bytes = kUndoStepCost;
  for (const TLineChange& change : step.Changes) {
    bytes += LinesCost(change.Before) + LinesCost(change.After);
  }
  return bytes;
}

bool TUndoHistory::JoinsLast(const TUndoStep& step) const {
  if (!group_open_ || !step.Typing || done_ == 0 || done_ != steps_.size() || AtSavedPoint()) {
    return false;
  }
  const TUndoStep& last = steps_.back().Step;
  if (!last.Typing || last.Changes.size() != 1 || step.Changes.size() != 1 ||
      last.CursorAfter != step.CursorBefore) {
    return false;
  }
  const TLineChange& was = last.Changes.front();
  const TLineChange& now = step.Changes.front();
  return was.First == now.First && was.After == now.Before;
}

void TUndoHistory::Add(TUndoStep step) {
  if (step.Changes.empty()) {
    return;
  }
  ++revision_;
  // A new change makes the undone steps unreachable.
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().Bytes;
    steps_.pop_back();
  }
  if (saved_ > static_cast<std::ptrdiff_t>(done_)) {
    saved_ = -1;
  }
  for (const TLineChange& change : step.Changes) {
    NoteShift(change, false);
  }
  const bool typing = step.Typing;
  if (JoinsLast(step)) {
    TStoredStep& last = steps_.back();
    last.Step.Changes.front().After = std::move(step.Changes.front().After);
    last.Step.CursorAfter = step.CursorAfter;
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

std::optional<TTextPos> TUndoHistory::Undo(Lines& lines) {
  if (!CanUndo()) {
    return std::nullopt;
  }
  ++revision_;
  const TUndoStep& step = steps_[--done_].Step;
  for (auto change = step.Changes.rbegin(); change != step.Changes.rend(); ++change) {
    Revert(*change, lines);
    NoteShift(*change, true);
  }
  group_open_ = false;
  return step.CursorBefore;
}

std::optional<TTextPos> TUndoHistory::Redo(Lines& lines) {
  if (!CanRedo()) {
    return std::nullopt;
  }
  ++revision_;
  const TUndoStep& step = steps_[done_++].Step;
  for (const TLineChange& change : step.Changes) {
    Apply(change, lines);
    NoteShift(change, false);
  }
  group_open_ = false;
  return step.CursorAfter;
}

void TUndoHistory::NoteShift(const TLineChange& change, bool reverted) {
  const int before = static_cast<int>(change.Before.size());
  const int after = static_cast<int>(change.After.size());
  shifts_.push_back({revision_, change.First, reverted ? after : before, reverted ? before : after});
  if (shifts_.size() > kShiftLogSize) {
    shifts_.pop_front();
    forgot_before_ = shifts_.front().Revision;
  }
}

std::optional<std::vector<TLineShift>> TUndoHistory::ShiftsSince(uint64_t since) const {
  std::vector<TLineShift> shifts;
  if (since == revision_) {
    return shifts;
  }
  // The shifts of revisions up to forgot_before_ may be gone, some or all.
  if (since > revision_ || since < forgot_before_) {
    return std::nullopt;
  }
  for (const TLineShift& shift : shifts_) {
    if (shift.Revision > since) {
      shifts.push_back(shift);
    }
  }
  return shifts;
}

void TUndoHistory::MarkSaved() {
  saved_ = static_cast<std::ptrdiff_t>(done_);
  group_open_ = false;
}

}  // namespace qide
