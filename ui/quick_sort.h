// Sorter for short text entries that carry a 32-bit value, used by the file
// dialog to order directory listings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "support/object.h"

namespace qide {

struct SortItem {
  std::string Name;  // sort key, at most kMaxSortName bytes
  int32_t Data = 0;  // value carried along with the key
};

class TQuickSort : public TObject {
 public:
  static constexpr uint16_t kMaxSortItems = 10000;
  static constexpr std::size_t kMaxSortName = 160;

  // Sort modes.
  static constexpr uint8_t kByName = 0;
  static constexpr uint8_t kByNameDescending = 1;
  static constexpr uint8_t kByValue = 2;
  static constexpr uint8_t kByValueDescending = 3;

  TQuickSort();
  ~TQuickSort() override;
  TQuickSort(const TQuickSort&) = delete;
  TQuickSort& operator=(const TQuickSort&) = delete;

  void Clear();
  // Appends an entry; false when the table is full (kMaxSortItems) or memory
  // runs out, in which case nothing is added.
  bool Add(const std::string& Name, int32_t Data);
  // Sorts entries Left..Right (1-based) in place. Ranges reaching past Count
  // are cut to it; an unknown Mode leaves the entries as they are.
  void Sort(uint16_t Left, uint16_t Right, uint8_t Mode);

  const SortItem& Item(uint16_t Index) const { return *Items[Index - 1]; }

  uint16_t Count = 0;
  // Entries 1..Count live at Items[0..Count-1].
  std::vector<std::unique_ptr<SortItem>> Items;
};

}  // namespace qide
