// The symbol tables' parts: the type table, the name index and array
// sizes. How programs meet the tables is in tables_test.cpp.

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/symbols.h"

namespace qide::testing {
namespace {

TEST(TypeTable, LettersAndSizes) {
  EXPECT_EQ(TypeLetter(kTypeNone), ' ');
  EXPECT_EQ(TypeLetter(kTypeCardinal), 'a');
  EXPECT_EQ(TypeLetter(kTypeRecord), 'x');
  EXPECT_EQ(TypeLetter(13), ' ');
  EXPECT_EQ(TypeLetter(-1), ' ');
  EXPECT_EQ(LetterType('S'), kTypeString);
  EXPECT_EQ(LetterType('s'), kTypeString);
  EXPECT_EQ(LetterType('o'), kTypeBoolean);
  EXPECT_EQ(LetterType('*'), kTypeNone);
  EXPECT_EQ(LetterType('q'), kTypeNone);
  EXPECT_EQ(TypeSize(kTypeString), 256);
  EXPECT_EQ(TypeSize(kTypeFile), 588);
  EXPECT_EQ(TypeSize(kTypeRecord), 0);
  EXPECT_EQ(TypeSize(40), 0);
  for (int c = 0; c < 256; ++c) {  // every byte as the type table answers it
    const QplTypeRow* row = FindQplTypeByLetter(static_cast<char>(c));
    EXPECT_EQ(LetterType(static_cast<char>(c)), row != nullptr ? row->Code : kTypeNone) << "byte " << c;
  }
}

// The name index against a plain model: names that differ only in case,
// names entered again (a USES variable beside a program's), a table that
// grows, and names removed in any order, so that runs of slots lose members
// from their middle.
TEST(NameIndex, AgreesWithAModelThroughAddsAndRemovals) {
  NameIndex index;
  std::deque<std::string> texts;                  // the names entered: they stay in place
  std::map<std::string, std::vector<int>> model;  // lower-case name -> its numbers, ascending
  const auto check_all = [&] {
    for (int n = 0; n < 1200; ++n) {
      const std::string name = "v" + std::to_string(n);
      const auto found = model.find(name);
      const int first = found == model.end() ? 0 : found->second.front();
      ASSERT_EQ(index.First(name), first) << "name " << name;
      ASSERT_EQ(index.First("V" + std::to_string(n)), first) << "name " << name;
    }
  };
  uint32_t random = 12345;
  const auto next = [&random](uint32_t n) {
    random = random * 1103515245u + 12345u;
    return (random >> 8) % n;
  };
  int number = 0;
  for (int round = 0; round < 6; ++round) {
    for (int added = 0; added < 1500; ++added) {
      const int n = static_cast<int>(next(1200));
      texts.push_back((next(4) == 0 ? "V" : "v") + std::to_string(n));
      index.Add(texts.back(), ++number);
      model["v" + std::to_string(n)].push_back(number);
    }
    check_all();
    while (model.size() > 50) {
      auto victim = std::next(model.begin(), static_cast<long>(next(static_cast<uint32_t>(model.size()))));
      index.Remove(victim->second.back());  // the last number of its name
      victim->second.pop_back();
      if (victim->second.empty()) {
        model.erase(victim);
      }
      if (model.size() % 64 == 0) {
        check_all();
      }
    }
    check_all();
  }
}

TEST(ArraySizeTest, SizesPastThirtyTwoBitsSaturateInsteadOfWrapping) {
  DeclGroup g;
  g.Size = 256;
  g.Dims = 1;
  g.Low[0] = 1;
  g.High[0] = (1 << 24) + 1;  // 256 * (2^24 + 1) = 2^32 + 256, which would wrap to 256
  EXPECT_EQ(ArraySize(g), std::numeric_limits<int32_t>::max());
  g.Size = 2;
  g.Dims = 2;
  g.Low = {-5, 1, 0};
  g.High = {5, 3, 0};
  EXPECT_EQ(ArraySize(g), 2 * 11 * 3);
}

}  // namespace
}  // namespace qide::testing
