// The whole IDE in-process on a real terminal emulator: a long random (but
// seeded) sequence of keys goes in, and after every update the emulator's
// screen, fed with nothing but what the IDE wrote, must show the IDE's own
// image, text and colours, with the cursor in its place. Keys arrive a few
// at a time, as typing ahead or a paste does, so updates that cover several
// keys are checked as well; now and then the terminal changes size, in the
// editor or in whatever menu or dialog the keys have opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/windows.h"
#include "app/ide.h"
#include "app/main_loop.h"
#include "app/window_files.h"
#include "support/scratch_dir.h"
#include "term/fd_helpers.h"
#include "term/terminal_emulator.h"

namespace qide {
namespace {

using testing::Drain;
using testing::ScreenDifference;
using testing::TerminalEmulator;

// A small generator of its own, so that a run is the same on every system.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint64_t state_;
};

// Keys as a terminal sends them, with how often each is pressed.
struct KeyChoice {
  const char* bytes;
  int weight;
};

constexpr KeyChoice kKeys[] = {
    {"\r", 60},
    {"\b", 40},
    {"\x1b[3~", 25},
    {"\t", 10},
    {"\x1b[A", 40},
    {"\x1b[B", 60},
    {"\x1b[C", 40},
    {"\x1b[D", 30},
    {"\x1b[H", 15},
    {"\x1b[F", 15},
    {"\x1b[5~", 15},
    {"\x1b[6~", 20},
    {"\x0b", 15},
    {"\x15", 12},
    {"\x19", 15},
    {"\x1b", 12},
    {"\x1bOR", 3},
    {"\x1b[20~", 3},
    {"\x1bOQ", 2},
    {"\0331", 3},
    {"\0332", 2},
    {"\x1bOS", 1},
    // Word moves, the ends of the text, word deletion, moving and
    // duplicating lines, overwrite mode.
    {"\x1b[1;5C", 10},
    {"\x1b[1;5D", 10},
    {"\x1b[1;5H", 2},
    {"\x1b[1;5F", 2},
    {"\x17", 6},
    {"\x1b[3;5~", 5},
    {"\x1b[1;3A", 5},
    {"\x1b[1;3B", 5},
    {"\x04", 4},
    {"\x1b[2~", 3},
    // Selection and the clipboard: Shift with the arrows and End, Shift-Tab,
    // Ctrl-A, Ctrl-C, Ctrl-X, Ctrl-V.
    {"\x1b[1;2C", 15},
    {"\x1b[1;2B", 10},
    {"\x1b[1;2D", 8},
    {"\x1b[1;2A", 6},
    {"\x1b[1;2F", 4},
    {"\x1b[Z", 4},
    {"\x01", 4},
    {"\x03", 5},
    {"\x18", 5},
    {"\x16", 6},
};
// Mouse reports (press, drag, release, and twice a press for a double
// click) at any cell of the largest screen and beyond it.
constexpr int kMouseWeight = 40;
constexpr int kMouseCols = 170;
constexpr int kMouseRows = 65;
constexpr int kTypedWeight = 400;  // printable characters, spread over kTyped
constexpr const char* kTyped = "abcxyzABC 0123456789:=+-*/;,.()'#$_ \xB3\xC4\xDB\xE9";

const char* const kEscape = "\x1b";

std::string RandomMouseReport(Random& random) {
  const std::string cell =
      ";" + std::to_string(1 + random.Below(kMouseCols)) + ";" + std::to_string(1 + random.Below(kMouseRows));
  switch (random.Below(4)) {
    case 0:
      return "\x1b[<0" + cell + "M";
    case 1:
      return "\x1b[<32" + cell + "M";
    case 2:
      return "\x1b[<0" + cell + "m";
    default:
      return "\x1b[<0" + cell + "M\x1b[<0" + cell + "m\x1b[<0" + cell + "M";
  }
}

// The next key of the sequence.
std::string RandomKey(Random& random) {
  int total = kTypedWeight + kMouseWeight;
  for (const KeyChoice& k : kKeys) {
    total += k.weight;
  }
  int pick = random.Below(total);
  if (pick < kMouseWeight) {
    return RandomMouseReport(random);
  }
  pick -= kMouseWeight;
  if (pick < kTypedWeight) {
    const std::string typed = kTyped;
    return std::string(1, typed[static_cast<size_t>(random.Below(static_cast<int>(typed.size())))]);
  }
  pick -= kTypedWeight;
  for (const KeyChoice& k : kKeys) {
    if (pick < k.weight) {
      return k.bytes;
    }
    pick -= k.weight;
  }
  return "x";
}

// A source of every kind of row the editor draws: tokens of each class,
// indented lines, lines longer than the screen, control bytes and code page
// 437 characters.
std::string GeneratedSource(Random& random, int lines) {
  static const char* const kRows[] = {
      "program replay;",
      "var count: integer; name: string[20];",
      "  if (count >= $1F) then total := total + #13 + 'it''s' + 3.25; // note",
      "begin",
      "    writeln('a string that runs on');",
      "end;",
      "",
      "  \x01\x02 control \x1b[6n bytes \x7f and \xB0\xB1\xB2 shades",
      "{ a block } // comment with 'quote",
      "      deeply(indented, call);",
  };
  constexpr int kLongEvery = 15;  // rows longer than any screen, to scroll sideways
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (random.Below(kLongEvery) == 0) {
      text += "  writeln('" + std::string(static_cast<size_t>(150 + random.Below(80)), 'w') + "'); // long";
    } else {
      text += kRows[random.Below(static_cast<int>(std::size(kRows)))];
    }
    text += '\n';
  }
  return text;
}

