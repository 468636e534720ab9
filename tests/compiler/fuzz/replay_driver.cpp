/*
 * Feeds one fuzz target a repeatable series of inputs inside a single process and turns the
 * outcome into an exit status. RunReplay parses the options, loads the seed files into one list,
 * and then runs the seeds, the hostile inputs and the mutations in that order through one lambda.
 * That lambda saves the input and arms a timer before it calls the target, because a crash or hang
 * ends the process with no chance to save afterwards. Mutations depend on the order of the seed
 * list and on one shared random generator, so a change to either changes the inputs a given seed
 * number produces.
 */
#include "tests/compiler/fuzz/replay_driver.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace qide::fuzz {

namespace {

// Handed to alarm(), which counts elapsed time and not processor time, so a heavily loaded machine
// uses up the limit sooner.
constexpr unsigned kInputSeconds = 30;
constexpr long kMaxResidentMb = 2048;  // what libFuzzer allows by default

// xorshift64*: small, fast and the same on every platform.
class Random {
 public:
  // A zero state would stay zero under shifts and xors and yield only zeros, so seed 0 is swapped
  // for a fixed constant.
  explicit Random(uint64_t seed) : state_(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
  // The multiplication scrambles only the returned number; the state itself advances by the shifts
  // alone.
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // A number in [0, n); n > 0.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  // Never zero: the constructor rules it out, and each xorshift step is reversible, so a nonzero
  // state cannot become zero.
  uint64_t state_;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tokens of a libFuzzer dictionary: one "text" per line, with \\, \" and \xNN
// escapes; comments and blank lines skipped.
std::vector<std::string> ReadDictionary(const std::string& path) {
  std::vector<std::string> tokens;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // Taking the first and the last quote skips a name in front, so kw="begin" gives begin, and
    // keeps escaped quotes inside the token. With a single quote on the line both searches find
    // the same place, and close <= open rejects it.
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) {
      continue;
    }
    std::string token;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        ++i;
        // Both hex digits must lie before the closing quote. For \x41 the byte 0x41 is added and i
        // moves to the last digit, which the loop increment then passes.
        if (line[i] == 'x' && i + 2 < close) {
          token += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
          i += 2;
          continue;
        }
      }
      token += line[i];
    }
    if (!token.empty()) {
      tokens.push_back(token);
    }
  }
  return tokens;
}

// Applies one to four random edits, each to the result of the one before. seeds must not be empty,
// since the splice draws an index below its size. Adding or reordering a draw changes every later
// input for the same --seed.
std::string Mutate(const std::string& original, const std::vector<ReplayInput>& seeds,
                   const std::vector<std::string>& dictionary, const ReplayTarget& target, Random& random) {
  const std::string_view kInteresting = target.interesting;
  std::string bytes = original;
  const size_t steps = 1 + random.Below(4);
  for (size_t step = 0; step < steps; ++step) {
    // at may equal the size, so that insertions can append. Cases that need an existing byte clamp
    // it: with 5 bytes, at 5 becomes index 4.
    const size_t at = bytes.empty() ? 0 : random.Below(bytes.size() + 1);
    switch (random.Below(8)) {
      case 0:  // flip one bit
        if (!bytes.empty()) {
          bytes[std::min(at, bytes.size() - 1)] ^= static_cast<char>(1u << random.Below(8));
        }
        break;
      case 1:  // replace a byte
        if (!bytes.empty()) {
          bytes[std::min(at, bytes.size() - 1)] = random.Below(2) == 0
                                                      ? kInteresting[random.Below(kInteresting.size())]
                                                      : static_cast<char>(random.Below(256));
        }
        break;
      case 2:  // insert a byte
        bytes.insert(at, 1,
                     random.Below(2) == 0 ? kInteresting[random.Below(kInteresting.size())]
                                          : static_cast<char>(random.Below(256)));
        break;
      case 3:  // insert a token
        if (!dictionary.empty()) {
          bytes.insert(at, dictionary[random.Below(dictionary.size())]);
        }
        break;
      case 4:  // delete a range
        if (!bytes.empty()) {
          bytes.erase(std::min(at, bytes.size() - 1), 1 + random.Below(16));
        }
        break;
      case 5:  // truncate
        bytes.resize(at);
        break;
      case 6: {  // this input's start, another seed's end
        const std::string& other = seeds[random.Below(seeds.size())].bytes;
        // The check for an empty seed avoids Below(0), a division by zero. Example: at 3 in abcdef
        // with offset 2 in uvwxyz gives abcwxyz.
        bytes = bytes.substr(0, at) + other.substr(other.empty() ? 0 : random.Below(other.size()));
        break;
      }
      default: {  // copy a range elsewhere: repeats constructs, deepens nesting
        if (bytes.empty()) {
          break;
        }
        const size_t from = random.Below(bytes.size());
        // The piece is copied out before the insertion shifts the bytes. Copying the first byte of
        // (x) to position 1 gives ((x).
        const std::string piece = bytes.substr(from, 1 + random.Below(64));
        bytes.insert(random.Below(bytes.size() + 1), piece);
        break;
      }
    }
    // Cut after every step, so growth cannot build up across steps. A seed above the limit still
    // runs whole as a seed; only its mutations are shortened.
    if (bytes.size() > target.max_input_size) {
      bytes.resize(target.max_input_size);
    }
  }
  return bytes;
}

