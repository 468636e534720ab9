#pragma once

// The identifier table by name. Every name in a program is looked up, most
// of them several times (constant, identifier, record type), and a linear
// search over the built-ins costs more than reading the whole source; this
// index answers in one or two probes.
//
// Open addressing over entry numbers (1-based, 0 = empty slot). Entries leave
// the table only from its end (a block releases what it declared), and a
// removal in the reverse order of insertion restores the slots exactly as
// they were, so no tombstones are needed. A probe meets the entries of one
// name in the order they were added, so Find returns the lowest entry number
// with that name: the answer of a search from entry 1 upwards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qide {

class NameIndex {
 public:
  // More than twice the largest identifier table (2500 entries).
  static constexpr size_t kSlots = 8192;

  // Names compare equal when they differ only in the case of ASCII letters.
  static constexpr char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  static bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
      return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
      if (Fold(a[i]) != Fold(b[i])) {
        return false;
      }
    }
    return true;
  }

  // The lowest entry whose name `name_of(entry)` equals `name`; 0 for none.
  template <typename NameOf>
  int Find(std::string_view name, NameOf name_of) const {
    for (size_t slot = Slot(name);; slot = Next(slot)) {
      const uint16_t entry = slots_[slot];
      if (entry == 0) {
        return 0;
      }
      if (SameFolded(name_of(entry), name)) {
        return entry;
      }
    }
  }

  // `entry` is the new last entry of the table.
  void Add(std::string_view name, uint16_t entry) {
    size_t slot = Slot(name);
    while (slots_[slot] != 0) {
      slot = Next(slot);
    }
    slots_[slot] = entry;
  }

  // `entry` is the last entry of the table, about to be released.
  void Remove(std::string_view name, uint16_t entry) {
    for (size_t slot = Slot(name); slots_[slot] != 0; slot = Next(slot)) {
      if (slots_[slot] == entry) {
        slots_[slot] = 0;
        return;
      }
    }
  }

 private:
  static size_t Slot(std::string_view name) {
    uint32_t hash = 2166136261u;  // FNV-1a over the folded name
    for (const char c : name) {
      hash = (hash ^ static_cast<uint8_t>(Fold(c))) * 16777619u;
    }
    return hash & (kSlots - 1);
  }
  static size_t Next(size_t slot) { return (slot + 1) & (kSlots - 1); }

  std::array<uint16_t, kSlots> slots_{};
};

}  // namespace qide
