#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "term/input.h"
#include "term/output.h"

namespace qide {
namespace {

constexpr size_t kPasteBytes = 1 << 20;
constexpr uint8_t kShade = 176;
constexpr uint8_t kVertical = 179;

// A pasted megabyte of plain text, fed from a memory file so that the
// measurement is the decoder's and not a pipe's.
void BM_PasteDecode(benchmark::State& state) {
  const int fd = memfd_create("paste", MFD_CLOEXEC);
  std::string text;
  text.reserve(kPasteBytes);
  for (size_t i = 0; i < kPasteBytes; ++i) {
    text += static_cast<char>(i % 80 == 79 ? '\r' : 'a' + i % 26);
  }
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    state.SkipWithError("cannot write the paste file");
    return;
  }
  uint64_t reads = 0;
  uint64_t sum = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    lseek(fd, 0, SEEK_SET);
    TInput keyboard(fd);
    for (size_t i = 0; i < kPasteBytes; ++i) {
      sum += keyboard.NextKey();
    }
    reads += keyboard.ReadCalls;
  }
  benchmark::DoNotOptimize(sum);
  close(fd);
  const double per_256 = static_cast<double>(reads) / static_cast<double>(state.iterations()) /
                         (static_cast<double>(kPasteBytes) / 256.0);
  state.counters["reads_per_256B"] = per_256;
  if (per_256 > 1.0) {
    state.SkipWithError("more than one read per 256 bytes");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPasteBytes));
}
BENCHMARK(BM_PasteDecode)->Unit(benchmark::kMillisecond);

// The desktop as the IDE draws it: every row but the last in light shade,
// then the status line; one DrawText per row.
void DrawDesktop(TOutput& screen) {
  const int cols = screen.ScreenCols;
  const std::string shade(static_cast<size_t>(cols), static_cast<char>(kShade));
  for (int y = 1; y < screen.ScreenRows; ++y) {
    screen.DrawText(1, y, 0x08, shade);
  }
  std::string status = " QIDE v2.0.0 ";
  status += static_cast<char>(kVertical);
  status += std::string(static_cast<size_t>(std::max(cols - 25, 0)), ' ');
  status += static_cast<char>(kVertical);
  status += " ESC/Menu ";
  screen.DrawText(1, screen.ScreenRows, 0x70, status);
}

// Bytes one full repaint of the desktop sends without translation: one per
// cell plus the cursor and colour sequences, which are therefore the
// difference.
double escapeBytesOfRepaint(int cols, int rows, int fd) {
  TOutput plain(true, cols, rows, fd);
  DrawDesktop(plain);
  plain.RepaintAll();
  const uint64_t before = plain.BytesWritten;
  plain.UpdateScreen();
  return static_cast<double>(plain.BytesWritten - before) - cols * rows;
}

// The whole desktop sent again, as after the board program or once the
// terminal's size changed: drawing, then one update of every row.
void BM_DesktopRepaint(benchmark::State& state) {
  const int cols = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const bool utf8 = state.range(2) != 0;
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const double escapes = escapeBytesOfRepaint(cols, rows, null_fd);
  TOutput screen(true, cols, rows, null_fd);
  screen.UseUtf8 = utf8;
  const uint64_t writes0 = screen.WriteCalls;
  const uint64_t bytes0 = screen.BytesWritten;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    DrawDesktop(screen);
    screen.RepaintAll();
    screen.UpdateScreen();
  }
  const double n = static_cast<double>(state.iterations());
  const double writes = static_cast<double>(screen.WriteCalls - writes0) / n;
  const double bytes = static_cast<double>(screen.BytesWritten - bytes0) / n;
  // At most three bytes a cell, plus the sequences.
  const double bound = cols * rows * (utf8 ? 3.0 : 1.0) + escapes;
  state.counters["writes_per_repaint"] = writes;
  state.counters["bytes_per_repaint"] = bytes;
  state.counters["escape_bytes"] = escapes;
  state.counters["byte_bound"] = bound;
  if (writes > 1.0) {
    state.SkipWithError("more than one write per repaint");
  }
  if (bytes > bound) {
    state.SkipWithError("more bytes than the cells and the sequences need");
  }
  close(null_fd);
}
BENCHMARK(BM_DesktopRepaint)
    ->Args({80, 25, 1})
    ->Args({80, 25, 0})
    ->Args({132, 43, 1})
    ->Args({160, 60, 1})
    ->ArgNames({"cols", "rows", "utf8"});

// Putting back a whole screen from a snapshot over a screen that differs in
// every cell: the update is one write.
void BM_RestoreFullScreen(benchmark::State& state) {
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TOutput screen(true, 80, 25, null_fd);
  screen.UseUtf8 = true;
  DrawDesktop(screen);
  ScreenSnapshot desktop;
  screen.SaveRegion(1, 1, 80, 25, desktop);
  for (int y = 1; y <= 25; ++y) {
    screen.DrawText(1, y, 0x1F, std::string(80, static_cast<char>('a' + y % 26)));
  }
  ScreenSnapshot letters;
  screen.SaveRegion(1, 1, 80, 25, letters);
  screen.UpdateScreen();
  const uint64_t writes0 = screen.WriteCalls;
  const uint64_t bytes0 = screen.BytesWritten;
  bool even = false;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    screen.RestoreRegion((even = !even) ? desktop : letters);
    screen.UpdateScreen();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["writes_per_restore"] = static_cast<double>(screen.WriteCalls - writes0) / n;
  state.counters["bytes_per_restore"] = static_cast<double>(screen.BytesWritten - bytes0) / n;
  close(null_fd);
}
BENCHMARK(BM_RestoreFullScreen);

// Typing in the editor: a character inserted into a line of text and the
// column in the status line changed, then one update of the screen.
void BM_TypingUpdate(benchmark::State& state) {
  const int cols = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TOutput screen(true, cols, rows, null_fd);
  screen.UseUtf8 = true;
  DrawDesktop(screen);
  std::string line;
  for (int x = 0; x < cols - 2; ++x) {
    line += static_cast<char>(x % 7 == 6 ? ' ' : 'a' + x % 26);
  }
  for (int y = 2; y < rows - 1; ++y) {
    screen.DrawText(2, y, 0x1E, line.substr(static_cast<size_t>(y % 5)));
  }
  screen.UpdateScreen();
  int col = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    col = col % 40 + 1;
    line.insert(static_cast<size_t>(col), 1, 'x');
    line.pop_back();
    screen.DrawText(2, rows / 2, 0x1E, line);
    screen.DrawText(cols - 10, rows, 0x70, std::to_string(col) + "  ");
    screen.UpdateScreen();
  }
  close(null_fd);
}
BENCHMARK(BM_TypingUpdate)->Args({80, 25})->Args({160, 60})->ArgNames({"cols", "rows"});

}  // namespace
}  // namespace qide

BENCHMARK_MAIN();
