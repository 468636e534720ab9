// A whole compile of the typical program (200 routines, about 70 KB), in
// both syntaxes, and the check the IDE makes of its largest document:
// source bytes per second and, where the system lets a program count its
// own instructions, instructions per source byte. The figure for the whole
// qplc process comes from callgrind_qplc.sh.

#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/compiler/typical_program.h"
#include "compiler/compile.h"

namespace {

// Instructions executed in user space by this thread, through the kernel's
// performance counters; Available() is false where they are not offered.
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.disabled = 1;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  bool Available() const { return fd_ >= 0; }
  void Start() {
    ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
    ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  uint64_t Stop() {
    ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t count = 0;
    if (::read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) {
      return 0;
    }
    return count;
  }

 private:
  int fd_ = -1;
};

void BM_CompileTypicalProgram(benchmark::State& state) {
  const auto syntax =
      state.range(0) == 0 ? qide::bench::ProgramSyntax::Pascal : qide::bench::ProgramSyntax::Iplc;
  const std::string program = qide::bench::TypicalProgram(200, syntax);
  std::string dir = (std::filesystem::temp_directory_path() / "qide-compile-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string source = dir + "/typical.qps";
  std::ofstream(source, std::ios::binary) << program;

  qide::CompileRequest request;
  request.FileName = source;
  InstructionCounter counter;
  uint64_t instructions = 0;
  bool compiled = true;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (counter.Available()) {
      counter.Start();
    }
    compiled = qide::Compile(request).Ok && compiled;
    if (counter.Available()) {
      instructions += counter.Stop();
    }
  }
  std::filesystem::remove_all(dir);
  if (!compiled) {
    state.SkipWithError("the typical program does not compile");
    return;
  }
  const auto bytes = static_cast<double>(program.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(program.size()));
  state.counters["source_bytes"] = bytes;
  if (counter.Available() && state.iterations() > 0) {
    state.counters["instructions_per_byte"] =
        static_cast<double>(instructions) / static_cast<double>(state.iterations()) / bytes;
  }
}
BENCHMARK(BM_CompileTypicalProgram)->ArgName("iplc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The check the IDE makes while the user pauses typing, of the largest
// document it holds: from memory, no module, the program's names kept.
void BM_CheckLargestDocument(benchmark::State& state) {
  const auto kind = static_cast<qide::bench::LargeDocument>(state.range(0));
  const std::string text = qide::bench::LargestDocument(kind);
  qide::CompileRequest request;
  request.FileName = "largest.qps";
  request.FromText = true;
  request.Text = text;
  request.Output = qide::CompileOutput::CheckOnly;
  request.WantSymbols = true;
  InstructionCounter counter;
  uint64_t instructions = 0;
  int code = -1;
  size_t names = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (counter.Available()) {
      counter.Start();
    }
    const qide::CompileResult result = qide::Compile(request);
    if (counter.Available()) {
      instructions += counter.Stop();
    }
    code = result.Error.Code;
    names = result.Symbols.size();
  }
  const int expected = kind == qide::bench::LargeDocument::CodeToTheEnd ? qide::kErrTooLarge : 0;
  if (code != expected) {
    state.SkipWithError("the document does not end as it should");
    return;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["error"] = code;
  state.counters["names"] = static_cast<double>(names);
  if (counter.Available() && state.iterations() > 0) {
    state.counters["instructions_per_byte"] = static_cast<double>(instructions) /
                                              static_cast<double>(state.iterations()) /
                                              static_cast<double>(text.size());
  }
}
BENCHMARK(BM_CheckLargestDocument)
    ->ArgName("document")
    ->Arg(static_cast<int>(qide::bench::LargeDocument::ProgramAndNotes))
    ->Arg(static_cast<int>(qide::bench::LargeDocument::CodeToTheEnd))
    ->Arg(static_cast<int>(qide::bench::LargeDocument::Declarations))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
