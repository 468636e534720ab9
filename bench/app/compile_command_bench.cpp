// What the compile command adds to the compiler's own work: the status box
// and its progress redraws, for sources of growing size. The redraws stay at
// most 20 whatever the size; the counter shows how many there were.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialogs/compile_run.h"
#include "app/ide.h"
#include "compiler/compile.h"
#include "ui/menu_box.h"

namespace qide {
namespace {

// A program of `bytes` bytes: comment lines around the smallest main block.
class Source {
 public:
  explicit Source(int64_t bytes) {
    std::string templ = (std::filesystem::temp_directory_path() / "qide-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) {
      std::abort();
    }
    dir_ = templ;
    path_ = dir_ + "/prog.qps";
    std::ofstream out(path_, std::ios::binary);
    const std::string line = "// " + std::string(76, 'c') + "\n";
    for (int64_t written = 0; written < bytes; written += static_cast<int64_t>(line.size())) {
      out << line;
    }
    out << "begin end.\n";
  }
  ~Source() { std::filesystem::remove_all(dir_); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string dir_;
  std::string path_;
};

void BM_CompilerAlone(benchmark::State& state) {
  const Source source(state.range(0));
  CompileRequest request;
  request.FileName = source.Path();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    benchmark::DoNotOptimize(Compile(request).Ok);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The compile command's screen work without its final key wait.
void BM_CompilerWithStatusBox(benchmark::State& state) {
  const Source source(state.range(0));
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
