// The symbol tables as programs meet them: the built-ins every program
// knows and the variables USES brings, declarations of every type with
// their bounds and sizes in both syntaxes, names compared with all three
// tables, limits and scopes. Sizes show in a record's size word: a record
// type of one field declaration is as large as that declaration.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "parser_fixture.h"

namespace qide::testing {
namespace {

using TablesTest = ParserTest;

// ---- the built-ins

TEST_F(TablesTest, TheBuiltinsEveryProgramKnows) {
  // Found ignoring case; routines numbered from 0 and again from 500, the
  // variables from 569; the program's own names from 597.
  ExpectMain(
      "var s: string; n: longint;\nbegin WriteLn(s); s := INPUT(1, 2, 3, s); n := ioresult + dirattr; end.\n",
      "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w597 VarDecl 'l' ScalarMark w1 w598 "
      "Call w1 VarRef w597 ArgEnd "
      "Assign w597 Call w500 num\"1\" ArgEnd num\"2\" ArgEnd num\"3\" ArgEnd VarRef w597 ArgEnd "
      "Assign w598 NumStart VarRef w569 '+' VarRef w596 NumEnd");
  // A USES module's variable is not known without it.
  EXPECT_EQ(ExpectError("var s: string; begin s := username; end.\n", 6).ErrorText,
            "Unknown identifier: username");
}

TEST_F(TablesTest, UsesModulesTakeTheNextIds) {
  // USER's 25 variables take 597 to 621 (userpwd, the last, is indexed),
  // CFG's 23 follow.
  ExpectMain(
      "uses user, cfg;\nvar s: string; n: longint;\nbegin n := userindex; n := userpwd[1]; s := cfgsyspath; "
      "end.\n",
      "UsesList w1 ArgEnd w2 "
      "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w645 VarDecl 'l' ScalarMark w1 w646 "
      "Assign w646 NumStart VarRef w597 NumEnd "
      "Assign w646 NumStart VarRef w621 num\"1\" NumEnd "
      "Assign w645 VarRef w622");
  // Named first, CFG's variables start at 597.
  ExpectMain("uses cfg;\nvar s: string;\nbegin s := cfgsyspath; s := cfgnetdesc[2]; end.\n",
             "UsesList w2 VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w620 "
             "Assign w620 VarRef w597 Assign w620 VarRef w619 num\"2\"");
  EXPECT_EQ(ExpectError("uses nothing;\nbegin end.\n", 5).ErrorText, "Expected: module type");
}

// ---- names

TEST_F(TablesTest, DeclaredNamesAreComparedWithAllThreeTables) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"const limit = 1; var Limit: byte;", "Duplicate identifier: Limit"},  // a constant's name
      {"type Point = record a: byte; end; var POINT: byte;",
       "Duplicate identifier: POINT"},                          // a record type's
      {"var CLRSCR: byte;", "Duplicate identifier: CLRSCR"},    // a built-in routine
      {"var dirattr: byte;", "Duplicate identifier: dirattr"},  // a predefined variable
      {"var a, b, a: integer;", "Duplicate identifier: a"},
      {"var A, b, a: integer;", "Duplicate identifier: a"},
      {"const limit = 1; type point = record a: byte; end; var other: byte;", nullptr},
  };
  for (const auto& c : cases) {
    const std::string source = std::string(c.source) + "\nbegin end.\n";
    if (c.error == nullptr) {
      EXPECT_TRUE(Build(source).Ok) << c.source;
    } else {
      EXPECT_EQ(ExpectError(source, kErrDuplicate).ErrorText, c.error);
    }
  }
}

TEST_F(TablesTest, LookupsIgnoreCase) {
  ExpectMain(
      "const Limit = 5; type Point = record a: byte; end;\nvar p: POINT; n: longint;\nbegin n := LIMIT "
      "end.\n",
      "VarDecl 'x' RecordMark w1 ScalarMark w1 w597 VarDecl 'l' ScalarMark w1 w598 Assign w598 num\"5\"");
}

// ---- declarations

struct DeclarationCase {
  const char* source;
  std::string bytes;  // of `var SOURCE;`, the first name being 597
  int size;           // of one declared item; 0 where a record cannot hold it
};

// The declaration of a variable v of a record type whose one field is the
// declaration measured: the record's size word is the declaration's size.
std::string RecordVariable(int size) {
  return "VarDecl 'x' RecordMark w" + std::to_string(size) + " ScalarMark w1 w597";
}

