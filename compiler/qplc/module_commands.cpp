#include "compiler/qplc/module_commands.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

#include "compiler/module_listing.h"
#include "compiler/qplc/compile_command.h"
#include "support/files.h"
#include "support/strings.h"

namespace qide {

namespace {

// A stream onto a stdio file, as the standard streams are by default. Not
// the standard streams themselves: a program that includes <iostream> sets
// them up at every start, before main, plain compiles too (some 110000
// instructions, a tenth of a compile of a 10 KB program).
class StdioBuf : public std::streambuf {
 public:
  explicit StdioBuf(std::FILE* file) : file_(file) {}

 protected:
  int_type overflow(int_type c) override {
    return traits_type::eq_int_type(c, traits_type::eof()) || std::fputc(c, file_) != EOF
               ? traits_type::not_eof(c)
               : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  std::FILE* file_;
};

// Standard output and standard error as the standard streams behave: error
// output first flushes what was written to standard output.
struct StdioStreams {
  StdioBuf out_buf{stdout};
  StdioBuf err_buf{stderr};
  std::ostream out{&out_buf};
  std::ostream err{&err_buf};
  StdioStreams() { err.tie(&out); }
};

bool IsModuleName(const std::string& file) {
  const std::string name = NamePart(file);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && LowerText(name.substr(dot)) == ".qpx";
}

}  // namespace

int ListCommand(const std::string& file, bool verbose) {
  StdioStreams streams;
  if (IsModuleName(file)) {
    return ListModule(file, streams.out, streams.err);
  }
  std::string module;
  IdNames names;
  if (!CompileSourceFile(file, verbose, stdout, stderr, &module, &names)) {
    return 1;
  }
  if (module.empty()) {
    std::printf("%s: library, no module to list\n", file.c_str());
    return 0;
  }
  std::fflush(stdout);
  return ListModule(module, streams.out, streams.err, &names);
}

int CheckCommand(const std::string& file) {
  StdioStreams streams;
  return CheckModule(file, streams.err);
}

}  // namespace qide
