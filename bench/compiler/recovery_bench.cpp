// The check that reports every error, measured on its own corpus: 1000
// typical programs (both syntaxes, 20-200 routines) with 1-5 faults of the
// kinds users make, each in a routine of its own (faulty_program.h).
//
//   BM_RecoveryQuality  counters: recall (faults reported on their line, ±1),
//                       precision (reported errors that belong to a fault),
//                       first_error_same (programs whose first error is the
//                       one-error compile's), and the recall of each kind
//   BM_SyntaxOnly / BM_PlainCompile  the time of a recovering check against
//                       the compile that writes the module, on a valid
//                       program of 200 routines
//
// An error belongs to a fault on its line ±1; a left-out "end" also shows
// where the file ends (the last "end" closes the routine instead of the
// program), and an error on the last two lines belongs to it too.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/compiler/faulty_program.h"
#include "bench/compiler/typical_program.h"
#include "compiler/compile.h"

namespace {

using qide::bench::Fault;
using qide::bench::FaultKind;
using qide::bench::FaultyProgram;

constexpr uint32_t kPrograms = 1000;

qide::CompileResult Check(const std::string& text, bool recover) {
  qide::CompileRequest request;
  request.FileName = "faulty.qps";
  request.FromText = true;
  request.Text = text;
  request.Output = qide::CompileOutput::CheckOnly;
  request.Recover = recover;
  return qide::Compile(request);
}

bool Near(int line, int fault_line) {
  return line >= fault_line - 1 && line <= fault_line + 1;
}

struct Tally {
  int64_t faults = 0;
  int64_t found = 0;
  int64_t reported = 0;
  int64_t belonging = 0;
  int64_t first_same = 0;
  std::array<int64_t, qide::bench::kFaultKinds> kind_faults{};
  std::array<int64_t, qide::bench::kFaultKinds> kind_found{};
};

void Measure(const FaultyProgram& program, Tally& tally) {
  const qide::CompileResult once = Check(program.Text, false);
  const qide::CompileResult all = Check(program.Text, true);
  if (!all.Errors.empty() && !once.Errors.empty()) {
    const qide::CompileFailure& a = once.Error;
    const qide::CompileFailure& b = all.Errors.front();
    if (a.Code == b.Code && a.Message == b.Message && a.At.Line == b.At.Line && a.At.Column == b.At.Column &&
        a.At.File == b.At.File) {
      ++tally.first_same;
    }
  }
  bool missing_end = false;
  for (const Fault& fault : program.Faults) {
    const auto kind = static_cast<size_t>(fault.Kind);
    ++tally.faults;
    ++tally.kind_faults[kind];
    missing_end = missing_end || fault.Kind == FaultKind::MissingEnd;
    for (const qide::CompileFailure& e : all.Errors) {
      if (Near(e.At.Line, fault.Line)) {
        ++tally.found;
        ++tally.kind_found[kind];
        break;
      }
    }
  }
  for (const qide::CompileFailure& e : all.Errors) {
    ++tally.reported;
    bool belongs = missing_end && e.At.Line >= program.Lines - 1;
    for (const Fault& fault : program.Faults) {
      belongs = belongs || Near(e.At.Line, fault.Line);
    }
    tally.belonging += belongs ? 1 : 0;
  }
}

void BM_RecoveryQuality(benchmark::State& state) {
  Tally tally;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    tally = Tally{};
    for (uint32_t n = 0; n < kPrograms; ++n) {
      Measure(qide::bench::MakeFaultyProgram(n), tally);
    }
  }
  const auto ratio = [](int64_t part, int64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
  };
  state.counters["recall"] = ratio(tally.found, tally.faults);
  state.counters["precision"] = ratio(tally.belonging, tally.reported);
  state.counters["first_error_same"] = ratio(tally.first_same, kPrograms);
  state.counters["faults"] = static_cast<double>(tally.faults);
  state.counters["errors"] = static_cast<double>(tally.reported);
  for (int k = 0; k < qide::bench::kFaultKinds; ++k) {
    std::string name = "recall " + std::string(qide::bench::FaultKindName(static_cast<FaultKind>(k)));
    state.counters[name] =
        ratio(tally.kind_found[static_cast<size_t>(k)], tally.kind_faults[static_cast<size_t>(k)]);
  }
}
BENCHMARK(BM_RecoveryQuality)->Iterations(1)->Unit(benchmark::kMillisecond);

// The program as a file in a private directory, for the compile that
// writes its module beside it.
class ProgramFile {
 public:
  explicit ProgramFile(qide::bench::ProgramSyntax syntax) {
    const char* base = std::getenv("TMPDIR");
    dir_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qide-bench-XXXXXX";
    if (::mkdtemp(dir_.data()) == nullptr) {
      std::abort();
    }
    text_ = qide::bench::TypicalProgram(200, syntax);
    path_ = dir_ + "/typical.qps";
    FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(text_.data(), 1, text_.size(), f);
    std::fclose(f);
  }
  ~ProgramFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;
  const std::string& Path() const { return path_; }
  size_t Size() const { return text_.size(); }

 private:
  std::string dir_;
  std::string path_;
  std::string text_;
};

qide::bench::ProgramSyntax SyntaxOf(const benchmark::State& state) {
  return state.range(0) == 0 ? qide::bench::ProgramSyntax::Pascal : qide::bench::ProgramSyntax::Iplc;
}

// qplc --syntax-only: read from the file, checked with recovery, nothing written.
void BM_SyntaxOnly(benchmark::State& state) {
  const ProgramFile file(SyntaxOf(state));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    qide::CompileRequest request;
    request.FileName = file.Path();
    request.Output = qide::CompileOutput::CheckOnly;
    request.Recover = true;
    const qide::CompileResult result = qide::Compile(request);
    if (!result.Ok) {
      state.SkipWithError("the typical program did not compile");
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.Size()));
}
BENCHMARK(BM_SyntaxOnly)->Arg(0)->Arg(1)->ArgName("iplc")->Unit(benchmark::kMicrosecond);

// Plain qplc: the same file compiled, its module written.
void BM_PlainCompile(benchmark::State& state) {
  const ProgramFile file(SyntaxOf(state));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    qide::CompileRequest request;
    request.FileName = file.Path();
    const qide::CompileResult result = qide::Compile(request);
    if (!result.ModuleWritten) {
      state.SkipWithError("the typical program did not compile");
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.Size()));
}
BENCHMARK(BM_PlainCompile)->Arg(0)->Arg(1)->ArgName("iplc")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
