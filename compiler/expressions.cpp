// Expressions. One parser per kind of value (numeric, string, char, boolean,
// record), chosen by the type the context expects. Operands and operators
// are written in source order as they are read: no precedence is applied
// here, the module's interpreter evaluates what it is given. Constants are
// written as their values.
//
// Steps forced inline (gnu::always_inline) have one or two callers in this
// file and run for every item or operand: as calls they cost more than the
// work they do.

#include <array>
#include <string>
#include <utility>

#include "compiler/chars.h"
#include "compiler/engine.h"
#include "compiler/module.h"

namespace qide {

namespace {

// The operator bytes of a numeric expression: the six arithmetic ones as
// they are written, then those the keyword operators stand for.
constexpr std::string_view kArithmeticOperators = kNumOperators.substr(0, 6);

// The keyword operators in the order they are tried, with the byte each
// writes into a numeric expression.
constexpr std::array<std::pair<Tok, char>, 5> kKeywordOperators = {{
    {Tok::BitAnd, kNumOperators[6]},
    {Tok::BitOr, kNumOperators[7]},
    {Tok::BitXor, kNumOperators[8]},
    {Tok::Shl, kNumOperators[9]},
    {Tok::Shr, kNumOperators[10]},
}};
static_assert(kArithmeticOperators == "%*+-/^" && kNumOperators.substr(6) == "&|@<>");

constexpr bool IsArithmeticOperator(char c) {
  return c == '%' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

}  // namespace

// ---- shared steps

void TParserEngine::EmitNumLiteral(std::string_view Text) {
  EmitByte(ModuleByte::NumStart);
  EmitByte(ModuleByte::Literal);
  EmitText(Text);
  EmitByte(ModuleByte::NumEnd);
}

// Reads the name an operand starts with and finds it: a constant first, then
// an identifier; a name that is neither is error 6. True with exactly one of
// the two set.
[[gnu::always_inline]] inline bool TParserEngine::ReadOperandName(const ConstEntry*& Constant,
                                                                  const IdentEntry*& Entry) {
  Constant = nullptr;
  Entry = nullptr;
  if (!ReadIdentifier(false)) {
    ReportError(kErrUnknownIdent, Ident);
    return false;
  }
  if (const int c = FindConst(Ident)) {
    Constant = &ConstAt(c);
    return true;
  }
  if (const int n = FindIdent(Ident)) {
    Entry = &IdentAt(n);
    return true;
  }
  ReportError(kErrUnknownIdent, Ident);
  return false;
}

// The next significant character, without reading past it: the read position
// is where it was, as after a token that did not match.
[[gnu::always_inline]] inline char TParserEngine::PeekSignificant() {
  MarkPosition();
  SkipBlanks();
  RestorePosition();
  return Ch;
}

// ---- numeric expressions

// Keyword operators (and or xor shl shr; iplc & | xor << >>) are binary
// operators: they are recognised directly after an operand, and where an
// operand must stand (at the start, after an operator or an opening
// parenthesis) one is error 7. In the pascal syntax "and" and "or" are also
// the logical connectives; in the operand that follows a relational operator
// they are left to the boolean parser, so `a > 0 and b > 0` keeps its
// logical meaning. Before a relational operator, and in every numeric
// context outside boolean expressions, they are bitwise: `n and 1 = 1`.
// Returns the operator byte, or 0 (nothing read) when none follows.
uint8_t TParserEngine::MatchKeywordOperator(char First, bool RightOperand) {
  for (const auto& [token, byte] : kKeywordOperators) {
    if (!StartsToken(token, First)) {
      continue;
    }
    if (RightOperand && (Kw(token) == Kw(Tok::And) || Kw(token) == Kw(Tok::Or))) {
      continue;
    }
    if (MatchToken(token, false)) {
      return static_cast<uint8_t>(byte);
    }
  }
  return 0;
}

// num -> item { operator item }                 (both syntaxes)
// item -> number | "$"hex | name | call | "(" num ")"
// operator -> % * + - / ^ | and or xor shl shr  (iplc: & | xor << >>)
void TParserEngine::ParseNumExpr(bool Wrap, bool RightOperand) {
  NestingGuard guard(*this);
  if (!guard.Ok()) {
    return;
  }
  if (Wrap) {
    EmitByte(ModuleByte::NumStart);
  }
  NumState state;
  while (!Failed() && ParseNumStep(state, RightOperand)) {
  }
  if (Failed()) {
    return;
  }
  if (!state.AnyOperand) {
    ReportError(kErrStatement);
  } else if (Wrap) {
    EmitByte(ModuleByte::NumEnd);
  }
}

// One operator or operand of a numeric expression; false where the
// expression ends, the character that ends it left unread.
[[gnu::always_inline]] inline bool TParserEngine::ParseNumStep(NumState& State, bool RightOperand) {
  MarkPosition();
  SkipBlanks();
  if (MayStartKeywordOperator(Ch)) {
    RestorePosition();
    if (const uint8_t op = MatchKeywordOperator(Ch, RightOperand)) {
      if (!State.JustOperand) {
        ReportError(kErrStatement);
        return false;
      }
      EmitByte(op);
      State.JustOperand = false;
      return true;
    }
    SkipBlanks();
  }
  const char c = Ch;
  if (IsArithmeticOperator(c)) {
    if (c == '+' && !State.AnyOperand) {
      return true;  // unary plus
    }
    EmitByte(static_cast<uint8_t>(c));
    State.JustOperand = false;
    return true;
  }
  // An operand directly after an operand starts what follows the expression.
  if ((IsDigit(c) || IsIdentStart(c)) && State.JustOperand) {
    UnreadChar();
    return false;
  }
  if (!ParseNumOperand(c)) {
    return false;
  }
  State.JustOperand = true;
  State.AnyOperand = true;
  return true;
}

// operand -> number | "$"hex | name | call | "(" num ")", its first
// character in C; false (C unread) when C starts none of them.
[[gnu::always_inline]] inline bool TParserEngine::ParseNumOperand(char C) {
  if (C == Kw(Tok::HexPrefix)[0]) {
    EmitByte(ModuleByte::Literal);
    EmitText(ReadHexNumber());
  } else if (IsDigit(C)) {
    std::string_view digits;
    if (ReadDigitsInPlace(digits)) {
      EmitByte(ModuleByte::Literal);
      EmitText(digits);
    } else {
      const std::string number = ReadDecimalNumber();
      EmitByte(ModuleByte::Literal);
      EmitText(number);
    }
  } else if (IsIdentStart(C)) {
    UnreadChar();
    ParseNumName();
  } else if (C == Kw(Tok::ParenOpen)[0]) {
    EmitByte(ModuleByte::ParenOpen);
    ParseNumExpr(false);
    MatchToken(Tok::ParenClose, true);
    EmitByte(ModuleByte::ParenClose);
  } else {
    UnreadChar();
    return false;
  }
  return true;
}

// A name in a numeric expression: a numeric constant, variable or function.
[[gnu::always_inline]] inline void TParserEngine::ParseNumName() {
  const ConstEntry* constant = nullptr;
  const IdentEntry* entry = nullptr;
  if (!ReadOperandName(constant, entry)) {
    return;
  }
  if (constant != nullptr) {
    if (!IsNumericType(constant->TypeCode)) {
      ReportError(kErrTypeMismatch);
      return;
    }
    EmitByte(ModuleByte::Literal);
    EmitText(constant->Value);
    return;
  }
  if (!IsNumericType(PeekRefType(*entry, false))) {
    ReportError(kErrTypeMismatch);
    return;
  }
  EmitOperand(*entry);
}

// ---- string and char expressions

// str  -> operand [ "[" num "]" ] [ "+" str ]   (iplc: "(" num ")")
void TParserEngine::ParseStringExpr() {
  ParseStrOperands(false);
}

// char -> the same, its first operand a char operand
void TParserEngine::ParseCharExpr() {
  ParseStrOperands(true);
}

// The operands of a string or char expression joined by "+", read in a loop
// so that a long concatenation costs no stack; every operand after a "+" is
// a string operand.
void TParserEngine::ParseStrOperands(bool CharFirst) {
  NestingGuard guard(*this);
  if (!guard.Ok()) {
    return;
  }
  bool char_operand = CharFirst;
  for (;;) {
    SkipBlanks();
    if (Failed()) {
      return;
    }
    ParseStrOperand(char_operand);
    if (Failed()) {
      return;
    }
    SkipBlanks();
    if (Ch == Kw(Tok::IndexOpen)[0]) {
      EmitByte(ModuleByte::CharIndex);
      ParseNumExpr(true);
      MatchToken(Tok::IndexClose, true);
      SkipBlanks();
    }
    if (Failed()) {
      return;
    }
    if (Ch != Kw(Tok::Plus)[0]) {
      UnreadChar();
      return;
    }
    EmitByte(ModuleByte::Concat);
    char_operand = false;
  }
}

// operand -> 'text' | #code | constant | variable | function call   (iplc: "text")
// Its first character has been read into Ch.
[[gnu::always_inline]] inline void TParserEngine::ParseStrOperand(bool CharOperand) {
  const char c = Ch;
  if (c == Kw(Tok::QuoteOpen)[0]) {
    UnreadChar();
    std::string storage;
    const std::string_view text = ReadStringText(CharOperand ? 1 : kMaxTextLength - 1, storage);
    EmitByte(ModuleByte::Literal);
    EmitText(text);
  } else if (IsIdentStart(c)) {
    UnreadChar();
    ParseStrName(CharOperand);
  } else if (c == Kw(Tok::CharCode)[0]) {
    const char code = ReadCharCode();
    EmitByte(ModuleByte::Literal);
    EmitText(std::string_view(&code, 1));
  } else if (IsDigit(c)) {
    ReportError(kErrTypeMismatch);
  } else {
    ReportError(kErrStatement);
  }
}

// A name in a string or char expression. A string operand's reference must
// end with a string or char; a char operand's name must be declared string,
// char or record.
[[gnu::always_inline]] inline void TParserEngine::ParseStrName(bool CharOperand) {
  const ConstEntry* constant = nullptr;
  const IdentEntry* entry = nullptr;
  if (!ReadOperandName(constant, entry)) {
    return;
  }
  if (constant != nullptr) {
    if (constant->TypeCode != kTypeString) {
      ReportError(kErrTypeMismatch);
      return;
    }
    EmitByte(ModuleByte::Literal);
    EmitText(constant->Value);
    return;
  }
  const bool fits = CharOperand ? IsStringType(entry->TypeCode) || entry->TypeCode == kTypeRecord
                                : IsStringType(PeekRefType(*entry, false));
  if (!fits) {
    ReportError(kErrTypeMismatch);
    return;
  }
  EmitOperand(*entry);
}

// ---- boolean expressions

// The relational operators in the order they are tried.
uint8_t TParserEngine::MatchRelOp() {
  static constexpr std::array<std::pair<Tok, ModuleByte>, 6> kRelOps = {{
      {Tok::Equal, ModuleByte::RelEqual},
      {Tok::NotEqual, ModuleByte::RelNotEqual},
      {Tok::GreaterEqual, ModuleByte::RelGreaterEqual},
      {Tok::LessEqual, ModuleByte::RelLessEqual},
      {Tok::Greater, ModuleByte::RelGreater},
      {Tok::Less, ModuleByte::RelLess},
  }};
  const char next = PeekSignificant();
  for (const auto& [token, byte] : kRelOps) {
    if (StartsToken(token, next) && MatchToken(token, false)) {
      return +byte;
    }
  }
  return 0;
}

// bool -> factor [ relop factor ] [ ( "and" | "or" ) bool ]     (iplc: && ||)
// relop -> = <> >= <= > <                       (iplc: == != >= <= > <)
// A chain of and/or is read in a loop: the bytes are those of the right
// recursion, the stack stays flat.
void TParserEngine::ParseBoolExpr() {
  NestingGuard guard(*this);
  if (!guard.Ok()) {
    return;
  }
  for (;;) {
    const uint8_t left = ParseBoolFactor(false);
    if (Failed()) {
      return;
    }
    const uint8_t relation = MatchRelOp();
    if (relation == 0) {
      if (left != kTypeBoolean) {
        ReportError(kErrOperatorExpected);
        return;
      }
    } else {
      EmitByte(relation);
      const uint8_t right = ParseBoolFactor(true);
      if (Failed()) {
        return;
      }
      const bool comparable = IsStringType(left)    ? IsStringType(right)
                              : IsNumericType(left) ? IsNumericType(right)
                                                    : left == right;
      if (!comparable) {
        ReportError(kErrTypeMismatch);
        return;
      }
    }
    const char next = PeekSignificant();
    if (StartsToken(Tok::And, next) && MatchToken(Tok::And, false)) {
      EmitByte(ModuleByte::AndOp);
    } else if (StartsToken(Tok::Or, next) && MatchToken(Tok::Or, false)) {
      EmitByte(ModuleByte::OrOp);
    } else {
      return;
    }
  }
}

// factor -> [ "not" ] ( "(" bool ")" | num | str | char | bool-operand )   (iplc: "!")
// A parenthesis always opens a boolean sub-expression; a name decides the
// operand's parser by its type.
uint8_t TParserEngine::ParseBoolFactor(bool RightOperand) {
  if (MatchToken(Tok::Not, false)) {
    EmitByte(ModuleByte::NotOp);
  }
  SkipBlanks();
  const char c = Ch;
  if (c == Kw(Tok::ParenOpen)[0]) {
    EmitByte(ModuleByte::ParenOpen);
    ParseBoolExpr();
    EmitByte(ModuleByte::ParenClose);
    MatchToken(Tok::ParenClose, true);
    return kTypeBoolean;
  }
  if (IsIdentStart(c)) {
    UnreadChar();
    return ParseBoolNamed(RightOperand);
  }
  if (IsDigit(c) || c == '-' || c == Kw(Tok::HexPrefix)[0]) {
    UnreadChar();
    ParseNumExpr(true, RightOperand);
    return kTypeReal;
  }
  if (c == Kw(Tok::QuoteOpen)[0] || c == Kw(Tok::CharCode)[0]) {
    UnreadChar();
    ParseStringExpr();
    return kTypeString;
  }
  ReportError(kErrIdentExpected);
  return kTypeNone;
}

// A factor that starts with a name: the name's type (a constant's, the end
// of a reference, or boolean for true and false) picks the operand parser,
// which reads the name again.
uint8_t TParserEngine::ParseBoolNamed(bool RightOperand) {
  MarkPosition();
  if (!ReadIdentifier(false)) {
    ReportError(kErrUnknownIdent, Ident);
    return kTypeNone;
  }
  RestorePosition();
  uint8_t type = kTypeNone;
  if (const int c = FindConst(Ident)) {
    type = ConstAt(c).TypeCode;
  } else if (const int n = FindIdent(Ident)) {
    type = PeekRefType(IdentAt(n), true);
  } else if (IsWord(Ident, Tok::True) || IsWord(Ident, Tok::False)) {
    type = kTypeBoolean;
  } else {
    ReportError(kErrUnknownIdent, Ident);
    return kTypeNone;
  }
  if (Failed()) {
    return kTypeNone;
  }
  if (type == kTypeString) {
    ParseStringExpr();
  } else if (type == kTypeChar) {
    ParseCharExpr();
  } else if (IsNumericType(type)) {
    ParseNumExpr(true, RightOperand);
  } else if (type == kTypeBoolean) {
    ParseBoolOperand();
  } else {
    ReportError(kErrOperandTypes);
  }
  return type;
}

// bool-operand -> "true" | "false" | constant | variable | function call
void TParserEngine::ParseBoolOperand() {
  ReadIdentifier(false);
  if (Failed()) {
    return;
  }
  if (IsWord(Ident, Tok::True)) {
    EmitByte(ModuleByte::TrueConst);
    return;
  }
  if (IsWord(Ident, Tok::False)) {
    EmitByte(ModuleByte::FalseConst);
    return;
  }
  if (const int c = FindConst(Ident)) {
    const ConstEntry& constant = ConstAt(c);
    if (constant.TypeCode != kTypeBoolean) {
      ReportError(kErrTypeMismatch);
      return;
    }
    EmitByte(constant.Value == "1" ? +ModuleByte::TrueConst : +ModuleByte::FalseConst);
    return;
  }
  const int n = FindIdent(Ident);
  if (n == 0) {
    ReportError(kErrUnknownIdent, Ident);
    return;
  }
  const IdentEntry& entry = IdentAt(n);
  if (PeekRefType(entry, false) != kTypeBoolean) {
    ReportError(kErrTypeMismatch);
    return;
  }
  EmitOperand(entry);
}

// record-arg -> record variable [ selectors ] | record function call
void TParserEngine::ParseRecordArg() {
  if (!ReadIdentifier(true)) {
    return;
  }
  const IdentEntry& entry = IdentAt(FindIdent(Ident));
  if (entry.TypeCode != kTypeRecord) {
    ReportError(kErrTypeMismatch);
    return;
  }
  EmitOperand(entry);
}

}  // namespace qide