// Bytes as they can be read in a report: ESC, ^X for other control bytes.
std::string Printable(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\x1b') {
      shown += "ESC";
    } else if (static_cast<unsigned char>(c) < ' ') {
      shown += "^" + std::string(1, static_cast<char>(c + '@'));
    } else {
      shown += c;
    }
  }
  return shown;
}

struct TermSize {
  int cols;
  int rows;
};

// One step of a replay: keys that arrive together, or a change of the
// terminal's size (the terminal takes it, then the IDE learns of it).
struct ReplayStep {
  std::string keys;
  std::optional<TermSize> size;
};

// What the terminal is resized to now and then: larger, smaller, beyond the
// largest screen, tiny.
constexpr TermSize kResizes[] = {{80, 25}, {132, 43}, {40, 12}, {160, 60}, {200, 80},
                                 {20, 6},  {100, 30}, {61, 19}, {90, 50}};
constexpr int kKeysBetweenResizes = 120;  // on average

const std::string kResizedKey("\0\xF2", 2);

std::vector<ReplayStep> RandomSteps(Random& random, int keys) {
  std::vector<ReplayStep> steps;
  while (keys > 0) {
    if (random.Below(kKeysBetweenResizes / 2) == 0) {
      const TermSize size = kResizes[random.Below(static_cast<int>(std::size(kResizes)))];
      steps.push_back({kResizedKey, size});
    }
    ReplayStep step;
    const int together = 1 + random.Below(4);
    for (int i = 0; i < together && keys > 0; ++i, --keys) {
      const std::string key = RandomKey(random);
      step.keys += key;
      // A lone Escape is only one when nothing follows it at once.
      if (key == kEscape) {
        break;
      }
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

class Replay {
 public:
  Replay(TermSize size, const std::string& dir)
      : out_fds_(makePipe(true)),
        key_fds_(makePipe(false)),
        screen_(true, size.cols, size.rows, out_fds_[1]),
        keyboard_(key_fds_[0]),
        ide_(screen_, keyboard_),
        terminal_(size.cols, size.rows) {
    screen_.UseUtf8 = true;
    ide_.StartDir = dir + "/";
    ide_.TerminalSize = [this] { return TTerminalSize{terminal_.Cols(), terminal_.Rows()}; };
    // The board program is not there: Run reports that it cannot start it.
    ide_.Settings.RootPath = dir + "/";
    // Keys come in bursts; each pause between them checks the text at once.
    ide_.LiveCheckPauseMs = 0;
    keyboard_.BeforeWait = [this] { afterUpdate(); };
  }
  ~Replay() {
    for (int fd : {out_fds_[0], out_fds_[1], key_fds_[0], key_fds_[1]}) {
      close(fd);
    }
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // Runs the steps from the editor on `file`; the differences found, at most
  // a few.
  std::vector<std::string> Run(const std::string& file, std::vector<ReplayStep> steps) {
    steps_ = std::move(steps);
    DrawDesktop(ide_);
    OpenWindow(ide_, file);
    if (ide_.WindowCount != 1) {
      return {"the source did not open"};
    }
    RedrawCurrent(ide_);
    // The main loop ends when a key asks to quit; a quit among the random
    // keys (File/Exit) just starts it again.
    while (!finished_) {
      ide_.QuitRequested = false;
      RunMainLoop(ide_);
    }
    return failures_;
  }

 private:
  static constexpr int kMaxFailures = 3;
  static constexpr int kMaxWindUpSteps = 200;

  static std::array<int, 2> makePipe(bool big) {
    std::array<int, 2> fds{-1, -1};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
      std::abort();
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    if (big) {
      fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    }
    return fds;
  }

  void send(const std::string& bytes) {
    if (write(key_fds_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
  }

  // The keyboard is about to wait: the screen is brought up to date, the
  // emulator reads what was written, and the next keys go in.
  void afterUpdate() {
    screen_.UpdateScreen();
    const std::string written = Drain(out_fds_[0]);
    terminal_.Feed(written);
    const std::string difference = ScreenDifference(screen_, terminal_);
    if (!difference.empty() && failures_.size() < kMaxFailures) {
      failures_.push_back("after step " + std::to_string(next_) + " (keys \"" + Printable(lastKeys()) +
                          "\"), which wrote \"" + Printable(written) + "\":\n" + difference);
    }
    if (next_ < steps_.size() && failures_.size() < kMaxFailures) {
      const ReplayStep& step = steps_[next_++];
      if (step.size) {
        terminal_.Resize(step.size->cols, step.size->rows);
      }
      send(step.keys);
      return;
    }
    // Out of keys: Escape closes whatever is open, N answers a question
    // that Escape does not (save a changed file?), Alt-X then leaves the
    // main loop.
    finished_ = true;
    if (++wind_up_ > kMaxWindUpSteps) {
      ADD_FAILURE() << "the replay could not leave the IDE";
      std::abort();
    }
    static const char* const kWindUp[] = {kEscape, "n", "\x1bx"};
    send(kWindUp[wind_up_ % std::size(kWindUp)]);
  }

  std::string lastKeys() const {
    if (next_ == 0) {
      return std::string();
    }
    const ReplayStep& step = steps_[next_ - 1];
    return step.size ? "resize to " + std::to_string(step.size->cols) + "x" + std::to_string(step.size->rows)
                     : step.keys;
  }

  std::array<int, 2> out_fds_;
  std::array<int, 2> key_fds_;
  TOutput screen_;
  TInput keyboard_;
  TIde ide_;
  TerminalEmulator terminal_;
  std::vector<ReplayStep> steps_;
  size_t next_ = 0;
  bool finished_ = false;
  int wind_up_ = 0;
  std::vector<std::string> failures_;
};

// The random keys may create files (File/New) and save: they go into a
// directory of the test's own, which is the current one meanwhile.
class ReplayTest : public ::testing::TestWithParam<TermSize> {
 protected:
  ReplayTest() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.Path()); }
  ~ReplayTest() override { std::filesystem::current_path(previous_); }

  qide::testing::ScratchDir dir_;
  std::filesystem::path previous_;
};

constexpr int kKeysPerRun = 1500;
constexpr int kSourceLines = 300;

TEST_P(ReplayTest, TheTerminalShowsTheImageAfterEveryUpdate) {
  const TermSize size = GetParam();
  Random random(static_cast<uint64_t>(size.cols) * 1000 + static_cast<uint64_t>(size.rows));
  const std::string file = dir_.Write("replay.qps", GeneratedSource(random, kSourceLines));
  Replay replay(size, dir_.Path());
  const std::vector<std::string> failures = replay.Run(file, RandomSteps(random, kKeysPerRun));
  for (const std::string& f : failures) {
    ADD_FAILURE() << f;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReplayTest,
                         ::testing::Values(TermSize{80, 25}, TermSize{160, 60}, TermSize{132, 43},
                                           TermSize{40, 12}),
                         [](const ::testing::TestParamInfo<TermSize>& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace qide
