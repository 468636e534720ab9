// The engine as a compile runs it: Compile's steps, the module output, the
// first error with its place, and the status reports, through the
// compiler's API.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "parser_fixture.h"

namespace qide::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = std::string("[QPX 11247C]") + '\x1A';

class EngineTest : public ParserTest {
 protected:
  // Compiles `path` to its module, every status report kept.
  CompileResult CompileFile(const std::string& path) {
    CompileRequest request;
    request.FileName = path;
    request.Progress = [this](CompileStatus& s) { reports.push_back(s); };
    return Compile(request);
  }
  std::string Write(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(dir.File(name)).parent_path());
    return dir.Write(name, text);
  }
  bool Exists(const std::string& name) const { return fs::exists(dir.File(name)); }
  std::string Read(const std::string& name) const { return ScratchDir::Read(dir.File(name)); }

  std::vector<CompileStatus> reports;
};

std::vector<uint8_t> Modes(const std::vector<CompileStatus>& reports) {
  std::vector<uint8_t> modes;
  modes.reserve(reports.size());
  for (const CompileStatus& s : reports) {
    modes.push_back(s.Mode);
  }
  return modes;
}

// The descriptors this process holds open: a compile must leave as many as
// it found, whatever files it opened and however it ended.
size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// ---- Compile

TEST_F(EngineTest, EmptyProgramIsHeaderAndEmptyBlock) {
  const CompileResult result = CompileFile(Write("prog.qps", "begin end."));
  EXPECT_TRUE(result.Ok);
  EXPECT_EQ(Read("prog.qpx"), kHeader + std::string("\x00\x01\x00\x01", 4));
  EXPECT_EQ(result.Status.ErrorCode, 0);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().Mode, kStatusMainOpened);
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
}

TEST_F(EngineTest, NameWithBackslashesAndAnyExtension) {
  Write("dir/sub/prog.qps", "begin end\n");
  const CompileResult result = CompileFile(dir.Path() + "/dir\\sub\\prog.txt");
  EXPECT_TRUE(result.Ok) << result.Error.Message;
  EXPECT_EQ(result.ModulePath, dir.Path() + "/dir/sub/prog.qpx");
  EXPECT_TRUE(Exists("dir/sub/prog.qpx"));
  EXPECT_EQ(reports.front().FileName, dir.File("dir/sub/prog.qps"));
}

TEST_F(EngineTest, LibraryProducesNoModuleAndErasesAnOldOne) {
  Write("lib.qpx", "old module");
  const CompileResult result = CompileFile(Write("lib.qps", "  Library\nbegin this is never read"));
  EXPECT_TRUE(result.Ok);
  EXPECT_EQ(result.Status.ErrorCode, 0);
  EXPECT_FALSE(Exists("lib.qpx"));
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
}

TEST_F(EngineTest, ErrorErasesTheModule) {
  const size_t open_before = OpenDescriptors();
  const CompileResult result = CompileFile(Write("bad.qps", "begin ? end."));
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Status.ErrorCode, 14);
  EXPECT_FALSE(Exists("bad.qpx"));
  EXPECT_EQ(OpenDescriptors(), open_before);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
  EXPECT_EQ(reports.back().ErrorCode, 14);
}

TEST_F(EngineTest, MissingSourceIsFileNotFoundAtLineOne) {
  const CompileResult result = CompileFile(dir.File("absent.txt"));
  EXPECT_EQ(result.Error.Message, "File not found: " + dir.File("absent.qps"));
  EXPECT_EQ(result.Status.ErrorLine, 1);
  EXPECT_EQ(result.Status.ErrorColumn, 0);
  EXPECT_FALSE(Exists("absent.qpx"));
}

TEST_F(EngineTest, ModuleThatCannotBeCreatedReadsNoSource) {
  const std::string path = Write("busy.qps", "begin end.");
  Write("busy.qpx/blocker", "");  // a directory where the module should go
  const CompileResult result = CompileFile(path);
  EXPECT_EQ(result.Error.Code, kErrWritingOutput);
  EXPECT_EQ(result.Error.Message, "Error writing output file: File could be in use");
  EXPECT_EQ(result.Error.At.File, "");
  // No file opened, but the outcome is still reported.
  EXPECT_EQ(Modes(reports), std::vector<uint8_t>{kStatusFinished});
  EXPECT_TRUE(fs::is_directory(dir.File("busy.qpx")));
}

