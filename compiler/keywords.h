#pragma once

// The two surface syntaxes of QPL share one grammar; what differs is the table
// of token texts the parsers ask for by number, plus the few rules below.
// Parsers never spell a token themselves: they name its entry (`Tok::Begin`)
// and the engine looks the text up in the table of the current mode.

#include <array>
#include <cstdint>
#include <string_view>

namespace qide {

inline constexpr int kTokenCount = 67;
inline constexpr int kTypeNameCount = 13;
inline constexpr int kMaxTokenLength = 30;

using TokenTable = std::array<std::string_view, kTokenCount>;

// Entry numbers of the token tables. The numbers are fixed: both tables are
// indexed by them, and the unused entries keep their places.
enum class Tok : uint8_t {
  Begin = 0,          // "begin" / "{"
  End = 1,            // "end" / "}"
  Var = 2,            // "var" / "@"
  DeclComma = 3,      // separates names in a declaration
  Assign = 4,         // ":=" / "="
  ParenOpen = 5,      // sub-expression, compared as one character
  ParenClose = 6,     // closes it
  QuoteOpen = 7,      // "'" / double quote
  QuoteClose = 8,     // compared as one character
  Plus = 9,           // string concatenation, compared as one character
  CharCode = 10,      // "#", compared as one character
  Procedure = 11,     // "procedure" / "proc"
  ParamOpen = 12,     // parameter list, declaration and call
  ParamClose = 13,    //
  Unused14 = 14,      // "+", not consulted
  Unused15 = 15,      // ";", not consulted
  ResultColon = 16,   // introduces a function's result type
  ArgComma = 17,      // call arguments, USES modules, case labels
  For = 18,           // whole word
  To = 19,            //
  Downto = 20,        //
  Do = 21,            // pascal only
  True = 22,          // whole word (token in constant declarations)
  False = 23,         // same
  Equal = 24,         // "=" / "=="
  NotEqual = 25,      // "<>" / "!="
  Greater = 26,       //
  Less = 27,          //
  GreaterEqual = 28,  //
  LessEqual = 29,     //
  If = 30,            // whole word
  Then = 31,          // pascal only
  Else = 32,          //
  While = 33,         // whole word
  Repeat = 34,        // whole word
  Until = 35,         //
  Not = 36,           // "not" / "!"
  And = 37,           // "and" / "&&"
  Or = 38,            // "or" / "||"
  IndexOpen = 39,     // "[" / "(": indices, character index, declared bounds
  IndexClose = 40,    // "]" / ")"
  IndexComma = 41,    // separates indices and bounds
  DeclEqual = 42,     // constants, types, initial values
  LenOpen = 43,       // "[" of string[n]
  LenClose = 44,      // "]"
  Unused45 = 45,      // ":", not consulted
  Halt = 46,          //
  TypeColon = 47,     // names ":" type; ends a case label list
  Function = 48,      // "function" / "func"
  Array = 49,         // pascal only
  Case = 50,          // "case" / "switch", whole word
  Of = 51,            // pascal only
  Range = 52,         // ".."
  Type = 53,          //
  Const = 54,         //
  Break = 55,         //
  Continue = 56,      //
  Uses = 57,          //
  Exit = 58,          //
  HexPrefix = 59,     // "$", compared as one character
  BitAnd = 60,        // "and" / "&"
  BitOr = 61,         // "or" / "|"
  BitXor = 62,        //
  Shl = 63,           // "shl" / "<<"
  Shr = 64,           // "shr" / ">>"
  Include = 65,       //
  Library = 66,       // first token of a file meant only for inclusion
};

constexpr int TokIndex(Tok t) {
  return static_cast<int>(t);
}

extern const TokenTable PascalKeywords;
extern const TokenTable IplcKeywords;

// Type names indexed by type number; the same in both modes.
extern const std::array<std::string_view, kTypeNameCount> TypeNames;

enum class Syntax : uint8_t { Pascal = 1, Iplc = 2 };

// Whether `MatchToken` is asked for a following delimiter for an entry.
enum class DelimRule : uint8_t {
  No,          // the token may be the prefix of a longer word
  Yes,         // a blank, '.' or ';' must follow
  PascalOnly,  // required in the pascal syntax only
  Caller,      // depends on the context: the caller says (entry 2)
  NotMatched,  // compared as a character or a whole word, never matched
};

extern const std::array<DelimRule, kTokenCount> TokenDelimiters;

// The rules of the two modes that are not a token text. Parsers consult
// these instead of testing the mode, so a rule lives in one place.
struct SyntaxRules {
  bool EndNeedsDelimiter;  // entry 1 must be followed by a delimiter
  bool DoRequired;         // "do" after for and while headers
  bool ThenRequired;       // "then" after an if condition
  Tok CaseOpener;          // required after a case selector: Of or Begin
  bool NamesBeforeType;    // pascal `a, b: integer` versus iplc `integer a, b`
};

inline constexpr SyntaxRules kPascalRules{true, true, true, Tok::Of, true};
inline constexpr SyntaxRules kIplcRules{false, false, false, Tok::Begin, false};

const TokenTable& KeywordsOf(Syntax mode);
const SyntaxRules& RulesOf(Syntax mode);

// Whether entry `t` is matched with a delimiter in `mode`; for
// `DelimRule::Caller` and `NotMatched` entries this answers false.
bool TokenNeedsDelimiter(Tok t, Syntax mode);

}  // namespace qide
