#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/text_change.h"
#include "app/editor/text_pos.h"

// A window's undo history: each step holds the edits a command made, as the
// text-change layer made them (a range, its old text and its new one), so
// that it can be taken back (undo) and made again (redo). The history knows
// which step holds the text as last saved, so that undoing back to it can
// tell the text is unchanged again.
namespace qide {

// What the history keeps at most per window, counted as the bytes of the
// texts it holds plus kUndoLineCost for every edit and kUndoStepCost for
// every step. The oldest steps go first; the newest is always kept, so the
// last change can be undone however large it was.
inline constexpr size_t kUndoByteLimit = size_t{8} * 1024 * 1024;
inline constexpr size_t kUndoLineCost = 32;
inline constexpr size_t kUndoStepCost = 64;

// How a step joins the one before it.
enum class StepKind : uint8_t {
  kCommand,  // a step of its own
  kTyping,   // typed characters: a run of them on one line joins one step
};

// One undoable step: its edits in the order they were made, and where the
// cursor was before and after them.
struct TUndoStep {
  std::vector<TTextEdit> Edits;
  TTextPos CursorBefore;
  TTextPos CursorAfter;
  StepKind Kind = StepKind::kCommand;
};

class TUndoHistory {
 public:
  explicit TUndoHistory(size_t byte_limit = kUndoByteLimit) : byte_limit_(byte_limit) {}

  // A command begins: every edit until the matching EndStep is one step.
  // Steps begun inside a step under way belong to it.
  void BeginStep(TTextPos cursor, StepKind kind = StepKind::kCommand);
  // The command is over: its edits, when it made any, become a step (or
  // join the last one, for a run of typing). The steps that could be
  // redone are dropped.
  void EndStep(TTextPos cursor);
  bool StepUnderWay() const { return depth_ > 0; }
  // Whether the step under way has made an edit yet.
  bool StepChanged() const { return !open_.Edits.empty(); }
  // Adds an edit just made to the step under way; outside a step it is a
  // step of its own, the cursor before it at its start and after it at its
  // end.
  void Record(TTextEdit edit);
  // The step under way was refused a change (kChanged when none was).
  void NoteRefused(ChangeResult why);
  ChangeResult Refused() const { return refused_; }
  // Takes back the edits of the step under way and ends it without a
  // step; where the cursor was when it began.
  TTextPos AbandonStep(std::vector<std::string>& lines);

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
  // Grows with every change the history sees (an edit recorded, an undo, a
  // redo): whoever keeps something worked out from the text can tell that
  // the text has changed since.
  uint64_t Revision() const { return revision_; }

 private:
  struct TStoredStep {
    TUndoStep Step;
    size_t Bytes = 0;
  };
  static size_t Cost(const TUndoStep& step);
  bool JoinsLast(const TUndoStep& step) const;
  void Add(TUndoStep step);
  void DropOldest();

  std::deque<TStoredStep> steps_;
  size_t done_ = 0;           // steps_[0 .. done_-1] are made; the rest can be redone
  std::ptrdiff_t saved_ = 0;  // the value of done_ at the saved text; -1 when no step leads back to it
  size_t bytes_ = 0;
  size_t byte_limit_;
  bool group_open_ = false;
  uint64_t revision_ = 0;
  TUndoStep open_;  // the step under way
  int depth_ = 0;   // BeginStep calls not yet ended
  ChangeResult refused_ = ChangeResult::kChanged;
};

// The layer's one entry for a text with a history: the range replaced by
// the text, recorded in the step under way. On anything but kChanged the
// text is as it was and the step notes the refusal.
ChangeResult ChangeText(std::vector<std::string>& lines, TUndoHistory& history, TTextRange range,
                        std::string_view text);

}  // namespace qide
