#pragma once

#include <string_view>

#include "app/editor/edit_window.h"
#include "app/editor/text_change.h"

// A window's text changed through the text-change layer: the window's line
// count and changed flag follow the text, and the edit goes into the step
// under way in its history.
namespace qide {

inline constexpr std::string_view kLineTooLongMessage = "Line length cannot be more than 254 chars";
inline constexpr std::string_view kTooManyLinesMessage = "File cannot be more than 10000 lines";

ChangeResult ChangeText(TEditWindow& w, TTextRange range, std::string_view text);

// What the user is told about a change the layer refused; empty for a
// change that was made or changed nothing.
std::string_view RefusalText(ChangeResult why);

// The step under way in the window's history is taken back: the text and
// the changed flag are as they were when it began, and the place the
// cursor had then is returned.
TTextPos AbandonChanges(TEditWindow& w, bool was_modified);

}  // namespace qide
