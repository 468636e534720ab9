// Program structure and declarations: the block loop, var, const, type and
// routine declarations, USES and includes, with the bytes written by hand.

#include <gtest/gtest.h>

#include <string>

#include "parser_fixture.h"

namespace qide::testing {
namespace {

using DeclarationTest = ParserTest;

// ---- the block loop

TEST_F(DeclarationTest, EmptyMainBlockHoldsOnlyItsEnd) {
  const Outcome out = Build("begin end.\n");
  ASSERT_TRUE(out.Ok);
  EXPECT_EQ(out.Body, (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x01}));
}

// Worked example: the declaration of a record variable and an assignment to
// one of its fields.
TEST_F(DeclarationTest, RecordFieldAssignment) {
  ExpectMain("type r = record a: integer; s: string[10]; end; var v: r; begin v.s := 'x'; end.\n",
             "02 'x' 29 0D 00 25 01 00 w597 "             // record of 13 bytes, one name
             "05 w597 's' 0A 00 02 00 00 00 09 01 'x'");  // s: max 10, offset 2, no dimensions
}

// A var section continues over bare names until the block is opened; after
// that a bare name starts a statement.
TEST_F(DeclarationTest, VarSectionContinuesUntilTheBlockOpens) {
  ExpectMain("var a: integer; b: string; begin end.\n",
             "VarDecl 'i' ScalarMark w1 w597 VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w598");
  const CompileStatus status = ExpectError("var a: integer; b: string; begin b2: integer end.\n", 6);
  EXPECT_EQ(status.ErrorText, "Unknown identifier: b2");
}

TEST_F(DeclarationTest, ConstSectionContinuesAndWritesNothing) {
  ExpectMain("const a = 1; b = 2; var n: integer; begin n := a + b end.\n",
             "VarDecl 'i' ScalarMark w1 w597 Assign w597 NumStart Literal t\"1\" '+' Literal t\"2\" NumEnd");
}

// Declarations may stand among the statements; what an inner block
// declares ends with it.
TEST_F(DeclarationTest, DeclarationsAmongStatements) {
  ExpectMain("begin halt; var m: integer; m := 2; if true then var k: byte; end.\n",
             "HaltStmt VarDecl 'i' ScalarMark w1 w597 Assign w597 num\"2\" "
             "IfStmt TrueConst BlockStart L( VarDecl 'b' ScalarMark w1 w598 BlockEnd )");
}

// The inner "begin" opens nothing: the first "end" closes the block and the
// rest of the file is not read.
TEST_F(DeclarationTest, SecondOpeningTokenOpensNothing) {
  ExpectMain("var x: integer; begin begin x := 1 end end. this is never read\n",
             "VarDecl 'i' ScalarMark w1 w597 Assign w597 num\"1\"");
}

// Tokens tried without a delimiter also match the start of a longer word.
TEST_F(DeclarationTest, TokenWithoutDelimiterMatchesTheStartOfAWord) {
  ExpectMain("var fast: integer; begin breakfast := 1 end.\n",
             "VarDecl 'i' ScalarMark w1 w597 BreakStmt Assign w597 num\"1\"");
}

TEST_F(DeclarationTest, IplcElseNeedsADelimiter) {
  ExpectMain("{$syntax iplc} @ boolean b { if b halt else\n{ exit } }\n",
             "VarDecl 'o' ScalarMark w1 w597 IfStmt VarRef w597 BlockStart L( HaltStmt BlockEnd ) "
             "ElseBranch BlockStart L( ExitStmt BlockEnd )");
  const CompileStatus status = ExpectError("{$syntax iplc} @ boolean b { if b halt else{ exit } }\n", 6);
  EXPECT_EQ(status.ErrorText, "Unknown identifier: else");
}

// ---- variables

TEST_F(DeclarationTest, VariableHeaders) {
  struct Case {
    const char* pascal;
    const char* iplc;
    const char* bytes;
  };
  const Case cases[] = {
      {"var w: word;", "@ word w", "VarDecl 'w' ScalarMark w1 w597"},
      {"var h: shortint;", "@ shortint h", "VarDecl 'h' ScalarMark w1 w597"},
      {"var a: cardinal;", "@ cardinal a", "VarDecl 'a' ScalarMark w1 w597"},
      // string[0] has no length mark; a string of 255 has one.
      {"var s: string[0];", "@ string[0] s", "VarDecl 's' ScalarMark w1 w597"},
      {"var s: string[300];", "@ string[300] s", "VarDecl 's' StrLenMark num\"44\" ScalarMark w1 w597"},
      {"var m: array[1..2, 1..3, 1..4] of string[5];", "@ string[5](2, 3, 4) m",
       "VarDecl 's' StrLenMark num\"5\" ArrayMark w3 num\"2\" num\"3\" num\"4\" w1 w597"},
      {"var s: string = 'a' + 'b';", "@ string s = \"a\" + \"b\"",
       "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w597 RelEqual Literal t\"a\" Concat Literal t\"b\""},
      {"var n, m: integer = 2 * 3;", "@ integer n, m = 2 * 3",
       "VarDecl 'i' ScalarMark w2 w597 w598 RelEqual NumStart Literal t\"2\" '*' Literal t\"3\" NumEnd"},
      {"var b: boolean = 1 > 0;", "@ boolean b = 1 > 0",
       "VarDecl 'o' ScalarMark w1 w597 RelEqual num\"1\" RelGreater num\"0\""},
  };
  for (const Case& c : cases) {
    ExpectMain(std::string(c.pascal) + " begin end.\n", c.bytes);
    ExpectMain(std::string("{$syntax iplc} ") + c.iplc + " { }\n", c.bytes);
  }
}

TEST_F(DeclarationTest, PascalArraysKeepOnlyTheUpperBounds) {
  ExpectMain("var m: array[0..9, 5..6] of byte; begin end.\n",
             "VarDecl 'b' ArrayMark w2 num\"9\" num\"6\" w1 w597");
}

TEST_F(DeclarationTest, ConstantAsArrayBound) {
  ExpectMain("const n = 10; var a: array[1..n] of integer; begin end.\n",
             "VarDecl 'i' ArrayMark w1 num\"10\" w1 w597");
  ExpectMain("{$syntax iplc} const n = 10 @ integer(n) a { }\n",
             "VarDecl 'i' ArrayMark w1 num\"10\" w1 w597");
}

// ---- constants

// A constant's value is kept as the text it was written as, with the type
// that text has, and written where the constant is used.
TEST_F(DeclarationTest, ConstantValuesAreKeptAsText) {
  const struct {
    const char* declaration;
    const char* target;  // a variable of the constant's type
    std::string value;   // the bytes of that value
  } cases[] = {
      {"a = 5", "l", "num\"5\""},
      {"a = $FF", "l", "num\"255\""},
      {"a = 'x'", "s", "Literal t\"x\""},
      {"a = -1.5", "r", "num\"-1.5\""},
      {"a = true", "o", "TrueConst"},
      {"a = false", "o", "FalseConst"},
      {"a = #65", "s", "Literal t\"A\""},
      {"a = 'it''s\nover'", "s", "Literal 09 \"it's\" 0A \"over\""},  // a text may run over line ends
      {"a = .5", "r", "num\".5\""},
  };
  const auto declared = [](const std::string& letter) {
    if (letter == "s") {
      return std::string("VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w597 ");
    }
    return "VarDecl '" + letter + "' ScalarMark w1 w597 ";
  };
  const auto type_name = [](const std::string& letter) {
    return letter == "l" ? "longint" : letter == "s" ? "string" : letter == "r" ? "real" : "boolean";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declaration);
    ExpectMain(
        "const " + std::string(c.declaration) + ";\nvar v: " + type_name(c.target) + ";\nbegin v := a end.\n",
        declared(c.target) + "Assign w597 " + c.value);
  }
}

