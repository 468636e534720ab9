// The built-in tables against an independent listing of the reference rows
// (tests/compiler/data/builtin_tables.txt), row by row and in order.

#include "compiler/builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtin_rows.h"

namespace qide {
namespace {

using FixtureRow = testing::BuiltinRow;

// Checks the built-in tables in two ways: against the rows of the listing, and through the lookup
// functions with fixed expected values. The listing is read afresh by each test that needs it, and
// its rows are paired with table entries by position, so the order of both matters. The later
// tests work out which Ids module variables get from the order in which modules are entered.
std::vector<FixtureRow> ReadFixture() {
  return testing::ReadBuiltinRows();
}

// Keeps the listing's order, so index i of the result can be paired with index i of the matching
// table.
std::vector<FixtureRow> RowsOfKind(const std::vector<FixtureRow>& rows, const std::string& kind) {
  std::vector<FixtureRow> out;
  for (const FixtureRow& r : rows) {
    if (r.Kind == kind) {
      out.push_back(r);
    }
  }
  return out;
}

// An unknown code gives "?", so a bad type shows up as a failed comparison instead of a null
// dereference.
std::string TypeName(uint8_t code) {
  const QplTypeRow* t = FindQplType(code);
  return t ? std::string(t->Name) : "?";
}

TEST(BuiltinTables, RoutinesMatchTheReferenceRowByRow) {
  const std::vector<FixtureRow> rows = RowsOfKind(ReadFixture(), "routine");
  // The loop uses one index for both sequences, so a difference in size has to end the test here.
  ASSERT_EQ(rows.size(), std::size(kBuiltinRoutines));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FixtureRow& f = rows[i];
    const BuiltinRoutine& r = kBuiltinRoutines[i];
    ASSERT_EQ(f.Fields.size(), 4u) << "fixture line " << f.Line;
    SCOPED_TRACE("fixture line " + std::to_string(f.Line) + ": " + f.Fields[1]);
    EXPECT_EQ(std::to_string(r.Id), f.Fields[0]);
    EXPECT_EQ(r.Name, f.Fields[1]);
    // Fields are split at blanks, so an empty parameter list cannot be written as such; the
    // listing has "-" in its place.
    EXPECT_EQ(std::string(r.Params), f.Fields[2] == "-" ? "" : f.Fields[2]);
    EXPECT_EQ(TypeName(r.Result), f.Fields[3]);
  }
}

TEST(BuiltinTables, PredefinedVariablesMatchTheReferenceRowByRow) {
  const std::vector<FixtureRow> rows = RowsOfKind(ReadFixture(), "variable");
  ASSERT_EQ(rows.size(), std::size(kPredefinedVars));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FixtureRow& f = rows[i];
    const PredefinedVar& v = kPredefinedVars[i];
    ASSERT_EQ(f.Fields.size(), 4u) << "fixture line " << f.Line;
    SCOPED_TRACE("fixture line " + std::to_string(f.Line) + ": " + f.Fields[1]);
    EXPECT_EQ(std::to_string(v.Number), f.Fields[0]);
    EXPECT_EQ(v.Name, f.Fields[1]);
    EXPECT_EQ(TypeName(v.Type), f.Fields[2]);
    EXPECT_EQ(std::to_string(v.Dims), f.Fields[3]);
  }
}