// A file-size limit makes the module's write fail (with the signal it
// raises ignored, as qplc and the IDE ignore it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t old_signal_ = SIG_DFL;
};

TEST_F(EngineTest, FailedModuleWriteIsAnErrorNotASuccess) {
  const std::string path = Write("full.qps", "begin end.");
  Write("full.qpx", "old");
  CompileResult result;
  {
    const FileSizeLimit limit(8);  // the module has 17 bytes
    result = CompileFile(path);
  }
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Error.Message, "Error writing output file: Write failed");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
  EXPECT_EQ(reports.back().ErrorCode, 4);
  // No module, and nothing of the attempt left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);
  EXPECT_TRUE(Exists("full.qps"));
}

TEST_F(EngineTest, ModuleReplacesALinkAtItsNameInsteadOfWritingThroughIt) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  const std::string path = Write("full.qps", "begin end.");
  fs::create_symlink("/dev/full", dir.File("full.qpx"));  // every write: no space left
  const CompileResult result = CompileFile(path);
  EXPECT_TRUE(result.Ok) << result.Error.Message;
  EXPECT_FALSE(fs::is_symlink(dir.File("full.qpx")));
  EXPECT_EQ(Read("full.qpx"), kHeader + std::string("\x00\x01\x00\x01", 4));
}

TEST_F(EngineTest, FinalEndAtEndOfFileIsEndOfFileInPascal) {
  EXPECT_EQ(CompileFile(Write("a.qps", "begin end")).Error.Code, 1);
  EXPECT_TRUE(CompileFile(Write("b.qps", "{$syntax iplc}{}")).Ok);
}

// Two compiles in one process: the second starts with the pascal syntax,
// knows none of the first one's names and numbers its own from where every
// program starts.
TEST_F(EngineTest, SecondCompileSeesNothingOfTheFirst) {
  CompileRequest request;
  request.FileName = Write("one.qps", "{$syntax iplc} @ integer leftover { }");
  request.WantIdNames = true;
  const CompileResult first = Compile(request);
  ASSERT_TRUE(first.Ok) << first.Error.Message;
  EXPECT_EQ(first.Names.at(kFirstProgramId), "leftover");
  EXPECT_EQ(CompileFile(Write("two.qps", "begin leftover := 1; end.")).Error.Message,
            "Unknown identifier: leftover");
  request.FileName = Write("three.qps", "var again: integer; begin end.");
  const CompileResult third = Compile(request);
  ASSERT_TRUE(third.Ok) << third.Error.Message;
  EXPECT_EQ(third.Names, (IdNames{{kFirstProgramId, "again"}}));
}

// ---- output

// Length words are written as placeholders and patched once their block
// has ended, low byte first.
TEST_F(EngineTest, OutputWordsArePatchedInPlace) {
  std::string body;
  for (int i = 0; i < 40; ++i) {
    body += "  writeln('line');\n";  // 10 bytes each: Call w1 Literal t"line" ArgEnd
  }
  const CompileResult result = CompileFile(Write("long.qps", "begin\n" + body + "end.\n"));
  ASSERT_TRUE(result.Ok) << result.Error.Message;
  const std::string module = Read("long.qpx");
  ASSERT_EQ(module.size(), 13u + 3u + 40u * 10u + 1u);
  EXPECT_EQ(static_cast<uint8_t>(module[14]), (40 * 10 + 1) & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(module[15]), (40 * 10 + 1) >> 8);
}

// A text is its length byte and at most 255 characters: a constant text of
// 300 is cut.
TEST_F(EngineTest, TextsCarryTheirLength) {
  ExpectMain("const long = '" + std::string(300, 'x') +
                 "';\nvar s: string; r: real;\nbegin s := long; r := 12.5 end.\n",
             "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w597 VarDecl 'r' ScalarMark w1 w598 "
             "Assign w597 Literal t\"" +
                 std::string(255, 'x') + "\" Assign w598 num\"12.5\"");
}

