#include "compiler/qplc/module_commands.h"

#include <cstdio>
#include <iostream>

#include "compiler/module_listing.h"
#include "compiler/qplc/compile_command.h"
#include "support/files.h"
#include "support/strings.h"

namespace qide {

namespace {

bool IsModuleName(const std::string& file) {
  const std::string name = NamePart(file);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && LowerText(name.substr(dot)) == ".qpx";
}

}  // namespace

int ListCommand(const std::string& file, bool verbose) {
  if (IsModuleName(file)) {
    return ListModule(file, std::cout, std::cerr);
  }
  std::string module;
  if (!CompileSourceFile(file, verbose, stdout, stderr, &module)) {
    return 1;
  }
  if (module.empty()) {
    std::printf("%s: library, no module to list\n", file.c_str());
    return 0;
  }
  std::fflush(stdout);
  // The program's own names are not known after the compile has ended, so
  // its identifiers are listed by number.
  return ListModule(module, std::cout, std::cerr);
}

int CheckCommand(const std::string& file) {
  return CheckModule(file, std::cerr);
}

}  // namespace qide
