// The compiler as callers use it: a compile from a file or from memory, to a
// module or check-only; the first error with where it lies and the include
// directives that led there; the program's own names with their
// declarations.

#include "compiler/compile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

namespace fs = std::filesystem;

CompileRequest FromFile(const std::string& path, CompileOutput output = CompileOutput::Module) {
  CompileRequest request;
  request.FileName = path;
  request.Output = output;
  return request;
}

CompileRequest FromText(const std::string& path, const std::string& text,
                        CompileOutput output = CompileOutput::CheckOnly) {
  CompileRequest request = FromFile(path, output);
  request.FromText = true;
  request.Text = text;
  return request;
}

// Every file of a directory with its bytes and its modification time, to
// show that a compile touched nothing.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    files[name] = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                  (entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string()
                                      : ScratchDir::Read(entry.path().string()));
  }
  return files;
}

struct SourceCase {
  const char* what;
  const char* source;
};

// Programs that compile and programs with an error, in both syntaxes, an
// error inside an include among them.
const SourceCase kSources[] = {
    {"empty program", "begin end.\n"},
    {"declarations and statements",
     "var i: integer;\n    s: string[20];\nbegin\n  for i := 1 to 3 do\n    s := s + 'x';\n  "
     "writeln(s);\nend.\n"},
    {"iplc", "{$syntax iplc}\n@ integer n\n{\n  n = 2 * 3\n}\n"},
    {"unknown name", "begin\n  x := 1;\nend.\n"},
    {"missing begin", "end.\n"},
    {"end of file", "begin\n  writeln('a');\n"},
    {"error in an include", "begin\ninclude part.qps\nend.\n"},
    {"library", "library\nvar shared: integer;\n"},
    {"includes itself", "include prog.qps\nbegin end.\n"},
};

class CompileTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    return dir.Write(name, text);
  }
  ScratchDir dir;
};

TEST_F(CompileTest, ACheckFromMemoryTouchesNoFile) {
  Write("part.qps", "\n  ?\n");
  for (const SourceCase& c : kSources) {
    SCOPED_TRACE(c.what);
    Write("prog.qps", "// the saved text differs from the window's\nbegin end.\n");
    Write("prog.qpx", "an old module");
    const auto before = Snapshot(dir.Path());
    const std::string text = c.source;
    const CompileResult result = Compile(FromText(dir.File("prog.qps"), text));
    EXPECT_FALSE(result.ModuleWritten);
    EXPECT_EQ(Snapshot(dir.Path()), before);
  }
}

TEST_F(CompileTest, ACheckOfAFileTouchesNoFile) {
  Write("part.qps", "\n  ?\n");
  for (const SourceCase& c : kSources) {
    SCOPED_TRACE(c.what);
    Write("prog.qps", c.source);
    Write("prog.qpx", "an old module");
    const auto before = Snapshot(dir.Path());
    Compile(FromFile(dir.File("prog.qps"), CompileOutput::CheckOnly));
    EXPECT_EQ(Snapshot(dir.Path()), before);
  }
}

// The text in memory and the same bytes on disk: the same outcome, the same
// position, the same module.
TEST_F(CompileTest, MemoryAndFileAgree) {
  Write("part.qps", "\n  ?\n");
  for (const SourceCase& c : kSources) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("prog.qps", c.source);
    const CompileResult from_file = Compile(FromFile(path));
    const std::string module = from_file.ModuleWritten ? ScratchDir::Read(from_file.ModulePath) : "";
    fs::remove(dir.File("prog.qpx"));
    const std::string text = c.source;
    const CompileResult checked = Compile(FromText(path, text));
    const CompileResult from_text = Compile(FromText(path, text, CompileOutput::Module));
    for (const CompileResult* r : {&checked, &from_text}) {
      EXPECT_EQ(r->Ok, from_file.Ok);
      EXPECT_EQ(r->Library, from_file.Library);
      EXPECT_EQ(r->Error.Code, from_file.Error.Code);
      EXPECT_EQ(r->Error.Message, from_file.Error.Message);
      EXPECT_EQ(r->Error.At.File, from_file.Error.At.File);
      EXPECT_EQ(r->Error.At.Line, from_file.Error.At.Line);
      EXPECT_EQ(r->Error.At.Column, from_file.Error.At.Column);
      EXPECT_EQ(r->Error.At.Offset, from_file.Error.At.Offset);
    }
    EXPECT_EQ(from_text.ModuleWritten, from_file.ModuleWritten);
    EXPECT_EQ(from_text.ModuleWritten ? ScratchDir::Read(from_text.ModulePath) : "", module);
  }
}

