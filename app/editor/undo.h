#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/text_pos.h"

// A window's undo history: each step holds what a change did to the lines,
// so that it can be taken back (undo) and made again (redo). The history
// knows which step holds the text as last saved, so that undoing back to it
// can tell the text is unchanged again.
namespace qide {

// What the history keeps at most per window, counted as the bytes of the
// lines it holds plus kUndoLineCost for every line and kUndoStepCost for
// every step. The oldest steps go first; the newest is always kept, so the
// last change can be undone however large it was.
inline constexpr size_t kUndoByteLimit = size_t{8} * 1024 * 1024;
inline constexpr size_t kUndoLineCost = 32;
inline constexpr size_t kUndoStepCost = 64;

// Lines First .. First + Before.size() - 1 became the lines After (First
// counted in the text before the change).
struct TLineChange {
  int First = 1;
  std::vector<std::string> Before;
  std::vector<std::string> After;
};

// The change from `before` to `after`, the lines of a stretch of text that
// starts at line `first`, with the lines both share at either end left out;
// nothing when the two are the same.
std::optional<TLineChange> ChangeBetween(int first, std::vector<std::string> before,
                                         std::vector<std::string> after);

// Changes `lines` the way the change did; Revert takes it back. Both expect
// the lines to be as the change left them (or found them).
void Apply(const TLineChange& change, std::vector<std::string>& lines);
void Revert(const TLineChange& change, std::vector<std::string>& lines);

// One undoable step: its changes in the order they were made, and where the
// cursor was before and after them.
struct TUndoStep {
  std::vector<TLineChange> Changes;
  TTextPos CursorBefore;
  TTextPos CursorAfter;
  bool Typing = false;  // typed characters: a run of them on one line joins one step
};

// What one change did to the line numbers: lines First .. First + Removed - 1
// became Added lines. Revision is the history's revision the change led to.
struct TLineShift {
  uint64_t Revision = 0;
  int First = 1;
  int Removed = 0;
  int Added = 0;
};

// How many shifts the history remembers: enough for the changes between two
// looks of whoever follows places through them (a check at every pause).
inline constexpr size_t kShiftLogSize = 1024;

class TUndoHistory {
 public:
  explicit TUndoHistory(size_t byte_limit = kUndoByteLimit) : byte_limit_(byte_limit) {}

  // Adds a step that has just been made. The steps that could be redone are
  // dropped. A typing step that goes on where the last typing step ended, on
  // its line, joins it while the group is open.
  void Add(TUndoStep step);
  // The next step starts a group of its own: called for every command that
  // is not typing, so that a run of typing ends at a cursor move.
  void CloseGroup() { group_open_ = false; }

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // Takes back the last step made (puts back the one undone last); the
  // cursor the step leaves, or nothing when there is no step.
  std::optional<TTextPos> Undo(std::vector<std::string>& lines);
  std::optional<TTextPos> Redo(std::vector<std::string>& lines);

  // The text as it is now is the text on disk.
  void MarkSaved();
  // No text this history leads to is the one on disk (the window was given
  // other text than its file's, a recovery copy's, say).
  void ForgetSavedPoint() { saved_ = -1; }
  // Whether the text is the one last saved (or loaded) again.
  bool AtSavedPoint() const { return saved_ == static_cast<std::ptrdiff_t>(done_); }

  size_t StepCount() const { return steps_.size(); }
  size_t Bytes() const { return bytes_; }
  // Grows with every change the history sees (a step added or joined, an
  // undo, a redo): whoever keeps something worked out from the text can
  // tell that the text has changed since.
  uint64_t Revision() const { return revision_; }
  // The shifts of the changes since revision `since`, oldest first; nothing
  // when the history no longer remembers them all.
  std::optional<std::vector<TLineShift>> ShiftsSince(uint64_t since) const;

 private:
  struct TStoredStep {
    TUndoStep Step;
    size_t Bytes = 0;
  };
  static size_t Cost(const TUndoStep& step);
  bool JoinsLast(const TUndoStep& step) const;
  void DropOldest();

  std::deque<TStoredStep> steps_;
  size_t done_ = 0;           // steps_[0 .. done_-1] are made; the rest can be redone
  std::ptrdiff_t saved_ = 0;  // the value of done_ at the saved text; -1 when no step leads back to it
  size_t bytes_ = 0;
  size_t byte_limit_;
  bool group_open_ = false;
  uint64_t revision_ = 0;
  std::deque<TLineShift> shifts_;  // the last kShiftLogSize changes' shifts
  uint64_t forgot_before_ = 0;     // shifts of revisions up to this one may be gone
  void NoteShift(const TLineChange& change, bool reverted);
};

}  // namespace qide
