// The program's own names as a compile reports them: kind, type, readable
// signature, where the name stands, the routine it belongs to and where a
// routine's body ends; in both syntaxes, across include files, and up to an
// error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile.h"
#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

// The tests compile short programs held in memory and compare the symbols the result reports with
// rows written by hand. Check builds the request and returns the result; ExpectNames then walks
// symbols and rows in step, so the rows must stand in the order in which the program declares its
// names. A parent is an index into that same list, with -1 for a name outside any routine or
// record, so a declaration added to a sample shifts the indexes of everything after it. Later
// tests look at include files, tabs, a text with an error, a compile from disk and the one-line
// descriptions built from the symbols.
struct Expected {
  SymbolKind kind;
  const char* name;
  const char* type;
  const char* signature;
  int line;
  int column;
  int parent;
};

// Offset of a line and column in a text without tabs.
int32_t OffsetOf(const std::string& text, int line, int column) {
  size_t at = 0;
  for (int l = 1; l < line; ++l) {
    // The text needs at least line - 1 line ends; without one, find returns npos, and adding 1
    // wraps the position round to 0.
    at = text.find('\n', at) + 1;
  }
  return static_cast<int32_t>(at) + column - 1;
}

class DeclaredNamesTest : public ::testing::Test {
 protected:
  // Compiles the text under a name in the scratch directory without writing that file. The path
  // still matters: it is what Declared.File is compared with, and an include named in the text is
  // expected beside it. The copy in text_ lives as long as the fixture or until the next call,
  // even if the caller passed a temporary.
  CompileResult Check(const std::string& name, const std::string& text) {
    text_ = text;
    CompileRequest request;
    request.FileName = dir.File(name);
    request.FromText = true;
    request.Text = text_;
    request.Output = CompileOutput::CheckOnly;
    request.WantSymbols = true;
    return Compile(request);
  }

  void ExpectNames(const CompileResult& result, const std::string& file, const std::string& text,
                   const std::vector<Expected>& expected) {
    // Ends the helper when the counts differ, so the loop cannot index past the shorter list.
    // ASSERT macros need a function that returns void.
    ASSERT_EQ(result.Symbols.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const Symbol& got = result.Symbols[i];
      const Expected& want = expected[i];
      // Adds the wanted name to each failure in this round, since the checks below share their
      // source lines across all rows.
      SCOPED_TRACE(want.name);
      EXPECT_EQ(got.Kind, want.kind);
      EXPECT_EQ(got.Name, want.name);
      EXPECT_EQ(got.Type, want.type);
      EXPECT_EQ(got.Signature, want.signature);
      EXPECT_EQ(got.Declared.File, dir.File(file));
      EXPECT_EQ(got.Declared.Line, want.line);
      EXPECT_EQ(got.Declared.Column, want.column);
      // Ties the offset to the line and column of the row; the substr check below then shows that
      // offset and length together cut exactly the name out of the source.
      EXPECT_EQ(got.Declared.Offset, OffsetOf(text, want.line, want.column));
      EXPECT_EQ(got.Length, static_cast<int32_t>(std::string(want.name).size()));
      EXPECT_EQ(text.substr(static_cast<size_t>(got.Declared.Offset), static_cast<size_t>(got.Length)),
                want.name);
      EXPECT_EQ(got.Parent, want.parent);
    }
  }

  // GoogleTest builds a new fixture for each test, so files written by one test are not in the
  // directory of the next.
  ScratchDir dir;
  std::string text_;
};

