// Writes the benchmark's typical program to a file, for measuring the whole
// qplc process (callgrind_qplc.sh).
//   typical_program [--iplc] [--routines N] FILE

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/compiler/typical_program.h"

int main(int argc, char** argv) {
  auto syntax = qide::bench::ProgramSyntax::Pascal;
  int routines = 200;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--iplc") {
      syntax = qide::bench::ProgramSyntax::Iplc;
    } else if (arg == "--routines" && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, which the check below rejects. When
      // "--routines" comes last, with no number after it, the leading dash sends it to the final
      // branch and so to the usage message.
      routines = std::atoi(argv[++i]);
    } else if (file == nullptr && !arg.empty() && arg[0] != '-') {
      file = argv[i];
    } else {
      // Forgetting the name makes an unknown option or a second file name end in the usage
      // message, even after a valid name.
      file = nullptr;
      break;
    }
  }
  if (file == nullptr || routines < 1) {
    std::fprintf(stderr, "usage: typical_program [--iplc] [--routines N] FILE\n");
    return 2;
  }
  const std::string program = qide::bench::TypicalProgram(routines, syntax);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << program;
  return out.good() ? 0 : 1;
}
