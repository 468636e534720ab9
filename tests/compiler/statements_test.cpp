// Statements: assignments, calls and function results, the structured
// statements with their bodies, and the one-word statements, in both
// syntaxes, with the bytes written by hand.

#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace qide::testing {
namespace {

using StatementTest = ParserTest;

// n 597 integer, s 598 string, b 599 boolean, c 600 char.
const Frame kVars{
    "var n: integer; s: string; b: boolean; c: char;\n",
    "{$syntax iplc}\n@ integer n\n@ string s\n@ boolean b\n@ char c\n",
    "VarDecl 'i' ScalarMark w1 w597 "
    "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w598 "
    "VarDecl 'o' ScalarMark w1 w599 "
    "VarDecl 'c' ScalarMark w1 w600 ",
};

using StatementCases = SyntaxCaseTest;

TEST_P(StatementCases, BothSyntaxesWriteTheseBytes) {
  ExpectBothSyntaxes(kVars, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Structured, StatementCases,
    ::testing::Values(
        // Each body is a block of its own, a single statement too.
        SyntaxCase{"if b then n := 1 else n := 2", "if b n = 1 else n = 2",
                   "IfStmt VarRef w599 BlockStart L( Assign w597 num\"1\" BlockEnd ) "
                   "ElseBranch BlockStart L( Assign w597 num\"2\" BlockEnd )"},
        SyntaxCase{"if b then begin n := 1; n := 2 end", "if b { n = 1 n = 2 }",
                   "IfStmt VarRef w599 BlockStart L( Assign w597 num\"1\" Assign w597 num\"2\" BlockEnd )"},
        // An else belongs to the nearest if.
        SyntaxCase{
            "if b then if n > 0 then halt else exit", "if b if n > 0 halt else exit",
            "IfStmt VarRef w599 BlockStart L( IfStmt NumStart VarRef w597 NumEnd RelGreater num\"0\" "
            "BlockStart L( HaltStmt BlockEnd ) ElseBranch BlockStart L( ExitStmt BlockEnd ) BlockEnd )"},
        SyntaxCase{"while not b do b := true", "while !b b = true",
                   "WhileLoop NotOp VarRef w599 BlockStart L( Assign w599 TrueConst BlockEnd )"},
        // An empty repeat body is an empty block.
        SyntaxCase{"repeat until b", "repeat until b", "RepeatLoop BlockStart L( BlockEnd ) VarRef w599"},
        SyntaxCase{"repeat n := n - 1; s := '' until (n = 0) or b",
                   "repeat n = n - 1 s = \"\" until (n == 0) || b",
                   "RepeatLoop BlockStart L( Assign w597 NumStart VarRef w597 '-' Literal t\"1\" NumEnd "
                   "Assign w598 Literal t\"\" BlockEnd ) "
                   "ParenOpen NumStart VarRef w597 NumEnd RelEqual num\"0\" ParenClose OrOp VarRef w599"},
        SyntaxCase{
            "for n := n * 2 downto -1 do halt", "for n = n * 2 downto -1 halt",
            "ForLoop w597 NumStart VarRef w597 '*' Literal t\"2\" NumEnd ForDownto NumStart '-' Literal "
            "t\"1\" "
            "NumEnd BlockStart L( HaltStmt BlockEnd )"},
        // A case with an else part ends with the token that ends the else
        // part; the next one closes the enclosing block.
        SyntaxCase{"if b then begin case n of 1: n := 0; else n := 1; end; end; n := 2",
                   "if b { switch n { 1: n = 0 else n = 1 } } n = 2",
                   "IfStmt VarRef w599 BlockStart L( "
                   "  CaseStmt L( 06 NumStart VarRef w597 NumEnd num\"1\" BlockStart L( Assign w597 num\"0\" "
                   "BlockEnd ) "
                   "  ElseBranch BlockStart L( Assign w597 num\"1\" BlockEnd ) ) "
                   "BlockEnd ) Assign w597 num\"2\""},
        // The else part may open with the block token, which is skipped.
        SyntaxCase{"case n of 1..5, 9: halt; else begin exit end", "switch n { 1..5, 9: halt else { exit }",
                   "CaseStmt L( 06 NumStart VarRef w597 NumEnd num\"1\" LabelRange num\"5\" ArgEnd num\"9\" "
                   "BlockStart L( HaltStmt BlockEnd ) ElseBranch BlockStart L( ExitStmt BlockEnd ) )"},
        SyntaxCase{
            "case c of 'a', #98: n := 1; 'c': n := 2; end", "switch c { \"a\", #98: n = 1 \"c\": n = 2 }",
            "CaseStmt L( 02 VarRef w600 Literal t\"a\" ArgEnd Literal t\"b\" BlockStart L( Assign w597 "
            "num\"1\" "
            "BlockEnd ) Literal t\"c\" BlockStart L( Assign w597 num\"2\" BlockEnd ) BlockEnd )"},
        SyntaxCase{"case b of true: n := 1; false: begin end end", "switch b { true: n = 1 false: { } }",
                   "CaseStmt L( 0A VarRef w599 TrueConst BlockStart L( Assign w597 num\"1\" BlockEnd ) "
                   "FalseConst BlockStart L( BlockEnd ) BlockEnd )"},
        // A case body may itself hold a case.
        SyntaxCase{
            "case n of 1: case n of 2: halt end end", "switch n { 1: switch n { 2: halt } }",
            "CaseStmt L( 06 NumStart VarRef w597 NumEnd num\"1\" BlockStart L( "
            "CaseStmt L( 06 NumStart VarRef w597 NumEnd num\"2\" BlockStart L( HaltStmt BlockEnd ) BlockEnd "
            ") "
            "BlockEnd ) BlockEnd )"}));

INSTANTIATE_TEST_SUITE_P(
    Simple, StatementCases,
    ::testing::Values(
        SyntaxCase{"s[n + 1] := c", "s(n + 1) = c",
                   "Assign w598 CharIndex NumStart VarRef w597 '+' Literal t\"1\" NumEnd VarRef w600"},
        // A function called as a statement: its result is dropped.
        SyntaxCase{"length(s)", "length(s)", "Call w15 VarRef w598 ArgEnd"},
        SyntaxCase{"break; continue; halt; exit", "break continue halt exit",
                   "BreakStmt ContinueStmt HaltStmt ExitStmt"},
        // Semicolons are blanks: any number, anywhere.
        SyntaxCase{";; n := 1;;; ; s := 'x';", "n = 1 s = \"x\"",
                   "Assign w597 num\"1\" Assign w598 Literal t\"x\""}));

TEST_F(StatementTest, FunctionSetsItsResultInsideItsOwnBodyAndRecurses) {
  const std::string pascal =
      "var n: integer;\n"
      "function fact(k: integer): integer;\n"
      "begin\n"
      "  if k < 2 then fact := 1 else fact := k * fact(k - 1)\n"
      "end;\n"
      "begin n := fact(5) end.\n";
  const std::string iplc =
      "{$syntax iplc}\n@ integer n\n"
      "func fact(integer k) : integer {\n"
      "  if k < 2 fact = 1 else fact = k * fact(k - 1)\n"
      "}\n"
      "{ n = fact(5) }\n";
  // n 597, fact 598, k 599
  const std::string bytes =
      "VarDecl 'i' ScalarMark w1 w597 "
      "RoutineDecl w598 'i' w1 w599 FuncResult 'i' w2 BlockStart L( "
      "  IfStmt NumStart VarRef w599 NumEnd RelLess num\"2\" "
      "  BlockStart L( Assign w598 num\"1\" BlockEnd ) "
      "  ElseBranch BlockStart L( Assign w598 NumStart VarRef w599 '*' Call w598 NumStart VarRef w599 '-' "
      "    Literal t\"1\" NumEnd ArgEnd NumEnd BlockEnd ) "
      "BlockEnd ) "
      "Assign w597 NumStart Call w598 num\"5\" ArgEnd NumEnd";
  ExpectMain(pascal, bytes);
  ExpectMain(iplc, bytes);
}

// Outside its body f := value is a call of f, and then ":=" stands where
// the next item should.
TEST_F(StatementTest, FunctionResultOutsideTheBodyIsACallAndThenAnError) {
  const CompileStatus status = ExpectError("function f: integer; begin f := 1 end;\nbegin f := 2 end.\n", 14);
  EXPECT_EQ(status.ErrorLine, 2);
}

// A procedure has no result: its name followed by ":=" is a call, also in
// its own body.
TEST_F(StatementTest, ProcedureNameCannotBeAssigned) {
  ExpectError("procedure p; begin p := 1 end;\nbegin end.\n", 14);
}

// A declared name wins over the statement word of the same spelling.
TEST_F(StatementTest, DeclaredNameHidesTheStatementWord) {
  ExpectMain("var for: integer; begin for := 1 end.\n",
             "VarDecl 'i' ScalarMark w1 w597 Assign w597 num\"1\"");
  ExpectMain("{$syntax iplc} @ integer while { while = 1 }\n",
             "VarDecl 'i' ScalarMark w1 w597 Assign w597 num\"1\"");
}

TEST_F(StatementTest, KeywordsIgnoreLetterCase) {
  for (const char* source : {"BEGIN halt END.\n", "Begin Halt eNd.\n", "{$syntax PASCAL}begin HALT end.\n",
                             "{$syntax IPLC}{ HALT }\n"}) {
    ExpectMain(source, "HaltStmt");
  }
}

// A record whose selected field counts; the field's type is not tested.
TEST_F(StatementTest, ForLoopOverARecordField) {
  ExpectMain("type r = record a: byte; n: integer; end; var v: r;\nbegin for v.n := 1 to 2 do halt end.\n",
             "VarDecl 'x' RecordMark w3 ScalarMark w1 w597 "
             "ForLoop w597 'i' w2 w1 w0 num\"1\" ForTo num\"2\" BlockStart L( HaltStmt BlockEnd )");
}

TEST_F(StatementTest, ArrayElementAsControlVariableAndTarget) {
  ExpectMain("var a: array[1..3] of integer; begin for a[2] := 1 to a[3] do a[1] := 0 end.\n",
             "VarDecl 'i' ArrayMark w1 num\"3\" w1 w597 "
             "ForLoop w597 num\"2\" num\"1\" ForTo NumStart VarRef w597 num\"3\" NumEnd "
             "BlockStart L( Assign w597 num\"1\" num\"0\" BlockEnd )");
}

}  // namespace
}  // namespace qide::testing
