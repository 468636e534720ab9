#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/text_pos.h"
#include "app/ide.h"

// Completing the word before the cursor: from the built-ins, the keywords
// and the program's own names in scope there (as the last check of the
// text found them).
namespace qide {

struct TCompletion {
  std::string Name;   // what replaces the word
  std::string Shown;  // the list's row: its readable signature or what it is
};

// The names that start with `prefix` (in any ASCII case), one per name
// (the program's own first), sorted by name. After a "." (`fields`) only
// the fields of the program's record types.
std::vector<TCompletion> CompletionsFor(const TEditWindow& w, std::string_view prefix, TTextPos at,
                                        bool fields);

// Ctrl-N: one name completes the word at once; several open a pick list
// by the cursor, whose Enter puts the chosen name in the word's place and
// ESC leaves the word as it is. The word is the whole name around the
// cursor, its part after the cursor included.
void CompleteWord(TIde& ide);

}  // namespace qide
