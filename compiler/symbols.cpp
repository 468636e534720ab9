// The identifier, constant and record-type tables; the parts of a
// declaration (names, type, bounds) that every kind of declaration shares.

#include "compiler/symbols.h"

#include <algorithm>
#include <limits>

#include "compiler/builtins.h"
#include "compiler/chars.h"
#include "compiler/engine.h"
#include "support/strings.h"

namespace qide {

namespace {

template <typename Table>
int FindByName(const Table& table, std::string_view name) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (SameName(table[i].Name, name)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// The integer value of a numeric constant's text; a text that is no integer
// (a real, say) is 0. Values past 32 bits keep their low 32 bits, as the
// bounds they become are 32-bit.
int32_t ConstValue(const std::string& text) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TextToInt(text))));
}

// A dimension must hold at least one element: bounds in the wrong order
// would make the array's size negative, and every offset after it in a
// record would point outside the record.
bool LastBoundsInOrder(const DeclGroup& group) {
  const int d = group.Dims - 1;
  return group.High[d] >= group.Low[d];
}

}  // namespace

char TypeLetter(int type) {
  const QplTypeRow* row = type >= 1 && type <= 255 ? FindQplType(static_cast<uint8_t>(type)) : nullptr;
  return row != nullptr ? row->Letter : ' ';
}

uint8_t LetterType(char letter) {
  // FindQplTypeByLetter for every byte, worked out once: each argument of
  // every call is checked against its signature letter.
  static constexpr std::array<uint8_t, 256> kTypes = [] {
    std::array<uint8_t, 256> types{};
    for (int c = 0; c < 256; ++c) {
      const char lower = FoldLower(static_cast<char>(c));
      for (const QplTypeRow& row : kQplTypes) {
        if (row.Code != kTypeNone && row.Letter == lower) {
          types[c] = row.Code;
          break;
        }
      }
    }
    return types;
  }();
  return kTypes[static_cast<unsigned char>(letter)];
}

int32_t TypeSize(int type) {
  const QplTypeRow* row = type >= 0 && type <= 255 ? FindQplType(static_cast<uint8_t>(type)) : nullptr;
  return row != nullptr ? row->Size : 0;
}

int32_t ArraySize(const DeclGroup& group) {
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t size = group.Size;
  for (int d = 0; d < group.Dims && d < kMaxDims; ++d) {
    const int64_t count = int64_t{group.High[d]} - int64_t{group.Low[d]} + 1;  // |count| <= 2^32
    size = std::clamp<int64_t>(size * count, kMin, kMax);                      // |size| <= 2^31 before
  }
  return static_cast<int32_t>(size);
}

// ---- the name index

void NameIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  mask_ = slots_.size() - 1;
  for (Slot& slot : old) {
    if (slot.first != 0) {
      slots_[Find(slot.name, slot.hash)] = slot;
    }
  }
}

void NameIndex::Add(std::string_view name, int number) {
  if ((used_ + 1) * 2 > slots_.size()) {
    Grow();
  }
  if (numbers_.size() < static_cast<size_t>(number)) {
    numbers_.resize(std::max<size_t>(static_cast<size_t>(number), 2 * numbers_.size()));
  }
  const uint32_t hash = NameHash(name);
  Slot& slot = slots_[Find(name, hash)];
  const bool first = slot.first == 0;
  numbers_[number - 1] = Number{hash, first};
  if (first) {
    slot.name = name;
    slot.hash = hash;
    slot.first = number;
    ++used_;
  }
}

// Only a name's first number holds a slot. Its slot is found by the hash
// and the number, without comparing names; it is freed, and the slots after
// it in its run move up where their probe allows (no tombstones).
void NameIndex::Remove(int number) {
  if (number < 1 || static_cast<size_t>(number) > numbers_.size() || !numbers_[number - 1].first) {
    return;
  }
  const size_t mask = mask_;
  size_t i = numbers_[number - 1].hash & mask;
  while (slots_[i].first != number) {
    if (slots_[i].first == 0) {
      return;
    }
    i = (i + 1) & mask;
  }
  Slot& slot = slots_[i];
  slot.first = 0;  // a free slot's other fields are never read
  --used_;
  for (size_t j = (i + 1) & mask; slots_[j].first != 0; j = (j + 1) & mask) {
    const size_t home = slots_[j].hash & mask;
    // The entry at j may fill the hole at i when i lies on its probe path,
    // the cyclic range from its home to j.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      slots_[j].first = 0;
      i = j;
    }
  }
}

void NameIndex::Clear() {
  slots_.clear();
  mask_ = 0;
  numbers_.clear();
  used_ = 0;
}

// ---- lookups

int TParserEngine::FindIdent(std::string_view Name) const {
  return IdentNames.First(Name);
}
int TParserEngine::FindConstIn(std::string_view Name) const {
  return FindByName(ConstTable, Name);
}
int TParserEngine::FindRecordType(std::string_view Name) const {
  return FindByName(RecordTypeTable, Name);
}

