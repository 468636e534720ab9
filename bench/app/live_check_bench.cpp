// The check the IDE makes when typing pauses, as the IDE makes it: from the
// lines of a window holding the largest document (10000 lines of 254
// bytes) to what the check keeps (the error, its mark, the names). And the
// status line's look at the call around the cursor, which runs before
// every key.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/language/live_check.h"
#include "app/language/program_names.h"
#include "app/language/source_words.h"
#include "bench/compiler/typical_program.h"
#include "compiler/compile.h"

namespace qide {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

void BM_CheckWindowOfLargestDocument(benchmark::State& state) {
  const auto kind = static_cast<bench::LargeDocument>(state.range(0));
  TEditWindow w;
  w.FileName = "/nonexistent/largest.qps";
  w.Lines = LinesOf(bench::LargestDocument(kind));
  w.LineCount = static_cast<uint16_t>(w.Lines.size());
  size_t bytes = 0;
  for (const std::string& line : w.Lines) {
    bytes += line.size() + 1;
  }
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    CheckWindowText(w);
    benchmark::DoNotOptimize(w.Check.Symbols.data());
  }
  const int expected = kind == bench::LargeDocument::CodeToTheEnd ? kErrTooLarge : 0;
  if (w.Check.ErrorCode != expected || w.Lines.size() != bench::kLargestLines) {
    state.SkipWithError("the document does not end as it should");
    return;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["names"] = static_cast<double>(w.Check.Symbols.size());
}
BENCHMARK(BM_CheckWindowOfLargestDocument)
    ->ArgName("document")
    ->Arg(static_cast<int>(bench::LargeDocument::ProgramAndNotes))
    ->Arg(static_cast<int>(bench::LargeDocument::CodeToTheEnd))
    ->Arg(static_cast<int>(bench::LargeDocument::Declarations))
    ->Unit(benchmark::kMillisecond);

// A window whose program includes a gigabyte file that is nearly all
// zeros (sparse): the check reads the include only as far as the compile
// does, as qplc would.
void BM_CheckWithAHugeInclude(benchmark::State& state) {
  char pattern[] = "/tmp/qide-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no scratch directory");
    return;
  }
  const std::string dir = pattern;
  const std::string huge = dir + "/sparse.qps";
  {
    std::ofstream out(huge, std::ios::binary);
    out << "procedure p; begin end;\n";
  }
  std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
  TEditWindow w;
  w.FileName = dir + "/prog.qps";
  w.Lines = {"include sparse.qps", "begin", "  p;", "end."};
  w.LineCount = static_cast<uint16_t>(w.Lines.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    CheckWindowText(w);
    benchmark::DoNotOptimize(w.Check.Symbols.data());
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (w.Check.Symbols.empty()) {
    state.SkipWithError("the include's names were not found");
  }
}
BENCHMARK(BM_CheckWithAHugeInclude)->Unit(benchmark::kMillisecond);

// The signature the status line shows for the cursor at the end of a line
// of 254 bytes full of nested calls.
void BM_SignatureAtTheCursor(benchmark::State& state) {
  TEditWindow w;
  std::string line = "  writeln(";
  while (line.size() + 20 < kMaxLineLength) {
    line += "copy(upper(s), 1, ";
  }
  w.Lines = {line};
  std::string signature;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    for (const TWordSpan& call : CallsAround(line, static_cast<int>(line.size()) + 1)) {
      signature = RoutineSignatureOf(w, call.In(line));
      if (!signature.empty()) {
        break;
      }
    }
    benchmark::DoNotOptimize(signature.data());
  }
  if (signature != "copy(string, longint, longint): string") {
    state.SkipWithError("the wrong signature");
  }
}
BENCHMARK(BM_SignatureAtTheCursor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