TEST(BuiltinTables, UsesModulesAndTheirVariablesMatchTheReference) {
  const std::vector<FixtureRow> rows = ReadFixture();
  std::size_t module = 0;  // modules seen so far
  std::size_t field = 0;   // variables of the current module seen so far
  for (const FixtureRow& f : rows) {
    SCOPED_TRACE("fixture line " + std::to_string(f.Line));
    if (f.Kind == "module") {
      // A module's variable count is known only once the next module row arrives, so the previous
      // module is checked here, before field is reset.
      if (module > 0) {
        EXPECT_EQ(field, kUsesModules[module - 1].Variables.size());
      }
      ASSERT_LT(module, std::size(kUsesModules));
      ASSERT_EQ(f.Fields.size(), 2u);
      EXPECT_EQ(kUsesModules[module].Name, f.Fields[0]);
      EXPECT_EQ(std::to_string(kUsesModules[module].Number), f.Fields[1]);
      ++module;
      field = 0;
    } else if (f.Kind == "field") {
      // Without a module row before it, module - 1 would wrap round and index far outside the
      // table.
      ASSERT_GT(module, 0u);
      const auto vars = kUsesModules[module - 1].Variables;
      ASSERT_LT(field, vars.size());
      ASSERT_EQ(f.Fields.size(), 4u);
      const PredefinedVar& v = vars[field++];
      EXPECT_EQ(std::to_string(v.Number), f.Fields[0]);
      EXPECT_EQ(v.Name, f.Fields[1]);
      EXPECT_EQ(TypeName(v.Type), f.Fields[2]);
      EXPECT_EQ(std::to_string(v.Dims), f.Fields[3]);
    }
  }
  EXPECT_EQ(module, std::size(kUsesModules));
  // No module row follows the last module, so its count is checked after the loop.
  EXPECT_EQ(field, kUsesModules[std::size(kUsesModules) - 1].Variables.size());
}

TEST(BuiltinTables, TypeTableGivesLettersAndSizes) {
  struct Case {
    uint8_t code;
    const char* name;
    char letter;
    uint16_t size;
  };
  const Case cases[] = {
      {0, "none", ' ', 0},     {1, "string", 's', 256}, {2, "char", 'c', 1},     {3, "byte", 'b', 1},
      {4, "shortint", 'h', 1}, {5, "word", 'w', 2},     {6, "integer", 'i', 2},  {7, "longint", 'l', 4},
      {8, "cardinal", 'a', 4}, {9, "real", 'r', 8},     {10, "boolean", 'o', 1}, {11, "file", 'f', 588},
      {12, "record", 'x', 0},
  };
  for (const Case& c : cases) {
    const QplTypeRow* t = FindQplType(c.code);
    ASSERT_NE(t, nullptr) << int(c.code);
    EXPECT_EQ(t->Name, c.name);
    EXPECT_EQ(t->Letter, c.letter);
    EXPECT_EQ(t->Size, c.size);
    // Code 0 has a blank as its letter, and a blank finds no type, as checked below, so it has no
    // way back from letter to row.
    if (c.code != 0) {
      EXPECT_EQ(FindQplTypeByLetter(c.letter), t);
      // The capital letter must lead to the same row: 's' - 'a' + 'A' is 'S', which finds string
      // too.
      EXPECT_EQ(FindQplTypeByLetter(static_cast<char>(c.letter - 'a' + 'A')), t);
    }
  }
  EXPECT_EQ(FindQplType(13), nullptr);
  EXPECT_EQ(FindQplTypeByLetter('*'), nullptr);
  EXPECT_EQ(FindQplTypeByLetter(' '), nullptr);
  EXPECT_EQ(FindQplTypeByLetter('z'), nullptr);
}

TEST(BuiltinTables, RoutinesAreFoundByEveryIdTheyOwnAndNoOther) {
  for (const FixtureRow& f : RowsOfKind(ReadFixture(), "routine")) {
    const BuiltinRoutine* r = FindBuiltinRoutine(static_cast<uint16_t>(std::stoi(f.Fields[0])));
    ASSERT_NE(r, nullptr) << f.Fields[0];
    EXPECT_EQ(r->Name, f.Fields[1]);
  }
  // 569 and 596 belong to predefined variables, and 597 is the first Id given to module variables;
  // none of them may find a routine.
  for (uint16_t id : {112, 300, 499, 569, 596, 597, 65535}) {
    EXPECT_EQ(FindBuiltinRoutine(id), nullptr) << id;
  }
}

