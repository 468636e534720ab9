// The engine: Compile's steps, the module output, the first-error model with
// its positions, and the status reports.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/engine.h"
#include "compiler_fixture.h"

namespace qide::testing {
namespace {

using EngineTest = CompilerTest;

const std::string kHeader = std::string("[QPX 11247C]") + '\x1A';

std::vector<uint8_t> Modes(const std::vector<CompileStatus>& reports) {
  std::vector<uint8_t> modes;
  modes.reserve(reports.size());
  for (const CompileStatus& s : reports) {
    modes.push_back(s.Mode);
  }
  return modes;
}

// ---- Compile

TEST_F(EngineTest, EmptyProgramIsHeaderAndEmptyBlock) {
  dir.Write("prog.qps", "begin end.");
  EXPECT_TRUE(engine->Compile(dir.File("prog.qps")));
  EXPECT_EQ(dir.Read("prog.qpx"), kHeader + std::string("\x00\x01\x00\x01", 4));
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().Mode, kStatusMainOpened);
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
}

TEST_F(EngineTest, NameWithBackslashesAndAnyExtension) {
  dir.Write("dir/sub/prog.qps", "begin end\n");
  EXPECT_TRUE(engine->Compile(dir.Path() + "/dir\\sub\\prog.txt"));
  EXPECT_EQ(engine->SourceName, dir.Path() + "/dir/sub/prog.txt");
  EXPECT_TRUE(dir.Exists("dir/sub/prog.qpx"));
  EXPECT_EQ(reports.front().FileName, dir.File("dir/sub/prog.qps"));
}

TEST_F(EngineTest, LibraryProducesNoModuleAndErasesAnOldOne) {
  dir.Write("lib.qpx", "old module");
  dir.Write("lib.qps", "  Library\nbegin this is never read");
  EXPECT_TRUE(engine->Compile(dir.File("lib.qps")));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(dir.Exists("lib.qpx"));
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
}

TEST_F(EngineTest, ErrorErasesTheModule) {
  dir.Write("bad.qps", "begin ? end.");
  EXPECT_FALSE(engine->Compile(dir.File("bad.qps")));
  EXPECT_EQ(ErrorCode(), 14);
  EXPECT_FALSE(dir.Exists("bad.qpx"));
  EXPECT_EQ(engine->Depth, 0);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
  EXPECT_EQ(reports.back().ErrorCode, 14);
}

TEST_F(EngineTest, MissingSourceIsFileNotFoundAtLineOne) {
  EXPECT_FALSE(engine->Compile(dir.File("absent.txt")));
  EXPECT_EQ(ErrorText(), "File not found: " + dir.File("absent.qps"));
  EXPECT_EQ(engine->Status.ErrorLine, 1);
  EXPECT_EQ(engine->Status.ErrorColumn, 0);
  EXPECT_FALSE(dir.Exists("absent.qpx"));
}

TEST_F(EngineTest, ModuleThatCannotBeCreatedReadsNoSource) {
  dir.Write("busy.qps", "begin end.");
  dir.Write("busy.qpx/blocker", "");  // a directory where the module should go
  EXPECT_FALSE(engine->Compile(dir.File("busy.qps")));
  EXPECT_EQ(ErrorText(), "Error writing output file: File could be in use");
  // No file opened, but the outcome is still reported.
  EXPECT_EQ(Modes(reports), std::vector<uint8_t>{kStatusFinished});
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
  dir.Write("full.qps", "begin end.");
  dir.Write("full.qpx", "old");
  {
    const FileSizeLimit limit(8);  // the module has 17 bytes
    EXPECT_FALSE(engine->Compile(dir.File("full.qps")));
  }
  EXPECT_EQ(ErrorText(), "Error writing output file: Write failed");
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().Mode, kStatusFinished);
  EXPECT_EQ(reports.back().ErrorCode, 4);
  // No module, and nothing of the attempt left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_TRUE(dir.Exists("full.qps"));
}

TEST_F(EngineTest, ModuleReplacesALinkAtItsNameInsteadOfWritingThroughIt) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  dir.Write("full.qps", "begin end.");
  std::filesystem::create_symlink("/dev/full", dir.File("full.qpx"));  // every write: no space left
  EXPECT_TRUE(engine->Compile(dir.File("full.qps"))) << ErrorText();
  EXPECT_FALSE(std::filesystem::is_symlink(dir.File("full.qpx")));
  EXPECT_EQ(dir.Read("full.qpx"), kHeader + std::string("\x00\x01\x00\x01", 4));
}

TEST_F(EngineTest, FinalEndAtEndOfFileIsEndOfFileInPascal) {
  dir.Write("a.qps", "begin end");
  EXPECT_FALSE(engine->Compile(dir.File("a.qps")));
  EXPECT_EQ(ErrorCode(), 1);
  TParserEngine iplc(nullptr);
  dir.Write("b.qps", "{$syntax iplc}{}");
  EXPECT_TRUE(iplc.Compile(dir.File("b.qps")));
}

