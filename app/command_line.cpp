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
    "usage: qide [FILE...]\n"
    "       qide --help | --version\n";
constexpr std::string_view kAbout =
    "Edits QPL sources (.qps) in up to ten windows, compiles them with the built-in\n"
    "compiler (F9) and runs them through the board program (F8). Each FILE is opened\n"
    "at start in a window of its own, up to ten; \".qps\" is added to a name without\n"
    "a \".\". The settings are read from qide.ini in the current directory.\n";
// The key list: the key two columns in, what it does from kTextColumn on,
// wrapped at blanks to kLineWidth; a key too long to leave a blank before
// kTextColumn has its text start on the next line.
constexpr size_t kKeyIndent = 2;
constexpr size_t kTextColumn = 24;
constexpr size_t kLineWidth = 79;

void print(std::FILE* to, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), to);
}

// One key of the list, as lines ending in "\n".
std::string keyLines(std::string_view key, std::string_view does) {
  std::string lines = std::string(kKeyIndent, ' ') + std::string(key);
  if (lines.size() + 1 > kTextColumn) {
    lines += '\n';
    lines.append(kTextColumn, ' ');
  } else {
    lines.resize(kTextColumn, ' ');
  }
  size_t line_start = lines.rfind('\n') == std::string::npos ? 0 : lines.rfind('\n') + 1;
  bool first = true;
  while (!does.empty()) {
    const size_t blank = does.find(' ');
    const std::string_view word = does.substr(0, blank);
    does = blank == std::string_view::npos ? std::string_view() : does.substr(blank + 1);
    if (!first && lines.size() - line_start + 1 + word.size() > kLineWidth) {
      lines += '\n';
      line_start = lines.size();
      lines.append(kTextColumn, ' ');
    } else if (!first) {
      lines += ' ';
    }
    lines += word;
    first = false;
  }
  return lines + "\n";
}

}  // namespace

std::string HelpText() {
  std::string text = std::string(kUsage) + std::string(kAbout) + "\nKeys:\n";
  for (const TKeyHelp& k : KeyList()) {
    text += keyLines(k.Key, k.Does);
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
