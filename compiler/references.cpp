// Variable references and routine calls. A reference is a declared name,
// its index list and its field selectors, whose offsets count from the start
// of the outermost record; a call writes its arguments by the signature
// letters of the routine: values through the expression parsers, variables
// by reference as their references.

#include <algorithm>
#include <string>

#include "compiler/chars.h"
#include "compiler/engine.h"
#include "compiler/module.h"

namespace qide {

const RecordType* TParserEngine::RecordOf(uint16_t Index) const {
  if (Index == 0 || Index > RecordTypeTable.size()) {
    return nullptr;
  }
  return &RecordTypeTable[Index - 1];
}

// ---- indices and selectors

// indices -> "[" num { "," num } "]"            (iplc: "(" num { "," num } ")")
// (EmitRef, EmitVarRef, EmitOperand and the cases without indices or
// selectors are inline in engine.h.)
void TParserEngine::ParseIndexList(const IdentEntry& Entry) {
  MatchToken(Tok::IndexOpen, true);
  for (int d = 0; d < Entry.Dims && !Failed(); ++d) {
    ParseNumExpr(true);
    MatchToken(d + 1 < Entry.Dims ? Tok::IndexComma : Tok::IndexClose, true);
  }
}

// selectors -> { "." field [ indices ] }        (both syntaxes)
// Offsets count from the start of the outermost record; a chain that stops
// at a record ends with the whole-record descriptor.
uint8_t TParserEngine::EmitRecordSelectors(const IdentEntry& Entry) {
  const RecordType* record = RecordOf(Entry.RecordIndex);
  uint32_t offset = 0;
  while (record != nullptr && !Failed()) {
    SkipBlanks();
    if (Ch != '.') {
      UnreadChar();
      EmitByte(static_cast<uint8_t>(TypeLetter(kTypeRecord)));
      EmitWord(static_cast<uint16_t>(record->Size));
      EmitWord(kWholeRecord);
      EmitWord(0);
      return kTypeRecord;
    }
    ReadIdentifier(false);
    const DeclGroup* field = nullptr;
    for (const DeclGroup& f : record->Fields) {
      if (!f.Names.empty() && SameName(f.Names.front(), Ident)) {
        field = &f;
        break;
      }
      offset += static_cast<uint32_t>(f.Size);
    }
    if (field == nullptr) {
      ReportError(kErrUnknownIdent);
      break;
    }
    EmitFieldDescriptor(*field, offset);
    if (field->TypeCode != kTypeRecord) {
      return field->TypeCode;
    }
    record = RecordOf(field->RecordIndex);
  }
  return kTypeNone;
}

// field -> letter size offset dims { low high num }, the indices read from the source
void TParserEngine::EmitFieldDescriptor(const DeclGroup& Field, uint32_t Offset) {
  uint32_t size = static_cast<uint32_t>(TypeSize(Field.TypeCode));
  if (Field.TypeCode == kTypeString) {
    size = Field.MaxLen;
  }
  if (const RecordType* inner = Field.TypeCode == kTypeRecord ? RecordOf(Field.RecordIndex) : nullptr) {
    size = inner->Size;
  }
  EmitByte(static_cast<uint8_t>(TypeLetter(Field.TypeCode)));
  EmitWord(static_cast<uint16_t>(size));
  EmitWord(static_cast<uint16_t>(Offset));
  EmitWord(Field.Dims);
  for (int d = 0; d < Field.Dims && !Failed(); ++d) {
    if (d == 0) {
      MatchToken(Tok::IndexOpen, true);
    }
    EmitWord(static_cast<uint16_t>(static_cast<uint32_t>(Field.Low[d])));
    EmitWord(static_cast<uint16_t>(static_cast<uint32_t>(Field.High[d])));
    ParseNumExpr(true);
    MatchToken(d + 1 < Field.Dims ? Tok::IndexComma : Tok::IndexClose, true);
  }
}

size_t TParserEngine::PeekKeyHash::operator()(const PeekKey& k) const {
  uint64_t hash = k.Switches;
  hash = hash * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(k.Position);
  hash = hash * 0x9E3779B97F4A7C15ull + k.Idents;
  hash = hash * 0x9E3779B97F4A7C15ull + (k.Mode * 2u + (k.ReadName ? 1u : 0u));
  return static_cast<size_t>(hash ^ (hash >> 29));
}

uint8_t TParserEngine::PeekRecordRefType(const IdentEntry& Entry, bool ReadName) {
  const PeekKey key{SourceSwitches, CurPosition(), static_cast<uint16_t>(IdentTable.size()),
                    static_cast<uint8_t>(SyntaxMode), ReadName};
  if (const auto seen = peeks_.find(key); seen != peeks_.end()) {
    const PeekResult& r = seen->second;
    if (r.Mode != SyntaxMode) {
      SetSyntax(r.Mode);
    }
    Ch = r.Ch;
    SetTokenStart(r.TokenStart);
    Ident = r.Ident;
    return r.Type;
  }
  const ReadPoint start = SaveReadPoint();
  const bool output = OutputEnabled;
  OutputEnabled = false;
  if (ReadName) {
    ReadIdentifier(false);
  }
  ParseIndices(Entry);
  const uint8_t type = EmitSelectors(Entry);
  OutputEnabled = output;
  const bool same_file = SourceSwitches == key.Switches;
  RestoreReadPoint(start);
  if (!Failed() && same_file) {
    peeks_.emplace(key, PeekResult{type, SyntaxMode, Ch, TokenStart(), Ident});
  }
  return type;
}

// ---- calls

// call -> name [ "(" arg { "," arg } ")" ]      (both syntaxes)
// A routine without parameters may be called with an empty list.
void TParserEngine::ParseCall(const IdentEntry& Entry, bool InExpression) {
  EmitByte(ModuleByte::Call);
  EmitWord(Entry.Id);
  if (Entry.AnyArguments) {
    if (MatchToken(Tok::ParamOpen, false)) {
      PassArguments();
    }
    return;
  }
  const size_t count = std::min<size_t>(Entry.ParamCount, Entry.ParamLetters.size());
  if (count == 0) {
    if (MatchToken(Tok::ParamOpen, false)) {
      MatchToken(Tok::ParamClose, true);
    }
    if (InExpression && Entry.TypeCode == kTypeNone) {
      ReportError(kErrProcReference);
    }
    return;
  }
  MatchToken(Tok::ParamOpen, true);
  for (size_t i = 0; i < count && !Failed(); ++i) {
    if (i > 0) {
      MatchToken(Tok::ArgComma, true);
    }
    const char letter = Entry.ParamLetters[i];
    if (letter == FoldUpper(letter)) {
      ParseRefArg(letter);
    } else {
      ParseExprOfType(LetterType(letter));
    }
    EmitByte(ModuleByte::ArgEnd);
  }
  MatchToken(Tok::ParamClose, true);
}

// ref-arg -> variable [ indices ] [ selectors ], written without VarRef.
// '*' takes a variable of any type; a routine is no variable.
void TParserEngine::ParseRefArg(char Letter) {
  if (!ReadIdentifier(true)) {
    return;
  }
  const IdentEntry& entry = IdentAt(FindIdent(Ident));
  if (entry.Callable || (Letter != '*' && entry.TypeCode != LetterType(Letter))) {
    ReportError(kErrTypeMismatch);
    return;
  }
  EmitRef(entry);
}

}  // namespace qide
