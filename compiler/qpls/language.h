#pragma once

// What qpls knows of QPL, and the one place that asks the compiler for it:
// a check of a source held in memory (no module, no file written), the
// program's own names, and the built-in routines, predefined variables and
// keywords with the readable signatures and texts that the IDE's help shows.

#include <cstdint>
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

// A name of the program.
struct OwnName {
  std::string name;  // as declared
  NameKind kind = NameKind::kVariable;
  std::string signature;    // the readable form: "p(integer, var string)", "count: integer"
  std::string description;  // what the help shows besides the signature
  SourceSpot declared;      // the name's first byte
  size_t length = 0;        // of the name, in bytes
  std::string type;         // of its value: "integer", a record type's name; a function's result
  // Index in the list of the routine it is declared in (of the record type
  // for a field); -1 at the program's level.
  int parent = -1;
  std::optional<SourceSpot> body_end;  // a routine's: just past its body
};

struct CheckResult {
  std::optional<CheckError> error;  // the first error; none when the text compiles
  std::vector<OwnName> names;       // in order of declaration
};

// Checks `text` as the source file `path` (includes are read from disk
// relative to it). Writes nothing.
CheckResult CheckSource(std::string_view text, const std::string& path);

// A built-in routine, predefined variable or keyword.
struct KnownName {
  std::string name;
  NameKind kind = NameKind::kKeyword;
  std::string signature;
  std::string description;
};

// Every built-in routine, predefined variable (of every program and of the
// USES modules) and keyword, from the compiler's own tables; sorted by name.
std::vector<KnownName> KnownNames();

}  // namespace qide::qpls
