/*
 * Tests fill a sorter through Add, sort a range of 1-based positions in place, and read the
 * entries back through Item or the Names helper. A table of small cases pins the order that each
 * mode number gives, while the other tests cover attached data, range limits, capacity and large
 * inputs. Each test builds its own sorters, so no entries carry over between them.
 */
#include "ui/quick_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qide {
namespace {

std::vector<std::string> Names(const TQuickSort& sorter) {
  std::vector<std::string> names;
  for (uint16_t i = 1; i <= sorter.Count; ++i) {
    names.push_back(sorter.Item(i).Name);
  }
  return names;
}

struct SortCase {
  const char* name;
  std::vector<std::string> input;
  // Handed to Sort as a bare number: 0 and 1 order by bytes, ascending and descending; 2 and 3 do
  // the same by numeric value.
  uint8_t mode;
  std::vector<std::string> expected;
};

TEST(QuickSort, ModesOrderByRawBytesOrByValue) {
  // In the radix case "$10" has to be read as a number above 7; if it counted as 0 like plain
  // text, it would land between "-3" and "5".
  const SortCase cases[] = {
      {"upper case before lower case", {"b", "B", "a"}, 0, {"B", "a", "b"}},
      {"descending", {"b", "B", "a"}, 1, {"b", "a", "B"}},
      {"numbers by value, text counts as 0", {"10", "9", "x"}, 2, {"x", "9", "10"}},
      {"numbers by text", {"10", "9", "x"}, 0, {"10", "9", "x"}},
      {"numbers by value descending", {"9", "x", "10"}, 3, {"10", "9", "x"}},
      {"negative and radix values", {"5", "-3", "$10", " 7 "}, 2, {"-3", "5", " 7 ", "$10"}},
      {"a prefix sorts first", {"abc", "ab", "a"}, 0, {"a", "ab", "abc"}},
      {"bytes above 127 after ASCII", {"\xB3", "z", "A"}, 0, {"A", "z", "\xB3"}},
      {"already sorted", {"a", "b", "c", "d"}, 0, {"a", "b", "c", "d"}},
      {"reversed", {"e", "d", "c", "b", "a"}, 0, {"a", "b", "c", "d", "e"}},
      {"equal keys", {"b", "a", "b", "a"}, 0, {"a", "a", "b", "b"}},
      {"single entry", {"only"}, 0, {"only"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TQuickSort sorter;
    for (const auto& n : c.input) {
      ASSERT_TRUE(sorter.Add(n, 0));
    }
    sorter.Sort(1, sorter.Count, c.mode);
    EXPECT_EQ(Names(sorter), c.expected);
  }
}

TEST(QuickSort, DataTravelsWithItsName) {
  TQuickSort sorter;
  sorter.Add("c", 3);
  sorter.Add("a", 1);
  sorter.Add("b", 2);
  sorter.Sort(1, 3, TQuickSort::kByName);
  for (uint16_t i = 1; i <= 3; ++i) {
    // Each Data value is the position its name must reach (a=1, b=2, c=3), so this fails if a swap
    // moves names without their data.
    EXPECT_EQ(sorter.Item(i).Data, i);
  }
}

TEST(QuickSort, SortsOnlyTheRangeGivenAndCutsItToCount) {
  TQuickSort sorter;
  for (const char* n : {"d", "c", "b", "a"}) {
    sorter.Add(n, 0);
  }
  // Positions 2 and 3 hold "c" and "b" and trade places; "d" and "a" lie outside the range and
  // stay.
  sorter.Sort(2, 3, TQuickSort::kByName);
  EXPECT_EQ(Names(sorter), (std::vector<std::string>{"d", "b", "c", "a"}));
  // The end 500 is cut to Count, 4, so positions 3 and 4 are sorted.
  sorter.Sort(3, 500, TQuickSort::kByName);
  EXPECT_EQ(Names(sorter), (std::vector<std::string>{"d", "b", "a", "c"}));
  // A start of 0 acts as position 1, which swaps "d" and "b".
  sorter.Sort(0, 2, TQuickSort::kByName);
  EXPECT_EQ(Names(sorter), (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST(QuickSort, NothingToSortAndUnknownModesChangeNothing) {
  TQuickSort empty;
  empty.Sort(1, empty.Count, TQuickSort::kByName);
  empty.Sort(1, 10, TQuickSort::kByName);
  EXPECT_EQ(empty.Count, 0);

  TQuickSort sorter;
  for (const char* n : {"c", "a", "b"}) {
    sorter.Add(n, 0);
  }
  // Modes above 3 must leave the order as it was added.
  sorter.Sort(1, 3, 4);
  sorter.Sort(1, 3, 255);
  EXPECT_EQ(Names(sorter), (std::vector<std::string>{"c", "a", "b"}));
}

TEST(QuickSort, TableHoldsTenThousandEntriesAndRefusesMore) {
  TQuickSort sorter;
  for (int i = 0; i < TQuickSort::kMaxSortItems; ++i) {
    ASSERT_TRUE(sorter.Add(std::to_string(i), i));
  }
  EXPECT_FALSE(sorter.Add("one too many", 0));
  EXPECT_EQ(sorter.Count, TQuickSort::kMaxSortItems);
  // Entry i carries Data i, so the largest value, kMaxSortItems - 1, comes first and position i
  // holds kMaxSortItems - i.
  sorter.Sort(1, sorter.Count, TQuickSort::kByValueDescending);
  for (uint16_t i = 1; i <= sorter.Count; ++i) {
    ASSERT_EQ(sorter.Item(i).Data, TQuickSort::kMaxSortItems - i);
  }
  sorter.Clear();
  EXPECT_EQ(sorter.Count, 0);
  EXPECT_TRUE(sorter.Add("again", 0));
}

TEST(QuickSort, LargeInputsOfEveryShapeEndSorted) {
  constexpr int n = TQuickSort::kMaxSortItems;
  // Adding 100000 keeps the numbers at six digits, so byte order and numeric order agree.
  const std::vector<std::pair<const char*, std::function<std::string(int)>>> shapes = {
      {"ascending", [](int i) { return std::to_string(100000 + i); }},
      {"descending", [](int i) { return std::to_string(100000 + n - i); }},
      {"all equal", [](int) { return std::string("same"); }},
      {"two values", [](int i) { return std::string(i % 2 ? "b" : "a"); }},
      {"organ pipe", [](int i) { return std::to_string(100000 + std::min(i, n - i)); }},
  };
  for (const auto& [name, make] : shapes) {
    SCOPED_TRACE(name);
    TQuickSort sorter;
    for (int i = 0; i < n; ++i) {
      sorter.Add(make(i), i);
    }
    sorter.Sort(1, sorter.Count, TQuickSort::kByName);
    const auto names = Names(sorter);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Lost entries could still leave a sorted list, so the size is checked too.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(n));
  }
}

TEST(QuickSort, NamesAreCutTo160Bytes) {
  TQuickSort sorter;
  sorter.Add(std::string(200, 'x'), 0);
  EXPECT_EQ(sorter.Item(1).Name, std::string(160, 'x'));
}

}  // namespace
}  // namespace qide