// A field reference is looked at without writing (to find its type) before
// it is written: the module holds it once, and nothing is written after an
// error.
TEST_F(EngineTest, OutputIsSilentWhileDisabledOrAfterAnError) {
  ExpectMain("type r = record a: integer; end; var v: r; b: boolean;\nbegin b := v.a > 0; end.\n",
             "VarDecl 'x' RecordMark w2 ScalarMark w1 w597 VarDecl 'o' ScalarMark w1 w598 "
             "Assign w598 NumStart VarRef w597 'i' w2 w0 w0 NumEnd RelGreater num\"0\"");
  const Outcome failed = Build("var b: boolean; begin b := true; ? end.\n");
  EXPECT_FALSE(failed.Ok);
  EXPECT_TRUE(failed.Body.empty());
  EXPECT_FALSE(dir.Exists("prog.qpx"));
}

// ---- errors

TEST_F(EngineTest, ErrorInsideAnIncludeIsPlacedInThatFile) {
  const size_t open_before = OpenDescriptors();
  Write("inc.qps", "\n\n   ?");
  const CompileResult result = CompileFile(Write("main.qps", "include inc.qps\nbegin end."));
  EXPECT_EQ(result.Error.Code, 14);
  EXPECT_EQ(result.Status.FileName, dir.File("inc.qps"));
  EXPECT_EQ(result.Status.ErrorLine, 3);
  EXPECT_EQ(result.Status.ErrorColumn, 4);
  EXPECT_EQ(OpenDescriptors(), open_before);  // the include left open by the error is released
}

// ---- include depth

// main includes inc1, inc1 includes inc2, ... down to `levels` nested files.
void WriteIncludeChain(const ScratchDir& dir, int levels) {
  dir.Write("main.qps", "include inc1.qps\nbegin end.");
  for (int i = 1; i <= levels; ++i) {
    const std::string next = i < levels ? "include inc" + std::to_string(i + 1) + ".qps\n" : "";
    dir.Write("inc" + std::to_string(i) + ".qps", next);
  }
}

TEST_F(EngineTest, NineNestedIncludesOpen) {
  WriteIncludeChain(dir, 9);
  const CompileResult result = CompileFile(dir.File("main.qps"));
  EXPECT_TRUE(result.Ok) << result.Error.Message;
  int opened = 0;
  for (const CompileStatus& s : reports) {
    opened += s.Mode == kStatusIncludeOpened;
  }
  EXPECT_EQ(opened, 9);
}

TEST_F(EngineTest, TenthNestedIncludeIsTooMany) {
  WriteIncludeChain(dir, 10);
  EXPECT_EQ(CompileFile(dir.File("main.qps")).Error.Message, "Too many include files: Max 10");
}

// ---- status reports

TEST_F(EngineTest, IncludeStatusIsParkedAndRestored) {
  Write("inc.qps", std::string(50, ' '));
  const CompileResult result =
      CompileFile(Write("main.qps", "include inc.qps\n" + std::string(300, ' ') + "begin end."));
  EXPECT_TRUE(result.Ok);
  ASSERT_GE(reports.size(), 4u);
  size_t i = 0;
  while (i < reports.size() && reports[i].Mode != kStatusIncludeOpened) {
    ++i;
  }
  ASSERT_LT(i, reports.size());
  EXPECT_EQ(reports[i].FileName, dir.File("inc.qps"));
  EXPECT_EQ(reports[i].Percent, 0);
  // Reports about the include file, then the main file's again.
  bool back_in_main = false;
  for (size_t j = i + 1; j < reports.size(); ++j) {
    if (reports[j].FileName == dir.File("main.qps") && reports[j].Mode == kStatusProgress) {
      back_in_main = true;
      EXPECT_EQ(reports[j].FileSize, 16 + 300 + 10);
      break;
    }
    EXPECT_EQ(reports[j].FileName, dir.File("inc.qps"));
  }
  EXPECT_TRUE(back_in_main);
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
  EXPECT_EQ(reports.back().FileName, dir.File("main.qps"));
}

}  // namespace
}  // namespace qide::testing
