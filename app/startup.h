#pragma once

#include <string>
#include <string_view>

// The program body: start-up, main loop, quit.
namespace qide {

// The file named on the command line: a name without "/" is taken from the
// start directory, and ".qps" is added when the result has no "." at all.
std::string ResolveFileArgument(std::string_view argument, std::string_view start_dir);

// Runs the IDE on the real terminal; returns only through the exit path.
int RunIde(int argc, char** argv);

}  // namespace qide
