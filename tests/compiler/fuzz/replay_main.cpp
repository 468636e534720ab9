// The compile fuzz target without libFuzzer: every seed as it is, a few
// generated hostile programs, then a fixed number of pseudo-random mutations
// of the seeds (byte flips, insertions of bytes and of dictionary tokens,
// deletions, truncations, splices of two seeds, copied ranges). The same
// seed always gives the same inputs, so a failure here is reproducible.
//
//   compile_fuzz_replay [--runs N] [--seed S] [--dict FILE] [--keep FILE]
//                       [--valid DIR]... DIR...
//
// Every file of every DIR is a seed; the seeds of a --valid DIR must also
// compile (a corpus of valid programs that stops compiling would leave the
// mutations exploring nothing but the first error). --keep: the input being
// compiled is written there first and removed after the run, so the input
// of a crash or hang is at hand.
// A single input that runs longer than kInputSeconds ends the run with an
// error: the compiler must never hang.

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

#include "tests/compiler/fuzz/compile_fuzz.h"

namespace {

constexpr unsigned kInputSeconds = 30;
constexpr size_t kMaxInputSize = 1 << 16;
constexpr long kMaxResidentMb = 2048;  // what libFuzzer allows by default

struct Input {
  std::string name;
  std::string bytes;
  bool valid = false;  // must compile
};

// xorshift64*: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // A number in [0, n); n > 0.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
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
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) {
      continue;
    }
    std::string token;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        ++i;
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

std::string Repeat(std::string_view text, size_t count) {
  std::string result;
  result.reserve(text.size() * count);
  for (size_t i = 0; i < count; ++i) {
    result += text;
  }
  return result;
}

// Programs built to exhaust something: the stack, a table, a limit.
std::vector<Input> HostileInputs() {
  constexpr size_t kDeep = 100000;
  return {
      {"empty", ""},
      {"parentheses", "var x: integer;\nbegin\n  x := " + std::string(kDeep, '(') + "1" +
                          std::string(kDeep, ')') + "\nend.\n"},
      {"unclosed parentheses", "var x: integer;\nbegin\n  x := " + std::string(kDeep, '(')},
      {"boolean parentheses", "var b: boolean;\nbegin\n  b := " + std::string(kDeep, '(') + "true" +
                                  std::string(kDeep, ')') + "\nend.\n"},
      {"if bodies", "var b: boolean;\nbegin\n" + Repeat("if b then begin\n", kDeep / 10) +
                        Repeat("end\n", kDeep / 10) + "end.\n"},
      {"repeat bodies",
       "begin\n" + Repeat("repeat ", kDeep / 10) + Repeat("until true ", kDeep / 10) + "end.\n"},
      {"calls", "function f(i: integer): integer;\nbegin\nend;\nvar x: integer;\nbegin\n  x := " +
                    Repeat("f(", kDeep / 10) + "1" + std::string(kDeep / 10, ')') + "\nend.\n"},
      {"iplc switches", "{$syntax iplc}\n@ integer n\n{\n" + Repeat("switch n { 1: ", kDeep / 10) + "\n"},
      {"block comments", "begin\n" + Repeat("(*", kDeep) + Repeat("*)", kDeep) + "\nend.\n"},
      {"long line", "begin\n" + std::string(kDeep, 'a') + "\nend.\n"},
      {"long string", "var s: string;\nbegin\n  s := '" + std::string(300, 'x') + "'\nend.\n"},
      {"includes itself", "begin\ninclude main.qps\nend.\n"},
      {"includes a directory", "begin\ninclude .\nend.\n"},
      {"includes the module", "begin\ninclude main.qpx\nend.\n"},
      {"many variables", "var " +
                             [] {
                               std::string names;
                               for (int i = 0; i < 3000; ++i) {
                                 names += "v" + std::to_string(i) + ": integer;\n";
                               }
                               return names;
                             }() +
                             "begin\nend.\n"},
      {"many constants", "const " +
                             [] {
                               std::string names;
                               for (int i = 0; i < 150; ++i) {
                                 names += "c" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
                               }
                               return names;
                             }() +
                             "begin\nend.\n"},
      {"large block",
       "var x: integer;\nbegin\n" + Repeat("  x := x + 12345678 * 87654321 - 1;\n", 4000) + "end.\n"},
  };
}

