// The whole text selected, cut, pasted back and both undone, on the largest
// document a window takes, and a copy of a 1 MiB selection to the terminal's
// clipboard: the time of the commands and the bytes the screen then sends.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/ide.h"
#include "bench/app/bench_ide.h"
#include "term/keys.h"

namespace qide {
namespace {

constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlV = 22;
constexpr uint8_t kCtrlX = 24;
constexpr uint8_t kCtrlZ = 26;

struct Editor : bench::TNullTerminal {
  Editor(int line_count, size_t length) {
    auto w = std::make_unique<TEditWindow>();
    for (int i = 0; i < line_count; ++i) {
      w->Lines.push_back("  writeln('line " + std::to_string(i) + "');" + std::string(length, ' ') + "// x");
      w->Lines.back().resize(length, 'x');
    }
    w->LineCount = static_cast<uint16_t>(w->Lines.size());
    ide.Windows[1] = std::move(w);
    ide.WindowCount = ide.CurWindow = 1;
    RedrawCurrent(ide);
    screen.UpdateScreen();
  }
  // The key's command, then the screen brought up to date, as before the
  // next key is awaited.
  void Key(uint8_t key) {
    RunCommand(ide, *CommandForKey(TKey::Kind::kPlain, key), key);
    UpdateStatusLine(ide);
    ShowPosition(ide);
    screen.UpdateScreen();
  }
};

// Arg: osc52 on (1) or off (0).
void BM_SelectAllCutPasteUndoBoth(benchmark::State& state) {
  Editor e(kMaxLines, 30);
  e.ide.Settings.Osc52 = state.range(0) != 0;
  const std::vector<std::string> text = e.ide.Windows[1]->Lines;
  uint64_t bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const uint64_t before = e.screen.BytesWritten;
    for (const uint8_t key : {kCtrlA, kCtrlX, kCtrlV, kCtrlZ, kCtrlZ}) {
      e.Key(key);
    }
    bytes += e.screen.BytesWritten - before;
  }
  if (e.ide.Windows[1]->Lines != text) {
    state.SkipWithError("the text did not come back");
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SelectAllCutPasteUndoBoth)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A selection whose OSC 52 sequence is just under 1 MiB, copied.
void BM_CopyOneMebibyteToOsc52(benchmark::State& state) {
  Editor e(4000, 191);  // 4000 x 192 bytes with the line breaks, 1,024,000 once encoded
  e.Key(kCtrlA);
  uint64_t bytes = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    const uint64_t before = e.screen.BytesWritten;
    e.Key(kCtrlC);
    bytes += e.screen.BytesWritten - before;
  }
  if (!e.ide.StatusNotice.empty()) {
    state.SkipWithError("the copy was too large for OSC 52");
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CopyOneMebibyteToOsc52)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
