#pragma once

// The program's own names as a compile declares them, kept only when the
// caller asks for them. During the compile a name's place is its file and
// offset; lines and columns are worked out once at the end, from the texts
// the reader kept (every file is then read whole, so these are the very
// bytes compiled).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile.h"
#include "compiler/source_reader.h"

namespace qide {

struct SymbolLog {
  std::vector<Symbol> Symbols;
  std::vector<uint16_t> DeclaredIn;  // file of each symbol's name
  std::vector<uint16_t> EndsIn;      // file of each routine's body end
  std::vector<int> Routines;         // the routines being compiled, innermost last

  int Parent() const { return Routines.empty() ? -1 : Routines.back(); }
  // Lines and columns for every offset recorded, in the sources the compile
  // kept.
  void PlacePositions(const SourceTexts& Sources);
};

}  // namespace qide
