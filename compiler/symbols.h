#pragma once

// Types of QPL values and the entries of the compiler's three tables.
// Identifiers reach the module as their 16-bit `Id`; constants and record
// types exist only while compiling.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/chars.h"

namespace qide {

inline constexpr int kMaxIdents = 2500;
inline constexpr int kMaxConsts = 100;
inline constexpr int kMaxRecordTypes = 20;
inline constexpr int kMaxNamesPerDecl = 20;
inline constexpr int kMaxDims = 3;
inline constexpr int kMaxFields = 40;
inline constexpr int kMaxParams = 12;
inline constexpr int kMaxCaseValues = 20;
inline constexpr int kMaxIdentLength = 30;
inline constexpr int32_t kMaxItemSize = 65535;

// Signature letter of a type: a blank for 0 and for numbers outside 1..12.
char TypeLetter(int type);
// Type number of a signature letter of either case; 0 for any other character.
uint8_t LetterType(char letter);
// Size in bytes of a value of the type (string 256, file 588, record 0).
int32_t TypeSize(int type);

constexpr bool IsNumericType(int type) {
  return type >= kTypeByte && type <= kTypeReal;
}
constexpr bool IsStringType(int type) {
  return type == kTypeString || type == kTypeChar;
}

// Compares two names ignoring ASCII letter case, as every lookup does.
// Inline, and folding only where the bytes differ: the names compared are
// mostly spelt alike.
inline bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && FoldLower(a[i]) != FoldLower(b[i])) {
      return false;
    }
  }
  return true;
}

struct IdentEntry {
  uint16_t Id = 0;
  std::string Name;  // as declared, case kept
  uint8_t TypeCode = kTypeNone;
  std::string ParamLetters;  // one signature letter per parameter
  uint8_t ParamCount = 0;
  bool InBody = false;    // routine whose body is being compiled
  bool Callable = false;  // a routine
  // A routine whose header an error cut short: a check takes any arguments
  // in its calls, since it cannot know which they should be.
  bool AnyArguments = false;
  uint8_t Dims = 0;
  uint16_t RecordIndex = 0;  // RecordTypeTable entry of a record-typed entry
};

struct ConstEntry {
  std::string Name;
  uint8_t TypeCode = kTypeNone;  // 1 string, 7 longint, 9 real, 10 boolean
  std::string Value;             // the value as text
};

// The names of one declaration, held in place: at most kMaxNamesPerDecl of
// at most kMaxIdentLength characters each (longer ones are an error before
// they get here). A declaration is parsed for every group of names, and a
// list that allocated would cost each of them an allocation and a release.
class DeclNames {
 public:
  // The texts are not cleared: only the first count_ are ever read.
  DeclNames() {}  // NOLINT(modernize-use-equals-default): = default would clear them
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t i) const {
    return {reinterpret_cast<const char*>(texts_[i].data()), sizes_[i]};
  }
  std::string_view front() const { return (*this)[0]; }
  void clear() { count_ = 0; }
  // Where the last name added begins in its file (kept only while the
  // compile records names; unset otherwise).
  void SetLastStart(int32_t Offset) {
    if (count_ > 0) {
      starts_[count_ - 1] = Offset;
    }
  }
  int32_t Start(size_t i) const { return starts_[i]; }
  // Adds Name (cut to kMaxIdentLength); nothing once the list is full.
  void emplace_back(std::string_view Name) {
    if (count_ == kMaxNamesPerDecl) {
      return;
    }
    const size_t size = Name.size() < kMaxIdentLength ? Name.size() : kMaxIdentLength;
    Name.copy(reinterpret_cast<char*>(texts_[count_].data()), size);
    sizes_[count_++] = static_cast<uint8_t>(size);
  }

  class Iterator {
   public:
    Iterator(const DeclNames& Names, size_t Index) : names_(&Names), index_(Index) {}
    std::string_view operator*() const { return (*names_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator!=(const Iterator& Other) const { return index_ != Other.index_; }

   private:
    const DeclNames* names_;
    size_t index_;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, count_); }

 private:
  std::array<std::array<unsigned char, kMaxIdentLength>, kMaxNamesPerDecl> texts_;
  std::array<int32_t, kMaxNamesPerDecl> starts_;
  std::array<uint8_t, kMaxNamesPerDecl> sizes_{};
  uint8_t count_ = 0;
};

