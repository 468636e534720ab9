// The compile fuzz target without libFuzzer (see replay_driver.h): the
// seeds, hostile programs built to exhaust the stack, a table or a limit,
// and mutations of the seeds; the seeds of a --valid DIR must compile.
//
//   compile_fuzz_replay [--runs N] [--seed S] [--dict FILE] [--keep FILE]
//                       [--valid DIR]... DIR...

#include <string>
#include <string_view>
#include <vector>

#include "tests/compiler/fuzz/compile_fuzz.h"
#include "tests/compiler/fuzz/replay_driver.h"

namespace {

constexpr size_t kMaxInputSize = 1 << 16;

// Bytes that matter to the reader and the parsers, drawn more often than
// the rest.
constexpr std::string_view kInteresting = "()[]{}'\"$#;:=.,+-*/<>&|!@^%\n\r\t 0123456789abz_";

// Programs built to exhaust something: the stack, a table, a limit.
std::vector<qide::fuzz::ReplayInput> HostileInputs() {
  using qide::fuzz::Repeat;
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

}  // namespace

int main(int argc, char** argv) {
  return qide::fuzz::RunReplay(
      argc, argv, {"compile fuzz replay", CompileFuzzInput, HostileInputs(), kInteresting, kMaxInputSize});
}
