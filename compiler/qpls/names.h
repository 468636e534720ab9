#pragma once

// Which of the program's own names a word of a document means: the
// compiler gives each name's declaration and the routine it is declared
// in; a use is resolved as the compiler resolves it, the innermost
// visible declaration, and after a dot a field of the record before it.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

// Resolves the words of the texts a document's check read: its own and
// its includes'. Built once for many words (references, colours).
class NameResolver {
 public:
  explicit NameResolver(const Document& document);
  // The number in check.files of the file `path`; none when no name of
  // the check lies in it.
  std::optional<uint32_t> FileOf(const std::string& path) const;
  // The declaration the word at `word` of `text` (the file numbered `file`)
  // refers to: its own declaration; after a dot a field of the record
  // before it; else of the names visible there the one inside the most
  // routines (the first declared among equals).
  std::optional<size_t> Resolve(std::string_view text, std::optional<uint32_t> file, const Word& word,
                                int depth = 0) const;
  // Whether a name is visible at `offset` of the file: within each routine
  // it is declared in.
  bool Visible(size_t index, std::optional<uint32_t> file, size_t offset) const;
  // The record type that the name before `dot` (a variable, or a field of
  // one, "a.b.") holds; none when it cannot be told.
  std::optional<size_t> RecordBefore(std::string_view text, std::optional<uint32_t> file, size_t dot,
                                     int depth) const;

 private:
  const Document& document_;
  std::unordered_map<std::string, std::vector<size_t>> by_name_;  // lower-case name -> names
  std::map<std::pair<uint32_t, uint32_t>, size_t> declared_at_;   // (file, offset) -> name
};

// The same for a word of the document's own text.
bool VisibleAt(const Document& document, size_t index, size_t offset);
std::optional<size_t> FindOwnName(const Document& document, const Word& word);
std::optional<size_t> RecordBefore(const Document& document, size_t dot);

std::string Lower(std::string_view text);

}  // namespace qide::qpls