// Three tests share this program. The numbers at the right are the lines used in the expected
// rows, so a line added or removed here moves lines, offsets and body ends there.
const std::string kPascal =
    "const max = 10;\n"                                      // 1
    "      greeting = 'it''s';\n"                            // 2
    "type person = record\n"                                 // 3
    "  name: string[30];\n"                                  // 4
    "  age: byte;\n"                                         // 5
    "end;\n"                                                 // 6
    "var grid: array[1..3, 0..4] of integer;\n"              // 7
    "    who: person;\n"                                     // 8
    "function twice(n: integer; var s: string): integer;\n"  // 9
    "var doubled: integer;\n"                                // 10
    "  procedure inner;\n"                                   // 11
    "  begin\n"                                              // 12
    "  end;\n"                                               // 13
    "begin\n"                                                // 14
    "  doubled := n * 2;\n"                                  // 15
    "  twice := doubled;\n"                                  // 16
    "end;\n"                                                 // 17
    "function older(p: person): person;\n"                   // 18
    "begin\n"                                                // 19
    "end;\n"                                                 // 20
    "var last: boolean;\n"                                   // 21
    "begin\n"                                                // 22
    "end.\n";                                                // 23

TEST_F(DeclaredNamesTest, EveryKindInThePascalSyntax) {
  const CompileResult result = Check("prog.qps", kPascal);
  ASSERT_TRUE(result.Ok) << result.Error.Message;
  using K = SymbolKind;
  // The record has 32 bytes: 31 for string[30] with its length byte, and 1 for the byte field.
  // Parents 2, 7 and 12 are the rows of person, twice and older. The column is that of the name
  // itself, so the parameter s stands at 32 and not at 28, where its "var" begins.
  ExpectNames(result, "prog.qps", kPascal,
              {
                  {K::Constant, "max", "longint", "max: longint = 10", 1, 7, -1},
                  {K::Constant, "greeting", "string", "greeting: string = 'it''s'", 2, 7, -1},
                  {K::RecordType, "person", "record", "person = record, 2 fields, 32 bytes", 3, 6, -1},
                  {K::Field, "name", "string[30]", "name: string[30]", 4, 3, 2},
                  {K::Field, "age", "byte", "age: byte", 5, 3, 2},
                  {K::Variable, "grid", "integer", "grid[1..3, 0..4]: integer", 7, 5, -1},
                  {K::Variable, "who", "person", "who: person", 8, 5, -1},
                  {K::Function, "twice", "integer", "twice(integer, var string): integer", 9, 10, -1},
                  {K::Parameter, "n", "integer", "n: integer", 9, 16, 7},
                  {K::Parameter, "s", "string", "var s: string", 9, 32, 7},
                  {K::Variable, "doubled", "integer", "doubled: integer", 10, 5, 7},
                  {K::Procedure, "inner", "", "inner", 11, 13, 7},
                  {K::Function, "older", "person", "older(person): person", 18, 10, -1},
                  {K::Parameter, "p", "person", "p: person", 18, 16, 12},
                  {K::Variable, "last", "boolean", "last: boolean", 21, 5, -1},
              });
  // Ids where the module has them.
  EXPECT_EQ(result.Symbols[0].Id, 0);
  EXPECT_NE(result.Symbols[5].Id, 0);
  // A routine takes its Id first and its parameters the ones after it, so n follows twice
  // directly.
  EXPECT_EQ(result.Symbols[8].Id, result.Symbols[7].Id + 1);
  // One letter for each parameter: small for a value parameter, capital for a var parameter. Here
  // i is the integer n and S the var string s.
  EXPECT_EQ(result.Symbols[7].ParamLetters, "iS");
  // Bodies end just past their closing token.
  const Symbol& twice = result.Symbols[7];
  EXPECT_EQ(twice.BodyEnd.Line, 17);
  // The closing "end" fills columns 1 to 3, so the body ends at column 4, where the semicolon
  // stands.
  EXPECT_EQ(twice.BodyEnd.Column, 4);
  EXPECT_EQ(twice.BodyEnd.File, dir.File("prog.qps"));
  const Symbol& inner = result.Symbols[11];
  EXPECT_EQ(inner.BodyEnd.Line, 13);
  // This "end" is indented by two and fills columns 3 to 5. The nested routine has its own end,
  // apart from that of twice around it.
  EXPECT_EQ(inner.BodyEnd.Column, 6);
  EXPECT_EQ(result.Symbols[5].BodyEnd.Line, 0);  // not a routine
}

