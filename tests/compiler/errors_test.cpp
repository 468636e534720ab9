// Compile errors of the parsers: number, full message, line and column.
// A column is that of the character at which reading stopped (the next one
// to read); where a required token is missing, that of the character at
// which the blanks before it began.

#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace qide::testing {
namespace {

using ErrorTest = ParserTest;

struct ErrorCase {
  std::string source;
  int code;
  std::string message;
  int line;
  int column;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.source;
}

class ErrorCases : public ParserTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorCases, NumberMessageAndPosition) {
  const ErrorCase& c = GetParam();
  const CompileStatus status = ExpectError(c.source, c.code);
  EXPECT_EQ(status.ErrorText, c.message);
  EXPECT_EQ(status.ErrorLine, c.line);
  EXPECT_EQ(status.ErrorColumn, c.column);
}

const std::string kRecord = "type r = record a: integer; end; var v: r; ";

INSTANTIATE_TEST_SUITE_P(
    Expressions, ErrorCases,
    ::testing::Values(
        ErrorCase{"begin x := 1 end.", 6, "Unknown identifier: x", 1, 8},
        ErrorCase{"var n: integer; begin n := 'a' end.", 7, "Error in statement", 1, 28},
        ErrorCase{"var s: string; begin s := 5 end.", 13, "Type mismatch", 1, 28},
        ErrorCase{"const s = 'a'; var n: integer; begin n := s end.", 13, "Type mismatch", 1, 44},
        ErrorCase{"var n: integer; s: string; begin s := n end.", 13, "Type mismatch", 1, 40},
        ErrorCase{"var n: integer; b: boolean; begin b := n = 'a' end.", 13, "Type mismatch", 1, 48},
        // The parenthesis opens a boolean sub-expression, which has no comparison.
        ErrorCase{"var n: integer; begin if (n + 1) > 5 then end.", 21, "Operator expected", 1, 32},
        ErrorCase{kRecord + "begin if v then end.", 29, "Operand types do not match", 1, 53},
        ErrorCase{"var b: boolean; begin b := + end.", 9, "Identifier expected", 1, 29},
        // Passed by reference: a variable is needed, of the parameter's type.
        ErrorCase{"var n: integer; begin delete(5, 1, 1) end.", 9, "Identifier expected", 1, 31},
        ErrorCase{"var n: integer; begin delete(n, 1, 1) end.", 13, "Type mismatch", 1, 31},
        ErrorCase{"var n: integer; begin n := sizeof(clrscr) end.", 13, "Type mismatch", 1, 41},
        ErrorCase{kRecord + "begin v.zz := 1 end.", 6, "Unknown identifier: ", 1, 54},
        ErrorCase{"begin writeln('x' end.", 5, "Expected: )", 1, 18},
        // The index list is looked for at the name when the bracket is missing.
        ErrorCase{"var a: array[1..2] of byte; begin a := 1 end.", 5, "Expected: [", 1, 35},
        ErrorCase{"var n: integer; begin n := 1 + ; end.", 6, "Unknown identifier: end", 1, 37},
        // A keyword operator needs an operand before it.
        ErrorCase{"var n: integer; begin n := and 1 end.", 7, "Error in statement", 1, 31},
        ErrorCase{"var n: integer; begin n := 1 + xor 2 end.", 7, "Error in statement", 1, 35},
        ErrorCase{"{$syntax iplc} @ integer n { n = & 1 }", 7, "Error in statement", 1, 35},
        // After the directive an apostrophe is no quote.
        ErrorCase{"{$syntax iplc} @ string s { s = 'x' }", 7, "Error in statement", 1, 34},
        ErrorCase{"var s: string; begin s := 'abc\n end.", 15, "String exceeds end of line", 2, 1},
        ErrorCase{"var s: string;\nbegin\ns := '" + std::string(255, 'x') + "'\nend.", 16,
                  "String too long: Max 255 characters", 3, 6},  // column 262, an 8-bit count
        ErrorCase{"var n: integer; begin n := ", 1, "Unexpected end of file", 1, 27},
        ErrorCase{"begin " + std::string(31, 'a') + " end.", 8,
                  "Identifier too long: " + std::string(31, 'a') + " (Max 30)", 1, 38}));