TEST_F(TablesTest, PascalDeclarations) {
  const DeclarationCase cases[] = {
      {"a, b: integer", "VarDecl 'i' ScalarMark w2 w597 w598", 2},
      {"s: string", "VarDecl 's' StrLenMark num\"255\" ScalarMark w1 w597", 256},
      {"s: String[20]", "VarDecl 's' StrLenMark num\"20\" ScalarMark w1 w597", 21},
      {"s: string[0]", "VarDecl 's' ScalarMark w1 w597", 1},
      {"s: string[300]", "VarDecl 's' StrLenMark num\"44\" ScalarMark w1 w597",
       45},  // lengths are modulo 256
      {"m: array[1..10, 1..10] of integer", "VarDecl 'i' ArrayMark w2 num\"10\" num\"10\" w1 w597", 200},
      {"m: array[0..2, 1..2, 1..2] of longint", "VarDecl 'l' ArrayMark w3 num\"2\" num\"2\" num\"2\" w1 w597",
       48},
      {"m: ARRAY [ 1 .. 5 ] OF string[9]", "VarDecl 's' StrLenMark num\"9\" ArrayMark w1 num\"5\" w1 w597",
       50},
      {"f: file", "VarDecl 'f' ScalarMark w1 w597", 0},
      {"d: array[5..5] of byte", "VarDecl 'b' ArrayMark w1 num\"5\" w1 w597", 1},
  };
  for (const DeclarationCase& c : cases) {
    SCOPED_TRACE(c.source);
    ExpectMain("var " + std::string(c.source) + ";\nbegin end.\n", c.bytes);
    if (c.size != 0) {
      ExpectMain("type t = record " + std::string(c.source) + "; end;\nvar v: t;\nbegin end.\n",
                 RecordVariable(c.size));
    }
  }
}

TEST_F(TablesTest, IplcDeclarations) {
  const DeclarationCase cases[] = {
      {"integer n", "VarDecl 'i' ScalarMark w1 w597", 2},
      {"string[20](10) a, b", "VarDecl 's' StrLenMark num\"20\" ArrayMark w1 num\"10\" w2 w597 w598", 210},
      // An array counts all its elements, as the same declaration in pascal does.
      {"integer(10) a", "VarDecl 'i' ArrayMark w1 num\"10\" w1 w597", 20},
      {"byte(2, 3, 4) cube", "VarDecl 'b' ArrayMark w3 num\"2\" num\"3\" num\"4\" w1 w597", 24},
  };
  for (const DeclarationCase& c : cases) {
    SCOPED_TRACE(c.source);
    ExpectMain("{$syntax iplc}\n@ " + std::string(c.source) + "\n{ }\n", c.bytes);
    ExpectMain("{$syntax iplc}\ntype t = record\n  " + std::string(c.source) + "\n}\n@ t v\n{ }\n",
               RecordVariable(c.size));
  }
  // The bounds of this syntax run from 1.
  const std::string text = "{$syntax iplc}\n@ byte(2, 3) grid\n{ }\n";
  CompileRequest request;
  request.FileName = dir.File("bounds.qps");
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  const CompileResult result = Compile(request);
  ASSERT_EQ(result.Symbols.size(), 1u);
  EXPECT_EQ(result.Symbols[0].Signature, "grid[1..2, 1..3]: byte");
}

