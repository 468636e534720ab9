// Include files: where they are looked for, read through the caller's
// provider, and read no further than the compile needs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

namespace fs = std::filesystem;

class IncludesTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    return dir.Write(name, text);
  }
  // Compiles the file at `path` to its module; the module's bytes, or the
  // error's message.
  std::string ModuleOf(const std::string& path) {
    CompileRequest request;
    request.FileName = path;
    const CompileResult result = Compile(request);
    if (!result.Ok) {
      return "error " + std::to_string(result.Error.Code) + ": " + result.Error.Message;
    }
    return ScratchDir::Read(result.ModulePath);
  }
  ScratchDir dir;
};

const std::string kUtil = "procedure hello; begin writeln('hi'); end;\n";
const std::string kMainBody = "begin\n  hello;\nend.\n";

// Where today's lookup (lower case, beside the main file, the include's own
// directory dropped) finds nothing, the include is found as written,
// relative to the file that names it; the module is that of the same
// program with the include's text in place.
TEST_F(IncludesTest, FoundAsWrittenWhereTheOldLookupFindsNothing) {
  Write("abs/lib.qps", kUtil);
  const struct {
    const char* what;
    std::string main;     // the main file's name as given to the compiler
    std::string include;  // as the directive writes it
    std::string file;     // where the include lies
  } cases[] = {
      {"a directory in the include's name", dir.File("t/main.qps"), "sub/util.qps", "t/sub/util.qps"},
      {"the main file named with ./", dir.File("t/./main.qps"), "sub/util.qps", "t/sub/util.qps"},
      {"an absolute include", dir.File("t/main.qps"), dir.File("abs/lib.qps"), "abs/lib.qps"},
      {"letter case kept", dir.File("t/main.qps"), "Up.qps", "t/Up.qps"},
      {"both", dir.File("t/main.qps"), "Sub/Deep/Util.qps", "t/Sub/Deep/Util.qps"},
  };
  Write("t/inline.qps", kUtil + kMainBody);
  const std::string expected = ModuleOf(dir.File("t/inline.qps"));
  ASSERT_NE(expected.rfind("error", 0), 0u) << expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file != "abs/lib.qps") {
      Write(c.file, kUtil);
    }
    Write("t/main.qps", "include " + c.include + "\n" + kMainBody);
    EXPECT_EQ(ModuleOf(c.main), expected);
    if (c.file != "abs/lib.qps") {
      fs::remove(dir.File(c.file));
    }
  }
}

// An include nested in a directory is looked for beside itself.
TEST_F(IncludesTest, ANestedIncludeIsFoundBesideTheFileThatNamesIt) {
  Write("t/sub/util.qps", "include deeper/Part.qps\n");
  Write("t/sub/deeper/Part.qps", kUtil);
  Write("t/main.qps", "include sub/util.qps\n" + kMainBody);
  Write("t/inline.qps", kUtil + kMainBody);
  EXPECT_EQ(ModuleOf(dir.File("t/main.qps")), ModuleOf(dir.File("t/inline.qps")));
}

// Where today's lookup finds a file it is the one used, even when a file as
// written exists too.
TEST_F(IncludesTest, TheOldLookupComesFirst) {
  Write("t/util.qps", kUtil);
  Write("t/sub/util.qps", "procedure other; begin end;\n");
  Write("t/main.qps", "include sub/util.qps\n" + kMainBody);
  Write("t/inline.qps", kUtil + kMainBody);
  EXPECT_EQ(ModuleOf(dir.File("t/main.qps")), ModuleOf(dir.File("t/inline.qps")));
}

CompileRequest CheckText(const std::string& path, const std::string& text, SourceProvider sources) {
  CompileRequest request;
  request.FileName = path;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  request.Sources = std::move(sources);
  return request;
}

