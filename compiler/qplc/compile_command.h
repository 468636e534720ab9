#pragma once

// The batch form of the IDE's compile command: one engine per file, the
// first error of a file as one diagnostic line, and on to the next file.

#include <cstdio>
#include <string>
#include <vector>

#include "compiler/compile.h"

namespace qide {

// Compiles one source file as the IDE would: NAME.qps is read and NAME.qpx
// written, NAME being `file` without its extension; a library writes
// nothing. A failure prints its diagnostic line on `err`; with `verbose`,
// the files read and the module's size go to `out`. True when it compiled;
// `module` (when given) then holds the module's path, empty for a library.
// `names` (when given) receives the program's own names by Id, as the
// compiler entered them.
bool CompileSourceFile(const std::string& file, bool verbose, std::FILE* out, std::FILE* err,
                       std::string* module = nullptr, IdNames* names = nullptr);

// Every file in turn, whatever happened to the ones before it; true when
// all of them compiled.
bool CompileSourceFiles(const std::vector<std::string>& files, bool verbose, std::FILE* out, std::FILE* err);

// How qplc reports the errors of a file.
struct ErrorReport {
  bool SyntaxOnly = false;  // check without writing a module, every error reported
  bool AllErrors = false;   // compile, and on failure report every error
  int MaxErrors = kDefaultMaxErrors;
};

// CompileSourceFile with every error of a failed file, one diagnostic line
// each in order of position; SyntaxOnly checks and writes nothing.
bool CheckSourceFile(const std::string& file, const ErrorReport& report, bool verbose, std::FILE* out,
                     std::FILE* err);
bool CheckSourceFiles(const std::vector<std::string>& files, const ErrorReport& report, bool verbose,
                      std::FILE* out, std::FILE* err);

// The diagnostic line of one error, as CompileDiagnostic writes it.
std::string FailureDiagnostic(const CompileFailure& failure, const std::string& fallback_source);

// "SOURCE:LINE:COLUMN: error N: MESSAGE" for a failed compile, with no line
// end. Control bytes from the source (an include name may hold any) are
// shown as \xNN, so the diagnostic stays one line and cannot drive the
// terminal.
std::string CompileDiagnostic(const CompileStatus& status, const std::string& fallback_source);

}  // namespace qide
