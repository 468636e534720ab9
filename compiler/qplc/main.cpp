// qplc: the QPL compiler on the command line.
//
//   qplc [-v] FILE...        compile each FILE (NAME.qps -> NAME.qpx)
//   qplc [-v] --list FILE    list a module, or compile a source and list its module
//   qplc --check FILE.qpx    check that a module is well formed
//   qplc --syntax-only FILE...  check each FILE and print every error, writing nothing
//   qplc --all-errors FILE...   compile each FILE; print every error of a failed one
//   qplc --max-errors N ...     at most N errors a file (100)
//   qplc --help | --version
//
// Exit status: 0 success, 1 when a file failed, 2 for a usage error. Each
// option is one row of kOptions; the parser and the help text both read that
// table.

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qplc/compile_command.h"
#include "compiler/qplc/module_commands.h"
#include "support/version.h"

namespace qide {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

enum class OptionId { Verbose, List, Check, SyntaxOnly, AllErrors, MaxErrors, Help, Version };

struct Option {
  std::string_view Name;
  std::string_view Argument;  // the value the option takes, or empty
  OptionId Id;
  std::string_view Help;
};

constexpr Option kOptions[] = {
    {"-v", "", OptionId::Verbose, "print each file read and the size of each module written"},
    {"--list", "FILE", OptionId::List,
     "list the module FILE.qpx; any other FILE is compiled and its module listed"},
    {"--check", "FILE.qpx", OptionId::Check, "check the module's form: silent and 0 when well formed"},
    {"--syntax-only", "", OptionId::SyntaxOnly,
     "check each FILE without writing a module; print every error"},
    {"--all-errors", "", OptionId::AllErrors, "compile, and print every error of a file that fails"},
    {"--max-errors", "N", OptionId::MaxErrors, "print at most N errors a file (100)"},
    {"--help", "", OptionId::Help, "show this help and exit"},
    {"--version", "", OptionId::Version, "print the product's and the engine's versions and exit"},
};

constexpr std::string_view kUsage =
    "usage: qplc [-v] FILE... | qplc [-v] --list FILE | qplc --check FILE.qpx";

// A count of at least 1, in decimal digits.
bool ParseCount(std::string_view text, int& count) {
  if (text.empty() || text.size() > 6) {
    return false;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    value = value * 10 + (c - '0');
  }
  if (value < 1) {
    return false;
  }
  count = value;
  return true;
}

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.Name == name) {
      return &option;
    }
  }
  return nullptr;
}

// What the command line asks for: compiling (the default) or one of the
// commands that take their own FILE.
enum class Command { Compile, List, Check, Help, Version };

struct CommandLine {
  Command What = Command::Compile;
  bool Verbose = false;
  ErrorReport Errors;
  std::string Target;  // the FILE of --list or --check
  std::vector<std::string> Files;
  std::string Error;  // a usage error, empty when the line is good
};

// Options and files in any order; "--" ends the options, so a file whose
// name begins with '-' can still be named.
CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool options_end = false;
  bool help = false;
  bool version = false;
  const auto set_command = [&line](Command command, std::string_view target) {
    if (line.What != Command::Compile) {
      line.Error = "only one of --list and --check may be given";
    } else {
      line.What = command;
      line.Target = target;
    }
  };
  for (int i = 1; i < argc && line.Error.empty(); ++i) {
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
      break;
    }
    std::string_view value;
    if (!option->Argument.empty()) {
      if (i + 1 >= argc) {
        line.Error = "option " + std::string(arg) + " needs " + std::string(option->Argument);
        break;
      }
      value = argv[++i];
    }
    switch (option->Id) {
      case OptionId::Verbose:
        line.Verbose = true;
        break;
      case OptionId::List:
        set_command(Command::List, value);
        break;
      case OptionId::Check:
        set_command(Command::Check, value);
        break;
      case OptionId::SyntaxOnly:
        line.Errors.SyntaxOnly = true;
        break;
      case OptionId::AllErrors:
        line.Errors.AllErrors = true;
        break;
      case OptionId::MaxErrors:
        if (!ParseCount(value, line.Errors.MaxErrors)) {
          line.Error = "--max-errors needs a number from 1";
        }
        break;
      case OptionId::Help:
        help = true;
        break;
      case OptionId::Version:
        version = true;
        break;
    }
  }
  if (!line.Error.empty()) {
    return line;
  }
  if (help) {
    line.What = Command::Help;
  } else if (version) {
    line.What = Command::Version;
  } else if (line.What != Command::Compile && !line.Files.empty()) {
    line.Error = "--list and --check take one FILE each";
  } else if (line.What == Command::Compile && line.Files.empty()) {
    line.Error = "no FILE given";
  }
  return line;
}

void PrintHelp() {
  std::printf("%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
  std::printf(
      "Compiles each QPL source FILE into an executable module: NAME.qps is read and\n"
      "NAME.qpx written, NAME being FILE without its extension. A library file writes\n"
      "nothing. The first error of a file is printed as SOURCE:LINE:COLUMN: error N: TEXT\n"
      "and the next FILE is compiled; with --syntax-only or --all-errors every error is\n"
      "printed so, in order of position.\n\n");
  for (const Option& option : kOptions) {
    std::string left(option.Name);
    if (!option.Argument.empty()) {
      left += " " + std::string(option.Argument);
    }
    std::printf("  %-18s %.*s\n", left.c_str(), static_cast<int>(option.Help.size()), option.Help.data());
  }
  std::printf("\nExit status: 0 success, 1 a file failed, 2 usage error.\n");
}

int Run(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (!line.Error.empty()) {
    std::fprintf(stderr, "qplc: %s\n%.*s\n", line.Error.c_str(), static_cast<int>(kUsage.size()),
                 kUsage.data());
    return kExitUsage;
  }
  switch (line.What) {
    case Command::Help:
      PrintHelp();
      return kExitOk;
    case Command::Version:
      std::printf("qplc (QIDE) %s\nQPL Engine: %s\n", kIdeVersion, kEngineVersion);
      return kExitOk;
    case Command::List:
      return ListCommand(line.Target, line.Verbose);
    case Command::Check:
      return CheckCommand(line.Target);
    case Command::Compile:
      break;
  }
  if (line.Errors.SyntaxOnly || line.Errors.AllErrors) {
    return CheckSourceFiles(line.Files, line.Errors, line.Verbose, stdout, stderr) ? kExitOk : kExitFailed;
  }
  return CompileSourceFiles(line.Files, line.Verbose, stdout, stderr) ? kExitOk : kExitFailed;
}

}  // namespace
}  // namespace qide

int main(int argc, char** argv) {
  // Past a file-size limit a write fails with its error instead of ending
  // the process: the compile then reports it and leaves no file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  return qide::Run(argc, argv);
}
