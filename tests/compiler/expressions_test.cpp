// Expressions and calls: what each expression parser writes, in both
// syntaxes, with the bytes written by hand.

#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace qide::testing {
namespace {

using ExpressionTest = ParserTest;

// n 597, m 598 integer; s 599 string; c 600 char; b 601 boolean; x 602 real.
const std::string kPascalVars = "var n, m: integer; s: string; c: char; b: boolean; x: real;\n";
const std::string kIplcVars = "{$syntax iplc}\n@ integer n, m\n@ string s\n@ char c\n@ boolean b\n@ real x\n";
const std::string kVarBytes =
    "VarDecl 'i' ScalarMark w2 w597 w598 "
    "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w599 "
    "VarDecl 'c' ScalarMark w1 w600 "
    "VarDecl 'o' ScalarMark w1 w601 "
    "VarDecl 'r' ScalarMark w1 w602 ";

struct Case {
  const char* pascal;  // one statement
  const char* iplc;    // the same statement in the other syntax
  const char* bytes;   // what it compiles to
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.pascal;
}

class ExpressionCases : public ParserTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ExpressionCases, BothSyntaxesWriteTheseBytes) {
  const Case& c = GetParam();
  ExpectMain(kPascalVars + "begin\n  " + c.pascal + "\nend.\n", kVarBytes + c.bytes);
  ExpectMain(kIplcVars + "{\n  " + c.iplc + "\n}\n", kVarBytes + c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Numeric, ExpressionCases,
    ::testing::Values(
        // Operators in source order, no precedence.
        Case{"n := n + 1 * m", "n = n + 1 * m",
             "Assign w597 NumStart VarRef w597 '+' Literal t\"1\" '*' VarRef w598 NumEnd"},
        // A plus after an operand is an operator even where it reads as a sign.
        Case{"n := 2 * +5", "n = 2 * +5",
             "Assign w597 NumStart Literal t\"2\" '*' '+' Literal t\"5\" NumEnd"},
        Case{"n := -(m - 1)", "n = -(m - 1)",
             "Assign w597 NumStart '-' ParenOpen VarRef w598 '-' Literal t\"1\" ParenClose NumEnd"},
        Case{"x := $ff / $10 % 2 ^ 3", "x = $ff / $10 % 2 ^ 3",
             "Assign w602 NumStart Literal t\"255\" '/' Literal t\"16\" '%' Literal t\"2\" '^' Literal "
             "t\"3\" NumEnd"},
        Case{"x := 0.5 + 12.", "x = 0.5 + 12.",
             "Assign w602 NumStart Literal t\"0.5\" '+' Literal t\"12.\" NumEnd"},
        // Function results mix with variables.
        Case{"n := length(s) + wherex", "n = length(s) + wherex",
             "Assign w597 NumStart Call w15 VarRef w599 ArgEnd '+' Call w5 NumEnd"},
        // The five keyword operators between operands.
        Case{"n := n and 1 or 2 xor 3 shl 4 shr 5", "n = n & 1 | 2 xor 3 << 4 >> 5",
             "Assign w597 NumStart VarRef w597 '&' Literal t\"1\" '|' Literal t\"2\" '@' Literal t\"3\" "
             "'<' Literal t\"4\" '>' Literal t\"5\" NumEnd"},
        Case{"n := (n shl 2)", "n = (n << 2)",
             "Assign w597 NumStart ParenOpen VarRef w597 '<' Literal t\"2\" ParenClose NumEnd"}));

INSTANTIATE_TEST_SUITE_P(
    Strings, ExpressionCases,
    ::testing::Values(Case{"s := #65 + #321", "s = #65 + #321",
                           "Assign w599 Literal t\"A\" Concat Literal t\"A\""},
                      Case{"c := #9", "c = #9", "Assign w600 Literal 01 09"},
                      Case{"c := s[1]", "c = s(1)", "Assign w600 VarRef w599 CharIndex num\"1\""},
                      Case{"s := s[n] + c + 'x'", "s = s(n) + c + \"x\"",
                           "Assign w599 VarRef w599 CharIndex NumStart VarRef w597 NumEnd Concat VarRef w600 "
                           "Concat Literal t\"x\""},
                      Case{"s := copy(s, 2, 3) + upper(s)", "s = copy(s, 2, 3) + upper(s)",
                           "Assign w599 Call w12 VarRef w599 ArgEnd num\"2\" ArgEnd num\"3\" ArgEnd Concat "
                           "Call w22 VarRef w599 "
                           "ArgEnd"},
                      // A char expression takes a string's character, a call and a concatenation.
                      Case{"c := readkey + s", "c = readkey + s", "Assign w600 Call w7 Concat VarRef w599"}));

INSTANTIATE_TEST_SUITE_P(
    Booleans, ExpressionCases,
    ::testing::Values(
        Case{"b := not b", "b = !b", "Assign w601 NotOp VarRef w601"},
        Case{"b := true", "b = true", "Assign w601 TrueConst"},
        Case{"b := b <> false", "b = b != false", "Assign w601 VarRef w601 RelNotEqual FalseConst"},
        // x + 1 > y is one numeric operand, the operator, and another.
        Case{"b := n + 1 > m", "b = n + 1 > m",
             "Assign w601 NumStart VarRef w597 '+' Literal t\"1\" NumEnd RelGreater NumStart VarRef w598 "
             "NumEnd"},
        Case{"b := 1 <= n", "b = 1 <= n", "Assign w601 num\"1\" RelLessEqual NumStart VarRef w597 NumEnd"},
        Case{"b := n >= -1", "b = n >= -1",
             "Assign w601 NumStart VarRef w597 NumEnd RelGreaterEqual NumStart '-' Literal t\"1\" NumEnd"},
        Case{"b := n < $10", "b = n < $10", "Assign w601 NumStart VarRef w597 NumEnd RelLess num\"16\""},
        Case{"b := s = 'a'", "b = s == \"a\"", "Assign w601 VarRef w599 RelEqual Literal t\"a\""},
        Case{"b := c < s", "b = c < s", "Assign w601 VarRef w600 RelLess VarRef w599"},
        Case{"b := 'a' + s > #66", "b = \"a\" + s > #66",
             "Assign w601 Literal t\"a\" Concat VarRef w599 RelGreater Literal t\"B\""},
        // Chains are written left to right, parentheses as they stand.
        Case{"b := (n = 1) or (m <> 2) and b", "b = (n == 1) || (m != 2) && b",
             "Assign w601 ParenOpen NumStart VarRef w597 NumEnd RelEqual num\"1\" ParenClose OrOp ParenOpen "
             "NumStart VarRef w598 NumEnd RelNotEqual num\"2\" ParenClose AndOp VarRef w601"},
        Case{"b := not (b and keypressed)", "b = !(b && keypressed)",
             "Assign w601 NotOp ParenOpen VarRef w601 AndOp Call w18 ParenClose"},
        // After a comparison "and" and "or" connect; before one they are bitwise.
        Case{"b := n > 0 and m > 0", "b = n > 0 && m > 0",
             "Assign w601 NumStart VarRef w597 NumEnd RelGreater num\"0\" AndOp NumStart VarRef w598 NumEnd "
             "RelGreater num\"0\""},
        Case{"b := n < 1 or m = 2", "b = n < 1 || m == 2",
             "Assign w601 NumStart VarRef w597 NumEnd RelLess num\"1\" OrOp NumStart VarRef w598 NumEnd "
             "RelEqual "
             "num\"2\""},
        Case{"b := n and 1 = 1", "b = n & 1 == 1",
             "Assign w601 NumStart VarRef w597 '&' Literal t\"1\" NumEnd RelEqual num\"1\""},
        Case{"b := n = m xor 1", "b = n == m xor 1",
             "Assign w601 NumStart VarRef w597 NumEnd RelEqual NumStart VarRef w598 '@' Literal t\"1\" "
             "NumEnd"}));

// Where the pascal "or" is a connective, the iplc "|" stays bitwise: the two
// spellings of one source differ here on purpose.
TEST_F(ExpressionTest, OrAfterAComparisonIsLogicalInPascalAndBarIsBitwiseInIplc) {
  ExpectMain(kPascalVars + "begin b := n = m or 1 > 0 end.\n",
             kVarBytes +
                 "Assign w601 NumStart VarRef w597 NumEnd RelEqual NumStart VarRef w598 NumEnd OrOp num\"1\" "
                 "RelGreater num\"0\"");
  const Outcome iplc = Build(kIplcVars + "{ b = n == m | 1 > 0 }\n");
  EXPECT_FALSE(iplc.Ok);  // n == (m | 1), then "> 0" stands where the next item should
  EXPECT_EQ(iplc.Status.ErrorCode, 14);
}

}  // namespace
}  // namespace qide::testing
