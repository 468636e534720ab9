/*
 * Works out which names a place in the text can use, from the symbols the window's last check left
 * and the built-in tables. Places are turned into byte offsets first, because scope is decided by
 * comparing offsets. NamesInScope filters the symbols through InScope, and OwnNameAt picks from
 * that result. The Symbol pointers handed out point into the window's own list, so they are good
 * only until the next check replaces it.
 */
#include "app/language/program_names.h"

#include <algorithm>

#include "support/strings.h"

namespace qide {
namespace {

bool IsRoutine(const Symbol& s) {
  return s.Kind == SymbolKind::Procedure || s.Kind == SymbolKind::Function;
}

// Whether `offset` lies in the scope of `s`, declared in this window's
// file `file` or at the program's level of an include file.
bool InScope(const std::vector<Symbol>& all, const Symbol& s, const std::string& file, int32_t offset) {
  // Offsets of different files can't be compared, so a symbol from an include file skips this
  // test. One declared at offset 10 is in scope from 10 on, not at 9.
  if (s.Declared.File == file && s.Declared.Offset > offset) {
    return false;
  }
  // Every routine it lies in must hold the place in its body.
  for (int p = s.Parent; p >= 0 && static_cast<size_t>(p) < all.size();
       p = all[static_cast<size_t>(p)].Parent) {
    const Symbol& routine = all[static_cast<size_t>(p)];
    // A local of a routine in an include file is never visible here, nor is a symbol whose parent
    // is no routine.
    if (!IsRoutine(routine) || routine.Declared.File != file || routine.Declared.Offset > offset) {
      return false;
    }
    if (routine.BodyEnd.Line != 0 && routine.BodyEnd.Offset < offset) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  // Names that differ only in case are equivalent, neither less than the other; a prefix sorts
  // before the longer name.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerChar(x) < LowerChar(y); });
}

int32_t OffsetOfPlace(const std::vector<std::string>& lines, TTextPos place) {
  int64_t offset = 0;
  const int line = std::min(std::max(place.Line, 1), static_cast<int>(lines.size()));
  for (int i = 1; i < line; ++i) {
    offset += static_cast<int64_t>(lines[static_cast<size_t>(i - 1)].size()) + 1;
  }
  return static_cast<int32_t>(offset + std::max(place.Pos, 1) - 1);
}

TTextPos PlaceOfOffset(const std::vector<std::string>& lines, int32_t offset) {
  int64_t start = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto next = start + static_cast<int64_t>(lines[i].size()) + 1;
    if (offset < next) {
      return {static_cast<int>(i) + 1, static_cast<int>(std::max<int64_t>(offset - start, 0)) + 1};
    }
    start = next;
  }
  if (lines.empty()) {
    return {};
  }
  return {static_cast<int>(lines.size()), static_cast<int>(lines.back().size()) + 1};
}

std::vector<const Symbol*> NamesInScope(const TEditWindow& w, TTextPos at) {
  const int32_t offset = OffsetOfPlace(w.Lines, at);
  const std::vector<Symbol>& all = w.Check.Symbols;
  std::vector<const Symbol*> names;
  for (const Symbol& s : all) {
    if (s.Kind != SymbolKind::Field && InScope(all, s, w.FileName, offset)) {
      names.push_back(&s);
    }
  }
  return names;
}

const Symbol* OwnNameAt(const TEditWindow& w, std::string_view name, TTextPos at) {
  const std::vector<const Symbol*> visible = NamesInScope(w, at);
  const auto found = std::find_if(visible.rbegin(), visible.rend(),
                                  [name](const Symbol* s) { return SameName(s->Name, name); });
  return found != visible.rend() ? *found : nullptr;
}

const Symbol* OwnNameAnywhere(const TEditWindow& w, std::string_view name) {
  for (const Symbol& s : w.Check.Symbols) {
    if (SameName(s.Name, name)) {
      return &s;
    }
  }
  return nullptr;
}

std::vector<const Symbol*> FieldNames(const TEditWindow& w) {
  std::vector<const Symbol*> fields;
  for (const Symbol& s : w.Check.Symbols) {
    // Fields of the same name in several records give one entry, the first declared.
    if (s.Kind == SymbolKind::Field && std::none_of(fields.begin(), fields.end(), [&s](const Symbol* f) {
          return SameName(f->Name, s.Name);
        })) {
      fields.push_back(&s);
    }
  }
  return fields;
}

const BuiltinRoutine* BuiltinRoutineNamed(std::string_view name) {
  for (const BuiltinRoutine& r : BuiltinRoutines()) {
    if (SameName(r.Name, name)) {
      return &r;
    }
  }
  return nullptr;
}

std::optional<BuiltinVariable> BuiltinVariableNamed(std::string_view name) {
  for (const BuiltinVariable& v : BuiltinVariables()) {
    if (SameName(v.Name, name)) {
      return v;
    }
  }
  return std::nullopt;
}

std::string RoutineSignatureOf(const TEditWindow& w, std::string_view name) {
  const std::vector<Symbol>& all = w.Check.Symbols;
  // Scope is not tested, so no offsets are needed and stale ones do no harm.
  const auto own = std::find_if(all.rbegin(), all.rend(),
                                [name](const Symbol& s) { return IsRoutine(s) && SameName(s.Name, name); });
  if (own != all.rend()) {
    return own->Signature;
  }
  if (const BuiltinRoutine* r = BuiltinRoutineNamed(name)) {
    return RoutineSignature(*r);
  }
  return std::string();
}

}  // namespace qide