TEST_F(DeclarationTest, LongConstantTextIsCut) {
  ExpectMain("const a = '" + std::string(300, 'x') + "';\nvar s: string;\nbegin s := a end.\n",
             "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w597 Assign w597 Literal t\"" +
                 std::string(255, 'x') + "\"");
}

// Constants are compared with constants only: a variable may share a
// constant's name, and the constant wins inside expressions.
TEST_F(DeclarationTest, ConstantHidesAVariableInsideExpressionsOnly) {
  ExpectMain("var k: integer; const k = 3; begin k := k end.\n",
             "VarDecl 'i' ScalarMark w1 w597 Assign w597 num\"3\"");
  ExpectMain("const on = true; var b: boolean; begin b := on = false end.\n",
             "VarDecl 'o' ScalarMark w1 w597 Assign w597 TrueConst RelEqual FalseConst");
}

// ---- routines

TEST_F(DeclarationTest, ProcedureWithValueAndVarParameters) {
  ExpectMain("procedure p(a, b: integer; var s: string); begin end;\nvar q: string;\nbegin p(1, 2, q) end.\n",
             "RoutineDecl w597 'i' w2 w598 w599 'S' w1 w600 BlockStart L( BlockEnd ) "
             "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w601 "
             "Call w597 num\"1\" ArgEnd num\"2\" ArgEnd w601 ArgEnd");
  ExpectMain("{$syntax iplc}\nproc p(integer a, b @ string s) { }\n@ string q\n{ p(1, 2, q) }\n",
             "RoutineDecl w597 'i' w2 w598 w599 'S' w1 w600 BlockStart L( BlockEnd ) "
             "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w601 "
             "Call w597 num\"1\" ArgEnd num\"2\" ArgEnd w601 ArgEnd");
}

