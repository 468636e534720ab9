#pragma once

#include <optional>

#include "app/editor/edit_window.h"
#include "app/editor/text_pos.h"

// A window's selection: the text between the place it was started from (the
// anchor) and the cursor. Movement with Shift extends it; a movement without
// Shift, ESC or a change of the text ends it.
namespace qide {

// True when the window has a selection that covers at least one character
// (an anchor at the cursor selects nothing).
inline bool HasSelection(const TEditWindow& w) {
  return w.SelAnchor.has_value() && !(*w.SelAnchor == CursorPlace(w));
}

// The selected range, its start before its end; empty at the cursor when
// there is no selection.
inline TTextRange SelectionRange(const TEditWindow& w) {
  const TTextPos cursor = CursorPlace(w);
  if (!w.SelAnchor) {
    return {cursor, cursor};
  }
  return OrderedRange(*w.SelAnchor, cursor);
}

inline void ClearSelection(TEditWindow& w) {
  w.SelAnchor.reset();
}

// Starts a selection at the cursor unless one is under way: called before a
// Shift movement moves the cursor.
inline void AnchorSelection(TEditWindow& w) {
  if (!w.SelAnchor) {
    w.SelAnchor = CursorPlace(w);
  }
}

}  // namespace qide
