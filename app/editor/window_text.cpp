/*
 * Changes a window's text through its undo history and brings LineCount and Modified in line with
 * the result.
 */
#include "app/editor/window_text.h"

#include "app/editor/undo.h"

namespace qide {

ChangeResult ChangeText(TEditWindow& w, TTextRange range, std::string_view text) {
  const ChangeResult result = ChangeText(w.Lines, w.Undo, range, text);
  if (result == ChangeResult::kChanged) {
    w.LineCount = static_cast<uint16_t>(w.Lines.size());
    w.Modified = true;
  }
  return result;
}

std::string_view RefusalText(ChangeResult why) {
  switch (why) {
    case ChangeResult::kLineTooLong:
      return kLineTooLongMessage;
    case ChangeResult::kTooManyLines:
      return kTooManyLinesMessage;
    case ChangeResult::kChanged:
    case ChangeResult::kUnchanged:
      break;
  }
  return {};
}

// The caller must read was_modified before the step's first change, since ChangeText sets Modified
// and the history does not keep the old flag.
TTextPos AbandonChanges(TEditWindow& w, bool was_modified) {
  const TTextPos cursor = w.Undo.AbandonStep(w.Lines);
  w.LineCount = static_cast<uint16_t>(w.Lines.size());
  w.Modified = was_modified;
  return cursor;
}

}  // namespace qide
