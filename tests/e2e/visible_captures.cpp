// Reads a log of captures (blocks that start with a line "=== " and a
// name) on standard input and writes each block as its screen looks, so
// that two logs can be compared with diff.
#include <iostream>
#include <string>

#include "e2e/captured_cells.h"

int main() {
  std::string block;
  auto flush = [&block] {
    std::cout << qide::e2e::VisibleScreen(block);
    block.clear();
  };
  for (std::string line; std::getline(std::cin, line);) {
    if (line.rfind("=== ", 0) == 0) {
      flush();
      std::cout << line << '\n';
    } else {
      block += line + '\n';
    }
  }
  flush();
  return 0;
}
