// The token an error is about: each case marks the span it expects with
// « and », which are taken out before the text is compiled.

#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"
#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

// Checks that a compile error carries the exact source range of the token it concerns. Each table
// row holds a marked source and the expected error code; the marks are stripped to give plain text
// and two byte offsets, the text is compiled from memory, and the reported span is compared with
// those offsets. Line and column are recomputed from the same offsets, so both forms of a position
// must agree.
struct SpanCase {
  const char* what;
  std::string marked;  // the source with the span between « and »
  int code;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of SpanCase.
void PrintTo(const SpanCase& c, std::ostream* os) {
  *os << c.what;
}

// Two bytes each in UTF-8, so they are searched and erased as strings, not as single characters.
constexpr std::string_view kOpen = "\xC2\xAB";   // «
constexpr std::string_view kClose = "\xC2\xBB";  // »

// The span is half-open, in bytes of `text`: `end` is the offset just past the token.
struct Unmarked {
  std::string text;
  int32_t start = -1;
  int32_t end = -1;
};

// The opening mark has to go before the closing one is looked up, or `end` would be two bytes too
// far. «b» after one letter gives start 1, end 2. Both marks must be present: erase throws on
// npos.
Unmarked Unmark(const std::string& marked) {
  Unmarked u;
  u.text = marked;
  const size_t open = u.text.find(kOpen);
  u.text.erase(open, kOpen.size());
  const size_t close = u.text.find(kClose);
  u.text.erase(close, kClose.size());
  u.start = static_cast<int32_t>(open);
  u.end = static_cast<int32_t>(close);
  return u;
}

// Line and column of a byte offset as the compiler counts them (no tabs here).
std::pair<int, int> LineColumn(const std::string& text, int32_t offset) {
  int line = 1;
  int column = 1;
  for (int32_t i = 0; i < offset; ++i) {
    if (text[static_cast<size_t>(i)] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

class ErrorSpans : public ::testing::TestWithParam<SpanCase> {
 protected:
  ScratchDir dir;
};

TEST_P(ErrorSpans, CoverTheTokenTheErrorIsAbout) {
  const SpanCase& c = GetParam();
  const Unmarked u = Unmark(c.marked);
  CompileRequest request;
  request.FileName = dir.File("prog.qps");
  request.FromText = true;
  request.Text = u.text;
  request.Output = CompileOutput::CheckOnly;
  const CompileResult result = Compile(request);
  // With another error the span comparisons below would mean nothing, so the case stops here.
  ASSERT_EQ(result.Error.Code, c.code) << result.Error.Message;
  const CompileFailure& e = result.Error;
  // A negative offset cast to size_t would make substr throw while the failure text is built,
  // hence the clamp to 0.
  EXPECT_EQ(e.SpanStart.Offset, u.start)
      << u.text.substr(static_cast<size_t>(std::max(e.SpanStart.Offset, 0)));
  EXPECT_EQ(e.SpanEnd.Offset, u.end);
  EXPECT_EQ(std::make_pair(e.SpanStart.Line, e.SpanStart.Column), LineColumn(u.text, u.start));
  EXPECT_EQ(std::make_pair(e.SpanEnd.Line, e.SpanEnd.Column), LineColumn(u.text, u.end));
  EXPECT_EQ(e.SpanStart.File, e.At.File);
  EXPECT_EQ(e.SpanEnd.File, e.At.File);
  ASSERT_EQ(result.Errors.size(), 1u);
  EXPECT_EQ(result.Errors[0].SpanStart.Offset, u.start);
}

// At end of file the span is empty and lies before the last line feed: after "begin\n\n" it is 7
// to 7 in a text of 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorSpans,
    ::testing::Values(
        SpanCase{"unknown name", "var name: string; begin name := 'sysop' + «foo» end.", kErrUnknownIdent},
        SpanCase{"unknown name before a dot", "begin\n  «endwriteln».", kErrUnknownIdent},
        SpanCase{"unknown name at its line's end", "begin\n  «x»\nend.", kErrUnknownIdent},
        SpanCase{"unknown type", "function f: «point»; begin end; begin end.", kErrUnknownIdent},
        SpanCase{"duplicate name", "var a, b, «a»: integer; begin end.", kErrDuplicate},
        SpanCase{"name too long", "begin «" + std::string(31, 'a') + "» end.", kErrIdentTooLong},
        SpanCase{"unterminated string", "var s: string; begin s := «'abc»\n end.", kErrStringEol},
        SpanCase{"unterminated string after a closed one", "var s: string; begin s := 'a' + «'b c»\nend.",
                 kErrStringEol},
        SpanCase{"unterminated string with a doubled quote", "begin writeln(«'it''s»\r\nend.", kErrStringEol},
        SpanCase{"string too long", "var s: string;\nbegin\ns := «'" + std::string(256, 'x') + "'»\nend.",
                 kErrStringTooLong},
        SpanCase{"end of file after a line end", "var n: integer;\nbegin n := «»\n", kErrEndOfFile},
        SpanCase{"end of file without one", "var n: integer; begin n := «»", kErrEndOfFile},
        SpanCase{"end of file after blank lines", "begin\n\n«»\n", kErrEndOfFile},
        SpanCase{"a value of the wrong type", "var s: string; begin s := «5» end.", kErrTypeMismatch},
        SpanCase{"a string where a number belongs", "var n: integer; begin n := «'a'» end.", kErrStatement},
        SpanCase{"a missing token: the one found instead", "var b: boolean; begin if b «x» := 1 end.",
                 kErrExpected},
        SpanCase{"a missing bracket", "begin writeln('x' «end». ", kErrExpected},
        SpanCase{"not to or downto", "var i: integer; begin for i := 1 «x» 5 do end.", kErrToDownto},
        SpanCase{"a number for a loop", "var s: string; begin for «s» := 1 to 2 do end.",
                 kErrNumericExpected},
        SpanCase{"iplc: unknown name", "{$syntax iplc}\n@ integer n\n{\n  n = «m»\n}\n", kErrUnknownIdent}));

}  // namespace
}  // namespace qide::testing
