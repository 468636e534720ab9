// Characters per second through SkipBlanks over a megabyte of typical source:
// indented statements, identifiers, operators, line and block comments.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/source_reader.h"

namespace {

// Cycles through the ten lines until the text reaches size, so it can overshoot by part of a line;
// the 64 spare bytes reserved cover that and the final marker without a reallocation.
std::string TypicalSource(size_t size) {
  static const char* const kLines[] = {
      "  // count the callers of today\n",
      "  for i := 1 to UserCount do\n",
      "  begin\n",
      "    if (Calls[i] > 10) and not Locked then\n",
      "      Total := Total + Calls[i] * 2;\n",
      "    WriteLn('User ' + Int2Str(i) + ': ' + UserName);\n",
      "  end;\n",
      "  (* the rest of the screen is redrawn below *)\n",
      "\tGotoXY(1, 24); ClrEol;\n",
      "  Name := Copy(Line, 1, Pos(' ', Line) - 1);\n",
  };
  std::string text;
  text.reserve(size + 64);
  for (size_t i = 0; text.size() < size; ++i) {
    text += kLines[i % std::size(kLines)];
  }
  text += '\x01';  // a significant character the benchmark stops at
  return text;
}

void BM_SkipBlanks(benchmark::State& state) {
  const std::string text = TypicalSource(1 << 20);
  std::string path = (std::filesystem::temp_directory_path() / "qide-reader-bench-XXXXXX").string();
  // mkstemp writes the unique name over the X's in place, so path must be a mutable string and
  // afterwards holds the real file name.
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reader opens it.
  std::ofstream(path, std::ios::binary) << text;

  qide::SourceReader reader([](qide::CompileStatus&) {});
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    reader.OpenSource(path);
    size_t tokens = 0;
    do {
      reader.SkipBlanks();
      // Stops are counted, including the final one at the marker. The cast below keeps characters
      // from 0x80 upwards from comparing as negative and ending the loop early.
      ++tokens;
    } while (static_cast<unsigned char>(reader.Ch) > 1);  // the sentinel, or 0 on an error
    benchmark::DoNotOptimize(tokens);
    reader.CloseSource();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  std::remove(path.c_str());
}
BENCHMARK(BM_SkipBlanks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
