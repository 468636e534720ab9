// A check that collects every error: broken programs with the errors each
// must report and those it must not, the names declared after an error, the
// limit, and the first error the same as a compile that stops at it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "compiler/compile.h"
#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

namespace fs = std::filesystem;

// Compiles small broken programs through Compile and compares the errors collected in recovery
// mode with expected ones and with those of a compile that stops at the first. Check builds an
// in-memory, check-only request that also asks for symbols, so one source can be run twice with
// just the recover flag changed. Tests needing include files or module output build their own
// request over a scratch directory instead. The first error is the fixed point between the two
// modes: recovery may add errors after it but must not alter it.
CompileResult Check(const std::string& text, bool recover, int max_errors = kDefaultMaxErrors,
                    const std::string& name = "prog.qps") {
  CompileRequest request;
  request.FileName = name;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  request.Recover = recover;
  request.MaxErrors = max_errors;
  return Compile(request);
}

// Only code and line are pinned in the table; column and message are covered by comparing the
// first error with the non-recovering run.
struct Reported {
  int code;
  int line;
};

// Gives one line per error and an empty string for none. It serves as failure text and also as a
// comparison key, which covers line, column, code and message but not the file name.
std::string Describe(const std::vector<CompileFailure>& errors) {
  std::string out;
  for (const CompileFailure& e : errors) {
    out += std::to_string(e.At.Line) + ":" + std::to_string(e.At.Column) + " error " +
           std::to_string(e.Code) + ": " + e.Message + "\n";
  }
  return out;
}

struct RecoveryCase {
  const char* what;
  const char* source;
  std::vector<Reported> errors;  // every error reported, in order
};

const RecoveryCase kCases[] = {
    {"two statements with errors in one body",
     "var n: integer;\n"
     "begin\n"
     "  n := 'text';\n"
     "  n := 1;\n"
     "  m := 2;\n"
     "end.\n",
     {{7, 3}, {6, 5}}},
    {"a misspelt name is one error however often it is used",
     "var total: integer;\n"
     "begin\n"
     "  totl := 1;\n"
     "  totl := totl + 1;\n"
     "  total := totl * 2;\n"
     "end.\n",
     {{6, 3}}},
    {"a missing ) ends its statement only",
     "var n: integer;\n"
     "begin\n"
     "  n := abs(3;\n"
     "  writeln(int2str(n)\n"
     "  n := zz;\n"
     "end.\n",
     {{5, 3}, {5, 4}, {6, 5}}},
    {"an unterminated string ends at its line",
     "var s: string;\n"
     "begin\n"
     "  s := 'open;\n"
     "  s := 1;\n"
     "end.\n",
     {{15, 4}, {13, 4}}},
    {"errors in two routines and the main block",
     "procedure a;\n"
     "begin\n"
     "  x1 := 1;\n"
     "end;\n"
     "\n"
     "procedure b;\n"
     "begin\n"
     "  x2 := 2;\n"
     "end;\n"
     "\n"
     "begin\n"
     "  a;\n"
     "  x3 := 3;\n"
     "end.\n",
     {{6, 3}, {6, 8}, {6, 13}}},
    {"a duplicate declaration, and the rest goes on",
     "var n: integer;\n"
     "var n: string;\n"
     "begin\n"
     "  n := 1;\n"
     "  q := 2;\n"
     "end.\n",
     {{11, 2}, {6, 5}}},
    {"a wrong argument count",
     "procedure two(a, b: integer);\n"
     "begin\n"
     "end;\n"
     "begin\n"
     "  two(1);\n"
     "  two(1, 2);\n"
     "  two(1, 2, 3);\n"
     "end.\n",
     {{5, 5}, {5, 7}}},
    {"an error inside a nested body leaves the enclosing block whole",
     "var n: integer;\n"
     "begin\n"
     "  if n > 0 then\n"
     "  begin\n"
     "    n := 'a';\n"
     "  end;\n"
     "  n := 'b';\n"
     "end.\n",
     {{7, 5}, {7, 7}}},
    {"an error in a condition skips to the next line's statement",
     "var n: integer;\n"
     "begin\n"
     "  if n = ) then\n"
     "    n := 1\n"
     "  else\n"
     "    n := 2;\n"
     "  n := 'c';\n"
     "end.\n",
     {{9, 3}, {7, 7}}},
    {"a routine with a broken header still reads its body",
     "procedure p(a: intger);\n"
     "begin\n"
     "  b := 1;\n"
     "end;\n"
     "begin\n"
     "  p(1);\n"
     "  p(1, 2);\n"
     "end.\n",
     {{6, 1}, {6, 3}}},
    {"a missing end shows at the end of the file and where it was left out",
     "procedure p;\n"
     "begin\n"
     "  writeln('p');\n"
     "\n"
     "procedure q;\n"
     "begin\n"
     "  writeln('q');\n"
     "end;\n"
     "begin\n"
     "  q;\n"
     "end.\n",
     {{14, 11}, {5, 3}}},
    {"a missing end before a routine whose names clash: the block is closed there",
     "procedure p(count: integer);\n"
     "begin\n"
     "  writeln('p');\n"
     "\n"
     "procedure q(count: integer);\n"
     "begin\n"
     "  writeln('q');\n"
     "  zz := 1;\n"
     "end;\n"
     "\n"
     "begin\n"
     "  q(1);\n"
     "  p(2);\n"
     "end.\n",
     {{11, 5}, {5, 3}, {6, 8}}},
    {"iplc: a missing } before a routine whose names clash",
     "{$syntax iplc}\n"
     "proc p(integer count) {\n"
     "  writeln(\"p\")\n"
     "\n"
     "proc q(integer count) {\n"
     "  writeln(\"q\")\n"
     "}\n"
     "{\n"
     "  q(1)\n"
     "  p(2)\n"
     "}\n",
     {{11, 5}, {5, 3}}},
    {"iplc: errors in two statements",
     "{$syntax iplc}\n"
     "@ integer n\n"
     "{\n"
     "  n = \"text\"\n"
     "  m = 2\n"
     "}\n",
     {{7, 4}, {6, 5}}},
    {"iplc: a missing ) in a routine and an error in the next",
     "{$syntax iplc}\n"
     "proc a(integer k) {\n"
     "  writeln(int2str(k)\n"
     "  k = 1\n"
     "}\n"
     "proc b {\n"
     "  zz = 1\n"
     "}\n"
     "{\n"
     "  a(1)\n"
     "}\n",
     {{5, 3}, {6, 7}}},
};

