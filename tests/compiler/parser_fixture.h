#pragma once

// Whole programs compiled from text in a scratch directory, and their module
// compared with bytes written in the notation of module_notation.h.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/module_reader.h"
#include "module_notation.h"
#include "support/scratch_dir.h"

namespace qide::testing {

// One piece of source in both syntaxes and the bytes it compiles to.
struct SyntaxCase {
  const char* pascal;
  const char* iplc;
  const char* bytes;
};

inline void PrintTo(const SyntaxCase& c, std::ostream* os) {
  *os << c.pascal;
}

// Declarations in both syntaxes and the bytes they compile to; a case's
// statements are compiled after them, in the main block.
struct Frame {
  std::string pascal;
  std::string iplc;
  std::string bytes;
};

struct Outcome {
  bool Ok = false;
  std::vector<uint8_t> Body;  // the module after its header; empty after an error
  CompileStatus Status;
};

class ParserTest : public ::testing::Test {
 protected:
  // Compiles `source` as prog.qps (other files may be written beside it first).
  Outcome Build(const std::string& source) {
    CompileRequest request;
    request.FileName = dir.Write("prog.qps", source);
    const CompileResult result = Compile(request);
    Outcome out;
    out.Ok = result.Ok;
    out.Status = result.Status;
    if (out.Ok) {
      const std::string module = ScratchDir::Read(dir.File("prog.qpx"));
      const std::vector<uint8_t> header = ModuleHeader();
      EXPECT_EQ(module.substr(0, header.size()), std::string(header.begin(), header.end()));
      if (module.size() > header.size()) {
        out.Body.assign(module.begin() + static_cast<std::ptrdiff_t>(header.size()), module.end());
      }
      // The module decoder checks every module against the format's grammar
      // on its own, with its own reading of the rules.
      const DecodedModule decoded = DecodeModule(std::vector<uint8_t>(module.begin(), module.end()));
      EXPECT_TRUE(decoded.Ok) << "decoder: at " << decoded.ErrorOffset << ": " << decoded.Error;
    }
    return out;
  }

  // `source` compiles, and its main block holds the items `items` stands for.
  void ExpectMain(const std::string& source, const std::string& items) {
    SCOPED_TRACE(Shown(source));
    std::string error;
    const std::vector<uint8_t> expected =
        ParseModuleNotation("BlockStart L( " + items + " BlockEnd )", &error);
    ASSERT_EQ(error, "") << items;
    const Outcome out = Build(source);
    ASSERT_TRUE(out.Ok) << "error " << int{out.Status.ErrorCode} << ": " << out.Status.ErrorText << " (line "
                        << out.Status.ErrorLine << ", col " << int{out.Status.ErrorColumn} << ")";
    EXPECT_EQ(out.Body, expected) << "expected:\n"
                                  << DescribeBytes(expected) << "\nactual:\n"
                                  << DescribeBytes(out.Body);
  }

  // The statements of `c` in the frame, in both syntaxes: the same bytes.
  void ExpectBothSyntaxes(const Frame& frame, const SyntaxCase& c) {
    ExpectMain(frame.pascal + "begin\n  " + c.pascal + "\nend.\n", frame.bytes + c.bytes);
    ExpectMain(frame.iplc + "{\n  " + c.iplc + "\n}\n", frame.bytes + c.bytes);
  }

  // `source` fails with error `code`; returns the status for further checks.
  CompileStatus ExpectError(const std::string& source, int code) {
    SCOPED_TRACE(Shown(source));
    const Outcome out = Build(source);
    EXPECT_FALSE(out.Ok);
    EXPECT_EQ(out.Status.ErrorCode, code) << out.Status.ErrorText;
    EXPECT_FALSE(dir.Exists("prog.qpx"));
    return out.Status;
  }

  // A source as a failure message shows it: long generated ones cut short.
  static std::string Shown(const std::string& source) {
    return source.size() <= 300 ? source
                                : source.substr(0, 300) + "... (" + std::to_string(source.size()) + " bytes)";
  }

  class Dir : public ScratchDir {
   public:
    bool Exists(const std::string& name) const;
  };
  Dir dir;
};

class SyntaxCaseTest : public ParserTest, public ::testing::WithParamInterface<SyntaxCase> {};

inline bool ParserTest::Dir::Exists(const std::string& name) const {
  return ::access(File(name).c_str(), F_OK) == 0;
}

}  // namespace qide::testing