// Bytes that matter to the reader and the parsers, drawn more often than
// the rest.
constexpr std::string_view kInteresting = "()[]{}'\"$#;:=.,+-*/<>&|!@^%\n\r\t 0123456789abz_";

std::string Mutate(const std::string& original, const std::vector<Input>& seeds,
                   const std::vector<std::string>& dictionary, Random& random) {
  std::string bytes = original;
  const size_t steps = 1 + random.Below(4);
  for (size_t step = 0; step < steps; ++step) {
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
        bytes = bytes.substr(0, at) + other.substr(other.empty() ? 0 : random.Below(other.size()));
        break;
      }
      default: {  // copy a range elsewhere: repeats constructs, deepens nesting
        if (bytes.empty()) {
          break;
        }
        const size_t from = random.Below(bytes.size());
        const std::string piece = bytes.substr(from, 1 + random.Below(64));
        bytes.insert(random.Below(bytes.size() + 1), piece);
        break;
      }
    }
    if (bytes.size() > kMaxInputSize) {
      bytes.resize(kMaxInputSize);
    }
  }
  return bytes;
}

void OnAlarm(int) {
  static constexpr char kMessage[] =
      "compile fuzz replay: an input ran longer than the limit: the compiler hangs on it "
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

void ReadSeeds(const std::string& dir, bool valid, std::vector<Input>& seeds) {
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

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: compile_fuzz_replay [--runs N] [--seed S] [--dict FILE] [--keep FILE] "
                 "[--valid DIR]... DIR...\n");
    return 2;
  }
  std::vector<Input> seeds;
  for (const std::string& dir : options.valid_dirs) {
    ReadSeeds(dir, true, seeds);
  }
  for (const std::string& dir : options.dirs) {
    ReadSeeds(dir, false, seeds);
  }
  if (seeds.empty()) {
    std::fprintf(stderr, "compile fuzz replay: no seed files in the directories given\n");
    return 1;
  }
  const std::vector<std::string> dictionary =
      options.dictionary.empty() ? std::vector<std::string>{} : ReadDictionary(options.dictionary);
  ::signal(SIGALRM, OnAlarm);

  size_t compiled = 0;
  size_t failures = 0;
  const auto run = [&](const std::string& bytes) {
    if (!options.keep.empty()) {
      std::ofstream(options.keep, std::ios::binary | std::ios::trunc) << bytes;
    }
    ::alarm(kInputSeconds);
    const bool ok = CompileFuzzInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ::alarm(0);
    compiled += ok ? 1 : 0;
    return ok;
  };

  for (const Input& seed : seeds) {
    if (!run(seed.bytes) && seed.valid) {
      std::fprintf(stderr, "compile fuzz replay: the seed %s does not compile\n", seed.name.c_str());
      ++failures;
    }
  }
  for (const Input& input : HostileInputs()) {
    run(input.bytes);
  }
  Random random(options.seed);
  for (size_t i = 0; i < options.runs; ++i) {
    run(Mutate(seeds[i % seeds.size()].bytes, seeds, dictionary, random));
  }

  if (!options.keep.empty()) {
    std::filesystem::remove(options.keep);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const long resident_mb = usage.ru_maxrss / 1024;
  std::printf(
      "compile fuzz replay: %zu seeds, %zu hostile inputs, %zu mutations (seed %llu); %zu compiled; "
      "peak memory %ld MB\n",
      seeds.size(), HostileInputs().size(), options.runs, static_cast<unsigned long long>(options.seed),
      compiled, resident_mb);
  if (resident_mb > kMaxResidentMb) {
    std::fprintf(stderr, "compile fuzz replay: memory grew past %ld MB\n", kMaxResidentMb);
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
