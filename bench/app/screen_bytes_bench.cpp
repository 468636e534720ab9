// What the real IDE sends the terminal for the keys of everyday editing, on
// a generated 2000-line highlighted source: bytes, write calls and updates
// for a character typed mid-line, Enter mid-line, a cursor-down that
// scrolls, PgDn and a paste of about 200 KB (2,900 lines) that arrives as
// one burst. The keys go through the keyboard and the main loop as typed
// keys do, and the screen is brought up to date where the keyboard would
// wait, as in the IDE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/windows.h"
#include "app/ide.h"
#include "app/main_loop.h"
#include "app/window_files.h"
#include "bench/app/bench_ide.h"
#include "bench/app/screen_text.h"

namespace qide {
namespace {

const std::string kDown = "\x1b[B";
const std::string kLeft = "\x1b[D";
const std::string kEnd = "\x1b[F";
const std::string kPgDn = "\x1b[6~";
const std::string kAltX = "\x1bx";
constexpr int kMidLineLeft = 12;  // from the line's end
constexpr int kPipeSize = 1 << 20;

// The source in a directory of its own for the run.
const bench::TBenchFile& Source() {
  static const bench::TBenchFile file("screen.qps", bench::ScreenSource());
  return file;
}

struct Cost {
  uint64_t bytes = 0;
  uint64_t writes = 0;
  uint64_t updates = 0;
};

// The IDE on a screen that writes to /dev/null (counting what it writes)
// with its keyboard on a pipe large enough for the whole paste.
class BenchIde {
 public:
  BenchIde(int cols, int rows) : t_(cols, rows) {
    fcntl(t_.fds[1], F_SETPIPE_SZ, kPipeSize);
    t_.screen.UseUtf8 = true;
    t_.ide.StartDir = Source().Dir() + "/";
    // Where the keyboard would wait: the update, and then Alt-X, which ends
    // the main loop once every key fed has been handled.
    t_.keyboard.BeforeWait = [this] {
      ++updates_;
      t_.screen.UpdateScreen();
      send(kAltX);
    };
    DrawDesktop(t_.ide);
    OpenWindow(t_.ide, Source().Path());
    RedrawCurrent(t_.ide);
    Keys("");
  }
  BenchIde(const BenchIde&) = delete;
  BenchIde& operator=(const BenchIde&) = delete;

  // The keys as one burst, handled until the IDE waits for more.
  Cost Keys(const std::string& keys) {
    const uint64_t bytes = t_.screen.BytesWritten;
    const uint64_t writes = t_.screen.WriteCalls;
    updates_ = 0;
    send(keys);
    t_.ide.QuitRequested = false;
    RunMainLoop(t_.ide);
    return {t_.screen.BytesWritten - bytes, t_.screen.WriteCalls - writes, updates_};
  }

  int TextRows() const { return t_.screen.ScreenRows - 3; }

 private:
  void send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(t_.fds[1], bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        std::abort();
      }
      done += static_cast<size_t>(n);
    }
  }

  bench::TNullTerminal t_;
  uint64_t updates_ = 0;
};

std::string repeated(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) {
    keys += key;
  }
  return keys;
}

// The cursor in the middle of the text area, a little left of the end of
// its line.
std::string toMidLine(const BenchIde& ide) {
  return repeated(kDown, ide.TextRows() / 2) + kEnd + repeated(kLeft, kMidLineLeft);
}

std::string pastedKeys() {
  std::string keys = bench::PasteText();
  for (char& c : keys) {
    if (c == '\n') {
      c = '\r';  // a terminal sends a pasted line end as Enter
    }
  }
  return keys;
}

struct Scenario {
  const char* name;
  std::string (*prepare)(const BenchIde&);
  std::string (*key)();
  int iterations;
};

const Scenario kScenarios[] = {
    {"char_mid_line", toMidLine, [] { return std::string("q"); }, 50},
    {"enter_mid_line", toMidLine, [] { return std::string("\r"); }, 50},
    {"down_that_scrolls", [](const BenchIde& ide) { return repeated(kDown, ide.TextRows() - 1); },
     [] { return kDown; }, 50},
    {"page_down", [](const BenchIde&) { return std::string(); }, [] { return kPgDn; }, 50},
    {"paste_200k", [](const BenchIde& ide) { return repeated(kDown, ide.TextRows() / 2); }, pastedKeys, 3},
};

void measure(benchmark::State& state, const Scenario& scenario, int cols, int rows) {
  const std::string key = scenario.key();
  Cost total;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    state.PauseTiming();
    BenchIde ide(cols, rows);
    // A change made and taken back first: the window counts as changed, as
    // it does while one types, so the status line's mark of that is not
    // part of the key.
    ide.Keys("x\b");
    ide.Keys(scenario.prepare(ide));
    state.ResumeTiming();
    const Cost c = ide.Keys(key);
    total.bytes += c.bytes;
    total.writes += c.writes;
    total.updates += c.updates;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(total.bytes) / n;
  state.counters["writes"] = static_cast<double>(total.writes) / n;
  state.counters["updates"] = static_cast<double>(total.updates) / n;
}

}  // namespace
}  // namespace qide

int main(int argc, char** argv) {
  const std::pair<int, int> sizes[] = {{80, 25}, {160, 60}};
  for (const auto& [cols, rows] : sizes) {
    for (const qide::Scenario& s : qide::kScenarios) {
      const std::string name =
          std::string("ScreenBytes/") + s.name + "/" + std::to_string(cols) + "x" + std::to_string(rows);
      benchmark::RegisterBenchmark(
          name.c_str(),
          [&s, cols = cols, rows = rows](benchmark::State& state) { qide::measure(state, s, cols, rows); })
          ->Iterations(s.iterations)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