// The size check makes the table exact: an extra follow-on error fails a case just as a lost one
// does.
TEST(Recovery, ReportsEveryErrorOfABrokenProgramAndNoCascade) {
  for (const RecoveryCase& c : kCases) {
    const CompileResult result = Check(c.source, true);
    const std::string got = Describe(result.Errors);
    EXPECT_FALSE(result.Ok) << c.what;
    // Must be an ASSERT, since the loop below indexes both vectors by the expected count. A
    // mismatch leaves the test, so later cases are not run.
    ASSERT_EQ(result.Errors.size(), c.errors.size()) << c.what << "\n" << got;
    for (size_t i = 0; i < c.errors.size(); ++i) {
      EXPECT_EQ(result.Errors[i].Code, c.errors[i].code) << c.what << " #" << i << "\n" << got;
      EXPECT_EQ(result.Errors[i].At.Line, c.errors[i].line) << c.what << " #" << i << "\n" << got;
    }
    // The first error is the one a compile that stops there reports.
    const CompileResult once = Check(c.source, false);
    // Without recovery exactly one error may be listed, however many the program has.
    ASSERT_EQ(once.Errors.size(), 1U) << c.what;
    EXPECT_EQ(Describe(once.Errors), Describe({result.Errors.front()})) << c.what;
    // Error and Status describe the first error, also when recovery has collected more after it.
    EXPECT_EQ(result.Error.At.Offset, once.Error.At.Offset) << c.what;
    EXPECT_EQ(result.Status.ErrorCode, once.Status.ErrorCode) << c.what;
    EXPECT_EQ(result.Status.ErrorLine, once.Status.ErrorLine) << c.what;
  }
}

