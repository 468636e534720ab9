#pragma once

// Which of the program's own names a word of a document means: the
// compiler gives each name's declaration and the routine it is declared
// in; a use is resolved as the compiler resolves it, the innermost
// visible declaration, and after a dot a field of the record before it.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "compiler/qpls/documents.h"

namespace qide::qpls {

// A name at or just before a byte of a text.
struct Word {
  size_t begin = 0;
  size_t end = 0;
  std::string_view text;
};
std::optional<Word> WordAt(std::string_view text, size_t offset);

// The routines a name is declared in, innermost first.
std::vector<size_t> EnclosingRoutines(const Document& document, size_t index);

// Whether a name is visible at `offset` of the document: the offset lies
// within each routine it is declared in, as far as their extents in this
// document are known.
bool VisibleAt(const Document& document, size_t index, size_t offset);

// The declaration a name written at `word` refers to: after a dot a field
// of the record before it, else of the names visible there the one inside
// the most routines (the first declared among equals).
std::optional<size_t> FindOwnName(const Document& document, const Word& word, int depth = 0);

// The record type that the name before `dot` (a variable, or a field of
// one, "a.b.") holds; none when it cannot be told.
std::optional<size_t> RecordBefore(const Document& document, size_t dot, int depth);

}  // namespace qide::qpls
