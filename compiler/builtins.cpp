/*
 * Looks up built-in routines, predefined variables, USES modules and types in constant tables, and
 * proves at compile time that the tables have the order the lookups rely on. The constexpr checks
 * run in the static_asserts, so a misplaced row stops the build. That lets the lookups by number
 * index a table directly after a range check, while those by name or letter search row by row. An
 * unknown key gives a null pointer, 0 or an empty span, which callers must expect.
 */
#include "compiler/builtins.h"

namespace qide {
namespace {

constexpr bool IsTypeLetter(char c) {
  for (const QplTypeRow& t : kQplTypes) {
    // Either case of a letter counts, so a parameter string may use both. The kTypeNone row is
    // passed over, since it is no type a parameter can have.
    if (t.Code != kTypeNone && (c == t.Letter || c == t.Letter - 'a' + 'A')) {
      return true;
    }
  }
  return false;
}

// Holding all names to lower case and digits lets NamesUnique find names that differ only in case
// with a plain comparison.
constexpr bool IsLowerName(std::string_view name) {
  if (name.empty()) {
    return false;
  }
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// The Id column must be what NextId hands out in table order: 0 upwards,
// restarting at kSecondRoutineBlock for "input".
constexpr bool RoutineIdsFollowOrder() {
  uint16_t next = 0;
  for (const BuiltinRoutine& r : kBuiltinRoutines) {
    if (r.Name == "input") {
      next = kSecondRoutineBlock;
    }
    if (r.Id != next) {
      return false;
    }
    ++next;
  }
  // The second run must end right before the predefined variables, because kFirstRunLength is
  // worked out from that distance.
  return next == kFirstPredefinedVarId;
}

constexpr bool RoutineRowsWellFormed() {
  for (const BuiltinRoutine& r : kBuiltinRoutines) {
    if (!IsLowerName(r.Name) || r.Params.size() > 12 || r.Result > kTypeBoolean) {
      return false;
    }
    for (char c : r.Params) {
      if (c != '*' && !IsTypeLetter(c)) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool VariableRowsWellFormed(std::span<const PredefinedVar> vars, uint16_t first) {
  uint16_t expected = first;
  for (const PredefinedVar& v : vars) {
    // Numbers must rise by one from first, so a variable's row is its number minus first.
    if (v.Number != expected++ || !IsLowerName(v.Name)) {
      return false;
    }
    if (v.Type == kTypeNone || v.Type > kTypeBoolean || v.Dims > 1) {
      return false;
    }
  }
  return true;
}

constexpr bool ModulesWellFormed() {
  // Modules count from 1, which leaves 0 free to mean "no such module" in UsesModuleNumber and the
  // predefined variables in ModuleVariables.
  uint16_t expected = 1;
  for (const UsesModule& m : kUsesModules) {
    if (m.Number != expected++ || !VariableRowsWellFormed(m.Variables, 1)) {
      return false;
    }
  }
  return true;
}

constexpr std::size_t ModuleVariableCount() {
  std::size_t n = 0;
  for (const UsesModule& m : kUsesModules) {
    n += m.Variables.size();
  }
  return n;
}

// Every built-in name is looked up ignoring case among all the others, so no
// two may be equal.
constexpr bool NamesUnique() {
  std::string_view names[kBuiltinRoutineCount + kPredefinedVarCount + ModuleVariableCount()] = {};
  std::size_t n = 0;
  for (const BuiltinRoutine& r : kBuiltinRoutines) {
    names[n++] = r.Name;
  }
  for (const PredefinedVar& v : kPredefinedVars) {
    names[n++] = v.Name;
  }
  for (const UsesModule& m : kUsesModules) {
    for (const PredefinedVar& v : m.Variables) {
      names[n++] = v.Name;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (names[i] == names[j]) {
        return false;
      }
    }
  }
  // Confirms that the array was filled exactly, so no name was left out of the comparison.
  return n == std::size(names);
}

constexpr bool TypesFollowNumbers() {
  uint8_t expected = 0;
  for (const QplTypeRow& t : kQplTypes) {
    if (t.Code != expected++) {
      return false;
    }
  }
  // One row for each code up to kTypeRecord and none beyond, so FindQplType can use the code as an
  // index.
  return expected == kTypeRecord + 1;
}

static_assert(TypesFollowNumbers());
static_assert(RoutineIdsFollowOrder());
static_assert(RoutineRowsWellFormed());
static_assert(VariableRowsWellFormed(kPredefinedVars, kFirstPredefinedVarId));
// The predefined variables fill the whole range up to the first program identifier;
// FindPredefinedVar takes that as its upper bound.
static_assert(kFirstPredefinedVarId + kPredefinedVarCount == kFirstProgramId);
static_assert(ModulesWellFormed());
static_assert(NamesUnique());

// The routines form two runs of consecutive Ids: 0 upwards, and from
// kSecondRoutineBlock to the last one before the predefined variables.
constexpr std::size_t kFirstRunLength = kBuiltinRoutineCount - (kFirstPredefinedVarId - kSecondRoutineBlock);
// These two pin the border between the runs: the last row of the first and the first row of the
// second.
static_assert(kBuiltinRoutines[kFirstRunLength - 1].Id == kFirstRunLength - 1);
static_assert(kBuiltinRoutines[kFirstRunLength].Id == kSecondRoutineBlock);

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

const BuiltinRoutine* FindBuiltinRoutine(uint16_t id) {
  if (id < kFirstRunLength) {
    return &kBuiltinRoutines[id];
  }
  if (id >= kSecondRoutineBlock && id < kFirstPredefinedVarId) {
    // The gap between the runs has no rows, so the second run is shifted down: kSecondRoutineBlock
    // + 2 is found at row kFirstRunLength + 2. An id inside the gap gives null.
    return &kBuiltinRoutines[kFirstRunLength + (id - kSecondRoutineBlock)];
  }
  return nullptr;
}

const PredefinedVar* FindPredefinedVar(uint16_t id) {
  if (id < kFirstPredefinedVarId || id >= kFirstProgramId) {
    return nullptr;
  }
  return &kPredefinedVars[id - kFirstPredefinedVarId];
}

const UsesModule* FindUsesModule(uint16_t number) {
  if (number < 1 || number > std::size(kUsesModules)) {
    return nullptr;
  }
  return &kUsesModules[number - 1];
}

uint16_t UsesModuleNumber(std::string_view name) {
  for (const UsesModule& m : kUsesModules) {
    if (m.Name.size() != name.size()) {
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Only the caller's name is converted, so module names in the table must be in upper case to
      // be found.
      same = AsciiUpper(name[i]) == m.Name[i];
    }
    if (same) {
      return m.Number;
    }
  }
  return 0;
}

// Module 0 stands for the predefined variables; an unknown number gives an empty span, so a caller
// can loop over the result without a test.
std::span<const PredefinedVar> ModuleVariables(uint16_t module) {
  if (module == 0) {
    return kPredefinedVars;
  }
  const UsesModule* m = FindUsesModule(module);
  return m ? m->Variables : std::span<const PredefinedVar>();
}

const QplTypeRow* FindQplType(uint8_t code) {
  return code <= kTypeRecord ? &kQplTypes[code] : nullptr;
}

const QplTypeRow* FindQplTypeByLetter(char letter) {
  const char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  for (const QplTypeRow& t : kQplTypes) {
    // Table letters are lower case, so the argument is converted first. The kTypeNone row is
    // skipped here too, and its letter is never found as a type.
    if (t.Code != kTypeNone && t.Letter == lower) {
      return &t;
    }
  }
  return nullptr;
}

}  // namespace qide