// Returns the first exact, case-sensitive match, or null. The pointer refers into the vector
// passed in, so the CompileResult owning it must outlive the pointer.
const Symbol* Find(const std::vector<Symbol>& symbols, const std::string& name) {
  for (const Symbol& s : symbols) {
    if (s.Name == name) {
      return &s;
    }
  }
  return nullptr;
}

TEST(Recovery, NamesDeclaredAfterAnErrorStayInTheResult) {
  const char* source =
      "procedure first;\n"
      "begin\n"
      "  writeln(int2str(1);\n"
      "end;\n"
      "\n"
      "function twice(v: integer): integer;\n"
      "begin\n"
      "  twice := v * 2;\n"
      "end;\n"
      "\n"
      "var later: string[20];\n"
      "begin\n"
      "  first;\n"
      "end.\n";
  const CompileResult without = Check(source, false);
  EXPECT_EQ(Find(without.Symbols, "twice"), nullptr);
  const CompileResult result = Check(source, true);
  ASSERT_EQ(result.Errors.size(), 1U) << Describe(result.Errors);
  const Symbol* twice = Find(result.Symbols, "twice");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice->Kind, SymbolKind::Function);
  EXPECT_EQ(twice->Type, "integer");
  EXPECT_EQ(twice->Signature, "twice(integer): integer");
  EXPECT_EQ(twice->Declared.Line, 6);
  // Columns count from 1: "function " takes nine characters, so the name starts at column 10.
  EXPECT_EQ(twice->Declared.Column, 10);
  EXPECT_EQ(twice->BodyEnd.Line, 9);
  const Symbol* later = Find(result.Symbols, "later");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->Signature, "later: string[20]");
  EXPECT_EQ(later->Declared.Line, 11);
}

// The three errors are of different kinds of position: a name, an unterminated string, and a name
// on the line after that string.
TEST(Recovery, EveryErrorCarriesTheSpanOfItsToken) {
  const std::string source =
      "begin\n"
      "  first_name := 1;\n"
      "  writeln('open);\n"
      "  second := 2;\n"
      "end.\n";
  const CompileResult result = Check(source, true);
  ASSERT_EQ(result.Errors.size(), 3U) << Describe(result.Errors);
  // Cuts the span out of the source, which works because offsets count from 0 and the end is
  // exclusive. For first_name, "begin" with its newline and two blanks gives start 8, and end 18
  // yields ten characters.
  const auto text = [&](const CompileFailure& e) {
    return source.substr(static_cast<size_t>(e.SpanStart.Offset),
                         static_cast<size_t>(e.SpanEnd.Offset - e.SpanStart.Offset));
  };
  EXPECT_EQ(text(result.Errors[0]), "first_name");
  // The open string takes in the closing parenthesis and semicolon up to the line's end, without
  // the newline. The swallowed parenthesis must not be reported as missing too.
  EXPECT_EQ(text(result.Errors[1]), "'open);");
  EXPECT_EQ(text(result.Errors[2]), "second");
  EXPECT_EQ(result.Errors[2].SpanStart.Line, 4);
  EXPECT_EQ(result.Errors[2].SpanStart.Column, 3);
  EXPECT_EQ(result.Errors[2].SpanStart.File, "prog.qps");
}

// The second error is in the last declaration of the included file, so skipping ahead from it
// reaches that file's end, and checking has to resume in the including one.
TEST(Recovery, GoesOnAfterAnErrorInAnIncludeFileAtItsEnd) {
  ScratchDir dir;
  dir.Write("part.qps", "var a: integer;\nprocedure p;\nbegin\n  a := 'x';\nend;\nvar b: intger;\n");
  const std::string main = dir.Write("main.qps", "include part.qps\nbegin\n  p;\n  c := 1;\nend.\n");
  CompileRequest request;
  request.FileName = main;
  request.Output = CompileOutput::CheckOnly;
  request.Recover = true;
  const CompileResult result = Compile(request);
  ASSERT_EQ(result.Errors.size(), 3U) << Describe(result.Errors);
  EXPECT_EQ(result.Errors[0].At.File, dir.File("part.qps"));
  EXPECT_EQ(result.Errors[0].At.Line, 4);
  // One entry for the single include level; the error in the main file further down has an empty
  // chain.
  ASSERT_EQ(result.Errors[0].IncludedFrom.size(), 1U);
  EXPECT_EQ(result.Errors[1].At.File, dir.File("part.qps"));
  EXPECT_EQ(result.Errors[1].Message, "Unknown identifier: intger");
  EXPECT_EQ(result.Errors[2].At.File, main);
  EXPECT_EQ(result.Errors[2].At.Line, 4);
  EXPECT_TRUE(result.Errors[2].IncludedFrom.empty());
}