TEST_F(EngineTest, SecondCompileSeesNothingOfTheFirst) {
  dir.Write("one.qps", "{$syntax iplc} { }");
  EXPECT_TRUE(engine->Compile(dir.File("one.qps")));
  engine->NewIdent("leftover");
  TParserEngine second(nullptr);
  EXPECT_EQ(second.SyntaxMode, Syntax::Pascal);
  EXPECT_EQ(second.FindIdent("leftover"), 0);
  EXPECT_EQ(second.NextId, engine->NextId - 1);
  dir.Write("two.qps", "begin end.");
  EXPECT_TRUE(second.Compile(dir.File("two.qps")));
}

// ---- output

TEST_F(EngineTest, OutputWordsArePatchedInPlace) {
  engine->EmitBytes("ab");
  const uint32_t at = engine->OutputPos();
  engine->EmitWord(0);
  engine->EmitByte(0x7F);
  engine->PatchWord(at, 0x1234);
  EXPECT_EQ(engine->OutputPos(), 5u);
  EXPECT_EQ(engine->Output.Bytes, (std::vector<uint8_t>{'a', 'b', 0x34, 0x12, 0x7F}));
}

TEST_F(EngineTest, TextsCarryTheirLength) {
  engine->EmitText("12.5");
  engine->EmitText(std::string(300, 'x'));  // a text holds at most 255 characters
  ASSERT_EQ(engine->Output.Bytes.size(), 5u + 256u);
  EXPECT_EQ(engine->Output.Bytes[0], 4);
  EXPECT_EQ(engine->Output.Bytes[5], 255);
}

TEST_F(EngineTest, OutputIsSilentWhileDisabledOrAfterAnError) {
  engine->EmitWord(0x0102);
  engine->OutputEnabled = false;
  engine->EmitBytes("xyz");
  engine->EmitWord(7);
  engine->PatchWord(0, 0xFFFF);
  engine->OutputEnabled = true;
  engine->ReportError(7);
  engine->EmitBytes("xyz");
  engine->PatchWord(0, 0xFFFF);
  EXPECT_EQ(engine->Output.Bytes, (std::vector<uint8_t>{0x02, 0x01}));
}

// ---- errors

TEST_F(EngineTest, ErrorMessagesWithTheirTexts) {
  struct Case {
    int n;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {1, "", "Unexpected end of file"},
      {2, "x.qps", "File not found: x.qps"},
      {3, "", "Too many include files: Max 10"},
      {5, "begin", "Expected: begin"},
      {8, "abc", "Identifier too long: abc (Max 30)"},
      {10, "", "Too many variables: Max 2500"},
      {12, "", "Too many vars in statement: Max 20"},
      {14, "", "Syntax error "},
      {16, "", "String too long: Max 255 characters"},
      {17, "", "Too many parameters: Max 12"},
      {22, "", "Too many dimensions in array: Max 3"},
      {30, "", "Too many vars in one case statement: Max 20"},
      {31, "", "Too many fields in record: Max 40"},
      {32, "", "Structure too large: Max 65535 bytes"},
      {33, "", "Too many const vars: Max 100"},
      {24, "x", ""},
      {26, "x", ""},
      {99, "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TParserEngine::ErrorMessage(c.n, c.text), c.message) << c.n;
  }
}

TEST_F(EngineTest, OnlyTheFirstErrorCounts) {
  Open("ab\ncd");
  engine->ReadChar();
  engine->ReportError(13);
  const CompileStatus first = engine->Status;
  engine->ReadChar();
  engine->ReadChar();
  engine->ReportError(6, "other");
  EXPECT_EQ(engine->Status.ErrorCode, 13);
  EXPECT_EQ(engine->Status.ErrorText, "Type mismatch");
  EXPECT_EQ(engine->Status.ErrorLine, first.ErrorLine);
  EXPECT_EQ(engine->Status.ErrorColumn, first.ErrorColumn);
  EXPECT_EQ(engine->Ch, 0);  // reading stops once an error is recorded
}

TEST_F(EngineTest, ErrorPositionRules) {
  struct Case {
    const char* name;
    const char* source;
    int consumed;  // characters read before the error
    int line;
    int column;
  };
  const Case cases[] = {
      {"first character", "abc", 0, 1, 1},
      {"third character", "abc", 2, 1, 3},
      {"on a line feed: after its line", "ab\ncd", 2, 1, 3},
      {"start of the next line", "ab\ncd", 3, 2, 1},
      {"line feed of an empty line", "ab\n\ncd", 3, 2, 1},
      {"tabs and carriage returns take no column", "\ta\r\n\tb", 5, 2, 1},
      {"past the end of the file", "ab", 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TParserEngine e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("pos.qps", c.source)));
    for (int i = 0; i < c.consumed; ++i) {
      e.ReadChar();
    }
    e.ReportError(7);
    EXPECT_EQ(e.Status.ErrorLine, c.line);
    EXPECT_EQ(e.Status.ErrorColumn, c.column);
  }
}