INSTANTIATE_TEST_SUITE_P(
    Statements, ErrorCases,
    ::testing::Values(
        ErrorCase{"var n: integer;\nbegin\n  n := 1;\n  m := 2;\nend.", 6, "Unknown identifier: m", 4, 4},
        // A line feed counts as the column after the last character of its line.
        ErrorCase{"begin\n  x\nend.", 6, "Unknown identifier: x", 2, 4},
        ErrorCase{"var b: boolean; begin if b x := 1 end.", 5, "Expected: then", 1, 27},
        ErrorCase{"var n: integer; begin while n > 0 n := 1 end.", 5, "Expected: do", 1, 35},
        ErrorCase{"var i: integer; begin for i := 1 x 5 do end.", 20, "Expected TO or DOWNTO", 1, 34},
        ErrorCase{"var s: string; begin for s := 1 to 2 do end.", 19, "Numeric variable expected", 1, 27},
        ErrorCase{"begin for wherex := 1 to 2 do halt end.", 19, "Numeric variable expected", 1, 17},
        // The character index must follow the name directly.
        ErrorCase{"var s: string; begin s [3] := 'x' end.", 5, "Expected: :=", 1, 22},
        ErrorCase{"var n: integer; begin n[1] := 2 end.", 13, "Type mismatch", 1, 25},
        ErrorCase{"procedure p; begin end; begin p := 1 end.", 14, "Syntax error ", 1, 34},
        // String labels have no ranges.
        ErrorCase{"var s: string; begin case s of 'a'..'b': end end.", 5, "Expected: :", 1, 35},
        ErrorCase{"{$syntax iplc} @ integer n { switch n 1: }", 5, "Expected: {", 1, 38},
        ErrorCase{"var f: file; begin case f of end end.", 13, "Type mismatch", 1, 24},
        ErrorCase{"begin case x of 1: end end.", 6, "Unknown identifier: x", 1, 13},
        ErrorCase{"begin case 5 of 1: end end.", 9, "Identifier expected", 1, 13},
        ErrorCase{
            "var n: integer; begin case n of 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21: end end.",
            30, "Too many vars in one case statement: Max 20", 1, 84},
        ErrorCase{"var f: file; begin f := 1 end.", 7, "Error in statement", 1, 24}));

