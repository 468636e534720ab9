#pragma once

// A QPL program of the shape sysops write: many procedures and functions
// with parameters and locals, for, if and while statements, string
// concatenation, numeric expressions and calls of built-ins and of each
// other. 200 routines make about 70 KB of source.

#include <string>

namespace qide::bench {

enum class ProgramSyntax { Pascal, Iplc };

std::string TypicalProgram(int routines = 200, ProgramSyntax syntax = ProgramSyntax::Pascal);

// The largest document the editor holds: 10000 lines of 254 bytes, each
// ended by a line feed, in the pascal syntax.
inline constexpr int kLargestLines = 10000;
inline constexpr int kLongestLine = 254;
enum class LargeDocument {
  // The typical program with notes: every line filled with a comment, and
  // comment lines before it. It compiles.
  ProgramAndNotes,
  // Statements on every line: the module outgrows its limit a tenth of the
  // way in, and the check ends with that error.
  CodeToTheEnd,
  // Routines of long string constants, which write next to nothing: every
  // line is parsed, and it compiles.
  Declarations,
};
std::string LargestDocument(LargeDocument kind);

}  // namespace qide::bench
