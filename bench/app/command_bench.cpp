// What the command table and the undo history add to an edit: a typed
// character and an Enter run through the table (with their changes
// recorded for undo) beside the same editing call made directly, on the
// largest document a window takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/editor/editing.h"
#include "app/ide.h"
#include "bench/app/bench_ide.h"
#include "term/keys.h"

namespace qide {
namespace {

// An IDE drawing to /dev/null with one window of kMaxLines lines; the
// cursor in the middle of the document.
struct Editor : bench::TNullTerminal {
  Editor() {
    auto w = std::make_unique<TEditWindow>();
    w->Lines.assign(kMaxLines - 1, std::string(60, 'x'));
    w->LineCount = static_cast<uint16_t>(w->Lines.size());
    w->CurLine = kMaxLines / 2;
    w->TopLine = static_cast<int16_t>(w->CurLine);
    ide.Windows[1] = std::move(w);
    ide.WindowCount = ide.CurWindow = 1;
    RedrawCurrent(ide);
  }
  TEditWindow& W() { return *ide.Windows[1]; }
};

// Arg 0: InsertChar called directly; 1: the character's row of the table.
void BM_TypedCharacter(benchmark::State& state) {
  Editor e;
  const TCommand& row = *CommandForKey(TKey::Kind::kPlain, 'q');
  const bool through_table = state.range(0) != 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (through_table) {
      RunCommand(e.ide, row, 'q');
    } else {
      InsertChar(e.ide, 'q');
    }
    if (e.W().CurrentLine().size() >= kMaxLineLength) {
      state.PauseTiming();
      e.W().CurrentLine().resize(60);
      CursorHome(e.ide);
      e.W().Undo.CloseGroup();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TypedCharacter)->Arg(0)->Arg(1);

// Arg 0: NewLine called directly; 1: Enter's row of the table. Every Enter
// is a step of its own, so the history fills up to its bound and then drops
// its oldest steps as it goes.
void BM_Enter(benchmark::State& state) {
  Editor e;
  const TCommand& row = *CommandForKey(TKey::Kind::kPlain, kKeyEnter);
  const bool through_table = state.range(0) != 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (through_table) {
      RunCommand(e.ide, row, kKeyEnter);
    } else {
      NewLine(e.ide);
    }
    state.PauseTiming();
    if (e.W().LineCount >= kMaxLines) {
      e.W().Lines.resize(kMaxLines - 1);
      e.W().LineCount = static_cast<uint16_t>(e.W().Lines.size());
      e.W().CurLine = kMaxLines / 2;
      e.W().TopLine = static_cast<int16_t>(e.W().CurLine);
      e.W().CurRow = 1;
    }
    state.ResumeTiming();
  }
  state.counters["history_bytes"] = static_cast<double>(e.W().Undo.Bytes());
}
BENCHMARK(BM_Enter)->Arg(0)->Arg(1);

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
