#include "compiler/qpls/names.h"

#include <algorithm>

#include "compiler/chars.h"
#include "compiler/symbols.h"

namespace qide::qpls {

std::optional<Word> WordAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t begin = offset;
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
    index = static_cast<size_t>(parent);
    if (IsRoutine(names[index].kind)) {
      routines.push_back(index);
    }
  }
  return routines;
}

// Whether a name is visible at `offset` of the document: the offset lies
// within each routine it is declared in, as far as their extents in this
// document are known.
bool VisibleAt(const Document& document, size_t index, size_t offset) {
  for (const size_t routine : EnclosingRoutines(document, index)) {
    const NamePlace& place = document.places[routine];
    if (place.routine && (offset < place.begin || offset > place.end)) {
      return false;
    }
  }
  return true;
}

// The declaration a name written at `word` refers to: after a dot a field
// of the record before it, else of the names visible there the one inside
// the most routines (the first declared among equals).
std::optional<size_t> FindOwnName(const Document& document, const Word& word, int depth) {
  const std::vector<OwnName>& names = document.check.names;
  const std::string& text = document.text.Text();
  const bool field = word.begin > 0 && text[word.begin - 1] == '.';
  std::optional<size_t> record;
  if (field) {
    record = RecordBefore(document, word.begin - 1, depth);
  }
  std::optional<size_t> best;
  size_t best_depth = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const OwnName& own = names[i];
    if ((own.kind == NameKind::kField) != field || !SameName(own.name, word.text)) {
      continue;
    }
    if (field) {
      if (!record || own.parent == static_cast<int>(*record)) {
        return i;
      }
      continue;
    }
    if (!VisibleAt(document, i, word.begin)) {
      continue;
    }
    const size_t routines = EnclosingRoutines(document, i).size();
    if (!best || routines > best_depth) {
      best = i;
      best_depth = routines;
    }
  }
  return best;
}

std::optional<size_t> RecordBefore(const Document& document, size_t dot, int depth) {
  // "a.b.c" is followed no deeper than anyone writes.
  constexpr int kMaxSelectors = 16;
  const std::optional<Word> before = WordAt(document.text.Text(), dot);
  if (!before || before->end != dot || depth > kMaxSelectors) {
    return std::nullopt;
  }
  const std::optional<size_t> holder = FindOwnName(document, *before, depth + 1);
  if (!holder) {
    return std::nullopt;
  }
  const std::vector<OwnName>& names = document.check.names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].kind == NameKind::kRecordType && SameName(names[i].name, names[*holder].type)) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace qide::qpls
