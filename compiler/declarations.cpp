// Program structure: the block loop, which compiles the main program, every
// routine body and every statement body; the declarations of variables,
// constants, record types and routines; and the USES statement.
//
// Steps forced inline (gnu::always_inline) have one or two callers in this
// file and run for every item or operand: as calls they cost more than the
// work they do.

#include <string>
#include <string_view>

#include "compiler/chars.h"
#include "compiler/engine.h"
#include "compiler/module.h"

namespace qide {

// block -> { item } "begin" { item } "end"      (iplc: { item } "{" { item } "}")
// Mark is the identifier count to return to when the block ends.
void TParserEngine::ParseBlock(uint16_t Mark, bool Single, bool InBegin, bool UntilMode) {
  if (Failed()) {
    return;
  }
  NestingGuard guard(*this);
  if (!guard.Ok()) {
    return;
  }

  EmitByte(ModuleByte::BlockStart);
  const uint32_t length_pos = OutputPos();
  EmitWord(0);
  ScopeMark scope = MarkScope();
  scope.Idents = Mark;
  const size_t unknown_names = UnknownNamesMark();
  BlockModes modes{Single, InBegin, UntilMode, false, false, false, false, -1, 0, ReadPoint{}};
  for (;;) {
    const bool ended = ParseBlockItem(modes);
    if (Failed()) {
      // A check that collects every error goes on after the item.
      if (!RecoverInBlock(modes) || Single || modes.Closed) {
        break;
      }
    } else if (ended || Single) {
      break;
    }
  }

  ForgetUnknownNames(unknown_names);
  ReleaseScope(scope);
  EmitByte(ModuleByte::BlockEnd);
  PatchLength(length_pos);
}

// item -> include | "begin" | "end" | const | var | type | routine | "break"
//         | "continue" | "until" | "halt" | "exit" | uses | statement
// The tokens are tried in this order; each is tried only when the next
// character can start it, which is what trying it would find out first.
// Returns true when the item ended the block.
[[gnu::always_inline]] inline bool TParserEngine::ParseBlockItem(BlockModes& Modes) {
  ForgetPeeks();
  SkipToItem();
  const int32_t blanks_start = TokenStart();
  const char first = Ch;
  UnreadChar();
  if (!MayStartItemToken(first)) {
    ParseNamedItem(Modes);  // what the tests below would all conclude
    StatementSeen = true;
    return false;
  }

  if (ItemToken(first, Tok::Include)) {
    ParseInclude();
  } else if (ItemToken(first, Tok::Begin)) {
    Modes.InBegin = true;  // a second opening token opens nothing
    Modes.VarMode = Modes.ConstMode = false;
  } else if (ItemToken(first, Tok::End)) {
    if (Modes.InBegin) {
      return true;
    }
    ReportError(kErrExpected, Kw(Tok::Begin));
  } else if (ItemToken(first, Tok::Const)) {
    if (!Modes.InBegin) {
      Modes.ConstMode = true;
    }
    ParseConstDecl();
  } else if (StartsToken(Tok::Var, first) && MatchToken(Kw(Tok::Var), false, true)) {
    if (!Modes.InBegin) {
      Modes.VarMode = true;
    }
    ParseVarDecl();
  } else if (ItemToken(first, Tok::Type)) {
    ParseTypeDecl();
    Modes.VarMode = Modes.ConstMode = false;
  } else if (ItemToken(first, Tok::Procedure) || ItemToken(first, Tok::Function)) {
    ParseRoutineItem(Modes, blanks_start);
    Modes.VarMode = Modes.ConstMode = false;
  } else if (ItemToken(first, Tok::Break)) {
    EmitByte(ModuleByte::BreakStmt);
  } else if (ItemToken(first, Tok::Continue)) {
    EmitByte(ModuleByte::ContinueStmt);
  } else if (Modes.UntilMode && ItemToken(first, Tok::Until)) {
    return true;
  } else if (ItemToken(first, Tok::Halt)) {
    EmitByte(ModuleByte::HaltStmt);
  } else if (ItemToken(first, Tok::Exit)) {
    EmitByte(ModuleByte::ExitStmt);
  } else if (ItemToken(first, Tok::Uses)) {
    if (StatementSeen) {
      ReportError(kErrSyntax, "USES must be first statement");
    } else {
      ParseUses();
      StatementSeen = false;  // USES statements may follow each other
      return false;
    }
  } else {
    ParseNamedItem(Modes);
  }
  StatementSeen = true;
  return false;
}

// An item that starts with a name: a further declaration of the var or const
// section that is open, or a statement once the block is opened.
[[gnu::always_inline]] inline void TParserEngine::ParseNamedItem(const BlockModes& Modes) {
  SkipBlanks();
  if (!IsIdentStart(Ch)) {
    ReportError(kErrSyntax);
  } else if (!Modes.InBegin && !Modes.Single && !Modes.VarMode && !Modes.ConstMode) {
    ReportError(kErrExpected, Kw(Tok::Begin));
  } else if (Modes.VarMode) {
    UnreadChar();
    ParseVarDecl();
  } else if (Modes.ConstMode) {
    UnreadChar();
    ParseConstDecl();
  } else {
    ParseStatement();
  }
}

// ---- variables

// var -> "var" names ":" [ "array" "[" lo ".." hi { "," lo ".." hi } "]" "of" ] type [ "=" value ]
// iplc:  "@" type [ "(" hi { "," hi } ")" ] names [ "=" value ]
void TParserEngine::ParseVarDecl() {
  DeclGroup group;
  ParseDeclGroup(false, false, group);
  if (Failed()) {
    // Their uses are no further errors.
    for (size_t i = 0; i < group.Names.size(); ++i) {
      NoteUnknownName(group.Names[i]);
    }
    return;
  }
  EmitVarHeader(group);
  for (size_t i = 0; i < group.Names.size(); ++i) {
    IdentEntry* entry = NewIdent(group.Names[i]);
    if (entry == nullptr) {
      return;
    }
    entry->TypeCode = group.TypeCode;
    entry->Dims = group.Dims;
    entry->RecordIndex = group.RecordIndex;
    EmitWord(entry->Id);
    if (symbols_ != nullptr) {
      NoteGroupName(group, i, SymbolKind::Variable, entry->Id, symbols_->Parent(), false);
    }
  }
  if (!MatchToken(Tok::DeclEqual, false)) {
    return;
  }
  if (group.Dims > 0) {
    ReportError(kErrArrayInit);
    return;
  }
  EmitByte(ModuleByte::RelEqual);
  if (group.TypeCode == kTypeRecord) {
    ReportError(kErrSyntax, "Cannot assign default to record type");
    return;
  }
  ParseExprOfType(group.TypeCode);
}

// VarDecl, letter, [StrLenMark len], [RecordMark size], ScalarMark | ArrayMark dims highs, count
void TParserEngine::EmitVarHeader(const DeclGroup& Group) {
  EmitByte(ModuleByte::VarDecl);
  EmitByte(static_cast<uint8_t>(TypeLetter(Group.TypeCode)));
  if (Group.TypeCode == kTypeString && Group.MaxLen > 0) {
    EmitByte(ModuleByte::StrLenMark);
    EmitNumLiteral(std::to_string(Group.MaxLen));
  }
  if (Group.TypeCode == kTypeRecord) {
    const RecordType* record = RecordOf(Group.RecordIndex);
    EmitByte(ModuleByte::RecordMark);
    EmitWord(static_cast<uint16_t>(record != nullptr ? record->Size : 0));
  }
  if (Group.Dims == 0) {
    EmitByte(ModuleByte::ScalarMark);
  } else {
    EmitByte(ModuleByte::ArrayMark);
    EmitWord(Group.Dims);
    for (int d = 0; d < Group.Dims; ++d) {
      EmitNumLiteral(std::to_string(Group.High[d]));
    }
  }
  EmitWord(Group.NameCount());
}

// ---- constants

// const -> "const" name "=" value { name "=" value }     (both syntaxes)
void TParserEngine::ParseConstDecl() {
  if (ConstTable.size() >= static_cast<size_t>(kMaxConsts)) {
    ReportError(kErrTooManyConsts);
    return;
  }
  MarkPosition();
  if (!ReadIdentifier(false)) {
    RestorePosition();
    return;
  }
  if (FindConst(Ident) != 0) {
    ReportError(kErrDuplicate);
    return;
  }
  const std::string name(Ident);
  const int32_t start = IdentStart();
  if (!MatchToken(Tok::DeclEqual, true)) {
    return;
  }
  ConstEntry* constant = NewConst(name);
  if (constant != nullptr) {
    ParseConstValue(*constant);
    if (symbols_ != nullptr && !Failed()) {
      NoteConstant(*constant, start);
    }
  }
}

// value -> "true" | "false" | 'text' | #code | $hex | number   (iplc: "text")
// A number is the run of digits, '.' and '-' as written: a real when it
// holds a '.', else a longint.
void TParserEngine::ParseConstValue(ConstEntry& Constant) {
  if (MatchToken(Tok::False, false)) {
    Constant.TypeCode = kTypeBoolean;
    Constant.Value = "0";
    return;
  }
  if (MatchToken(Tok::True, false)) {
    Constant.TypeCode = kTypeBoolean;
    Constant.Value = "1";
    return;
  }
  SkipBlanks();
  const char c = Ch;
  if (c == Kw(Tok::QuoteOpen)[0]) {
    Constant.TypeCode = kTypeString;
    Constant.Value = ReadConstText();
  } else if (c == Kw(Tok::CharCode)[0]) {
    Constant.TypeCode = kTypeString;
    Constant.Value = std::string(1, ReadCharCode());
  } else if (c == Kw(Tok::HexPrefix)[0]) {
    Constant.TypeCode = kTypeLongint;
    Constant.Value = ReadHexNumber();
  } else if (c == '.' || c == '-' || IsDigit(c)) {
    std::string text(1, c);
    for (;;) {
      ReadChar();
      if (Ch != '.' && Ch != '-' && !IsDigit(Ch)) {
        break;
      }
      if (text.size() < static_cast<size_t>(kMaxTextLength)) {
        text += Ch;
      }
    }
    UnreadChar();
    Constant.TypeCode = text.find('.') != std::string::npos ? kTypeReal : kTypeLongint;
    Constant.Value = text;
  } else {
    ReportError(kErrStatement);
  }
}

// The text of a string constant, after its opening quote: it may run over
// line ends, and two quotes stand for one. The end of a file inside it, an
// include file's too, is the end of the file the text expected more of.
std::string TParserEngine::ReadConstText() {
  const char quote = Kw(Tok::QuoteClose)[0];
  const uint32_t ends = IncludeEnds;
  std::string text;
  for (;;) {
    ReadChar();
    if (IncludeEnds != ends) {
      ReportError(kErrEndOfFile);
    }
    if (Failed()) {
      break;
    }
    if (Ch == quote) {
      ReadChar();
      if (Ch != quote || IncludeEnds != ends) {
        UnreadChar();
        break;
      }
    }
    if (text.size() < static_cast<size_t>(kMaxTextLength)) {
      text += Ch;
    }
  }
  return text;
}

// ---- record types

// type -> "type" name "=" "record" field { field } "end"   (iplc: ... "}")
// field -> a declaration as in var, without the keyword
void TParserEngine::ParseTypeDecl() {
  ReadIdentifier(false);
  if (!Failed() && NameInUse(Ident)) {
    ReportError(kErrDuplicate, Ident);
  }
  if (Failed()) {
    return;
  }
  const std::string name(Ident);
  const int32_t start = IdentStart();
  MatchToken(Tok::DeclEqual, true);
  MatchToken(TypeNames[kTypeRecord], true, false);
  if (Failed() || NewRecordType(name) == nullptr) {
    return;
  }
  const auto index = static_cast<uint16_t>(RecordTypeTable.size());
  const int symbol = symbols_ != nullptr ? NoteSymbol(SymbolKind::RecordType, name, start) : -1;
  do {
    if (RecordTypeAt(index).Fields.size() >= static_cast<size_t>(kMaxFields)) {
      ReportError(kErrTooManyFields);
      return;
    }
    DeclGroup field;
    ParseDeclGroup(false, true, field);
    if (Failed()) {
      return;
    }
    // The type is known by its name from here on, but has no size yet.
    if (field.TypeCode == kTypeRecord && field.RecordIndex == index) {
      ReportError(kErrSyntax, "Record cannot contain itself");
      return;
    }
    RecordType& record = RecordTypeAt(index);
    record.Size += static_cast<uint32_t>(field.Size);
    record.Fields.push_back(field);
    // A declaration is one field, named by its first name (a reference
    // finds no other).
    if (symbol >= 0 && !field.Names.empty()) {
      NoteGroupName(field, 0, SymbolKind::Field, 0, symbol, false);
    }
  } while (!Failed() && !MatchToken(Tok::End, false));
  if (!Failed() && RecordTypeAt(index).Size > static_cast<uint32_t>(kMaxItemSize)) {
    ReportError(kErrTooLarge);
  }
  if (symbol >= 0) {
    const RecordType& record = RecordTypeAt(index);
    Symbol& entry = symbols_->Symbols[static_cast<size_t>(symbol)];
    entry.Type = std::string(TypeNames[kTypeRecord]);
    entry.Signature = name + " = record, " + std::to_string(record.FieldCount()) + " fields, " +
                      std::to_string(record.Size) + " bytes";
  }
}

// ---- routines

// routine -> ( "procedure" | "function" ) name [ "(" params ")" ] [ ":" type ] block
// iplc:      ( "proc" | "func" ) name [ "(" params ")" ] [ ":" type ] block
void TParserEngine::ParseRoutineDecl() {
  EmitByte(ModuleByte::RoutineDecl);
  ReadIdentifier(false);
  if (Failed()) {
    return;
  }
  if (FindIdent(Ident) != 0) {
    ReportError(kErrDuplicate, Ident);
    // A check enters it again, so that its body reads its parameters.
    if (!Resume()) {
      return;
    }
  }
  IdentEntry* entry = NewIdent(Ident);
  if (entry == nullptr) {
    return;
  }
  entry->Callable = true;
  EmitWord(entry->Id);
  const int routine = static_cast<int>(IdentTable.size());
  const int symbol = symbols_ != nullptr ? NoteSymbol(SymbolKind::Procedure, Ident, IdentStart()) : -1;
  if (symbol >= 0) {
    symbols_->Symbols[static_cast<size_t>(symbol)].Id = entry->Id;
  }
  routine_symbol_ = symbol;
  const ReadPoint after_name = SaveReadPoint();
  std::vector<ParamStart> groups;
  if (MatchToken(Tok::ParamOpen, false) && !MatchToken(Tok::ParamClose, false)) {
    do {
      if (Recovering()) {
        groups.push_back({CurPosition(), static_cast<uint16_t>(IdentTable.size())});
      }
      ParseParamGroup(routine);
    } while (!Failed() && !MatchToken(Tok::ParamClose, false));
  }
  if (!Failed() && MatchToken(Tok::ResultColon, false)) {
    ParseResultType(routine);
  }
  if (Failed()) {
    if (!RecoverRoutineHeader(after_name, groups)) {
      return;
    }
    IdentAt(routine).AnyArguments = true;
  }
  NoteRoutineHeader(symbol, IdentAt(routine));
  // Parameters and locals go with the body; the routine stays declared.
  IdentAt(routine).InBody = true;
  ParseBlock(static_cast<uint16_t>(routine), false, false, false);
  IdentAt(routine).InBody = false;
  NoteBodyEnd(symbol);
}

// params -> [ "var" ] names ":" type           (iplc: [ "@" ] type names)
void TParserEngine::ParseParamGroup(int Routine) {
  const bool by_reference = MatchToken(Kw(Tok::Var), false, false);
  DeclGroup group;
  ParseDeclGroup(true, false, group);
  if (Failed()) {
    return;
  }
  if (IdentAt(Routine).ParamCount + group.NameCount() > kMaxParams) {
    ReportError(kErrTooManyParams);
    return;
  }
  if (group.TypeCode == kTypeFile) {
    ReportError(kErrFileParam);
    return;
  }
  char letter = TypeLetter(group.TypeCode);
  if (by_reference) {
    letter = FoldUpper(letter);
  }
  EmitByte(static_cast<uint8_t>(letter));
  EmitWord(group.NameCount());
  for (size_t i = 0; i < group.Names.size(); ++i) {
    IdentEntry& routine = IdentAt(Routine);
    ++routine.ParamCount;
    routine.ParamLetters += letter;
    IdentEntry* param = NewIdent(group.Names[i]);
    if (param == nullptr) {
      return;
    }
    param->TypeCode = group.TypeCode;
    param->RecordIndex = group.RecordIndex;
    EmitWord(param->Id);
    if (routine_symbol_ >= 0) {
      NoteGroupName(group, i, SymbolKind::Parameter, param->Id, routine_symbol_, by_reference);
    }
  }
}

// result -> ":" type-name                      (both syntaxes)
void TParserEngine::ParseResultType(int Routine) {
  ReadIdentifier(false);
  if (Failed()) {
    return;
  }
  uint8_t type = kTypeNone;
  for (int t = kTypeString; t <= kTypeBoolean; ++t) {
    if (SameName(Ident, TypeNames[t])) {
      type = static_cast<uint8_t>(t);
    }
  }
  uint16_t record = 0;
  if (type == kTypeNone) {
    if (SameName(Ident, TypeNames[kTypeFile])) {
      ReportError(kErrFuncResult);
      return;
    }
    record = static_cast<uint16_t>(FindRecordType(Ident));
    if (record == 0) {
      ReportError(kErrUnknownIdent, Ident);
      return;
    }
    type = kTypeRecord;
  }
  IdentEntry& routine = IdentAt(Routine);
  routine.TypeCode = type;
  routine.RecordIndex = record;
  EmitByte(ModuleByte::FuncResult);
  EmitByte(static_cast<uint8_t>(TypeLetter(type)));
  EmitWord(static_cast<uint16_t>(type == kTypeRecord ? RecordTypeAt(record).Size : TypeSize(type)));
}

// ---- USES

// uses -> "uses" module { "," module }   module: USER CFG MBASE MGROUP FBASE FGROUP
// A module already used adds nothing, not even its separator.
void TParserEngine::ParseUses() {
  bool added = false;
  do {
    ReadIdentifier(false);
    if (Failed()) {
      return;
    }
    const int module = UsesModuleNumber(Ident);
    if (module == 0) {
      ReportError(kErrExpected, "module type");
      return;
    }
    if (!UsedModules[module]) {
      EnterUsesModule(module, added);
    }
  } while (!Failed() && MatchToken(Tok::ArgComma, false));
}

// Writes the module's number (after UsesList or a separator) and enters its
// variables, which take the next Ids.
void TParserEngine::EnterUsesModule(int Module, bool& Added) {
  EmitByte(Added ? +ModuleByte::ArgEnd : +ModuleByte::UsesList);
  EmitWord(static_cast<uint16_t>(Module));
  FillBuiltins(Module);
  UsedModules[Module] = true;
  Added = true;
}

}  // namespace qide
