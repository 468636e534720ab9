// qplc: the QPL compiler on the command line.
//
//   qplc [-v] FILE...     compile each FILE (NAME.qps -> NAME.qpx)
//   qplc --help | --version
//
// Exit status: 0 when every file compiled, 1 when any failed, 2 for a usage
// error. Each option is one row of kOptions; the parser and the help text
// both read that table, so a new command (an option that takes its own
// FILE) is a row and a case in Run.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qplc/compile_command.h"
#include "support/version.h"

namespace qide {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

enum class OptionId { Verbose, Help, Version };

struct Option {
  std::string_view Name;
  std::string_view Argument;  // the name of the value the option takes, or empty
  OptionId Id;
  std::string_view Help;
};

constexpr Option kOptions[] = {
    {"-v", "", OptionId::Verbose, "print each file read and the size of each module written"},
    {"--help", "", OptionId::Help, "show this help and exit"},
    {"--version", "", OptionId::Version, "print the compiler's version and exit"},
};

constexpr std::string_view kUsage = "usage: qplc [-v] FILE...";

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.Name == name) return &option;
  }
  return nullptr;
}

struct CommandLine {
  bool Verbose = false;
  bool Help = false;
  bool Version = false;
  std::vector<std::string> Files;
  std::string Error;  // a usage error, empty when the line is good
};

// Options and files in any order; "--" ends the options, so a file whose
// name begins with '-' can still be named.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_end || arg.empty() || arg[0] != '-') {
      line.Files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    const Option* option = FindOption(arg);
    if (option == nullptr) {
      line.Error = "unknown option: " + std::string(arg);
      return line;
    }
    if (!option->Argument.empty() && i + 1 >= argc) {
      line.Error = "option " + std::string(arg) + " needs " + std::string(option->Argument);
      return line;
    }
    switch (option->Id) {
      case OptionId::Verbose:
        line.Verbose = true;
        break;
      case OptionId::Help:
        line.Help = true;
        break;
      case OptionId::Version:
        line.Version = true;
        break;
    }
  }
  if (!line.Help && !line.Version && line.Files.empty()) line.Error = "no FILE given";
  return line;
}

void PrintHelp() {
  std::printf("%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
  std::printf(
      "Compiles each QPL source FILE into an executable module: NAME.qps is read and\n"
      "NAME.qpx written, NAME being FILE without its extension. A library file writes\n"
      "nothing. The first error of a file is printed as SOURCE:LINE:COLUMN: error N: TEXT\n"
      "and the next FILE is compiled.\n\n");
  for (const Option& option : kOptions) {
    std::string left(option.Name);
    if (!option.Argument.empty()) left += " " + std::string(option.Argument);
    std::printf("  %-14s %.*s\n", left.c_str(), static_cast<int>(option.Help.size()), option.Help.data());
  }
  std::printf("\nExit status: 0 every file compiled, 1 a file failed, 2 usage error.\n");
}

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (!line.Error.empty()) {
    std::fprintf(stderr, "qplc: %s\n%.*s\n", line.Error.c_str(), static_cast<int>(kUsage.size()),
                 kUsage.data());
    return kExitUsage;
  }
  if (line.Help) {
    PrintHelp();
    return kExitOk;
  }
  if (line.Version) {
    std::printf("QPL Engine: %s\n", kEngineVersion);
    return kExitOk;
  }
  return CompileSourceFiles(line.Files, line.Verbose, stdout, stderr) ? kExitOk : kExitFailed;
}

}  // namespace
}  // namespace qide

int main(int argc, char** argv) {
  return qide::Run(argc, argv);
}
