#pragma once

#include <optional>
#include <string>

// What qide's command line asks for before the IDE starts: --help and
// --version print and end without touching the terminal.
namespace qide {

// The text of --help: the usage, what the program does, and the key list.
std::string HelpText();
// The text of --version: the product's version and the engine's.
std::string VersionText();

// Prints what --help, --version or a bad option asks for and gives the exit
// status; nothing when the IDE is to start (on the files named, if any).
std::optional<int> RunCommandLineOptions(int argc, char** argv);

}  // namespace qide