INSTANTIATE_TEST_SUITE_P(
    Declarations, ErrorCases,
    ::testing::Values(
        ErrorCase{"writeln('x'); begin end.", 5, "Expected: begin", 1, 2},
        ErrorCase{"end.", 5, "Expected: begin", 1, 4}, ErrorCase{"begin 5 end.", 14, "Syntax error ", 1, 8},
        ErrorCase{"var x: integer; uses user; begin end.", 14, "Syntax error USES must be first statement", 1,
                  21},
        ErrorCase{"uses users; begin end.", 5, "Expected: module type", 1, 11},
        ErrorCase{"var a, b, a: integer; begin end.", 11, "Duplicate identifier: a", 1, 12},
        ErrorCase{"const c = 1; c = 2; begin end.", 11, "Duplicate identifier: ", 1, 15},
        ErrorCase{"var writeln: integer; begin end.", 11, "Duplicate identifier: writeln", 1, 12},
        ErrorCase{"procedure clrscr; begin end; begin end.", 11, "Duplicate identifier: clrscr", 1, 17},
        ErrorCase{"var a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u: integer; begin end.",
                  12, "Too many vars in statement: Max 20", 1, 66},
        ErrorCase{"var a: array[1..2, 1..2, 1..2, 1..2] of byte; begin end.", 22,
                  "Too many dimensions in array: Max 3", 1, 31},
        ErrorCase{"var a: array[1..3] of integer = 5; begin end.", 23, "Cannot init array with value", 1, 32},
        ErrorCase{"type r = record a: integer; end; var v: r = 1; begin end.", 14,
                  "Syntax error Cannot assign default to record type", 1, 44},
        ErrorCase{"procedure p(f: file); begin end; begin end.", 27, "File parameters must be type FILE", 1,
                  20},
        ErrorCase{"function f: file; begin end; begin end.", 28, "Invalid function result type", 1, 17},
        ErrorCase{"function f: point; begin end; begin end.", 6, "Unknown identifier: point", 1, 18},
        ErrorCase{"var a: array[1..300] of string; begin end.", 32, "Structure too large: Max 65535 bytes", 1,
                  31},
        ErrorCase{"type r = record a: array[1..200] of string; b: array[1..200] of string; end; begin end.",
                  32, "Structure too large: Max 65535 bytes", 1, 76},
        ErrorCase{"type r = record f: file; end; begin end.", 14, "Syntax error Cannot define file in record",
                  1, 24},
        // The type is known by its name while its fields are read, but has no size yet.
        ErrorCase{"type r = record a: integer; b: r; end; begin end.", 14,
                  "Syntax error Record cannot contain itself", 1, 33}));

// Limits that need many declarations, each on a line of its own: the
// allowed number compiles, one more is refused where it stands. The table
// of identifiers starts with 209 entries: 181 built-in routines and 28
// predefined variables.
TEST_F(ErrorTest, CountLimits) {
  struct Limit {
    std::string head;
    std::string (*item)(int);  // the n-th declaration
    int allowed;
    std::string tail;
    int code;
    std::string message;
    int line;
    int column;
  };
  const Limit limits[] = {
      // The 41st field is refused before it is read: where the 40th ended.
      {"type r = record\n", [](int n) { return "f" + std::to_string(n) + ": byte;\n"; }, 40,
       "end;\nbegin end.\n", 31, "Too many fields in record: Max 40", 41, 10},
      {"const\n", [](int n) { return "c" + std::to_string(n) + " = 1;\n"; }, 100, "begin end.\n", 33,
       "Too many const vars: Max 100", 102, 1},
      {"var\n", [](int n) { return "v" + std::to_string(n) + ": byte;\n"; }, 2500 - 209, "begin end.\n", 10,
       "Too many variables: Max 2500", 2293, 1},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.message);
    std::string items;
    for (int n = 1; n <= limit.allowed; ++n) {
      items += limit.item(n);
    }
    const Outcome allowed = Build(limit.head + items + limit.tail);
    EXPECT_TRUE(allowed.Ok) << allowed.Status.ErrorText;
    const CompileStatus status =
        ExpectError(limit.head + items + limit.item(limit.allowed + 1) + limit.tail, limit.code);
    EXPECT_EQ(status.ErrorText, limit.message);
    EXPECT_EQ(status.ErrorLine, limit.line);
    EXPECT_EQ(status.ErrorColumn, limit.column);
  }
}

TEST_F(ErrorTest, TwentyOneRecordTypesAreRefused) {
  std::string types;
  for (int i = 1; i <= 21; ++i) {
    types += "type r" + std::to_string(i) + " = record a: byte; end;\n";
  }
  const CompileStatus status = ExpectError(types + "begin end.\n", 14);
  EXPECT_EQ(status.ErrorText, "Syntax error Too many record types: Max 20");
  EXPECT_EQ(status.ErrorLine, 21);
}

// Only the first error counts; the module is erased.
TEST_F(ErrorTest, FirstErrorStays) {
  const CompileStatus status = ExpectError("begin x := 1; y := 'a' + 5; end.", 6);
  EXPECT_EQ(status.ErrorText, "Unknown identifier: x");
}

}  // namespace
}  // namespace qide::testing
