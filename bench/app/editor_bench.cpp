// The editor's costs: loading the largest file a window takes, beside
// reading the same file with getline; and the bytes sent to the terminal for
// a typed character and for a page down.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/display.h"
#include "app/editor/document.h"
#include "app/editor/editing.h"
#include "app/ide.h"
#include "bench/app/bench_ide.h"

namespace qide {
namespace {

// A file of kMaxLines lines of kMaxLineLength bytes, made once.
std::string largestText() {
  std::string text;
  text.reserve(static_cast<size_t>(kMaxLines) * (kMaxLineLength + 1));
  for (int i = 0; i < kMaxLines; ++i) {
    std::string line = "  x" + std::to_string(i) + " := $FF + #13; 'text' // ";
    line.resize(kMaxLineLength, static_cast<char>('a' + i % 26));
    text += line + '\n';
  }
  return text;
}

const bench::TBenchFile& Largest() {
  static const bench::TBenchFile file("largest.qps", largestText());
  return file;
}

// A screen that counts what it sends (to /dev/null), a keyboard on a pipe
// that nothing writes, and the IDE around them.
struct Terminal : bench::TNullTerminal {
  Terminal() { screen.UseUtf8 = true; }
  TEditWindow& Open(std::vector<std::string> lines) {
    auto w = std::make_unique<TEditWindow>();
    w->Lines = std::move(lines);
    w->LineCount = static_cast<uint16_t>(w->Lines.size());
    w->FileName = "/src/bench.qps";
    ide.Windows[1] = std::move(w);
    ide.WindowCount = ide.CurWindow = 1;
    RedrawCurrent(ide);
    ShowPosition(ide);
    return *ide.Windows[1];
  }
};

void BM_LoadLargestFileIntoWindow(benchmark::State& state) {
  Terminal t;
  TEditWindow w;
  w.FileName = Largest().Path();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (LoadFile(w, t.ide.Settings.TabSpaces) != LoadResult::kOk) {
      state.SkipWithError("the file did not load");
    }
    benchmark::DoNotOptimize(w.Lines.data());
    ClearLines(w);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMaxLines * (kMaxLineLength + 1));
}
BENCHMARK(BM_LoadLargestFileIntoWindow)->Unit(benchmark::kMillisecond);

void BM_GetlineLargestFileIntoVector(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    std::ifstream in(Largest().Path(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMaxLines * (kMaxLineLength + 1));
}
BENCHMARK(BM_GetlineLargestFileIntoVector)->Unit(benchmark::kMillisecond);

// A row of highlighted text as wide as the text area, full of tokens.
std::string CodeRow() {
  std::string row = "  if (count >= $1F) then total := total + #13 + 'x''y' + 3.25; // note";
  row.resize(77, '-');
  return row;
}

void BM_TypingBytesPerCharacter(benchmark::State& state) {
  Terminal t;
  TEditWindow& w = t.Open(std::vector<std::string>(40, CodeRow()));
  t.ide.Settings.SyntaxHighlight = state.range(0) != 0;
  w.CurLine = 10;
  w.CurRow = 10;
  w.CurX = 20;
  ShowPosition(t.ide);
  // Drawing changes the image; the terminal is sent the difference when the
  // screen is brought up to date, as the IDE does before it waits for a key.
  t.screen.UpdateScreen();
  uint64_t typed = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const uint64_t before = t.screen.BytesWritten;
    InsertChar(t.ide, 'q');
    ShowPosition(t.ide);
    t.screen.UpdateScreen();
    bytes += t.screen.BytesWritten - before;
    ++typed;
    // Not counted: the character goes again, so every row stays the same.
    state.PauseTiming();
    BackspaceKey(t.ide);
    ShowPosition(t.ide);
    t.screen.UpdateScreen();
    state.ResumeTiming();
  }
  state.counters["bytes_per_char"] = static_cast<double>(bytes) / static_cast<double>(typed);
}
BENCHMARK(BM_TypingBytesPerCharacter)->Arg(1)->Arg(0);

void BM_PageDownBytes(benchmark::State& state) {
  Terminal t;
  std::vector<std::string> lines;
  lines.reserve(kMaxLines);
  for (int i = 0; i < kMaxLines; ++i) {
    lines.push_back(CodeRow());
  }
  TEditWindow& w = t.Open(lines);
  uint64_t pages = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (w.CurLine + EditGeometry(t.ide).P() > w.LineCount) {
      state.PauseTiming();
      w.CurLine = 1;
      w.TopLine = 1;
      w.CurRow = 1;
      state.ResumeTiming();
    }
    const uint64_t before = t.screen.BytesWritten;
    PageDown(t.ide);
    ShowPosition(t.ide);
    t.screen.UpdateScreen();
    bytes += t.screen.BytesWritten - before;
    ++pages;
  }
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / static_cast<double>(pages);
}
BENCHMARK(BM_PageDownBytes);

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
