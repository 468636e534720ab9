// Writes the screen benchmarks' source and paste for the side-by-side
// script (bench/screen_vs_vim.sh).
//   write_screen_text DIR      DIR/screen.qps and DIR/paste.txt
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/app/screen_text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_screen_text DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::ofstream source(dir + "/screen.qps", std::ios::binary | std::ios::trunc);
  source << qide::bench::ScreenSource();
  std::ofstream paste(dir + "/paste.txt", std::ios::binary | std::ios::trunc);
  paste << qide::bench::PasteText();
  return source.good() && paste.good() ? 0 : 1;
}