TEST(BuiltinTables, PredefinedVariablesAreFoundByTheirIds) {
  ASSERT_NE(FindPredefinedVar(569), nullptr);
  EXPECT_EQ(FindPredefinedVar(569)->Name, "ioresult");
  EXPECT_EQ(FindPredefinedVar(569)->Type, kTypeLongint);
  ASSERT_NE(FindPredefinedVar(596), nullptr);
  EXPECT_EQ(FindPredefinedVar(596)->Name, "dirattr");
  // 568 and 597 lie just outside the first and last Ids looked up above.
  for (uint16_t id : {0, 568, 597, 65535}) {
    EXPECT_EQ(FindPredefinedVar(id), nullptr) << id;
  }
}

TEST(BuiltinTables, ModulesAreFoundByNumberAndByNameInAnyCase) {
  struct Case {
    const char* name;
    uint16_t number;
  };
  // The whole name has to match, whatever its case: neither the longer USERS nor the shorter US
  // finds USER. The number 0 means no such module.
  const Case cases[] = {{"USER", 1},  {"user", 1},   {"Cfg", 2}, {"mbase", 3}, {"MGroup", 4},
                        {"fbase", 5}, {"FGROUP", 6}, {"", 0},    {"USERS", 0}, {"US", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(UsesModuleNumber(c.name), c.number) << c.name;
  }
  for (uint16_t n = 1; n <= 6; ++n) {
    ASSERT_NE(FindUsesModule(n), nullptr);
    EXPECT_EQ(FindUsesModule(n)->Number, n);
    // Equal data pointers show that both lookups give the same storage, not merely equal contents.
    EXPECT_EQ(ModuleVariables(n).data(), FindUsesModule(n)->Variables.data());
  }
  EXPECT_EQ(FindUsesModule(0), nullptr);
  EXPECT_EQ(FindUsesModule(7), nullptr);
  // Number 0 is no module, yet ModuleVariables takes it for the predefined variables; an unknown
  // number gives an empty list.
  EXPECT_EQ(ModuleVariables(0).size(), std::size(kPredefinedVars));
  EXPECT_TRUE(ModuleVariables(7).empty());
}

// What FillBuiltins does with NextId, worked through with the tables: the Ids
// of module variables depend on what was entered before the module.
uint16_t IdAfterModules(std::initializer_list<uint16_t> modules, std::string_view name) {
  uint16_t next = kFirstProgramId;
  for (uint16_t m : modules) {
    for (const PredefinedVar& v : ModuleVariables(m)) {
      if (v.Name == name) {
        return next;
      }
      // Each variable passed over uses up one Id, including those of earlier modules in the list.
      ++next;
    }
  }
  return 0;
}

TEST(BuiltinTables, ModuleVariableIdsFollowTheOrderOfTheUsesList) {
  EXPECT_EQ(IdAfterModules({1}, "userindex"), 597);
  EXPECT_EQ(IdAfterModules({1}, "userpwd"), 621);
  EXPECT_EQ(IdAfterModules({2}, "cfgsyspath"), 597);
  EXPECT_EQ(IdAfterModules({2}, "cfgnetdesc"), 619);
  // USER takes 597 to 621, 25 Ids, so the first variable of CFG moves from 597 to 622 when USER
  // comes before it.
  EXPECT_EQ(IdAfterModules({1, 2}, "cfgsyspath"), 622);
  // Modules 3, 4 and 5 hold 9, 5 and 4 variables, and 4 more precede fgroupflags in module 6,
  // which gives 619.
  EXPECT_EQ(IdAfterModules({3, 4, 5, 6}, "fgroupflags"), 597 + 9 + 5 + 4 + 4);
}

TEST(BuiltinTables, OnlyTheThreeIndexedVariablesTakeAnIndex) {
  std::vector<std::string> indexed;
  // Starting at 0 brings in the predefined variables as well as the six modules.
  for (uint16_t m = 0; m <= 6; ++m) {
    for (const PredefinedVar& v : ModuleVariables(m)) {
      if (v.Dims != 0) {
        indexed.emplace_back(v.Name);
      }
    }
  }
  EXPECT_EQ(indexed, (std::vector<std::string>{"useropts", "userpwd", "cfgnetdesc"}));
}

}  // namespace
}  // namespace qide