// Runs as a signal handler that may interrupt the target anywhere, even inside malloc, so it uses
// only write and _exit, which are async-signal-safe. _exit also skips the removal of the --keep
// file.
void OnAlarm(int) {
  static constexpr char kMessage[] =
      "fuzz replay: an input ran longer than the limit: the target hangs on it "
      "(the input is in the --keep file)\n";
  (void)!::write(2, kMessage, sizeof kMessage - 1);
  ::_exit(1);
}

struct Options {
  size_t runs = 2000;
  uint64_t seed = 1;
  std::string dictionary;
  std::string keep;
  std::vector<std::string> dirs;
  std::vector<std::string> valid_dirs;
};

// An option given last without its value matches no branch above the final else and is rejected,
// as is an unknown option or an empty argument. At least one directory of either kind is required.
bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--runs" && has_value) {
      options.runs = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && has_value) {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--dict" && has_value) {
      options.dictionary = argv[++i];
    } else if (arg == "--keep" && has_value) {
      options.keep = argv[++i];
    } else if (arg == "--valid" && has_value) {
      options.valid_dirs.emplace_back(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-') {
      options.dirs.emplace_back(arg);
    } else {
      return false;
    }
  }
  return !options.dirs.empty() || !options.valid_dirs.empty();
}

// Reads the regular files directly in dir, not those in subdirectories, and appends them to seeds.
// The sort matters because mutations pick seeds by index.
void ReadSeeds(const std::string& dir, bool valid, std::vector<ReplayInput>& seeds) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());  // the same order on every machine
  for (const auto& path : paths) {
    seeds.push_back({path.string(), ReadFile(path), valid});
  }
}

}  // namespace

std::string Repeat(std::string_view text, size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i) {
    result += text;
  }
  return result;
}

// Returns 2 for bad arguments, 1 when there are no seeds, a valid seed fails or memory passes the
// limit, and 0 otherwise.
int RunReplay(int argc, char** argv, const ReplayTarget& target) {
  const std::string name(target.name);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--seed S] [--dict FILE] [--keep FILE] [--valid DIR]... DIR...\n",
                 argv[0]);
    return 2;
  }
  std::vector<ReplayInput> seeds;
  for (const std::string& dir : options.valid_dirs) {
    ReadSeeds(dir, true, seeds);
  }
  for (const std::string& dir : options.dirs) {
    ReadSeeds(dir, false, seeds);
  }
  // Also protects the later i % seeds.size() and the splice in Mutate from dividing by zero.
  if (seeds.empty()) {
    std::fprintf(stderr, "%s: no seed files in the directories given\n", name.c_str());
    return 1;
  }
  const std::vector<std::string> dictionary =
      options.dictionary.empty() ? std::vector<std::string>{} : ReadDictionary(options.dictionary);
  ::signal(SIGALRM, OnAlarm);

  size_t succeeded = 0;
  size_t failures = 0;
  const auto run = [&](const std::string& bytes) {
    if (!options.keep.empty()) {
      // The temporary stream is closed at the end of this statement, so the bytes have left the
      // program's buffers before the target can crash.
      std::ofstream(options.keep, std::ios::binary | std::ios::trunc) << bytes;
    }
    ::alarm(kInputSeconds);
    const bool ok = target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ::alarm(0);
    succeeded += ok ? 1 : 0;
    return ok;
  };

  for (const ReplayInput& seed : seeds) {
    // run comes first in the condition so that every seed is executed; an ordinary seed that does
    // not succeed is merely left out of the count.
    if (!run(seed.bytes) && seed.valid) {
      std::fprintf(stderr, "%s: the seed %s does not succeed\n", name.c_str(), seed.name.c_str());
      ++failures;
    }
  }
  for (const ReplayInput& input : target.hostile) {
    run(input.bytes);
  }
  Random random(options.seed);
  for (size_t i = 0; i < options.runs; ++i) {
    // Seeds take turns: with 3 seeds, runs 0, 1, 2 and 3 mutate seeds 0, 1, 2 and 0.
    run(Mutate(seeds[i % seeds.size()].bytes, seeds, dictionary, target, random));
  }

  if (!options.keep.empty()) {
    std::filesystem::remove(options.keep);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes. It is the peak of the whole process, loaded seeds and
  // hostile inputs included, so going over the limit does not point to one input.
  const long resident_mb = usage.ru_maxrss / 1024;
  std::printf(
      "%s: %zu seeds, %zu hostile inputs, %zu mutations (seed %llu); %zu succeeded; "
      "peak memory %ld MB\n",
      name.c_str(), seeds.size(), target.hostile.size(), options.runs,
      static_cast<unsigned long long>(options.seed), succeeded, resident_mb);
  if (resident_mb > kMaxResidentMb) {
    std::fprintf(stderr, "%s: memory grew past %ld MB\n", name.c_str(), kMaxResidentMb);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace qide::fuzz