TEST_F(DeclaredNamesTest, TheIplcSyntax) {
  const std::string text =
      "{$syntax iplc}\n"                                // 1
      "const max = 10\n"                                // 2
      "type point = record\n"                           // 3
      "  integer x\n"                                   // 4
      "  integer y, z\n"                                // 5: one field, y (z is no field)
      "}\n"                                             // 6
      "@ byte(3, max) grid\n"                           // 7
      "func twice(integer v @ string t) : integer {\n"  // 8
      "  @ char c\n"                                    // 9
      "  twice = v * 2\n"                               // 10
      "}\n"                                             // 11
      "{\n"                                             // 12
      "}\n";                                            // 13
  const CompileResult result = Check("prog.qps", text);
  ASSERT_TRUE(result.Ok) << result.Error.Message;
  using K = SymbolKind;
  // Array sizes in this syntax are reported as ranges from 1, with the constant replaced by its
  // value: byte(3, max) becomes 1..3, 1..10. The parameter after "@" is a var parameter. The
  // record has 4 bytes, two for each integer field.
  ExpectNames(result, "prog.qps", text,
              {
                  {K::Constant, "max", "longint", "max: longint = 10", 2, 7, -1},
                  {K::RecordType, "point", "record", "point = record, 2 fields, 4 bytes", 3, 6, -1},
                  {K::Field, "x", "integer", "x: integer", 4, 11, 1},
                  {K::Field, "y", "integer", "y: integer", 5, 11, 1},
                  {K::Variable, "grid", "byte", "grid[1..3, 1..10]: byte", 7, 16, -1},
                  {K::Function, "twice", "integer", "twice(integer, var string): integer", 8, 6, -1},
                  {K::Parameter, "v", "integer", "v: integer", 8, 20, 5},
                  {K::Parameter, "t", "string", "var t: string", 8, 31, 5},
                  {K::Variable, "c", "char", "c: char", 9, 10, 5},
              });
  EXPECT_EQ(result.Symbols[5].BodyEnd.Line, 11);
  // The closing brace stands in column 1, so the body ends at column 2.
  EXPECT_EQ(result.Symbols[5].BodyEnd.Column, 2);
}

TEST_F(DeclaredNamesTest, NamesInAnIncludeFileArePlacedInIt) {
  dir.Write("part.qps", "library\n\nprocedure greet(who: string);\nbegin\n  writeln(who);\nend;\n");
  const std::string text = "include part.qps\nvar n: integer;\nbegin\n  greet('sysop');\nend.\n";
  const CompileResult result = Check("main.qps", text);
  ASSERT_TRUE(result.Ok) << result.Error.Message;
  // The routine greet, its parameter who, and n.
  ASSERT_EQ(result.Symbols.size(), 3u);
  const Symbol& greet = result.Symbols[0];
  EXPECT_EQ(greet.Signature, "greet(string)");
  EXPECT_EQ(greet.Declared.File, dir.File("part.qps"));
  EXPECT_EQ(greet.Declared.Line, 3);
  EXPECT_EQ(greet.Declared.Column, 11);
  EXPECT_EQ(greet.Declared.Offset, 19);
  EXPECT_EQ(greet.BodyEnd.File, dir.File("part.qps"));
  EXPECT_EQ(greet.BodyEnd.Line, 6);
  EXPECT_EQ(result.Symbols[1].Declared.File, dir.File("part.qps"));
  const Symbol& n = result.Symbols[2];
  EXPECT_EQ(n.Declared.File, dir.File("main.qps"));
  EXPECT_EQ(n.Declared.Line, 2);
  EXPECT_EQ(n.Declared.Column, 5);
  // The routine from the include has ended by then, so a name declared after the include belongs
  // to no routine.
  EXPECT_EQ(n.Parent, -1);
}

