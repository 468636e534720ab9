#pragma once

// What qpls knows of QPL, and the one place that asks the compiler for it:
// a check of a source held in memory (no module, no file written), the
// program's own names, and the built-in routines, predefined variables and
// keywords with the readable signatures and texts that the IDE's help shows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qide::qpls {

// A place in a source file as the compiler gives it: the file as it was
// opened (an include named from the main file's directory) and the byte's
// 0-based offset in it.
struct SourceSpot {
  std::string file;
  size_t offset = 0;
};

struct CheckError {
  SourceSpot at;
  // The token the error is about, in at.file: [span_begin, span_end).
  size_t span_begin = 0;
  size_t span_end = 0;
  int code = 0;
  std::string message;
  // For an error inside an include file: the include directives that led
  // to it, the one that names `at.file` first, the checked file's last.
  std::vector<SourceSpot> included_from;
};

enum class NameKind : uint8_t {
  kProcedure,
  kFunction,
  kVariable,
  kParameter,
  kConstant,
  kRecordType,
  kField,
  kBuiltinRoutine,
  kPredefinedVariable,
  kKeyword,
};

bool IsRoutine(NameKind kind);

// Where a name lies: a file of its check's list and a byte offset in it.
struct NameSpot {
  uint32_t file = 0;
  uint32_t offset = 0;
};

// A name of the program. Kept for every name of every open document, so
// held small: files by number, the help's description made when asked.
struct OwnName {
  std::string name;       // as declared
  std::string signature;  // the readable form: "p(integer, var string)", "count: integer"
  std::string type;       // of its value: "integer", a record type's name; a function's result
  NameKind kind = NameKind::kVariable;
  // Index in the list of the routine it is declared in (of the record type
  // for a field); -1 at the program's level.
  int32_t parent = -1;
  NameSpot declared;    // the name's first byte
  uint32_t length = 0;  // of the name, in bytes
  int32_t line = 0;     // of the declaration, as the compiler shows it
  int32_t column = 0;
  bool body_ended = false;  // a routine's body ended (before the first error)
  NameSpot body_end;        // then just past it
};

struct CheckResult {
  std::vector<CheckError> errors;     // every error found, the first first; none when the text compiles
  bool library = false;               // the text is a library: only ever included
  std::vector<std::string> included;  // the include files the check asked for, as the compiler named them
  std::vector<OwnName> names;         // in order of declaration
  std::vector<std::string> files;     // the files the names lie in, as the compiler opened them
};

// What the help says of the name at `index`: its kind, signature and where
// it is declared.
std::string Describe(const CheckResult& check, size_t index);

// What a check collects besides the first error.
enum class CheckNames : uint8_t {
  kNone,  // the error only: the fastest check, for diagnostics
  kAll,   // the program's own names too
};

// The text that stands for an include file (an open document's), or
// nothing to read it from disk.
using IncludeTexts = std::function<std::optional<std::string>(const std::string& path)>;

// Checks `text` as the source file `path` (includes relative to it, from
// `includes` or the disk). Writes nothing.
CheckResult CheckSource(std::string_view text, const std::string& path, CheckNames names,
                        const IncludeTexts& includes = {});

// A built-in routine, predefined variable or keyword.
struct KnownName {
  std::string name;
  NameKind kind = NameKind::kKeyword;
  std::string signature;
  std::string description;
  bool type_name = false;  // a keyword that names a type ("integer")
};

// Every built-in routine, predefined variable (of every program and of the
// USES modules) and keyword, from the compiler's own tables; sorted by name.
std::vector<KnownName> KnownNames();

}  // namespace qide::qpls
