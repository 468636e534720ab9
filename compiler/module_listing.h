#pragma once

// A readable listing of a compiled module, and the two module commands of
// the command-line compiler built on it (list and check).
//
// The listing has one line per declaration, statement, block start and block
// end, each with its offset in the file, indented by nesting. Expressions
// stand in source order; built-in routines and variables appear by name,
// USES modules by their names, string literals quoted. The program's own
// identifiers appear as #Id unless the caller knows their names (the compiler
// records them as it declares).

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/module_reader.h"

namespace qide {

// The listing of Module; after a decoding error, of what came before it.
std::string ModuleListing(const DecodedModule& module, const IdNames* names = nullptr);

// Reads a module file, at most one byte more than the largest module can
// have (so an oversized file is still reported as such). False with Error set
// when the file cannot be read.
bool ReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// List: the listing on Out and 0 for a well-formed module; otherwise the
// listing as far as it goes, "FILE:OFFSET: MESSAGE" on Err, and 1.
int ListModule(std::span<const uint8_t> bytes, const std::string& file, std::ostream& out, std::ostream& err,
               const IdNames* names = nullptr);
int ListModule(const std::string& path, std::ostream& out, std::ostream& err, const IdNames* names = nullptr);

// Check: nothing and 0 for a well-formed module; otherwise
// "FILE:OFFSET: MESSAGE" on Err and 1.
int CheckModule(std::span<const uint8_t> bytes, const std::string& file, std::ostream& err);
int CheckModule(const std::string& path, std::ostream& err);

}  // namespace qide
