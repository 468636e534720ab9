#pragma once

// One line on a built-in routine or predefined variable, beside its readable
// signature: what it is and the identifier number the module holds for it.
// The IDE's help shows these; so may any other client of the tables.

#include <string>

#include "compiler/compile.h"

namespace qide {

// "Built-in function, identifier number 12"; "Built-in procedure, ..." for
// a routine without a result.
std::string BuiltinDescription(const BuiltinRoutine& Routine);
// "Predefined variable, identifier number 575"; a USES module's variable,
// whose number follows from the program that names the module, gives its
// place in the module: "Variable of the USES module USER, its number 2 there".
std::string BuiltinDescription(const BuiltinVariable& Variable);

}  // namespace qide
