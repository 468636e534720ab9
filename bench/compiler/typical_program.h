#pragma once

// A QPL program of the shape sysops write: many procedures and functions
// with parameters and locals, for, if and while statements, string
// concatenation, numeric expressions and calls of built-ins and of each
// other. 200 routines make about 70 KB of source.

#include <string>

namespace qide::bench {

enum class ProgramSyntax { Pascal, Iplc };

std::string TypicalProgram(int routines = 200, ProgramSyntax syntax = ProgramSyntax::Pascal);

}  // namespace qide::bench