// The provider's text stands for the file, whatever the disk holds: its
// error, its names, at their places in that text.
TEST_F(IncludesTest, TheProviderTextStandsForTheFile) {
  Write("part.qps", "procedure old; begin end;\n");
  const std::string main = "include part.qps\nbegin\n  fresh;\nend.\n";
  std::vector<std::string> asked;
  const auto provider = [&](const std::string& path) -> std::optional<std::string> {
    asked.push_back(path);
    if (path == dir.File("part.qps")) {
      return std::string("\n  procedure fresh; begin end;\n");
    }
    return std::nullopt;
  };
  const CompileResult result = Compile(CheckText(dir.File("main.qps"), main, provider));
  EXPECT_TRUE(result.Ok) << result.Error.Message;
  EXPECT_EQ(asked, std::vector<std::string>{dir.File("part.qps")}) << "the main file is never asked for";
  ASSERT_FALSE(result.Symbols.empty());
  EXPECT_EQ(result.Symbols[0].Name, "fresh");
  EXPECT_EQ(result.Symbols[0].Declared.File, dir.File("part.qps"));
  EXPECT_EQ(result.Symbols[0].Declared.Line, 2);
  EXPECT_EQ(result.Symbols[0].Declared.Column, 13);

  const auto broken = [&](const std::string&) -> std::optional<std::string> {
    return std::string("procedure p;\nbegin\n  x := 1;\nend;\n");
  };
  const CompileResult error = Compile(CheckText(dir.File("main.qps"), main, broken));
  EXPECT_EQ(error.Error.Code, kErrUnknownIdent);
  EXPECT_EQ(error.Error.At.File, dir.File("part.qps"));
  EXPECT_EQ(error.Error.At.Line, 3);
  EXPECT_EQ(error.Error.SpanStart.Column, 3);
  EXPECT_EQ(error.Error.SpanEnd.Column, 4);
}

// Nothing from the provider: the file on disk; a file only the provider
// has (an unsaved window) is found, as written too.
TEST_F(IncludesTest, TheProviderFallsBackToTheDiskAndCanHoldWhatTheDiskHasNot) {
  Write("part.qps", "procedure hello; begin end;\n");
  const std::string main = "include part.qps\ninclude Sub/New.qps\nbegin\n  hello; unsaved;\nend.\n";
  std::map<std::string, int> asked;
  const auto provider = [&](const std::string& path) -> std::optional<std::string> {
    ++asked[path];
    if (path == dir.File("Sub/New.qps")) {
      return std::string("procedure unsaved; begin end;\n");
    }
    return std::nullopt;
  };
  const CompileResult result = Compile(CheckText(dir.File("main.qps"), main, provider));
  EXPECT_TRUE(result.Ok) << result.Error.Message;
  EXPECT_EQ(asked[dir.File("part.qps")], 1);
  EXPECT_EQ(asked[dir.File("new.qps")], 1);  // the old lookup, first
  EXPECT_EQ(asked[dir.File("Sub/New.qps")], 1);
}

// Bytes read by this process so far, as the kernel counts them.
int64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") {
      return value;
    }
  }
  return -1;
}

// A huge include is read no further than the compile reads it, whether or
// not the program's names are recorded or every error is looked for.
TEST_F(IncludesTest, AHugeIncludeIsReadOnlyAsFarAsTheCompileGoes) {
  const std::string sparse = Write("sparse.qps", "procedure p; begin end;\n");
  fs::resize_file(sparse, 1LL << 30);  // a gigabyte of zeros, taking no room
  const std::string main = "include sparse.qps\nbegin\n  p;\nend.\n";
  for (const bool symbols : {false, true}) {
    for (const bool recover : {false, true}) {
      SCOPED_TRACE(std::string(symbols ? "names recorded" : "no names") + (recover ? ", every error" : ""));
      CompileRequest request = CheckText(dir.File("main.qps"), main, nullptr);
      request.WantSymbols = symbols;
      request.Recover = recover;
      const int64_t before = BytesRead();
      ASSERT_GE(before, 0);
      const CompileResult result = Compile(request);
      const int64_t read = BytesRead() - before;
      EXPECT_FALSE(result.Ok);
      EXPECT_EQ(result.Error.At.File, sparse);
      EXPECT_LT(read, 1 << 20) << "bytes read";
      if (symbols) {
        ASSERT_FALSE(result.Symbols.empty());
        EXPECT_EQ(result.Symbols[0].Name, "p");
        EXPECT_EQ(result.Symbols[0].Declared.Line, 1);
      }
    }
  }
}

}  // namespace
}  // namespace qide::testing