// From memory the text is the file it stands for, whatever its extension;
// from disk NAME.qps is read, as F9 does.
TEST_F(CompileTest, TheTextStandsForItsOwnName) {
  const std::string text = "begin\n  ?\nend.\n";
  const CompileResult result = Compile(FromText(dir.File("notes.txt"), text));
  EXPECT_EQ(result.Error.Code, kErrSyntax);
  EXPECT_EQ(result.Error.At.File, dir.File("notes.txt"));
  EXPECT_EQ(result.ModulePath, dir.File("notes.qpx"));
  EXPECT_EQ(result.Status.FileName, dir.File("notes.txt"));
}

// An empty window, even one whose text was never set, is a source that
// ends at once.
TEST_F(CompileTest, AnEmptyTextEndsAtOnce) {
  CompileRequest request = FromFile(dir.File("empty.qps"), CompileOutput::CheckOnly);
  request.FromText = true;
  request.Text = {};
  request.WantSymbols = true;
  const CompileResult result = Compile(request);
  EXPECT_EQ(result.Error.Code, kErrEndOfFile);
  EXPECT_EQ(result.Error.At.Line, 1);
  EXPECT_EQ(result.Error.At.Offset, 0);
  EXPECT_TRUE(result.Symbols.empty());
}

TEST_F(CompileTest, TheFirstErrorWithItsExactPlace) {
  const struct {
    const char* what;
    const char* source;
    int code;
    int line, column, offset;
  } cases[] = {
      {"a character", "begin\n  x := 1;\nend.\n", kErrUnknownIdent, 2, 4, 9},
      // A character that fits no statement is reported once it is read: at the next one.
      {"after a tab, which takes no column", "begin\n\t?\nend.\n", kErrSyntax, 2, 2, 8},
      {"a missing token where its blanks began", "end.\n", kErrExpected, 1, 4, 3},
      {"the end of the file, after the last line", "begin\n", kErrEndOfFile, 1, 6, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.source;
    const CompileResult result = Compile(FromText(dir.File("p.qps"), text));
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Error.Code, c.code) << result.Error.Message;
    EXPECT_EQ(result.Error.Message, result.Status.ErrorText);
    EXPECT_EQ(result.Error.At.Line, c.line);
    EXPECT_EQ(result.Error.At.Column, c.column);
    EXPECT_EQ(result.Error.At.Offset, c.offset);
    EXPECT_TRUE(result.Error.IncludedFrom.empty());
  }
}

TEST_F(CompileTest, AnErrorInsideIncludesNamesEveryIncludingLine) {
  Write("lib/inner.qps", "// inner\n\n  ?\n");
  Write("lib/outer.qps", "library\n// outer\n  include inner.qps\n");
  const std::string text = "begin\n  writeln('a');\n    include outer.qps\nend.\n";
  const CompileResult result = Compile(FromText(dir.File("lib/main.qps"), text));
  EXPECT_EQ(result.Error.Code, kErrSyntax);
  EXPECT_EQ(result.Error.At.File, dir.File("lib/inner.qps"));
  EXPECT_EQ(result.Error.At.Line, 3);
  EXPECT_EQ(result.Error.At.Column, 4);
  ASSERT_EQ(result.Error.IncludedFrom.size(), 2u);
  const SourcePosition& outer = result.Error.IncludedFrom[0];
  EXPECT_EQ(outer.File, dir.File("lib/outer.qps"));
  EXPECT_EQ(outer.Line, 3);
  EXPECT_EQ(outer.Column, 3);
  EXPECT_EQ(outer.Offset, 19);
  const SourcePosition& main = result.Error.IncludedFrom[1];
  EXPECT_EQ(main.File, dir.File("lib/main.qps"));
  EXPECT_EQ(main.Line, 3);
  EXPECT_EQ(main.Column, 5);
  EXPECT_EQ(main.Offset, 26);
}