bool TParserEngine::NameInUse(std::string_view Name) const {
  return FindIdent(Name) != 0 || FindConst(Name) != 0 || FindRecordType(Name) != 0;
}

// ---- new entries and scopes

IdentEntry* TParserEngine::NewIdent(std::string_view Name) {
  if (IdentTable.size() >= static_cast<size_t>(kMaxIdents)) {
    ReportError(kErrTooManyVars);
    return nullptr;
  }
  // Ids are never reused, so a long program could run past 16 bits; a
  // wrapped Id would silently name a built-in routine.
  if (NextId > 0xFFFF) {
    ReportError(kErrSyntax, "Too many identifiers: Max 65536");
    return nullptr;
  }
  IdentEntry& entry = IdentTable.emplace_back();
  entry.Id = static_cast<uint16_t>(NextId++);
  entry.Name.append(Name);  // onto the new entry's empty name: cheaper than assign
  IdentNames.Add(entry.Name, static_cast<int>(IdentTable.size()));
  if (RecordNames) {
    RecordedNames.emplace(entry.Id, entry.Name);
  }
  return &entry;
}

ConstEntry* TParserEngine::NewConst(std::string_view Name) {
  if (ConstTable.size() >= static_cast<size_t>(kMaxConsts)) {
    ReportError(kErrTooManyConsts);
    return nullptr;
  }
  ConstEntry& entry = ConstTable.emplace_back();
  entry.Name = std::string(Name);
  return &entry;
}

// No error number exists for a full record-type table; the refusal names the
// limit in the text of the generic syntax error.
RecordType* TParserEngine::NewRecordType(std::string_view Name) {
  if (RecordTypeTable.size() >= static_cast<size_t>(kMaxRecordTypes)) {
    ReportError(kErrSyntax, "Too many record types: Max " + std::to_string(kMaxRecordTypes));
    return nullptr;
  }
  RecordType& entry = RecordTypeTable.emplace_back();
  entry.Name = std::string(Name);
  return &entry;
}

ScopeMark TParserEngine::MarkScope() const {
  return ScopeMark{static_cast<uint16_t>(IdentTable.size()), static_cast<uint16_t>(ConstTable.size()),
                   static_cast<uint16_t>(RecordTypeTable.size())};
}

// The entries declared since the mark go; NextId stays where it is.
void TParserEngine::ReleaseScope(const ScopeMark& Mark) {
  while (IdentTable.size() > Mark.Idents) {
    IdentNames.Remove(static_cast<int>(IdentTable.size()));
    IdentTable.pop_back();
  }
  if (ConstTable.size() > Mark.Consts) {
    ConstTable.resize(Mark.Consts);
  }
  if (RecordTypeTable.size() > Mark.RecordTypes) {
    RecordTypeTable.resize(Mark.RecordTypes);
  }
}

// ---- built-ins

void TParserEngine::FillBuiltins(int Module) {
  if (Module < 0 || Module > kModuleCount) {
    return;
  }
  if (Module == 0) {
    NextId = 0;
    for (const BuiltinRoutine& r : kBuiltinRoutines) {
      if (r.Id == kSecondRoutineBlock) {
        NextId = kSecondRoutineBlock;  // "input" starts the board's routines
      }
      IdentEntry* entry = NewIdent(r.Name);
      if (entry == nullptr) {
        return;
      }
      entry->TypeCode = r.Result;
      entry->ParamLetters.append(r.Params);
      entry->ParamCount = static_cast<uint8_t>(r.Params.size());
      entry->Callable = true;
    }
  }
  for (const PredefinedVar& v : ModuleVariables(static_cast<uint16_t>(Module))) {
    IdentEntry* entry = NewIdent(v.Name);
    if (entry == nullptr) {
      return;
    }
    entry->TypeCode = v.Type;
    entry->Dims = v.Dims;
  }
}

// ---- parts of declarations

// names -> ident { "," ident }            (both syntaxes)
void TParserEngine::ParseNameList(DeclGroup& Group) {
  do {
    if (Group.Names.size() + IdentTable.size() + 1 > static_cast<size_t>(kMaxIdents)) {
      ReportError(kErrTooManyVars);
      return;
    }
    if (ReadIdentifier(false)) {
      bool repeated = false;
      for (const std::string_view name : Group.Names) {
        repeated = repeated || SameName(name, Ident);
      }
      if (NameInUse(Ident) || repeated) {
        ReportError(kErrDuplicate, Ident);
      } else if (Group.Names.size() == static_cast<size_t>(kMaxNamesPerDecl)) {
        ReportError(kErrTooManyNames);
      } else {
        Group.Names.emplace_back(Ident);
        if (symbols_ != nullptr) {
          Group.Names.SetLastStart(IdentStart());
        }
      }
    }
  } while (!Failed() && MatchToken(Kw(Tok::DeclComma), false, false));
}

