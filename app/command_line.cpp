/*
 * Settles whether a run ends with printed text or goes on to the IDE, looking at the first
 * argument alone. The key list in the help is built from the command table, so a newly bound key
 * shows up there without an edit here.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/commands.h"
#include "support/strings.h"
#include "support/version.h"

namespace qide {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr std::string_view kUsage =
    "usage: qide [FILE]\n"
    "       qide --help | --version\n";
constexpr std::string_view kAbout =
    "Edits QPL sources (.qps) in up to ten windows, compiles them with the built-in\n"
    "compiler (F9) and runs them through the board program (F8). FILE is opened at\n"
    "start; \".qps\" is added to a name without a \".\". The settings are read from\n"
    "qide.ini in the current directory.\n";
constexpr size_t kKeyColumn = 22;

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

std::string HelpText() {
  std::string text = std::string(kUsage) + std::string(kAbout) + "\nKeys:\n";
  for (const TKeyHelp& k : KeyList()) {
    std::string key(k.Key);
    // Pads to 22 characters, but leaves at least one space after a longer key name: "Enter" grows
    // from 5 to 22, while the 31 characters of "a change of the terminal's size" grow to 32.
    key.resize(std::max(key.size() + 1, kKeyColumn), ' ');
    text += "  " + key + std::string(k.Does) + "\n";
  }
  return text;
}

std::string VersionText() {
  return std::string("QIDE ") + kIdeVersion + "\nQPL Engine: " + kEngineVersion + "\n";
}

std::optional<int> RunCommandLineOptions(int argc, char** argv) {
  if (argc < 2) {
    return std::nullopt;
  }
  const std::string_view first = argv[1];
  if (first == "--help") {
    print(stdout, HelpText());
    return kExitOk;
  }
  if (first == "--version") {
    print(stdout, VersionText());
    return kExitOk;
  }
  // A file whose name starts with "-" is opened as ./-name.
  if (first.size() > 1 && first.front() == '-') {
    print(stderr, "qide: unknown option " + std::string(first) + "\n" + std::string(kUsage));
    return kExitUsage;
  }
  // A file name, an empty argument or a lone "-" ends up here.
  return std::nullopt;
}

}  // namespace qide