// The error names the file not found and lies at the directive, in the
// file that holds it: the whole directive is its span.
TEST_F(CompileTest, AMissingIncludeLiesAtItsDirective) {
  Write("lib/outer.qps", "// outer\n   include none.qps  \n");
  const std::string text = "begin\n  include lib/outer.qps\nend.\n";
  const CompileResult result = Compile(FromText(dir.File("main.qps"), text));
  EXPECT_EQ(result.Error.Code, kErrFileNotFound);
  EXPECT_EQ(result.Error.Message, "File not found: " + dir.File("lib/none.qps"));
  EXPECT_EQ(result.Error.At.File, dir.File("lib/outer.qps"));
  EXPECT_EQ(result.Status.FileName, dir.File("lib/outer.qps"));
  EXPECT_EQ(result.Error.At.Line, 2);
  EXPECT_EQ(result.Error.At.Column, 4);
  EXPECT_EQ(result.Status.ErrorLine, 2);
  EXPECT_EQ(result.Status.ErrorColumn, 4);
  EXPECT_EQ(result.Error.At.Offset, 12);
  EXPECT_EQ(result.Error.SpanStart.Offset, 12);
  EXPECT_EQ(result.Error.SpanEnd.Offset, 12 + 16);
  EXPECT_EQ(result.Error.SpanEnd.Column, 20);
  ASSERT_EQ(result.Error.IncludedFrom.size(), 1u);
  EXPECT_EQ(result.Error.IncludedFrom[0].File, dir.File("main.qps"));
  EXPECT_EQ(result.Error.IncludedFrom[0].Line, 2);
  EXPECT_EQ(result.Error.IncludedFrom[0].Column, 3);
}

// The eleventh file cannot be opened: the error lies at the directive that
// names it, in the tenth, led to by the nine directives before.
TEST_F(CompileTest, TooManyIncludesLiesAtTheDirective) {
  for (int i = 1; i <= 10; ++i) {
    Write("inc" + std::to_string(i) + ".qps", "include inc" + std::to_string(i + 1) + ".qps\n");
  }
  const std::string text = "include inc1.qps\nbegin end.\n";
  const CompileResult result = Compile(FromText(dir.File("main.qps"), text));
  EXPECT_EQ(result.Error.Code, kErrTooManyIncludes);
  EXPECT_EQ(result.Error.At.File, dir.File("inc9.qps"));
  EXPECT_EQ(result.Status.FileName, dir.File("inc9.qps"));
  EXPECT_EQ(result.Error.At.Line, 1);
  EXPECT_EQ(result.Error.At.Column, 1);
  EXPECT_EQ(result.Status.ErrorLine, 1);
  EXPECT_EQ(result.Status.ErrorColumn, 1);
  EXPECT_EQ(result.Error.SpanEnd.Column, 18);
  EXPECT_EQ(result.Error.IncludedFrom.size(), 9u);
}

