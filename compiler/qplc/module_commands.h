#pragma once

// The commands of qplc that read modules back: a listing for people and a
// silent check of the module's form.

#include <string>

namespace qide {

// --list FILE: a module (FILE.qpx) is listed as it is; any other FILE is
// compiled first, as the compile command does, and its module listed.
// 0 when the module is well formed; 1 after a compile error, an unreadable
// or malformed module (FILE:OFFSET: MESSAGE on standard error).
int ListCommand(const std::string& file, bool verbose);

// --check FILE.qpx: silent, 0 for a well-formed module; otherwise
// FILE:OFFSET: MESSAGE on standard error and 1.
int CheckCommand(const std::string& file);

}  // namespace qide