// type -> "string" [ "[" length "]" ] | "char" | ... | "file" | record-type-name
void TParserEngine::ParseTypeName(DeclGroup& Group, bool IsParam, bool InRecord) {
  ReadIdentifier(false);
  Group.TypeCode = kTypeNone;
  for (int t = kTypeString; t <= kTypeFile; ++t) {
    if (SameName(Ident, TypeNames[t])) {  // the type names are written in lower case
      Group.TypeCode = static_cast<uint8_t>(t);
    }
  }
  if (Group.TypeCode == kTypeFile && InRecord) {
    ReportError(kErrSyntax, "Cannot define file in record");
    return;
  }
  if (Group.TypeCode == kTypeNone) {
    const int record = FindRecordType(Ident);
    if (record == 0) {
      ReportError(kErrUnknownIdent, Ident);
      return;
    }
    Group.TypeCode = kTypeRecord;
    Group.RecordIndex = static_cast<uint16_t>(record);
  }

  if (Group.TypeCode == kTypeString) {
    Group.MaxLen = 255;
    if (!IsParam && MatchToken(Kw(Tok::LenOpen), false, false)) {
      Group.MaxLen = static_cast<uint8_t>(static_cast<uint32_t>(ParseConstInt()));  // modulo 256
      MatchToken(Kw(Tok::LenClose), true, false);
    }
    Group.Size = Group.MaxLen + 1;
  } else if (Group.TypeCode == kTypeRecord) {
    Group.Size = static_cast<int32_t>(RecordTypeAt(Group.RecordIndex).Size);
  } else {
    Group.Size = TypeSize(Group.TypeCode);
  }
  if (Group.Dims > 0) {
    Group.Size = ArraySize(Group);
  }
  if (Group.Size > kMaxItemSize) {
    ReportError(kErrTooLarge);
  }
}

// Adds one dimension to the group; a fourth is refused.
bool TParserEngine::AddDimension(DeclGroup& Group) {
  if (Group.Dims == kMaxDims) {
    ReportError(kErrTooManyDims);
    return false;
  }
  ++Group.Dims;
  return true;
}

void TParserEngine::CheckBounds(const DeclGroup& Group) {
  if (!LastBoundsInOrder(Group)) {
    ReportError(kErrSyntax, "Upper bound below lower bound");
  }
}

// bound -> digits | numeric-constant-name   (blanks may stand between digits)
int32_t TParserEngine::ParseConstInt() {
  MarkPosition();
  if (ReadIdentifier(false)) {
    const int c = FindConst(Ident);
    if (c == 0 || !IsNumericType(ConstAt(c).TypeCode)) {
      ReportError(kErrNumericExpected);
      return 0;
    }
    return ConstValue(ConstAt(c).Value);
  }
  RestorePosition();
  uint32_t value = 0;  // a thousand digits wrap modulo 2^32, never overflow
  for (;;) {
    SkipBlanks();
    if (Ch < '0' || Ch > '9') {
      break;
    }
    value = value * 10u + static_cast<uint32_t>(Ch - '0');
  }
  UnreadChar();
  return static_cast<int32_t>(value);
}

// pascal: names ":" [ "array" "[" low ".." high { "," low ".." high } "]" "of" ] type
// iplc:   type [ "(" high { "," high } ")" ] names
void TParserEngine::ParseDeclGroup(bool IsParam, bool InRecord, DeclGroup& Group) {
  Group.Clear();
  if (Rules().NamesBeforeType) {
    ParseNameList(Group);
    MatchToken(Kw(Tok::TypeColon), true, false);
    if (!Failed() && !IsParam && MatchToken(Kw(Tok::Array), false, false)) {
      MatchToken(Kw(Tok::IndexOpen), true, false);
      do {
        if (!AddDimension(Group)) {
          return;
        }
        Group.Low[Group.Dims - 1] = ParseConstInt();
        MatchToken(Kw(Tok::Range), true, false);
        Group.High[Group.Dims - 1] = ParseConstInt();
        if (!Failed()) {
          CheckBounds(Group);
        }
      } while (!Failed() && MatchToken(Kw(Tok::IndexComma), false, false));
      MatchToken(Kw(Tok::IndexClose), true, false);
      MatchToken(Kw(Tok::Of), true, false);
    }
    if (!Failed()) {
      ParseTypeName(Group, IsParam, InRecord);
    }
    return;
  }

  ParseTypeName(Group, IsParam, InRecord);
  if (!Failed() && !IsParam && MatchToken(Kw(Tok::IndexOpen), false, false)) {
    do {
      if (!AddDimension(Group)) {
        return;
      }
      Group.Low[Group.Dims - 1] = 1;
      Group.High[Group.Dims - 1] = ParseConstInt();
      if (!Failed()) {
        CheckBounds(Group);
      }
    } while (!Failed() && MatchToken(Kw(Tok::IndexComma), false, false));
    MatchToken(Kw(Tok::IndexClose), true, false);
    // The type was sized before its bounds were known; an array's size
    // counts every element, in this syntax as in the other.
    if (!Failed()) {
      Group.Size = ArraySize(Group);
      if (Group.Size > kMaxItemSize) {
        ReportError(kErrTooLarge);
      }
    }
  }
  ParseNameList(Group);
}

}  // namespace qide
