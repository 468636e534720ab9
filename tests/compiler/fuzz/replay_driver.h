#pragma once

// The replay driver shared by the fuzz targets: what libFuzzer does in the
// fuzz build, done deterministically in every other build. Every seed as
// it is, the target's hostile inputs, then a fixed number of pseudo-random
// mutations of the seeds (byte flips, insertions of bytes and of dictionary
// tokens, deletions, truncations, splices of two seeds, copied ranges). The
// same seed always gives the same inputs, so a failure is reproducible.
//
//   NAME [--runs N] [--seed S] [--dict FILE] [--keep FILE] [--valid DIR]... DIR...
//
// Every file of every DIR is a seed; the seeds of a --valid DIR must also
// succeed (a corpus that stops succeeding would leave the mutations
// exploring nothing but the first failure). --keep: the input being run is
// written there first and removed after the run, so the input of a crash or
// hang is at hand. A single input that runs longer than 30 seconds ends the
// run with an error: no target may hang.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qide::fuzz {

struct ReplayInput {
  std::string name;
  std::string bytes;
  bool valid = false;  // must succeed
};

struct ReplayTarget {
  std::string_view name;  // "compile fuzz replay": names the program in its messages
  // Runs one input: true when it succeeded (compiled, was answered); a broken
  // promise aborts.
  bool (*run)(const uint8_t* data, size_t size) = nullptr;
  std::vector<ReplayInput> hostile;  // inputs built to exhaust something
  std::string_view interesting;      // bytes drawn more often than the rest
  size_t max_input_size = 0;         // mutations are cut to this
};

// `text` `count` times.
std::string Repeat(std::string_view text, size_t count);

int RunReplay(int argc, char** argv, const ReplayTarget& target);

}  // namespace qide::fuzz