// Recording names reads include files whole, through the same open as the
// compile: a file that is not a regular one is not found, at once.
TEST_F(CompileTest, AnIncludeThatIsNoRegularFileIsNotFoundWhenNamesAreKept) {
  ASSERT_EQ(::mkfifo(dir.File("pipe.qps").c_str(), 0600), 0);
  fs::create_directory(dir.File("folder.qps"));
  for (const char* include : {"pipe.qps", "folder.qps"}) {
    SCOPED_TRACE(include);
    const std::string text = std::string("begin\ninclude ") + include + "\nend.\n";
    CompileRequest request = FromText(dir.File("main.qps"), text);
    request.WantSymbols = true;
    const CompileResult result = Compile(request);
    EXPECT_EQ(result.Error.Code, kErrFileNotFound);
    EXPECT_EQ(result.Error.Message, "File not found: " + dir.File(include));
  }
}

TEST_F(CompileTest, ProgressIsReportedThroughTheRequest) {
  Write("part.qps", "// part\n");
  const std::string path = Write("prog.qps", "begin\ninclude part.qps\nend.\n");
  std::vector<uint8_t> modes;
  CompileRequest request = FromFile(path);
  request.Progress = [&modes](CompileStatus& s) {
    if (modes.empty() || modes.back() != s.Mode) {
      modes.push_back(s.Mode);
    }
  };
  EXPECT_TRUE(Compile(request).Ok);
  EXPECT_EQ(modes, (std::vector<uint8_t>{kStatusMainOpened, kStatusProgress, kStatusIncludeOpened,
                                         kStatusProgress, kStatusFinished}));
}

TEST_F(CompileTest, ALibraryWritesNothingAndErasesAnOldModule) {
  const std::string path = Write("lib.qps", "library\n");
  Write("lib.qpx", "old");
  const CompileResult result = Compile(FromFile(path));
  EXPECT_TRUE(result.Ok);
  EXPECT_TRUE(result.Library);
  EXPECT_FALSE(result.ModuleWritten);
  EXPECT_FALSE(fs::exists(dir.File("lib.qpx")));
}

TEST_F(CompileTest, NamesById) {
  const std::string text = "uses cfg\nvar total: integer;\nbegin end.\n";
  CompileRequest request = FromText(dir.File("p.qps"), text);
  request.WantIdNames = true;
  const CompileResult result = Compile(request);
  ASSERT_TRUE(result.Ok) << result.Error.Message;
  ASSERT_GT(result.Names.size(), 1u);
  const uint16_t total = static_cast<uint16_t>(kFirstProgramId + result.Names.size() - 1);
  EXPECT_EQ(result.Names.at(total), "total");
  EXPECT_TRUE(result.Symbols.empty());  // not asked for
}

// ---- the module file

TEST_F(CompileTest, AnOldModuleKeepsItsPermissionBits) {
  const std::string path = Write("prog.qps", "begin end.\n");
  Write("prog.qpx", "old");
  ::chmod(dir.File("prog.qpx").c_str(), 0640);
  ASSERT_TRUE(Compile(FromFile(path)).Ok);
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("prog.qpx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_NE(ScratchDir::Read(dir.File("prog.qpx")), "old");
}

// A link at the module's name is replaced, or removed after an error; the
// file it points to is never written.
TEST_F(CompileTest, ALinkAtTheModuleNameNeverLeadsTheWriteElsewhere) {
  const struct {
    const char* what;
    const char* source;
    bool compiles;
  } cases[] = {
      {"a module", "begin end.\n", true},
      {"an error", "end.\n", false},
      {"a library", "library\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("prog.qps", c.source);
    Write("victim.txt", "precious");
    fs::remove(dir.File("prog.qpx"));
    fs::create_symlink(dir.File("victim.txt"), dir.File("prog.qpx"));
    const CompileResult result = Compile(FromFile(path));
    EXPECT_EQ(result.Ok, c.compiles);
    EXPECT_EQ(ScratchDir::Read(dir.File("victim.txt")), "precious");
    EXPECT_FALSE(fs::is_symlink(dir.File("prog.qpx")));
    EXPECT_EQ(fs::exists(dir.File("prog.qpx")), result.ModuleWritten);
    // Nothing but the source, the victim and the module (if any).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), result.ModuleWritten ? 3 : 2);
  }
}

}  // namespace
}  // namespace qide::testing
