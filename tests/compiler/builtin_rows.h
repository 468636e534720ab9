#pragma once

// The independent listing of the built-in tables' reference rows
// (tests/compiler/data/builtin_tables.txt), read row by row.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qide::testing {

struct BuiltinRow {
  std::string Kind;  // routine, variable, module, field
  std::vector<std::string> Fields;
  int Line = 0;  // in the listing
};

inline std::vector<BuiltinRow> ReadBuiltinRows() {
  const std::string path = std::string(QIDE_COMPILER_TEST_DATA) + "/builtin_tables.txt";
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  std::vector<BuiltinRow> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream words(line);
    BuiltinRow row;
    row.Line = number;
    words >> row.Kind;
    for (std::string w; words >> w;) {
      row.Fields.push_back(w);
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace qide::testing
