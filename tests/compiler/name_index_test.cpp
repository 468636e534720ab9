// The name index must answer exactly as a search of the identifier table from
// entry 1 upwards would, through every sequence of declarations and block ends.

#include "compiler/name_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "compiler/engine.h"
#include "compiler/symbols.h"
#include "support/strings.h"

namespace qide::testing {
namespace {

int LinearFind(const std::vector<std::string>& table, std::string_view name) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (SameName(table[i], name)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

TEST(NameIndex, AgreesWithALinearSearchThroughPushesAndReleases) {
  NameIndex index;
  std::vector<std::string> table;
  const auto name_of = [&table](uint16_t entry) -> std::string_view { return table[entry - 1]; };
  uint64_t state = 88172645463325252ull;  // xorshift: the same sequence every run
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Few distinct names, in both cases, so that duplicates and long probe
  // chains occur; the table grows to its full size and shrinks again.
  for (int step = 0; step < 20000; ++step) {
    const bool grow = table.size() < 2500 && (table.empty() || next() % 3 != 0);
    if (grow) {
      std::string name = "n" + std::to_string(next() % 700);
      if (next() % 2 == 0) {
        name[0] = 'N';
      }
      table.push_back(name);
      index.Add(name, static_cast<uint16_t>(table.size()));
    } else {
      const size_t keep = table.size() - 1 - next() % std::min<size_t>(table.size(), 40);
      while (table.size() > keep) {
        index.Remove(table.back(), static_cast<uint16_t>(table.size()));
        table.pop_back();
      }
    }
    const std::string probe = "N" + std::to_string(next() % 800);
    ASSERT_EQ(index.Find(probe, name_of), LinearFind(table, probe)) << "step " << step << ": " << probe;
  }
}

TEST(NameIndex, EngineFindsDeclaredAndBuiltinNamesUntilTheirBlockEnds) {
  TParserEngine engine;
  const int builtins = static_cast<int>(engine.IdentTable.size());
  ASSERT_GT(builtins, 0);
  for (int entry = 1; entry <= builtins; ++entry) {
    std::string name = engine.IdentAt(entry).Name;
    for (char& c : name) {
      c = UpperChar(c);
    }
    std::vector<std::string> names;
    for (const IdentEntry& e : engine.IdentTable) {
      names.push_back(e.Name);
    }
    ASSERT_EQ(engine.FindIdent(name), LinearFind(names, name)) << name;
  }

  const ScopeMark outer = engine.MarkScope();
  ASSERT_NE(engine.NewIdent("Counter"), nullptr);
  EXPECT_EQ(engine.FindIdent("COUNTER"), builtins + 1);
  const ScopeMark inner = engine.MarkScope();
  ASSERT_NE(engine.NewIdent("local_value"), nullptr);
  EXPECT_EQ(engine.FindIdent("Local_Value"), builtins + 2);
  engine.ReleaseScope(inner);
  EXPECT_EQ(engine.FindIdent("local_value"), 0);
  EXPECT_EQ(engine.FindIdent("counter"), builtins + 1);
  engine.ReleaseScope(outer);
  EXPECT_EQ(engine.FindIdent("counter"), 0);
  ASSERT_NE(engine.NewIdent("counter"), nullptr);  // declared again after its block
  EXPECT_EQ(engine.FindIdent("Counter"), builtins + 1);
}

}  // namespace
}  // namespace qide::testing