TEST_F(DeclarationTest, RecordParametersAndResults) {
  // rec 2 bytes; mk 597, x 598, y 599, v 600
  ExpectMain(
      "type rec = record a: integer; end;\n"
      "function mk(x: rec; var y: rec): rec; begin mk := x end;\n"
      "var v: rec;\nbegin v := mk(v, v) end.\n",
      "RoutineDecl w597 'x' w1 w598 'X' w1 w599 FuncResult 'x' w2 BlockStart L( "
      "  Assign w597 VarRef w598 'x' w2 w65535 w0 BlockEnd ) "
      "VarDecl 'x' RecordMark w2 ScalarMark w1 w600 "
      "Assign w600 'x' w2 w65535 w0 Call w597 VarRef w600 'x' w2 w65535 w0 ArgEnd w600 'x' w2 w65535 w0 "
      "ArgEnd");
}

TEST_F(DeclarationTest, EmptyParameterListAndResultOfEveryType) {
  ExpectMain("function f(): string; begin end; function g: real; begin end; begin end.\n",
             "RoutineDecl w597 FuncResult 's' w256 BlockStart L( BlockEnd ) "
             "RoutineDecl w598 FuncResult 'r' w8 BlockStart L( BlockEnd )");
}

TEST_F(DeclarationTest, TwelveParametersAndNotThirteen) {
  std::string names;
  std::string ids;
  for (int i = 1; i <= 12; ++i) {
    names += (i > 1 ? ", a" : "a") + std::to_string(i);
    ids += " w" + std::to_string(597 + i);
  }
  ExpectMain("procedure p(" + names + ": byte); begin end; begin end.\n",
             "RoutineDecl w597 'b' w12" + ids + " BlockStart L( BlockEnd )");
  ExpectError("procedure p(" + names + ": byte; z: byte); begin end; begin end.\n", 17);
}

