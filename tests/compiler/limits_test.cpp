// Limits the source cannot push past: a length word that would wrap, nesting
// deep enough to exhaust the stack, look-ahead that would repeat itself, and
// input that is no program at all.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compiler/keywords.h"
#include "parser_fixture.h"

namespace qide::testing {
namespace {

using LimitTest = ParserTest;

const std::string kTooDeep = "Syntax error Nesting too deep: Max 256";

// A main block of `statements` string assignments to s, each with a literal
// of 200 characters, and one more whose literal holds `last` characters.
// VarDecl of s: 15 bytes; each assignment 5 + its literal; BlockEnd 1.
std::string LongProgram(int statements, int last) {
  std::string source = "var s: string;\nbegin\n";
  for (int i = 0; i < statements; ++i) {
    source += "s := '" + std::string(200, 'a') + "';\n";
  }
  source += "s := '" + std::string(static_cast<size_t>(last), 'b') + "';\nend.\n";
  return source;
}

// 15 + 319 * 205 + (5 + 119) + 1 = 65535: the largest block there is.
TEST_F(LimitTest, BlockOfExactly65535BytesFits) {
  const Outcome out = Build(LongProgram(319, 119));
  ASSERT_TRUE(out.Ok) << out.Status.ErrorText;
  ASSERT_EQ(out.Body.size(), 3u + 65535u);
  EXPECT_EQ(out.Body[0], 0x00);
  EXPECT_EQ(out.Body[1], 0xFF);
  EXPECT_EQ(out.Body[2], 0xFF);
  EXPECT_EQ(out.Body.back(), 0x01);
}

// One byte more cannot be written as a length: an error, never a wrapped
// length reported as success.
TEST_F(LimitTest, LongerBlockIsStructureTooLarge) {
  const CompileStatus status = ExpectError(LongProgram(319, 120), 32);
  EXPECT_EQ(status.ErrorText, "Structure too large: Max 65535 bytes");
}

TEST_F(LimitTest, LongInnerBlockAndLongCaseAreStructureTooLarge) {
  std::string body;
  for (int i = 0; i < 400; ++i) {
    body += "s := '" + std::string(200, 'a') + "';\n";
  }
  ExpectError("var s: string;\nbegin if true then begin\n" + body + "end end.\n", 32);
  ExpectError("var s: string; n: integer;\nbegin case n of 1: begin\n" + body + "end end end.\n", 32);
  std::string iplc;
  for (int i = 0; i < 400; ++i) {
    iplc += "s = \"" + std::string(200, 'a') + "\"\n";
  }
  ExpectError("{$syntax iplc} @ string s { while true {\n" + iplc + "} }\n", 32);
}

// ---- nesting

TEST_F(LimitTest, TwoHundredThousandParenthesesEndInAnError) {
  const std::string parens(200000, '(');
  EXPECT_EQ(ExpectError("var n: integer; begin n := " + parens + "1", 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError("begin if " + parens + "true", 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError("{$syntax iplc} @ boolean b { b = " + parens, 14).ErrorText, kTooDeep);
}

std::string Repeat(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    out += text;
  }
  return out;
}

TEST_F(LimitTest, DeepStatementBodiesEndInAnError) {
  EXPECT_EQ(ExpectError("begin " + Repeat("if true then ", 100000) + "halt end.", 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError("begin " + Repeat("while true do begin ", 100000), 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError("begin " + Repeat("repeat ", 100000), 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError("var n: integer; begin " + Repeat("case n of 1: ", 100000), 14).ErrorText, kTooDeep);
  std::string routines;
  for (int i = 0; i < 100000; ++i) {
    routines += "procedure p" + std::to_string(i) + "; ";
  }
  EXPECT_EQ(ExpectError(routines, 14).ErrorText, kTooDeep);
}

TEST_F(LimitTest, DeepReferencesAndCallsEndInAnError) {
  const std::string record =
      "type r = record a: integer; end; var v: array[1..2] of r; n: integer; s: string;\n";
  EXPECT_EQ(ExpectError(record + "begin n := " + Repeat("v[", 100000), 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError(record + "begin n := " + Repeat("abs(", 100000), 14).ErrorText, kTooDeep);
  EXPECT_EQ(ExpectError(record + "begin s := " + Repeat("s[length(", 100000), 14).ErrorText, kTooDeep);
}

// Nesting that real programs use stays far below the limit.
TEST_F(LimitTest, ModerateNestingCompiles) {
  EXPECT_TRUE(
      Build("var n: integer; begin n := " + std::string(100, '(') + "1" + std::string(100, ')') + " end.")
          .Ok);
  EXPECT_TRUE(Build("begin " + Repeat("if true then ", 60) + "halt end.").Ok);
}

// Chains are read in loops, not by recursion: any length fits in the stack.
TEST_F(LimitTest, LongChainsNeedNoNesting) {
  const Outcome concat = Build("var s: string; begin s := s" + Repeat(" + s", 10000) + " end.");
  EXPECT_TRUE(concat.Ok) << concat.Status.ErrorText;
  const Outcome logic = Build("var b: boolean; begin b := b" + Repeat(" and b", 10000) + " end.");
  EXPECT_TRUE(logic.Ok) << logic.Status.ErrorText;
}

// ---- look-ahead

// Each reference to a record is looked at before it is written, and its
// indices may hold further references: every level of nesting would double
// the reading if a look were repeated. 60 levels must compile, and to the
// bytes the format gives them.
TEST_F(LimitTest, NestedRecordReferencesAreReadOnceEach) {
  // r: a integer at 0 (2 bytes); v 597 array of 2 r; n 598.
  std::string ref = "1";
  std::string bytes = "num\"1\"";
  for (int i = 0; i < 60; ++i) {
    ref.insert(0, "v[").append("].a");
    bytes.insert(0, "NumStart VarRef w597 ").append(" 'i' w2 w0 w0 NumEnd");
  }
  ExpectMain(
      "type r = record a: integer; end; var v: array[1..2] of r; n: integer;\nbegin n := " + ref + " end.\n",
      "VarDecl 'x' RecordMark w2 ArrayMark w1 num\"2\" w1 w597 VarDecl 'i' ScalarMark w1 w598 Assign w598 " +
          bytes);
}

// In a condition a record reference is looked at twice before it is
// written: once for the factor's type, once for the operand's.
TEST_F(LimitTest, NestedRecordReferencesInConditionsAndCases) {
  std::string ref = "1";
  for (int i = 0; i < 60; ++i) {
    ref = "v[" + ref + "].a";
  }
  const std::string decls = "type r = record a: integer; end; var v: array[1..2] of r; b: boolean;\n";
  EXPECT_TRUE(Build(decls + "begin b := " + ref + " > " + ref + " end.\n").Ok);
  EXPECT_TRUE(Build(decls + "begin case " + ref + " of 1: halt end end.\n").Ok);
}

// ---- any input

// Deterministic pseudo-random sources: bytes of every value, and soups of
// the tokens of both syntaxes, which get much further into the parsers. The
// compile must end, with a module exactly when it succeeds.
class AnyInputTest : public ParserTest {
 protected:
  void Check(const std::string& source) {
    const Outcome out = Build(source);
    if (out.Ok) {
      EXPECT_GE(out.Body.size(), 4u);
      EXPECT_EQ(out.Status.ErrorCode, 0);
    } else {
      EXPECT_NE(out.Status.ErrorCode, 0);
      EXPECT_FALSE(out.Status.ErrorText.empty());
      EXPECT_FALSE(dir.Exists("prog.qpx"));
    }
  }
};

TEST_F(AnyInputTest, RandomBytes) {
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    std::string source(random() % 200, '\0');
    for (char& c : source) {
      c = static_cast<char>(random() % 256);
    }
    if (i % 2 == 0) {
      source = "begin " + source;
    }
    Check(source);
  }
}

TEST_F(AnyInputTest, TokenSoup) {
  std::vector<std::string> words;
  for (const TokenTable* table : {&PascalKeywords, &IplcKeywords}) {
    for (const std::string_view w : *table) {
      words.emplace_back(w);
    }
  }
  for (const char* w : {"n",
                        "s",
                        "v",
                        "b",
                        "a",
                        "f",
                        "v.a",
                        "1",
                        "2.5",
                        "$ff",
                        "#65",
                        "'x'",
                        "\"y\"",
                        "..",
                        ".",
                        "writeln",
                        "length",
                        "fillchar",
                        "record",
                        "integer",
                        "string",
                        "{$syntax iplc}",
                        "{$syntax pascal}",
                        "(*",
                        "*)",
                        "//",
                        "\n",
                        "uses user"}) {
    words.emplace_back(w);
  }
  const std::string decls =
      "type r = record a: integer; t: string[5]; end;\n"
      "var n: integer; s: string; v: r; b: boolean; a: array[1..3] of r; f: file;\n";
  std::mt19937 random(11);
  for (int i = 0; i < 500; ++i) {
    std::string source = decls;
    const int count = static_cast<int>(random() % 60);
    for (int k = 0; k < count; ++k) {
      source += words[random() % words.size()] + (random() % 3 == 0 ? "" : " ");
    }
    Check(source);
  }
}

}  // namespace
}  // namespace qide::testing