TEST_F(EngineTest, ErrorInsideAnIncludeIsPlacedInThatFile) {
  dir.Write("inc.qps", "\n\n   ?");
  dir.Write("main.qps", "include inc.qps\nbegin end.");
  EXPECT_FALSE(engine->Compile(dir.File("main.qps")));
  EXPECT_EQ(ErrorCode(), 14);
  EXPECT_EQ(engine->Status.FileName, dir.File("inc.qps"));
  EXPECT_EQ(engine->Status.ErrorLine, 3);
  EXPECT_EQ(engine->Status.ErrorColumn, 4);
  EXPECT_EQ(engine->Depth, 0);  // the include left open by the error is released
}

// ---- include depth

// main includes inc1, inc1 includes inc2, ... down to `levels` nested files.
void WriteIncludeChain(const SourceDir& dir, int levels) {
  dir.Write("main.qps", "include inc1.qps\nbegin end.");
  for (int i = 1; i <= levels; ++i) {
    const std::string next = i < levels ? "include inc" + std::to_string(i + 1) + ".qps\n" : "";
    dir.Write("inc" + std::to_string(i) + ".qps", next);
  }
}

TEST_F(EngineTest, NineNestedIncludesOpen) {
  WriteIncludeChain(dir, 9);
  EXPECT_TRUE(engine->Compile(dir.File("main.qps"))) << ErrorText();
  int opened = 0;
  for (const CompileStatus& s : reports) {
    opened += s.Mode == kStatusIncludeOpened;
  }
  EXPECT_EQ(opened, 9);
}

TEST_F(EngineTest, TenthNestedIncludeIsTooMany) {
  WriteIncludeChain(dir, 10);
  EXPECT_FALSE(engine->Compile(dir.File("main.qps")));
  EXPECT_EQ(ErrorText(), "Too many include files: Max 10");
}

// ---- status reports

// The progress percentages reported while Position takes the given values,
// worked out from the throttle rule one character at a time.
std::vector<int> ExpectedPercents(const std::vector<int>& positions, int size) {
  std::vector<int> percents;
  int last = 0;
  for (int position : positions) {
    const int percent = position * 100 / size;
    if (percent >= 100 || percent >= last + 10) {
      percents.push_back(percent);
      last = percent;
    }
  }
  return percents;
}

TEST_F(EngineTest, ProgressIsThrottledToTenPercentSteps) {
  for (int size : {1, 7, 37, 999, 1000, 12345}) {
    SCOPED_TRACE(size);
    std::vector<CompileStatus> got;
    TParserEngine e([&got](CompileStatus& s) { got.push_back(s); });
    ASSERT_FALSE(e.OpenSource(dir.Write("p.qps", std::string(static_cast<size_t>(size), 'x'))));
    for (int i = 0; i < size; ++i) {
      e.ReadChar();
    }
    std::vector<int> percents;
    for (const CompileStatus& s : got) {
      if (s.Mode == kStatusProgress) {
        percents.push_back(s.Percent);
      }
    }
    // Opening reads one character to look for "library", then steps back.
    std::vector<int> positions{2};
    for (int p = 2; p <= size + 1; ++p) {
      positions.push_back(p);
    }
    EXPECT_EQ(percents, ExpectedPercents(positions, size));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().Mode, kStatusMainOpened);
    EXPECT_EQ(got.back().Position, size + 1);
    EXPECT_EQ(got.back().FileSize, size);
  }
}

TEST_F(EngineTest, ThousandByteFileReportsAboutEveryHundredBytes) {
  Open(std::string(1000, 'x'));
  for (int i = 0; i < 1000; ++i) {
    engine->ReadChar();
  }
  engine->CloseSource();
  std::vector<int> positions;
  for (const CompileStatus& s : reports) {
    if (s.Mode == kStatusProgress) {
      positions.push_back(s.Position);
    }
  }
  EXPECT_EQ(positions, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1001, 1000}));
}

TEST_F(EngineTest, IncludeStatusIsParkedAndRestored) {
  dir.Write("inc.qps", std::string(50, ' '));
  dir.Write("main.qps", "include inc.qps\n" + std::string(300, ' ') + "begin end.");
  EXPECT_TRUE(engine->Compile(dir.File("main.qps")));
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

// ---- nesting limit

TEST_F(EngineTest, NestingLimit) {
  for (int i = 0; i < kMaxNesting; ++i) {
    ASSERT_TRUE(engine->EnterNesting());
  }
  EXPECT_FALSE(engine->EnterNesting());
  EXPECT_EQ(ErrorText(), "Syntax error Nesting too deep: Max 256");
  for (int i = 0; i <= kMaxNesting; ++i) {
    engine->LeaveNesting();
  }
  EXPECT_EQ(engine->NestDepth, 0);
}

}  // namespace
}  // namespace qide::testing
