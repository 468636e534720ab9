#include "ui/quick_sort.h"

#include <algorithm>
#include <new>
#include <utility>

#include "support/strings.h"

namespace qide {

namespace {

// One side of a comparison: the name, and its numeric value for the numeric
// modes (computed once per pivot and once per visited entry).
struct SortKey {
  const std::string& name;
  int64_t value;
};

// Raw byte order: std::string compares through char_traits<char>, which
// orders bytes as unsigned char, so "B" < "a" < "b" and 0xB3 sorts after 'z'.
bool OrdersBefore(const SortKey& a, const SortKey& b, uint8_t mode) {
  switch (mode) {
    case TQuickSort::kByName:
      return a.name < b.name;
    case TQuickSort::kByNameDescending:
      return a.name > b.name;
    case TQuickSort::kByValue:
      return a.value < b.value;
    default:
      return a.value > b.value;
  }
}

}  // namespace

TQuickSort::TQuickSort() = default;

TQuickSort::~TQuickSort() {
  Clear();
}

void TQuickSort::Clear() {
  Items.clear();
  Count = 0;
}

bool TQuickSort::Add(const std::string& Name, int32_t Data) {
  if (Count >= kMaxSortItems) {
    return false;
  }
  std::unique_ptr<SortItem> item(new (std::nothrow) SortItem);
  if (!item) {
    return false;
  }
  try {
    item->Name = Name.substr(0, kMaxSortName);
    Items.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Items.back()->Data = Data;
  ++Count;
  return true;
}

void TQuickSort::Sort(uint16_t Left, uint16_t Right, uint8_t Mode) {
  if (Count == 0 || Mode > kByValueDescending) {
    return;
  }
  int left = std::max<int>(Left, 1);
  int right = std::min<int>(Right, Count);
  const bool numeric = Mode >= kByValue;
  auto key = [&](int index) {
    const std::string& name = Items[index - 1]->Name;
    return SortKey{name, numeric ? TextToInt(name) : 0};
  };

  // Hoare partition around the middle entry. The smaller side is sorted by
  // recursion and the larger one by the loop, so the stack stays shallow
  // even for input that makes every partition lopsided; the two sides are
  // disjoint, so the order in which they are sorted does not change the
  // result.
  auto sort_range = [&](auto& self, int lo, int hi) -> void {
    while (lo < hi) {
      const std::string pivot_name = Items[(lo + hi) / 2 - 1]->Name;
      const SortKey pivot{pivot_name, numeric ? TextToInt(pivot_name) : 0};
      int i = lo;
      int j = hi;
      while (i <= j) {
        while (OrdersBefore(key(i), pivot, Mode)) {
          ++i;
        }
        while (OrdersBefore(pivot, key(j), Mode)) {
          --j;
        }
        if (i <= j) {
          std::swap(Items[i - 1], Items[j - 1]);
          ++i;
          --j;
        }
      }
      if (j - lo < hi - i) {
        if (lo < j) {
          self(self, lo, j);
        }
        lo = i;
      } else {
        if (i < hi) {
          self(self, i, hi);
        }
        hi = j;
      }
    }
  };
  sort_range(sort_range, left, right);
}

}  // namespace qide
