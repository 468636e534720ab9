#pragma once

// Typical programs with faults of the kinds users make, each in a routine
// of its own, and the line each fault lies on: the corpus the recovering
// check is measured on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/compiler/typical_program.h"

namespace qide::bench {

enum class FaultKind : uint8_t {
  UnknownName,       // a misspelt variable
  TypeMismatch,      // a text assigned to a number
  MissingEnd,        // a routine's "end" / "}" left out
  MissingParen,      // a call's ")" left out
  UnterminatedText,  // a string's closing quote left out
  Duplicate,         // a name declared twice
  ArgumentCount,     // a call with an argument too few
};
inline constexpr int kFaultKinds = 7;

std::string_view FaultKindName(FaultKind Kind);

struct Fault {
  FaultKind Kind;
  int Line;  // 1-based, in the faulty text: where the fault should be reported (±1)
};

struct FaultyProgram {
  std::string Text;
  ProgramSyntax Syntax;
  int Lines = 0;
  std::vector<Fault> Faults;
};

// Program N of the corpus: the syntax alternates, 20 to 200 routines, 1 to
// 5 faults in distinct procedures; the same N always gives the same program.
FaultyProgram MakeFaultyProgram(uint32_t N);

}  // namespace qide::bench