// One parsed declaration: its names, element type and array bounds.
struct DeclGroup {
  DeclNames Names;
  uint8_t TypeCode = kTypeNone;
  uint8_t Dims = 0;
  std::array<int32_t, kMaxDims> Low{};
  std::array<int32_t, kMaxDims> High{};
  uint8_t MaxLen = 255;
  int32_t Size = 0;  // one declared item: element size times every dimension's count
  uint16_t RecordIndex = 0;

  uint16_t NameCount() const { return static_cast<uint16_t>(Names.size()); }
  // Back to the values above, the names' storage left where it is (a fresh
  // group would clear or copy all of it, for every declaration).
  void Clear() {
    Names.clear();
    TypeCode = kTypeNone;
    Dims = 0;
    Low = {};
    High = {};
    MaxLen = 255;
    Size = 0;
    RecordIndex = 0;
  }
};

struct RecordType {
  std::string Name;
  std::vector<DeclGroup> Fields;  // at most kMaxFields, one per field declaration
  uint32_t Size = 0;

  uint16_t FieldCount() const { return static_cast<uint16_t>(Fields.size()); }
};

// Element size times the element count of every dimension. A product past
// the 32-bit range saturates instead of wrapping, so that an array of
// 2^32 + 256 bytes can never pass for one of 256.
int32_t ArraySize(const DeclGroup& group);

// Entry numbers by name, ASCII letter case folded, so that the first entry
// of a name is found without a scan of the table. Entries are only added at
// the end of their table and released from its end, so the numbers kept
// for a name stay in ascending order and the last is the one to remove.
//
// An open-addressing table of the names (linear probing, at most half
// full): one probe finds a name's first number. Numbers are removed from the
// last of their name on, so a name stays until its first number goes. The
// index refers to the names, it does not copy them: no allocation or copy
// per entry.
class NameIndex {
 public:
  // Enters `number`, above every number entered, under `name`. The text of
  // `name` must stay in place until the number is removed.
  void Add(std::string_view name, int number);
  // Removes `number`, which must be the last number entered under its name
  // (the last entry of a table always is).
  void Remove(int number);
  // 0 when no entry has the name; `hash` is NameHash(name)
  int First(std::string_view name, uint32_t hash) const {
    return slots_.empty() ? 0 : slots_[Find(name, hash)].first;
  }
  int First(std::string_view name) const { return First(name, NameHash(name)); }
  void Clear();

 private:
  struct Slot {
    std::string_view name;  // the name of the first number
    uint32_t hash = 0;
    int first = 0;  // 0: the slot is free
  };
  struct Number {
    uint32_t hash = 0;   // of its name
    bool first = false;  // the first number of its name
  };
  // The slot holding the name, or the free slot where it would go. Inline:
  // every name read is looked up.
  size_t Find(std::string_view name, uint32_t hash) const {
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.first == 0 || (slot.hash == hash && SameName(slot.name, name))) {
        return i;
      }
    }
  }
  void Grow();
  std::vector<Slot> slots_;      // a power of two in size
  size_t mask_ = 0;              // slots_.size() - 1, kept: a look-up then divides nothing
  std::vector<Number> numbers_;  // by number - 1
  size_t used_ = 0;
};

// The table counts a block remembers when it starts and returns to when it ends.
struct ScopeMark {
  uint16_t Idents = 0;
  uint16_t Consts = 0;
  uint16_t RecordTypes = 0;
};

}  // namespace qide