// Reversed bounds would give a negative size, and the fields after such an
// array offsets outside their record.
TEST_F(TablesTest, BoundsInTheWrongOrderAreRefused) {
  for (const char* source : {"var d: array[5..1] of byte;", "var d: array[1..2, 3..2] of byte;"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(ExpectError(std::string(source) + " begin end.\n", kErrSyntax).ErrorText,
              "Syntax error Upper bound below lower bound");
  }
  ExpectError("{$syntax iplc} @ byte(0) d { }\n", kErrSyntax);
}

TEST_F(TablesTest, DeclarationErrors) {
  enum class Where { Var, Param, Record, Iplc };
  const struct {
    const char* source;
    Where where;
    const char* error;
  } cases[] = {
      {"writeln: integer", Where::Var, "Duplicate identifier: writeln"},
      {"x: nosuchtype", Where::Var, "Unknown identifier: nosuchtype"},
      {"x integer", Where::Var, "Expected: :"},
      {"m: array[1..300] of string", Where::Var, "Structure too large: Max 65535 bytes"},
      {"m: array[1..2, 1..2, 1..2, 1..2] of byte", Where::Var, "Too many dimensions in array: Max 3"},
      {"m: array[1..k] of byte", Where::Var, "Numeric variable expected"},
      {"m: array[1..10 of byte", Where::Var, "Expected: ]"},
      {"a, a: integer", Where::Param, "Duplicate identifier: a"},
      {"f: file", Where::Record, "Syntax error Cannot define file in record"},
      {"integer(300, 300) big", Where::Iplc, "Structure too large: Max 65535 bytes"},
      {"byte(1, 2, 3, 4) q", Where::Iplc, "Too many dimensions in array: Max 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string decl = c.source;
    std::string source;
    switch (c.where) {
      case Where::Var:
        source = "var " + decl + ";\nbegin end.\n";
        break;
      case Where::Param:
        source = "procedure p(" + decl + ");\nbegin end;\nbegin end.\n";
        break;
      case Where::Record:
        source = "type t = record " + decl + "; end;\nbegin end.\n";
        break;
      case Where::Iplc:
        source = "{$syntax iplc}\n@ " + decl + "\n{ }\n";
        break;
    }
    const Outcome out = Build(source);
    EXPECT_FALSE(out.Ok);
    EXPECT_EQ(out.Status.ErrorText, c.error);
  }
}

TEST_F(TablesTest, TwentyNamesInADeclarationAndNoMore) {
  std::string names;
  std::string ids;
  for (int i = 1; i <= 20; ++i) {
    names += (i > 1 ? ", v" : "v") + std::to_string(i);
    ids += " w" + std::to_string(596 + i);
  }
  ExpectMain("var " + names + ": byte;\nbegin end.\n", "VarDecl 'b' ScalarMark w20" + ids);
  EXPECT_EQ(ExpectError("var " + names + ", v21: byte;\nbegin end.\n", kErrTooManyNames).ErrorText,
            "Too many vars in statement: Max 20");
}

// A parameter's string has no length: what would be one is no part of the
// declaration, and the parameter list cannot go on with it.
TEST_F(TablesTest, ParametersTakeNoBoundsOrLengths) {
  ExpectMain("procedure p(s: string);\nbegin end;\nbegin end.\n",
             "RoutineDecl w597 's' w1 w598 BlockStart L( BlockEnd )");
  const Outcome out = Build("procedure p(s: string[10]);\nbegin end;\nbegin end.\n");
  EXPECT_FALSE(out.Ok);
  EXPECT_EQ(out.Status.ErrorLine, 1);
}

TEST_F(TablesTest, ConstantsServeAsBounds) {
  ExpectMain("const n = 10; var a: array[1..N] of byte;\nbegin end.\n",
             "VarDecl 'b' ArrayMark w1 num\"10\" w1 w597");
  ExpectMain("const n = 10; type t = record a: array[1..n] of byte; end; var v: t;\nbegin end.\n",
             RecordVariable(10));
  EXPECT_EQ(ExpectError("const s = 'abc'; var a: array[1..s] of byte;\nbegin end.\n", kErrNumericExpected)
                .ErrorText,
            "Numeric variable expected");
}

TEST_F(TablesTest, BoundsReadDigitsAcrossBlanksAndWrapPastThirtyTwoBits) {
  const struct {
    std::string digits;
    const char* high;
  } cases[] = {
      {"42", "42"},      {"1 0", "10"},  // blanks and comments may stand between the digits
      {"(* c *)7", "7"}, {"", "0"},     {"4294967306", "10"},  // 2^32 + 10
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    ExpectMain("var a: array[0.." + c.digits + "] of byte;\nbegin end.\n",
               std::string("VarDecl 'b' ArrayMark w1 num\"") + c.high + "\" w1 w597");
  }
  // 10^1000 - 1 is 2^32 - 1 modulo 2^32, since 2^32 divides 10^32: a bound
  // of -1, below the lower one.
  EXPECT_EQ(ExpectError("var a: array[0.." + std::string(1000, '9') + "] of byte;\nbegin end.\n", kErrSyntax)
                .ErrorText,
            "Syntax error Upper bound below lower bound");
}

TEST_F(TablesTest, RecordTypesAsTypes) {
  ExpectMain("type point = record name: string[12]; end;\nvar p, q: Point;\nbegin end.\n",
             "VarDecl 'x' RecordMark w13 ScalarMark w2 w597 w598");
}

// ---- limits

// The counts of the three tables are those of ErrorTest.CountLimits and
// ErrorTest.TwentyOneRecordTypesAreRefused; here a declaration of several
// names that the identifier table can take only part of.
TEST_F(TablesTest, NameListStopsAtAFullTable) {
  std::string vars = "var\n";
  for (int i = 0; i < 2500 - 209 - 1; ++i) {  // 2500 names, 209 built-ins: room for one more
    vars += "v" + std::to_string(i) + ": byte;\n";
  }
  EXPECT_TRUE(Build(vars + "last: byte;\nbegin end.\n").Ok);
  EXPECT_EQ(ExpectError(vars + "last, toomany: byte;\nbegin end.\n", kErrTooManyVars).ErrorText,
            "Too many variables: Max 2500");
}

// Ids are never reused, but every name costs the module two bytes at least:
// the module is full long before the 16-bit Ids could wrap onto the
// built-ins' numbers.
TEST_F(TablesTest, TheModuleFillsUpBeforeTheIdsRunOut) {
  std::string source;
  for (int routine = 0; routine < 100; ++routine) {
    source += "procedure p" + std::to_string(routine) + ";\n";
    for (int group = 0; group < 40; ++group) {
      source += "var";
      for (int name = 0; name < 20; ++name) {
        source += (name == 0 ? " v" : ", v") + std::to_string(group * 20 + name);
      }
      source += ": byte;\n";
    }
    source += "begin end;\n";
  }
  EXPECT_EQ(ExpectError(source + "begin end.\n", kErrTooLarge).ErrorText,
            "Structure too large: Max 65535 bytes");
}

// ---- scopes

TEST_F(TablesTest, ScopeReleaseFreesNamesButNotIds) {
  // Declared again after the scope ended: accepted, with new Ids.
  ExpectMain(
      "procedure p;\nconst k = 1;\ntype rec = record x: byte; end;\nvar a, b: integer;\nbegin end;\n"
      "var a: byte; k: byte; rec: byte;\nbegin end.\n",
      "RoutineDecl w597 BlockStart L( VarDecl 'i' ScalarMark w2 w598 w599 BlockEnd ) "
      "VarDecl 'b' ScalarMark w1 w600 VarDecl 'b' ScalarMark w1 w601 VarDecl 'b' ScalarMark w1 w602");
}

TEST_F(TablesTest, InnerDeclarationCannotHideAnOuterName) {
  EXPECT_EQ(ExpectError("var count: integer;\nprocedure p;\nvar count: byte;\nbegin end;\nbegin end.\n",
                        kErrDuplicate)
                .ErrorText,
            "Duplicate identifier: count");
  // The outer entry stays once the inner scope has ended.
  ExpectMain("var count: integer;\nprocedure p;\nbegin end;\nbegin count := 1 end.\n",
             "VarDecl 'i' ScalarMark w1 w597 RoutineDecl w598 BlockStart L( BlockEnd ) Assign w597 num\"1\"");
}

// The names a listing shows for a module's Ids: every routine, parameter and
// variable the program declares and the variables of its USES modules, the
// scratchs of ended scopes too; none of the built-ins.
TEST_F(TablesTest, RecordedNamesCoverEveryIdTheProgramDeclares) {
  CompileRequest request;
  request.FileName = dir.Write("prog.qps",
                               "uses user;\n"
                               "var total: integer;\n"
                               "function twice(n: integer): integer;\n"
                               "var scratch: integer;\n"
                               "begin scratch := n; twice := scratch * 2; end;\n"
                               "procedure show(var count: integer);\n"
                               "var scratch: string;\n"
                               "begin scratch := int2str(count); end;\n"
                               "begin total := twice(21); show(total); end.\n");
  request.WantIdNames = true;
  const CompileResult result = Compile(request);
  ASSERT_TRUE(result.Ok) << result.Error.Message;
  IdNames expected;
  uint32_t id = kFirstProgramId;
  for (const BuiltinVariable& v : BuiltinVariables()) {
    if (v.Module == "USER") {
      expected[static_cast<uint16_t>(id++)] = std::string(v.Name);
    }
  }
  for (const char* name : {"total", "twice", "n", "scratch", "show", "count", "scratch"}) {
    expected[static_cast<uint16_t>(id++)] = name;
  }
  EXPECT_EQ(result.Names, expected);
}

TEST_F(TablesTest, NamesAreNotRecordedUnlessAsked) {
  CompileRequest request;
  request.FileName = dir.Write("prog.qps", "uses user; var total: integer; begin end.\n");
  const CompileResult result = Compile(request);
  ASSERT_TRUE(result.Ok);
  EXPECT_TRUE(result.Names.empty());
}

}  // namespace
}  // namespace qide::testing
