/*
 * Finds the word at a place in a text and the declaration it refers to, from the names of the
 * document's last check. A NameResolver indexes those names by lower-case spelling and by place;
 * Resolve takes a word through these, choosing by scope for plain names and by record type for
 * fields. Resolve and RecordBefore call each other to follow chains such as "a.b.c". The free
 * functions at the end build a resolver for a single question.
 */
#include "compiler/qpls/names.h"

#include <algorithm>

#include "compiler/chars.h"
#include "compiler/symbols.h"

namespace qide::qpls {

std::optional<Word> WordAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t begin = offset;
  // An offset just past a word still counts as on it: in "count := 1", offset 5 is the blank, but
  // the letter before it leads to the word [0, 5).
  if (begin == text.size() || !IsIdentChar(text[begin])) {
    if (begin == 0 || !IsIdentChar(text[begin - 1])) {
      return std::nullopt;
    }
  }
  while (begin > 0 && IsIdentChar(text[begin - 1])) {
    --begin;
  }
  size_t end = offset;
  while (end < text.size() && IsIdentChar(text[end])) {
    ++end;
  }
  // A number is no name.
  if (IsDigit(text[begin])) {
    return std::nullopt;
  }
  // The word's text is a view into `text` and lasts no longer than it does.
  return Word{begin, end, text.substr(begin, end - begin)};
}

// The routines a name is declared in, innermost first. A field's record
// type is no scope of its own: the fields are reached through it.
std::vector<size_t> EnclosingRoutines(const Document& document, size_t index) {
  const std::vector<OwnName>& names = document.check.names;
  std::vector<size_t> routines;
  // A parent always comes before its children; anything else is no chain.
  for (int parent = names[index].parent; parent >= 0 && static_cast<size_t>(parent) < index;
       parent = names[static_cast<size_t>(parent)].parent) {
    // The loop's test compares the next parent with this index, so the index falls on each step
    // and a damaged chain cannot run in a circle.
    index = static_cast<size_t>(parent);
    if (IsRoutine(names[index].kind)) {
      routines.push_back(index);
    }
  }
  return routines;
}

NameResolver::NameResolver(const Document& document) : document_(document) {
  const std::vector<OwnName>& names = document.check.names;
  for (size_t i = 0; i < names.size(); ++i) {
    // The maps hold indexes into the check's names, so a new check needs a new resolver. Names
    // that differ in letter case share one list, in order of declaration.
    by_name_[Lower(names[i].name)].push_back(i);
    declared_at_.try_emplace({names[i].declared.file, names[i].declared.offset}, i);
  }
}

// `path` must be in NormalPath form. Nothing is returned when no name of the check lies in that
// file.
std::optional<uint32_t> NameResolver::FileOf(const std::string& path) const {
  const std::vector<std::string>& files = document_.check.files;
  for (size_t i = 0; i < files.size(); ++i) {
    if (NormalPath(files[i]) == path) {
      return static_cast<uint32_t>(i);
    }
  }
  return std::nullopt;
}

bool NameResolver::Visible(size_t index, std::optional<uint32_t> file, size_t offset) const {
  const std::vector<OwnName>& names = document_.check.names;
  // A name at the program's level has no enclosing routine and is visible everywhere, even ahead
  // of its declaration. A nested one must pass the test for each routine around it.
  for (const size_t routine : EnclosingRoutines(document_, index)) {
    const OwnName& own = names[routine];
    // A routine's names are seen in its own text only.
    if (!file || own.declared.file != *file) {
      return false;
    }
    // A routine whose body has not ended, as while it is being typed, reaches to the end of the
    // file. With a declaration at 100 and a body end at 180, offsets 100 to 180 are inside.
    const size_t end =
        own.body_ended && own.body_end.file == own.declared.file ? own.body_end.offset : SIZE_MAX;
    if (offset < own.declared.offset || offset > end) {
      return false;
    }
  }
  return true;
}

std::optional<size_t> NameResolver::Resolve(std::string_view text, std::optional<uint32_t> file,
                                            const Word& word, int depth) const {
  // Tried before the rules below, which would miss a field at its own declaration: no dot stands
  // before it there.
  if (file) {
    const auto declared = declared_at_.find({*file, static_cast<uint32_t>(word.begin)});
    if (declared != declared_at_.end()) {
      return declared->second;  // the declaration itself
    }
  }
  const auto candidates = by_name_.find(Lower(word.text));
  if (candidates == by_name_.end()) {
    return std::nullopt;
  }
  const std::vector<OwnName>& names = document_.check.names;
  const bool field = word.begin > 0 && text[word.begin - 1] == '.';
  std::optional<size_t> record;
  if (field) {
    record = RecordBefore(text, file, word.begin - 1, depth);
  }
  std::optional<size_t> best;
  size_t best_depth = 0;
  for (const size_t i : candidates->second) {
    const OwnName& own = names[i];
    if ((own.kind == NameKind::kField) != field) {
      continue;
    }
    if (field) {
      // When the record cannot be told, the first field of that name is taken as the best guess.
      if (!record || own.parent == static_cast<int>(*record)) {
        return i;
      }
      continue;
    }
    if (!Visible(i, file, word.begin)) {
      continue;
    }
    const size_t routines = EnclosingRoutines(document_, i).size();
    // The deepest scope hides the outer ones: inside a procedure its own `count`, at depth 1,
    // beats the program's at 0. At equal depth the earlier declaration stays.
    if (!best || routines > best_depth) {
      best = i;
      best_depth = routines;
    }
  }
  return best;
}

std::optional<size_t> NameResolver::RecordBefore(std::string_view text, std::optional<uint32_t> file,
                                                 size_t dot, int depth) const {
  // "a.b.c" is followed no deeper than anyone writes.
  constexpr int kMaxSelectors = 16;
  const std::optional<Word> before = WordAt(text, dot);
  // The holder must be a plain word that touches the dot. After "a[1]." or "f(x)." there is none,
  // and the record stays unknown.
  if (!before || before->end != dot || depth > kMaxSelectors) {
    return std::nullopt;
  }
  // For the dot before c in "a.b.c" the holder is b, itself a field, so Resolve comes back here
  // for a. The depth grows by one per selector and ends long chains.
  const std::optional<size_t> holder = Resolve(text, file, *before, depth + 1);
  if (!holder) {
    return std::nullopt;
  }
  const std::vector<OwnName>& names = document_.check.names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].kind == NameKind::kRecordType && SameName(names[i].name, names[*holder].type)) {
      return i;
    }
  }
  return std::nullopt;
}

bool VisibleAt(const Document& document, size_t index, size_t offset) {
  // Building a resolver walks the whole list of names, so a caller with many questions about one
  // document does better to keep one.
  const NameResolver resolver(document);
  return resolver.Visible(index, resolver.FileOf(document.path), offset);
}

std::optional<size_t> FindOwnName(const Document& document, const Word& word) {
  const NameResolver resolver(document);
  return resolver.Resolve(document.text.Text(), resolver.FileOf(document.path), word);
}

std::optional<size_t> RecordBefore(const Document& document, size_t dot) {
  const NameResolver resolver(document);
  return resolver.RecordBefore(document.text.Text(), resolver.FileOf(document.path), dot, 0);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), FoldLower);
  return lower;
}

}  // namespace qide::qpls