// The names are numbered because a repeated unknown name is reported once, which would leave a
// single error here.
TEST(Recovery, StopsAtTheLimit) {
  std::string source = "begin\n";
  for (int i = 0; i < 30; ++i) {
    source += "  unknown_" + std::to_string(i) + " := 1;\n";
  }
  source += "end.\n";
  // Relies on kDefaultMaxErrors being at least 30.
  EXPECT_EQ(Check(source, true).Errors.size(), 30U);
  const CompileResult capped = Check(source, true, 5);
  ASSERT_EQ(capped.Errors.size(), 5U);
  EXPECT_EQ(capped.Errors.back().At.Line, 6);
  EXPECT_EQ(Check(source, true, 1).Errors.size(), 1U);
  EXPECT_FALSE(capped.Ok);
}

TEST(Recovery, AModuleCompileStillStopsAtTheFirstError) {
  ScratchDir dir;
  const std::string path = dir.Write("prog.qps", "begin\n  a := 1;\n  b := 2;\nend.\n");
  CompileRequest request;
  request.FileName = path;
  request.Recover = true;
  const CompileResult result = Compile(request);
  EXPECT_EQ(result.Errors.size(), 1U);
  EXPECT_FALSE(result.ModuleWritten);
  EXPECT_FALSE(fs::exists(dir.File("prog.qpx")));
}

// Every corpus program broken in many places (a byte left out, the text
// cut short): the first error of a check that recovers is exactly the one
// of a check that stops there.
TEST(Recovery, FirstErrorOverTheCorpusIsTheOneWithoutRecovery) {
  const fs::path corpus = fs::path(QIDE_COMPILER_TEST_CORPUS);
  int compared = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    const std::string text = ScratchDir::Read(entry.path().string());
    const std::string name = entry.path().string();
    // Every seventh byte is tried to bound the number of compiles; a 20-byte text is broken at 0,
    // 7 and 14, giving six variants.
    for (size_t at = 0; at < text.size(); at += 7) {
      // Since at is below the size, at + 1 is at most the size, where substr gives an empty string
      // rather than throwing. At 0 the cut variant is the empty program.
      for (const std::string& broken : {text.substr(0, at) + text.substr(at + 1), text.substr(0, at)}) {
        const CompileResult once = Check(broken, false, kDefaultMaxErrors, name);
        const CompileResult all = Check(broken, true, kDefaultMaxErrors, name);
        ASSERT_EQ(once.Ok, all.Ok) << name << " at " << at;
        // A dropped byte can leave a valid program, for instance inside a comment; both modes must
        // agree on that, and there is no error to compare.
        if (once.Ok) {
          continue;
        }
        ++compared;
        ASSERT_FALSE(all.Errors.empty());
        const CompileFailure& a = once.Error;
        const CompileFailure& b = all.Errors.front();
        // The tuples hold references and compare field by field, so a difference in any one of the
        // six fails the test.
        ASSERT_EQ(std::tie(a.Code, a.Message, a.At.File, a.At.Line, a.At.Column, a.At.Offset),
                  std::tie(b.Code, b.Message, b.At.File, b.At.Line, b.At.Column, b.At.Offset))
            << name << " at " << at;
        ASSERT_EQ(once.Status.ErrorText, all.Status.ErrorText);
        ASSERT_EQ(once.Status.ErrorLine, all.Status.ErrorLine);
        ASSERT_EQ(once.Status.ErrorColumn, all.Status.ErrorColumn);
      }
    }
  }
  // Keeps the test from passing without having compared anything, as it would with an empty corpus
  // directory.
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace qide::testing
