// A whole compile of the typical program (200 routines, about 70 KB), in
// both syntaxes: source bytes per second and, where the system lets a
// program count its own instructions, instructions per source byte. The
// figure for the whole qplc process comes from callgrind_qplc.sh.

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

}  // namespace

BENCHMARK_MAIN();
