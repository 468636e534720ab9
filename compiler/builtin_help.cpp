/*
 * Composes the one-line help text for a built-in from its table row, telling procedures from
 * functions by the result type and predefined variables from module variables by the module name.
 */
#include "compiler/builtin_help.h"

namespace qide {
namespace {

std::string Numbered(std::string_view what, int number) {
  return std::string(what) + ", identifier number " + std::to_string(number);
}

}  // namespace

std::string BuiltinDescription(const BuiltinRoutine& Routine) {
  return Numbered(Routine.Result == kTypeNone ? "Built-in procedure" : "Built-in function", Routine.Id);
}

std::string BuiltinDescription(const BuiltinVariable& Variable) {
  // An empty module name marks a predefined variable.
  if (Variable.Module.empty()) {
    return Numbered("Predefined variable", Variable.Number);
  }
  return "Variable of the USES module " + std::string(Variable.Module) + ", its number " +
         std::to_string(Variable.Number) + " there";
}

}  // namespace qide
