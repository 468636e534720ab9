// TFileBuffer::ReadByte against getc_unlocked over the same 16 MB file, in
// the compiler's pattern: test for the end before every byte.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/file_buffer.h"

namespace {

// A multiple of the 64 KB block written below, so 256 whole blocks give exactly this size, which
// both benchmarks also use for their byte rate.
constexpr std::size_t kFileSize = 16u << 20;
constexpr int32_t kCompilerBufferSize = 16384;

// One file for the whole run, removed at exit.
class SampleFile {
 public:
  // Failures are not reported from here: a file that cannot be created shows up later, when a
  // benchmark fails to open it and skips with an error.
  SampleFile() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qide-bench-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) {
      return;
    }
    std::string block(1u << 16, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) {
      // The phrase is 18 characters long with its line feed, hence the modulus; it must change
      // with the text, or the index would reach the terminating zero or miss the end.
      block[i] = static_cast<char>("begin x := 1; end\n"[i % 18]);
    }
    for (std::size_t done = 0; done < kFileSize; done += block.size()) {
      if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
        break;
      }
    }
    ::close(fd);
  }
  ~SampleFile() { ::unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Built on the first call and destroyed at normal exit, so both benchmarks read the same file and
// its creation is not repeated in each iteration.
const SampleFile& Sample() {
  static const SampleFile file;
  return file;
}

void BM_FileBufferReadByte(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    // A new reader for each iteration starts again at the first byte; opening the file is
    // therefore part of the measured time, as it is for the stdio benchmark.
    qide::TFileBuffer reader(kCompilerBufferSize);
    if (!reader.Open(Sample().Path(), qide::kOpenExisting, 66, 0)) {
      state.SkipWithError("cannot open the sample file");
      return;
    }
    uint64_t sum = 0;
    while (!reader.AtEnd()) {
      sum += reader.ReadByte();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_FileBufferReadByte)->Unit(benchmark::kMillisecond);

void BM_GetcUnlocked(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    std::FILE* file = std::fopen(Sample().Path().c_str(), "rb");
    if (file == nullptr) {
      state.SkipWithError("cannot open the sample file");
      return;
    }
    uint64_t sum = 0;
    // c must be an int: EOF lies outside the range of byte values, and a char could not tell it
    // from a byte of 0xFF.
    for (int c; (c = getc_unlocked(file)) != EOF;) {
      sum += static_cast<uint64_t>(c);
    }
    benchmark::DoNotOptimize(sum);
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_GetcUnlocked)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
