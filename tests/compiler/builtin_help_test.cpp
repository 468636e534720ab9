// The line help shows beside a built-in's readable signature.
#include "compiler/builtin_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qide {
namespace {

// Looks up single rows by name in the built-in routine and variable tables and checks the help
// sentence BuiltinDescription makes from each. The expected texts cover functions, procedures,
// predefined variables and variables of USES modules, which are numbered within their module.
TEST(BuiltinHelp, RoutinesAndVariables) {
  const auto routine = [](std::string_view name) {
    const auto all = BuiltinRoutines();
    // The name must be in the table, because the result of find_if is dereferenced without
    // comparing it with end().
    return *std::find_if(all.begin(), all.end(), [name](const BuiltinRoutine& r) { return r.Name == name; });
  };
  const auto variable = [](std::string_view name) {
    const auto all = BuiltinVariables();
    return *std::find_if(all.begin(), all.end(), [name](const BuiltinVariable& v) { return v.Name == name; });
  };
  EXPECT_EQ(BuiltinDescription(routine("copy")), "Built-in function, identifier number 12");
  EXPECT_EQ(BuiltinDescription(routine("clrscr")), "Built-in procedure, identifier number 2");
  EXPECT_EQ(BuiltinDescription(routine("write")), "Built-in procedure, identifier number 0");
  EXPECT_EQ(BuiltinDescription(variable("ioresult")), "Predefined variable, identifier number 569");
  EXPECT_EQ(BuiltinDescription(variable("username")), "Variable of the USES module USER, its number 2 there");
  EXPECT_EQ(BuiltinDescription(variable("fgroupflags")),
            "Variable of the USES module FGROUP, its number 5 there");
}

}  // namespace
}  // namespace qide
