#pragma once

#include <string_view>

#include "app/editor/edit_window.h"
#include "app/editor/text_pos.h"

// Words as the highlighter cuts a row: identifiers (keywords among them) and
// numbers, hexadecimal ones too. Everything between them (blanks, operators,
// strings' quotes, comments' slashes) is what word moves pass over.
namespace qide {

// A word of a row, as 0-based offsets [Start, End).
struct TRowWord {
  size_t Start = 0;
  size_t End = 0;
  bool operator==(const TRowWord&) const = default;
};

// The word under offset `at` of the row, or the one just before it when
// `at` is its end; empty (Start == End == at) when there is none.
TRowWord WordAt(std::string_view row, size_t at);

// What a double click selects: the word at `at` as WordAt finds it, or,
// inside a string or a comment, where the highlighter sees no words, the run
// of name characters there (or just before it), as help reads a word.
TRowWord WordOrTextRunAt(std::string_view row, size_t at);

// Where Ctrl-Left goes from `from`: the start of the word before it (or the
// one it is in), the start of the line when no word is before it there, and
// from the start of a line the end of the line above.
TTextPos WordLeftOf(const TEditWindow& w, TTextPos from);
// Where Ctrl-Right goes: the start of the next word on the line, the end of
// the line when none follows, and from the end of a line the first word of
// the next one (or its start).
TTextPos WordRightOf(const TEditWindow& w, TTextPos from);

}  // namespace qide