// Locals and parameters go with the body; their names can be declared again,
// with new Ids.
TEST_F(DeclarationTest, LocalNamesCanBeReusedAfterTheBody) {
  const std::string bytes =
      "RoutineDecl w597 'i' w1 w598 BlockStart L( VarDecl 'i' ScalarMark w1 w599 Assign w599 NumStart VarRef "
      "w598 "
      "NumEnd BlockEnd ) "
      "VarDecl 'i' ScalarMark w2 w600 w601 Call w597 NumStart VarRef w600 NumEnd ArgEnd";
  ExpectMain(
      "procedure p(x: integer); var t: integer; begin t := x end;\nvar x, t: integer;\nbegin p(x) end.\n",
      bytes);
  ExpectMain("{$syntax iplc}\nproc p(integer x) { @ integer t t = x }\n@ integer x, t\n{ p(x) }\n", bytes);
}

TEST_F(DeclarationTest, RoutineMayShareItsNameWithAConstant) {
  ExpectMain("const p = 1; procedure p; begin end; begin p end.\n",
             "RoutineDecl w597 BlockStart L( BlockEnd ) Call w597");
}

TEST_F(DeclarationTest, NestedRoutineSetsTheResultOfItsEnclosingFunction) {
  ExpectMain("function f: integer; procedure g; begin f := 1 end; begin g end; begin end.\n",
             "RoutineDecl w597 FuncResult 'i' w2 BlockStart L( "
             "  RoutineDecl w598 BlockStart L( Assign w597 num\"1\" BlockEnd ) Call w598 BlockEnd )");
}

// ---- USES

TEST_F(DeclarationTest, UsesStatementsMayFollowEachOther) {
  ExpectMain("uses user; uses cfg; begin end.\n", "UsesList w1 UsesList w2");
  const CompileStatus status = ExpectError("var x: integer; uses user; begin end.\n", 14);
  EXPECT_EQ(status.ErrorText, "Syntax error USES must be first statement");
}

// A module named again is skipped together with its separator, wherever it
// stands in the list.
TEST_F(DeclarationTest, ModuleNamedAgainAddsNothing) {
  ExpectMain("uses user, cfg, user; var s: string; begin s := cfgnetdesc[1] end.\n",
             "UsesList w1 ArgEnd w2 VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w645 "
             "Assign w645 VarRef w644 num\"1\"");
  ExpectMain(
      "uses cfg; uses cfg, user; var n: longint; begin n := userindex end.\n",
      "UsesList w2 UsesList w1 VarDecl 'l' ScalarMark w1 w645 Assign w645 NumStart VarRef w620 NumEnd");
}

TEST_F(DeclarationTest, UsesNumbersFollowTheOrderOfTheModules) {
  // CFG first: cfgsyspath 597, cfgnetdesc 619; USER after it: userindex 620.
  ExpectMain("{$syntax iplc} uses CFG, User @ string s { s = cfgsyspath + cfgnetdesc(1) + username }\n",
             "UsesList w2 ArgEnd w1 VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w645 "
             "Assign w645 VarRef w597 Concat VarRef w619 num\"1\" Concat VarRef w621");
  ExpectMain("uses mbase, mgroup, fbase, fgroup; begin halt end.\n",
             "UsesList w3 ArgEnd w4 ArgEnd w5 ArgEnd w6 HaltStmt");
}

// ---- includes

TEST_F(DeclarationTest, IncludesNestAndResumeAfterTheDirective) {
  dir.Write("one.qps", "library\nvar a: integer;\ninclude two.qps\n");
  dir.Write("two.qps", "var b: byte;\n");
  dir.Write("three.qps", "a := 1; b := 2;\n");
  ExpectMain("include one.qps\nbegin\n  include three.qps\n  halt\nend.\n",
             "VarDecl 'i' ScalarMark w1 w597 VarDecl 'b' ScalarMark w1 w598 Assign w597 num\"1\" "
             "Assign w598 num\"2\" HaltStmt");
}

}  // namespace
}  // namespace qide::testing
