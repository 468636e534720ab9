// What the compile command adds to the compiler's own work: the status box
// and its progress redraws, for sources of growing size. The redraws stay at
// most 20 whatever the size; the counter shows how many there were.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/dialogs/compile_run.h"
#include "app/ide.h"
#include "bench/app/bench_ide.h"
#include "compiler/compile.h"
#include "ui/menu_box.h"

namespace qide {
namespace {

// A program of `bytes` bytes: comment lines around the smallest main block.
std::string programOf(int64_t bytes) {
  const std::string line = "// " + std::string(76, 'c') + "\n";
  std::string text;
  text.reserve(static_cast<size_t>(bytes) + line.size());
  for (int64_t written = 0; written < bytes; written += static_cast<int64_t>(line.size())) {
    text += line;
  }
  text += "begin end.\n";
  return text;
}

void BM_CompilerAlone(benchmark::State& state) {
  const bench::TBenchFile source("prog.qps", programOf(state.range(0)));
  CompileRequest request;
  request.FileName = source.Path();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(Compile(request).Ok);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The compile command's screen work without its final key wait.
void BM_CompilerWithStatusBox(benchmark::State& state) {
  const bench::TBenchFile source("prog.qps", programOf(state.range(0)));
  TOutput screen(false, 80, 25);
  TInput keyboard(-1);
  TIde ide(screen, keyboard);
  uint32_t draws = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    TMenuBox box(screen);
    OpenCompileBox(box);
    TCompileView view(ide);
    CompileRequest request;
    request.FileName = source.Path();
    request.Progress = [&view](CompileStatus& s) {
      if (s.Mode != kStatusFinished) {
        ShowCompileStatus(view, s);
      }
    };
    benchmark::DoNotOptimize(Compile(request).Ok);
    box.Close();
    draws = view.ProgressDraws;
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  state.counters["progress_redraws"] = draws;
}

BENCHMARK(BM_CompilerAlone)->Arg(10 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompilerWithStatusBox)
    ->Arg(10 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
