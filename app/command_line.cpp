#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/language/help_commands.h"
#include "support/strings.h"
#include "support/version.h"

namespace qide {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr std::string_view kUsage =
    "usage: qide [FILE...]\n"
    "       qide --help | --version\n";
constexpr std::string_view kAbout =
    "Edits QPL sources (.qps) in up to ten windows, compiles them with the built-in\n"
    "compiler (F9) and runs them through the board program (F8). Each FILE is opened\n"
    "at start in a window of its own, up to ten; \".qps\" is added to a name without\n"
    "a \".\". The settings are read from qide.ini in the current directory.\n";
// The key list two columns in, its lines at most kLineWidth long.
constexpr size_t kKeyIndent = 2;
constexpr int kLineWidth = 79;

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

std::string HelpText() {
  std::string text = std::string(kUsage) + std::string(kAbout) + "\nKeys:\n";
  for (const std::string& line : KeyListLines(kLineWidth - static_cast<int>(kKeyIndent))) {
    text += std::string(kKeyIndent, ' ') + line + "\n";
  }
  return text;
}

std::string VersionText() {
  return std::string("QIDE ") + kIdeVersion + "\nQPL Engine: " + kEngineVersion + "\n";
}

std::optional<int> RunCommandLineOptions(int argc, char** argv) {
  // Any argument may be an option; the first one decides. A file whose
  // name starts with "-" is opened as ./-name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") {
      print(stdout, HelpText());
      return kExitOk;
    }
    if (argument == "--version") {
      print(stdout, VersionText());
      return kExitOk;
    }
    if (argument.size() > 1 && argument.front() == '-') {
      print(stderr, "qide: unknown option " + std::string(argument) + "\n" + std::string(kUsage));
      return kExitUsage;
    }
  }
  return std::nullopt;
}

}  // namespace qide
