#pragma once

// The QPL compiler as a library: the one way in for the IDE, qplc, the
// language server and the tests.
//
// A compile reads a source file from disk, or a source held in memory that
// stands for a file (an editor's text); either way include files are read
// through the caller's provider or from disk, and errors name the file they
// lie in. An include is looked for in lower case beside the main file (its
// own directory part dropped when the main file's name has one), as it
// always was; where that finds nothing, as written: its letter case and
// directory part kept, relative to the directory of the file that names it. It writes the
// module (NAME.qpx beside NAME) or, check-only, touches no file at all. The
// result is the first error with where it lies and, when asked, the
// program's own names with their declarations.
//
// The built-in routines, predefined variables and keywords are readable here
// too, together with the readable signatures that help and completion show,
// so that nothing outside the compiler keeps a copy of its tables.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/builtins.h"

namespace qide {

// ---- progress and outcome, as the compile dialog follows them

// What the compile dialog sees of a compile: progress of the file being
// read, then the outcome with the first error.
struct CompileStatus {
  std::string FileName;  // the include file while one is read
  int32_t Position = 0;  // 1 + characters consumed of that file
  int32_t FileSize = 0;
  uint8_t Percent = 0;  // progress last reported for that file
  uint8_t Mode = 0;     // one of the kStatus values
  uint8_t ErrorCode = 0;
  std::string ErrorText;
  int32_t ErrorLine = 0;
  uint8_t ErrorColumn = 0;
};

inline constexpr uint8_t kStatusMainOpened = 0;
inline constexpr uint8_t kStatusProgress = 1;
inline constexpr uint8_t kStatusIncludeOpened = 2;
inline constexpr uint8_t kStatusFinished = 3;

using StatusProcType = std::function<void(CompileStatus&)>;

// The error numbers of the compiler.
enum CompileError : uint8_t {
  kErrEndOfFile = 1,
  kErrFileNotFound = 2,
  kErrTooManyIncludes = 3,
  kErrWritingOutput = 4,
  kErrExpected = 5,
  kErrUnknownIdent = 6,
  kErrStatement = 7,
  kErrIdentTooLong = 8,
  kErrIdentExpected = 9,
  kErrTooManyVars = 10,
  kErrDuplicate = 11,
  kErrTooManyNames = 12,
  kErrTypeMismatch = 13,
  kErrSyntax = 14,
  kErrStringEol = 15,
  kErrStringTooLong = 16,
  kErrTooManyParams = 17,
  kErrProcReference = 18,
  kErrNumericExpected = 19,
  kErrToDownto = 20,
  kErrOperatorExpected = 21,
  kErrTooManyDims = 22,
  kErrArrayInit = 23,
  kErrFileParam = 27,
  kErrFuncResult = 28,
  kErrOperandTypes = 29,
  kErrCaseVars = 30,
  kErrTooManyFields = 31,
  kErrTooLarge = 32,
  kErrTooManyConsts = 33,
};

// The message of error N with the text its raiser gives ("File not found: "
// + Text); empty for a number the compiler does not raise.
std::string CompileErrorMessage(int N, std::string_view Text);

// ---- a compile

// A place in a source file. Line and Column are counted as the compiler
// counts them for its errors: lines from 1, and a column is 1 + the bytes
// before it on its line, tabs and carriage returns taking no column. Offset
// is the byte's exact 0-based offset in the file, for a client that counts
// columns its own way.
struct SourcePosition {
  std::string File;  // as the compiler opened it: the main file, or an include named from its directory
  int32_t Line = 0;
  int32_t Column = 0;
  int32_t Offset = 0;
};

struct CompileFailure {
  int Code = 0;  // 0: none
  std::string Message;
  // Where the error lies, in the file being read when it was raised (File
  // empty when none was opened: the module could not be created); an
  // include that cannot be followed (not found, or one too deep) lies at its
  // directive, in the file that names it. Line and Column are those of
  // CompileStatus: what F9 and qplc show.
  SourcePosition At;
  // The token the error is about, in At.File: from its first byte to just
  // past its last (an unknown name from its first letter to after its last,
  // an unterminated string from its quote to the end of its line, the end of
  // the file as an empty span on the last line, an include directive that
  // cannot be followed to its line's end). At stays what F9 and qplc
  // report; the span is for marks and ranges.
  SourcePosition SpanStart;
  SourcePosition SpanEnd;
  // For an error inside an include file: the include directives that led
  // there, the one that names At.File first, the main file's last. Empty
  // for an error in the main file.
  std::vector<SourcePosition> IncludedFrom;
};

// Where a compile reads its include files from. Given the path of an
// include as the compiler opens it, a provider gives the text that stands
// for that file (an editor's unsaved text) or nothing, and the file is then
// read from disk. Called at most once per path an include directive is
// looked for under (twice where the old lookup finds nothing: see above);
// never for the main file.
using SourceProvider = std::function<std::optional<std::string>(const std::string& Path)>;

// Error recovery, for a check-only compile: after an error the compile goes
// on from the next place the grammar makes safe and collects every error, up
// to MaxErrors. The first is always the one a compile without recovery
// reports.
inline constexpr int kDefaultMaxErrors = 100;

enum class SymbolKind : uint8_t { Procedure, Function, Variable, Constant, RecordType, Parameter, Field };

// "procedure", "function", "variable", "constant", "record type", "parameter", "field".
std::string_view SymbolKindName(SymbolKind Kind);

// One of the program's own names, as it was declared.
struct Symbol {
  SymbolKind Kind = SymbolKind::Variable;
  std::string Name;  // case as written
  // The type of its value: "integer", "string[20]", a record type's name;
  // a function's result type; "record" for a record type; empty for a
  // procedure.
  std::string Type;
  // The readable signature: a routine's as for the built-ins
  // ("twice(integer): integer"), a variable's "name: type" with its bounds
  // ("grid[1..10, 1..5]: byte"), a parameter's "[var ]name: type", a
  // constant's "name: type = value", a record type's
  // "name = record, 3 fields, 40 bytes".
  std::string Signature;
  SourcePosition Declared;  // the first character of the name
  int32_t Length = 0;       // of the name, in bytes
  // Index in CompileResult::Symbols of the routine it is declared in (a
  // record type for a field), -1 at the program's level.
  int Parent = -1;
  // Routines: just past the last token of the body; Line 0 when the body
  // did not end (an error came first).
  SourcePosition BodyEnd;
  uint16_t Id = 0;           // the module's number for it; 0 for constants, record types and fields
  std::string ParamLetters;  // routines: one signature letter per parameter, as for the built-ins
};

using IdNames = std::unordered_map<uint16_t, std::string>;

enum class CompileOutput : uint8_t {
  Module,     // NAME.qpx is written (or erased after an error, or for a library)
  CheckOnly,  // no file is created, written or erased
};

struct CompileRequest {
  // The main source file. Compiling from disk reads NAME.qps whatever
  // extension is given, as F9 does; either way the module is NAME.qpx.
  std::string FileName;
  // The source from memory instead: the bytes of the file FileName stands
  // for (a window's lines, each ended by a line feed). Kept by the caller
  // until Compile returns.
  bool FromText = false;
  std::string_view Text;
  CompileOutput Output = CompileOutput::Module;
  // Collects CompileResult::Symbols. Keeps the bytes of each file as far as
  // the compile reads it, to place the names in it.
  bool WantSymbols = false;
  // Collects CompileResult::Names, for a listing of the module.
  bool WantIdNames = false;
  // Called as CompileStatus changes: files opened, progress, the outcome.
  StatusProcType Progress;
  // Include files from the caller's open documents; empty: from disk only.
  SourceProvider Sources;
  // Check-only compiles: collect every error (CompileResult::Errors) rather
  // than stop at the first. A module compile ignores it.
  bool Recover = false;
  int MaxErrors = kDefaultMaxErrors;
};

struct CompileResult {
  bool Ok = false;             // no error
  bool Library = false;        // the source is a library: only ever included, no module of its own
  std::string ModulePath;      // NAME.qpx: where the module of this source goes
  bool ModuleWritten = false;  // the compile wrote it (not a check, a library or a failure)
  CompileFailure Error;        // Code 0 when Ok
  // Every error found, in the order raised, Errors[0] the same as Error;
  // without recovery at most that one. Empty when Ok.
  std::vector<CompileFailure> Errors;
  CompileStatus Status;  // the final report, as Progress saw it last
  // The program's own names in the order they were declared, those of
  // routines that have ended included; after an error, those declared
  // before it.
  std::vector<Symbol> Symbols;
  IdNames Names;  // the program's own names (and those of its USES modules) by Id
};

CompileResult Compile(const CompileRequest& Request);

// ---- the built-in tables

// The built-in routines in the order of their identifier numbers.
std::span<const BuiltinRoutine> BuiltinRoutines();

struct BuiltinVariable {
  std::string_view Name;
  uint8_t Type;
  bool Indexed;             // one index, no recorded bounds
  std::string_view Module;  // the USES module that brings it ("USER"), empty for every program's
  uint16_t Number;          // the identifier number; for a module's variable its place (1, 2, ...) in it
};

// The variables of every program, then those of each USES module in turn.
std::vector<BuiltinVariable> BuiltinVariables();

struct LanguageKeyword {
  std::string_view Text;  // as the tables spell it, lower case
  bool Pascal;            // a word of the pascal syntax
  bool Iplc;              // a word of the iplc syntax
  bool TypeName;          // a type in declarations ("integer", "record")
};

// Every word the parsers match as a token or a type name, in either syntax,
// sorted; symbols such as ":=" or "{" are not words.
std::vector<LanguageKeyword> LanguageKeywords();

// The name of type number T ("longint"); empty outside 1..12.
std::string_view TypeNameOf(uint8_t T);

// ---- readable signatures and descriptions (what help and completion show)

// One parameter of a readable signature.
struct SignatureParam {
  std::string_view Type;
  bool ByReference = false;
};

// NAME, the parameters' types in parentheses separated by ", " (a reference
// parameter "var TYPE"), then ": RESULT" when Result is not empty; no
// parentheses without parameters.
std::string RoutineSignature(std::string_view Name, std::span<const SignatureParam> Params,
                             std::string_view Result);
// The same from signature letters (upper case by reference, "*" a variable
// of any type): "copy(string, longint, longint): string", "clrscr", "wherex: byte".
std::string RoutineSignature(std::string_view Name, std::string_view ParamLetters, uint8_t Result);
std::string RoutineSignature(const BuiltinRoutine& Routine);
// "name: type", "name[]: type" for an indexed one, then " (uses MODULE)" for
// a module's variable.
std::string VariableSignature(const BuiltinVariable& Variable);

// One line on an own name: its kind, readable signature and where it is
// declared ("function twice(integer): integer, declared at prog.qps:3:10").
std::string SymbolDescription(const Symbol& Name, const std::vector<Symbol>& All);

}  // namespace qide