// A name is placed by the bytes that were compiled: a tab takes no column,
// as in errors, but the offset counts it.
TEST_F(DeclaredNamesTest, ATabTakesNoColumn) {
  const std::string text = "var\r\n\tcount: integer;\nbegin end.\n";
  const CompileResult result = Check("p.qps", text);
  ASSERT_EQ(result.Symbols.size(), 1u);
  EXPECT_EQ(result.Symbols[0].Declared.Line, 2);
  EXPECT_EQ(result.Symbols[0].Declared.Column, 1);
  // The bytes before the name are "var", the carriage return, the line feed and the tab: 3 + 1 + 1
  // + 1 = 6. OffsetOf would give 5 here, as it works from the column and so misses the tab.
  EXPECT_EQ(result.Symbols[0].Declared.Offset, 6);
}

// While the user types, the text has an error somewhere: what was declared
// before it is still known, and a routine whose body did not end has no end.
TEST_F(DeclaredNamesTest, NamesBeforeAnErrorAreKept) {
  const std::string text =
      "var total: integer;\n"
      "procedure show(x: integer);\n"
      "var shown: string;\n"
      "begin\n"
      "  shown := ;\n"
      "end;\n"
      "var never: integer;\n"
      "begin end.\n";
  const CompileResult result = Check("p.qps", text);
  EXPECT_FALSE(result.Ok);
  // These are total, show, its parameter x and the local shown. The compile stops at the missing
  // expression, so never is not reached.
  ASSERT_EQ(result.Symbols.size(), 4u);
  EXPECT_EQ(result.Symbols[0].Name, "total");
  EXPECT_EQ(result.Symbols[1].Name, "show");
  EXPECT_EQ(result.Symbols[1].Signature, "show(integer)");
  EXPECT_EQ(result.Symbols[1].BodyEnd.Line, 0);
  EXPECT_EQ(result.Symbols[3].Name, "shown");
  EXPECT_EQ(result.Symbols[3].Parent, 1);
}

TEST_F(DeclaredNamesTest, TheSameNamesFromAFileOnDisk) {
  const std::string path = dir.Write("prog.qps", kPascal);
  CompileRequest request;
  request.FileName = path;
  // Output is left at its default here, and the check below expects a module to be written, unlike
  // the check-only request in Check.
  request.WantSymbols = true;
  const CompileResult from_file = Compile(request);
  ASSERT_TRUE(from_file.Ok);
  EXPECT_TRUE(from_file.ModuleWritten);
  const CompileResult from_text = Check("prog.qps", kPascal);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(from_file.Symbols.size(), from_text.Symbols.size());
  for (size_t i = 0; i < from_text.Symbols.size(); ++i) {
    EXPECT_EQ(from_file.Symbols[i].Signature, from_text.Symbols[i].Signature);
    EXPECT_EQ(from_file.Symbols[i].Declared.Offset, from_text.Symbols[i].Declared.Offset);
    EXPECT_EQ(from_file.Symbols[i].Declared.File, path);
  }
}

TEST_F(DeclaredNamesTest, OneLineDescriptions) {
  const CompileResult result = Check("prog.qps", kPascal);
  ASSERT_TRUE(result.Ok);
  const struct {
    size_t index;
    const char* text;
  } cases[] = {
      {0, "constant max: longint = 10, declared at prog.qps:1:7"},
      {2, "record type person = record, 2 fields, 32 bytes, declared at prog.qps:3:6"},
      {3, "field name: string[30] of person, declared at prog.qps:4:3"},
      {5, "variable grid[1..3, 0..4]: integer, declared at prog.qps:7:5"},
      {7, "function twice(integer, var string): integer, declared at prog.qps:9:10"},
      {9, "parameter var s: string of twice, declared at prog.qps:9:32"},
      {11, "procedure inner, declared at prog.qps:11:13"},
  };
  for (const auto& c : cases) {
    // The whole list is passed along because a symbol holds its parent only as an index: age's
    // neighbour name has parent 2, which gives "of person", and s has parent 7, which gives "of
    // twice". The procedure inner also has a parent, but its description does not name it. The
    // place shows the bare file name, although Declared.File holds the full path.
    EXPECT_EQ(SymbolDescription(result.Symbols[c.index], result.Symbols), c.text);
  }
}

}  // namespace
}  // namespace qide::testing
