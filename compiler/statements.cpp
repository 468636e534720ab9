// Statements that start with a name: assignments, calls, function results,
// and the structured statements whose keyword is read as a word. Every body
// is a block of its own, so in the module each body carries its length and
// each is a scope.
//
// Steps forced inline (gnu::always_inline) have one or two callers in this
// file and run for every item or operand: as calls they cost more than the
// work they do.

#include "compiler/engine.h"
#include "compiler/module.h"

namespace qide {

// statement -> assignment | call | result-assignment | for | if | while | repeat | case
// A declared name wins over a statement word of the same spelling.
void TParserEngine::ParseStatement() {
  UnreadChar();
  if (!ReadIdentifier(false) || Failed()) {
    return;
  }
  const int n = FindIdent(Ident);
  if (n == 0) {
    if (IsWord(Ident, Tok::For)) {
      ParseFor();
    } else if (IsWord(Ident, Tok::If)) {
      ParseIf();
    } else if (IsWord(Ident, Tok::While)) {
      ParseWhile();
    } else if (IsWord(Ident, Tok::Repeat)) {
      ParseRepeat();
    } else if (IsWord(Ident, Tok::Case)) {
      ParseCase();
    } else if (IsWord(Ident, Tok::Else) && !Errors().empty()) {
      // The else part of a statement whose head an error cost: a check reads
      // it as the body it is.
      ParseBody();
    } else {
      ReportError(kErrUnknownIdent, Ident);
    }
    return;
  }
  const IdentEntry& entry = IdentAt(n);
  if (entry.Callable) {
    if (!AssignResult(entry)) {
      ParseCall(entry, false);  // a function's result is dropped
    }
    return;
  }
  ParseAssignment(entry);
}

// assignment -> ref [ "[" num "]" ] ":=" value  (iplc: ref [ "(" num ")" ] "=" value)
// The character index must follow the reference directly: s[3] := 'x'.
[[gnu::always_inline]] inline void TParserEngine::ParseAssignment(const IdentEntry& Entry) {
  EmitByte(ModuleByte::Assign);
  EmitWord(Entry.Id);
  ParseIndices(Entry);
  const uint8_t type = EmitSelectors(Entry);
  ReadChar();
  if (Ch == Kw(Tok::IndexOpen)[0]) {
    // Only a string has characters to assign to.
    if (type != kTypeString) {
      ReportError(kErrTypeMismatch);
      return;
    }
    EmitByte(ModuleByte::CharIndex);
    ParseNumExpr(true);
    MatchToken(Tok::IndexClose, true);
  } else {
    UnreadChar();
  }
  if (MatchToken(Tok::Assign, true)) {
    ParseExprOfType(type);
  }
}

// result-assignment -> function-name ":=" value   (iplc: "=")
// Only inside the function's own body; a procedure has no result to set.
bool TParserEngine::AssignResult(const IdentEntry& Entry) {
  if (!Entry.InBody || Entry.TypeCode == kTypeNone) {
    return false;
  }
  if (!MatchToken(Tok::Assign, false)) {
    return false;
  }
  EmitByte(ModuleByte::Assign);
  EmitWord(Entry.Id);
  ParseExprOfType(Entry.TypeCode);
  return true;
}

// body -> "begin" items "end" | item           (iplc: "{" items "}" | item)
void TParserEngine::ParseBody() {
  const auto mark = static_cast<uint16_t>(IdentTable.size());
  if (MatchToken(Tok::Begin, false)) {
    ParseBlock(mark, false, true, false);
  } else {
    ParseBlock(mark, true, false, false);
  }
}

// if -> "if" bool "then" body [ "else" body ]  (iplc: "if" bool body [ "else" body ])
void TParserEngine::ParseIf() {
  EmitByte(ModuleByte::IfStmt);
  ParseBoolExpr();
  if (Rules().ThenRequired) {
    MatchToken(Tok::Then, true);
  }
  ParseBody();
  if (MatchToken(Tok::Else, false)) {
    EmitByte(ModuleByte::ElseBranch);
    ParseBody();
  }
}

// for -> "for" ref ":=" num ( "to" | "downto" ) num "do" body
// iplc:  "for" ref "=" num ( "to" | "downto" ) num body
void TParserEngine::ParseFor() {
  EmitByte(ModuleByte::ForLoop);
  if (!ReadIdentifier(true)) {
    return;
  }
  const IdentEntry& control = IdentAt(FindIdent(Ident));
  // A record is accepted for the field it selects; a routine is no variable.
  if (control.Callable || !(IsNumericType(control.TypeCode) || control.TypeCode == kTypeRecord)) {
    ReportError(kErrNumericExpected);
    return;
  }
  EmitRef(control);
  MatchToken(Tok::Assign, true);
  ParseNumExpr(true);
  if (MatchToken(Tok::To, false)) {
    EmitByte(ModuleByte::ForTo);
  } else if (MatchToken(Tok::Downto, false)) {
    EmitByte(ModuleByte::ForDownto);
  } else {
    ReportError(kErrToDownto);
    return;
  }
  ParseNumExpr(true);
  if (Rules().DoRequired) {
    MatchToken(Tok::Do, true);
  }
  ParseBody();
}

// while -> "while" bool "do" body              (iplc: "while" bool body)
void TParserEngine::ParseWhile() {
  EmitByte(ModuleByte::WhileLoop);
  ParseBoolExpr();
  if (Rules().DoRequired) {
    MatchToken(Tok::Do, true);
  }
  ParseBody();
}

// repeat -> "repeat" items "until" bool        (both syntaxes)
void TParserEngine::ParseRepeat() {
  EmitByte(ModuleByte::RepeatLoop);
  ParseBlock(static_cast<uint16_t>(IdentTable.size()), false, true, true);
  ParseBoolExpr();
}

// case -> "case" selector "of" branch { branch } ( "else" items "end" | "end" )
// iplc:   "switch" selector "{" branch { branch } ( "else" items "}" | "}" )
// branch -> labels ":" body
void TParserEngine::ParseCase() {
  EmitByte(ModuleByte::CaseStmt);
  const uint32_t length_pos = OutputPos();
  EmitWord(0);
  MarkPosition();
  if (!ReadIdentifier(true)) {
    return;
  }
  RestorePosition();
  const IdentEntry& selector = IdentAt(FindIdent(Ident));
  uint8_t type = selector.TypeCode;
  if (type == kTypeRecord) {
    type = PeekRefType(selector, true);
  }
  EmitByte(type);
  if (!IsNumericType(type) && !IsStringType(type) && type != kTypeBoolean) {
    ReportError(kErrTypeMismatch);
    return;
  }
  ParseExprOfType(type);
  MatchToken(Rules().CaseOpener, true);
  while (!Failed()) {
    ParseLabels(type);
    MatchToken(Tok::TypeColon, true);
    ParseBody();
    if (MatchToken(Tok::Else, false)) {
      // The else part is a statement list; the token that ends it ends the case.
      EmitByte(ModuleByte::ElseBranch);
      MatchToken(Tok::Begin, false);
      ParseBlock(static_cast<uint16_t>(IdentTable.size()), false, true, false);
      break;
    }
    if (MatchToken(Tok::End, false)) {
      EmitByte(ModuleByte::BlockEnd);
      break;
    }
  }
  PatchLength(length_pos);
}

// labels -> value { "," value }, numbers also value ".." value (both syntaxes);
// a boolean case has one label per branch
void TParserEngine::ParseLabels(uint8_t T) {
  if (IsStringType(T)) {
    ParseStringExpr();
    while (!Failed() && MatchToken(Tok::ArgComma, false)) {
      EmitByte(ModuleByte::ArgEnd);
      ParseStringExpr();
    }
  } else if (IsNumericType(T)) {
    int values = 1;
    ParseNumExpr(true);
    while (!Failed()) {
      if (MatchToken(Tok::ArgComma, false)) {
        EmitByte(ModuleByte::ArgEnd);
      } else if (MatchToken(Tok::Range, false)) {
        EmitByte(ModuleByte::LabelRange);
      } else {
        break;
      }
      if (++values > kMaxCaseValues) {
        ReportError(kErrCaseVars);
        return;
      }
      ParseNumExpr(true);
    }
  } else if (T == kTypeBoolean) {
    ParseBoolOperand();
  } else {
    ReportError(kErrTypeMismatch);
  }
}

// The length word at Pos covers everything written after it. A structure
// longer than the word can hold is an error, never a wrapped length.
void TParserEngine::PatchLength(uint32_t Pos) {
  if (!OutputEnabled || Failed()) {
    return;
  }
  const uint32_t length = OutputPos() - Pos - 2;
  if (length > 0xFFFF) {
    ReportError(kErrTooLarge);
    return;
  }
  PatchWord(Pos, static_cast<uint16_t>(length));
}

}  // namespace qide
