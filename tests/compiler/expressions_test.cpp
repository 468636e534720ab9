// Expressions and calls: what each expression parser writes, in both
// syntaxes, with the bytes written by hand.

#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace qide::testing {
namespace {

using ExpressionTest = ParserTest;

// n 597, m 598 integer; s 599 string; c 600 char; b 601 boolean; x 602 real.
const Frame kVars{
    "var n, m: integer; s: string; c: char; b: boolean; x: real;\n",
    "{$syntax iplc}\n@ integer n, m\n@ string s\n@ char c\n@ boolean b\n@ real x\n",
    "VarDecl 'i' ScalarMark w2 w597 w598 "
    "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w599 "
    "VarDecl 'c' ScalarMark w1 w600 "
    "VarDecl 'o' ScalarMark w1 w601 "
    "VarDecl 'r' ScalarMark w1 w602 ",
};

using ExpressionCases = SyntaxCaseTest;

TEST_P(ExpressionCases, BothSyntaxesWriteTheseBytes) {
  ExpectBothSyntaxes(kVars, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Numeric, ExpressionCases,
    ::testing::Values(
        // Operators in source order, no precedence.
        SyntaxCase{"n := n + 1 * m", "n = n + 1 * m",
                   "Assign w597 NumStart VarRef w597 '+' Literal t\"1\" '*' VarRef w598 NumEnd"},
        // A plus after an operand is an operator even where it reads as a sign.
        SyntaxCase{"n := 2 * +5", "n = 2 * +5",
                   "Assign w597 NumStart Literal t\"2\" '*' '+' Literal t\"5\" NumEnd"},
        SyntaxCase{"n := -(m - 1)", "n = -(m - 1)",
                   "Assign w597 NumStart '-' ParenOpen VarRef w598 '-' Literal t\"1\" ParenClose NumEnd"},
        SyntaxCase{"x := $ff / $10 % 2 ^ 3", "x = $ff / $10 % 2 ^ 3",
                   "Assign w602 NumStart Literal t\"255\" '/' Literal t\"16\" '%' Literal t\"2\" '^' Literal "
                   "t\"3\" NumEnd"},
        SyntaxCase{"x := 0.5 + 12.", "x = 0.5 + 12.",
                   "Assign w602 NumStart Literal t\"0.5\" '+' Literal t\"12.\" NumEnd"},
        // Function results mix with variables.
        SyntaxCase{"n := length(s) + wherex", "n = length(s) + wherex",
                   "Assign w597 NumStart Call w15 VarRef w599 ArgEnd '+' Call w5 NumEnd"},
        // The five keyword operators between operands.
        SyntaxCase{
            "n := n and 1 or 2 xor 3 shl 4 shr 5", "n = n & 1 | 2 xor 3 << 4 >> 5",
            "Assign w597 NumStart VarRef w597 '&' Literal t\"1\" '|' Literal t\"2\" '@' Literal t\"3\" "
            "'<' Literal t\"4\" '>' Literal t\"5\" NumEnd"},
        SyntaxCase{"n := (n shl 2)", "n = (n << 2)",
                   "Assign w597 NumStart ParenOpen VarRef w597 '<' Literal t\"2\" ParenClose NumEnd"}));

INSTANTIATE_TEST_SUITE_P(
    Strings, ExpressionCases,
    ::testing::Values(
        SyntaxCase{"s := #65 + #321", "s = #65 + #321", "Assign w599 Literal t\"A\" Concat Literal t\"A\""},
        SyntaxCase{"c := #9", "c = #9", "Assign w600 Literal 01 09"},
        SyntaxCase{"c := s[1]", "c = s(1)", "Assign w600 VarRef w599 CharIndex num\"1\""},
        SyntaxCase{"s := s[n] + c + 'x'", "s = s(n) + c + \"x\"",
                   "Assign w599 VarRef w599 CharIndex NumStart VarRef w597 NumEnd Concat VarRef w600 "
                   "Concat Literal t\"x\""},
        SyntaxCase{"s := copy(s, 2, 3) + upper(s)", "s = copy(s, 2, 3) + upper(s)",
                   "Assign w599 Call w12 VarRef w599 ArgEnd num\"2\" ArgEnd num\"3\" ArgEnd Concat "
                   "Call w22 VarRef w599 "
                   "ArgEnd"},
        // A char expression takes a string's character, a call and a concatenation.
        SyntaxCase{"c := readkey + s", "c = readkey + s", "Assign w600 Call w7 Concat VarRef w599"}));

INSTANTIATE_TEST_SUITE_P(
    Booleans, ExpressionCases,
    ::testing::Values(
        SyntaxCase{"b := not b", "b = !b", "Assign w601 NotOp VarRef w601"},
        SyntaxCase{"b := true", "b = true", "Assign w601 TrueConst"},
        SyntaxCase{"b := b <> false", "b = b != false", "Assign w601 VarRef w601 RelNotEqual FalseConst"},
        // x + 1 > y is one numeric operand, the operator, and another.
        SyntaxCase{
            "b := n + 1 > m", "b = n + 1 > m",
            "Assign w601 NumStart VarRef w597 '+' Literal t\"1\" NumEnd RelGreater NumStart VarRef w598 "
            "NumEnd"},
        SyntaxCase{"b := 1 <= n", "b = 1 <= n",
                   "Assign w601 num\"1\" RelLessEqual NumStart VarRef w597 NumEnd"},
        SyntaxCase{
            "b := n >= -1", "b = n >= -1",
            "Assign w601 NumStart VarRef w597 NumEnd RelGreaterEqual NumStart '-' Literal t\"1\" NumEnd"},
        SyntaxCase{"b := n < $10", "b = n < $10",
                   "Assign w601 NumStart VarRef w597 NumEnd RelLess num\"16\""},
        SyntaxCase{"b := s = 'a'", "b = s == \"a\"", "Assign w601 VarRef w599 RelEqual Literal t\"a\""},
        SyntaxCase{"b := c < s", "b = c < s", "Assign w601 VarRef w600 RelLess VarRef w599"},
        SyntaxCase{"b := 'a' + s > #66", "b = \"a\" + s > #66",
                   "Assign w601 Literal t\"a\" Concat VarRef w599 RelGreater Literal t\"B\""},
        // Chains are written left to right, parentheses as they stand.
        SyntaxCase{
            "b := (n = 1) or (m <> 2) and b", "b = (n == 1) || (m != 2) && b",
            "Assign w601 ParenOpen NumStart VarRef w597 NumEnd RelEqual num\"1\" ParenClose OrOp ParenOpen "
            "NumStart VarRef w598 NumEnd RelNotEqual num\"2\" ParenClose AndOp VarRef w601"},
        SyntaxCase{"b := not (b and keypressed)", "b = !(b && keypressed)",
                   "Assign w601 NotOp ParenOpen VarRef w601 AndOp Call w18 ParenClose"},
        // After a comparison "and" and "or" connect; before one they are bitwise.
        SyntaxCase{
            "b := n > 0 and m > 0", "b = n > 0 && m > 0",
            "Assign w601 NumStart VarRef w597 NumEnd RelGreater num\"0\" AndOp NumStart VarRef w598 NumEnd "
            "RelGreater num\"0\""},
        SyntaxCase{
            "b := n < 1 or m = 2", "b = n < 1 || m == 2",
            "Assign w601 NumStart VarRef w597 NumEnd RelLess num\"1\" OrOp NumStart VarRef w598 NumEnd "
            "RelEqual "
            "num\"2\""},
        SyntaxCase{"b := n and 1 = 1", "b = n & 1 == 1",
                   "Assign w601 NumStart VarRef w597 '&' Literal t\"1\" NumEnd RelEqual num\"1\""},
        SyntaxCase{"b := n = m xor 1", "b = n == m xor 1",
                   "Assign w601 NumStart VarRef w597 NumEnd RelEqual NumStart VarRef w598 '@' Literal t\"1\" "
                   "NumEnd"}));

// References through records and arrays. inner: flag boolean at 0, name
// string[8] at 1 = 10 bytes; outer: n integer at 0, sub inner at 2, arr two
// inner at 12 = 32 bytes. v 597 outer, w 598 two outer, k 599, s 600, b 601.
const Frame kRecords{
    "type inner = record flag: boolean; name: string[8]; end;\n"
    "type outer = record n: integer; sub: inner; arr: array[1..2] of inner; end;\n"
    "var v: outer; w: array[1..2] of outer; k: integer; s: string; b: boolean;\n",
    "{$syntax iplc}\n"
    "type inner = record boolean flag string[8] name }\n"
    "type outer = record integer n inner sub inner(2) arr }\n"
    "@ outer v\n@ outer(2) w\n@ integer k\n@ string s\n@ boolean b\n",
    "VarDecl 'x' RecordMark w32 ScalarMark w1 w597 "
    "VarDecl 'x' RecordMark w32 ArrayMark w1 num\"2\" w1 w598 "
    "VarDecl 'i' ScalarMark w1 w599 "
    "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w600 "
    "VarDecl 'o' ScalarMark w1 w601 ",
};

using RecordCases = SyntaxCaseTest;

TEST_P(RecordCases, BothSyntaxesWriteTheseBytes) {
  ExpectBothSyntaxes(kRecords, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    References, RecordCases,
    ::testing::Values(
        SyntaxCase{"k := v.n", "k = v.n", "Assign w599 NumStart VarRef w597 'i' w2 w0 w0 NumEnd"},
        SyntaxCase{"k := v . n", "k = v . n", "Assign w599 NumStart VarRef w597 'i' w2 w0 w0 NumEnd"},
        SyntaxCase{"k := w[k].n", "k = w(k).n",
                   "Assign w599 NumStart VarRef w598 NumStart VarRef w599 NumEnd 'i' w2 w0 w0 NumEnd"},
        // Offsets count from the start of the outermost record.
        SyntaxCase{"b := v.sub.flag", "b = v.sub.flag", "Assign w601 VarRef w597 'x' w10 w2 w0 'o' w1 w2 w0"},
        SyntaxCase{
            "s := v.arr[2].name + 'x'", "s = v.arr(2).name + \"x\"",
            "Assign w600 VarRef w597 'x' w10 w12 w1 w1 w2 num\"2\" 's' w8 w13 w0 Concat Literal t\"x\""},
        // A condition looks at the reference for its type first, then reads it again.
        SyntaxCase{"b := v.sub.name = s", "b = v.sub.name == s",
                   "Assign w601 VarRef w597 'x' w10 w2 w0 's' w8 w3 w0 RelEqual VarRef w600"},
        SyntaxCase{
            "b := w[2].arr[1].flag and b", "b = w(2).arr(1).flag && b",
            "Assign w601 VarRef w598 num\"2\" 'x' w10 w12 w1 w1 w2 num\"1\" 'o' w1 w12 w0 AndOp VarRef w601"},
        // A record with no field selected ends with the whole-record descriptor.
        SyntaxCase{"k := sizeof(w[2])", "k = sizeof(w(2))",
                   "Assign w599 NumStart Call w89 w598 num\"2\" 'x' w32 w65535 w0 ArgEnd NumEnd"},
        SyntaxCase{
            "fillchar(v.sub, 10, ' ')", "fillchar(v.sub, 10, \" \")",
            "Call w90 w597 'x' w10 w2 w0 'x' w10 w65535 w0 ArgEnd num\"10\" ArgEnd Literal t\" \" ArgEnd"},
        SyntaxCase{"v.sub := v.arr[1]", "v.sub = v.arr(1)",
                   "Assign w597 'x' w10 w2 w0 'x' w10 w65535 w0 VarRef w597 'x' w10 w12 w1 w1 w2 num\"1\" "
                   "'x' w10 w65535 "
                   "w0"},
        SyntaxCase{"v := w[1]", "v = w(1)",
                   "Assign w597 'x' w32 w65535 w0 VarRef w598 num\"1\" 'x' w32 w65535 w0"},
        SyntaxCase{"s := v.sub.name[2]", "s = v.sub.name(2)",
                   "Assign w600 VarRef w597 'x' w10 w2 w0 's' w8 w3 w0 CharIndex num\"2\""},
        SyntaxCase{
            "v.arr[k].name[1] := 'z'", "v.arr(k).name(1) = \"z\"",
            "Assign w597 'x' w10 w12 w1 w1 w2 NumStart VarRef w599 NumEnd 's' w8 w13 w0 CharIndex num\"1\" "
            "Literal t\"z\""},
        // The selector's type is that of the field it ends with.
        SyntaxCase{"case v.sub.flag of true: k := 1; false: k := 2; end",
                   "switch v.sub.flag { true: k = 1 false: k = 2 }",
                   "CaseStmt L( 0A VarRef w597 'x' w10 w2 w0 'o' w1 w2 w0 TrueConst BlockStart L( Assign "
                   "w599 num\"1\" "
                   "BlockEnd ) FalseConst BlockStart L( Assign w599 num\"2\" BlockEnd ) BlockEnd )"},
        SyntaxCase{"case v.n of 1: halt end", "switch v.n { 1: halt }",
                   "CaseStmt L( 06 NumStart VarRef w597 'i' w2 w0 w0 NumEnd num\"1\" BlockStart L( HaltStmt "
                   "BlockEnd ) "
                   "BlockEnd )"}));

// Where the pascal "or" is a connective, the iplc "|" stays bitwise: the two
// spellings of one source differ here on purpose.
TEST_F(ExpressionTest, OrAfterAComparisonIsLogicalInPascalAndBarIsBitwiseInIplc) {
  ExpectMain(kVars.pascal + "begin b := n = m or 1 > 0 end.\n",
             kVars.bytes +
                 "Assign w601 NumStart VarRef w597 NumEnd RelEqual NumStart VarRef w598 NumEnd OrOp num\"1\" "
                 "RelGreater num\"0\"");
  const Outcome iplc = Build(kVars.iplc + "{ b = n == m | 1 > 0 }\n");
  EXPECT_FALSE(iplc.Ok);  // n == (m | 1), then "> 0" stands where the next item should
  EXPECT_EQ(iplc.Status.ErrorCode, 14);
}

}  // namespace
}  // namespace qide::testing
