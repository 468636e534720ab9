// The symbol tables: built-ins as entered, lookups, declarations' names,
// types and bounds in both syntaxes, duplicates, limits and scopes.

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/engine.h"
#include "compiler_fixture.h"

namespace qide::testing {
namespace {

using SymbolsTest = CompilerTest;

// Parses one declaration of `source` into a group.
DeclGroup Declare(TParserEngine& e, const SourceDir& dir, const std::string& source, bool is_param = false,
                  bool in_record = false, Syntax mode = Syntax::Pascal) {
  DeclGroup group;
  e.SetSyntax(mode);
  EXPECT_FALSE(e.OpenSource(dir.Write("decl.qps", source + " ;end.")));
  e.ParseDeclGroup(is_param, in_record, group);
  return group;
}

TEST(TypeTable, LettersAndSizes) {
  EXPECT_EQ(TypeLetter(kTypeNone), ' ');
  EXPECT_EQ(TypeLetter(kTypeCardinal), 'a');
  EXPECT_EQ(TypeLetter(kTypeRecord), 'x');
  EXPECT_EQ(TypeLetter(13), ' ');
  EXPECT_EQ(TypeLetter(-1), ' ');
  EXPECT_EQ(LetterType('S'), kTypeString);
  EXPECT_EQ(LetterType('s'), kTypeString);
  EXPECT_EQ(LetterType('o'), kTypeBoolean);
  EXPECT_EQ(LetterType('*'), kTypeNone);
  EXPECT_EQ(LetterType('q'), kTypeNone);
  EXPECT_EQ(TypeSize(kTypeString), 256);
  EXPECT_EQ(TypeSize(kTypeFile), 588);
  EXPECT_EQ(TypeSize(kTypeRecord), 0);
  EXPECT_EQ(TypeSize(40), 0);
  for (int c = 0; c < 256; ++c) {  // every byte as the type table answers it
    const QplTypeRow* row = FindQplTypeByLetter(static_cast<char>(c));
    EXPECT_EQ(LetterType(static_cast<char>(c)), row != nullptr ? row->Code : kTypeNone) << "byte " << c;
  }
}

// The name index against a plain model: names that differ only in case,
// names entered again (a USES variable beside a program's), a table that
// grows, and names removed in any order, so that runs of slots lose members
// from their middle.
TEST(NameIndex, AgreesWithAModelThroughAddsAndRemovals) {
  NameIndex index;
  std::deque<std::string> texts;                  // the names entered: they stay in place
  std::map<std::string, std::vector<int>> model;  // lower-case name -> its numbers, ascending
  const auto check_all = [&] {
    for (int n = 0; n < 1200; ++n) {
      const std::string name = "v" + std::to_string(n);
      const auto found = model.find(name);
      const int first = found == model.end() ? 0 : found->second.front();
      ASSERT_EQ(index.First(name), first) << "name " << name;
      ASSERT_EQ(index.First("V" + std::to_string(n)), first) << "name " << name;
    }
  };
  uint32_t random = 12345;
  const auto next = [&random](uint32_t n) {
    random = random * 1103515245u + 12345u;
    return (random >> 8) % n;
  };
  int number = 0;
  for (int round = 0; round < 6; ++round) {
    for (int added = 0; added < 1500; ++added) {
      const int n = static_cast<int>(next(1200));
      texts.push_back((next(4) == 0 ? "V" : "v") + std::to_string(n));
      index.Add(texts.back(), ++number);
      model["v" + std::to_string(n)].push_back(number);
    }
    check_all();
    while (model.size() > 50) {
      auto victim = std::next(model.begin(), static_cast<long>(next(static_cast<uint32_t>(model.size()))));
      index.Remove(victim->second.back());  // the last number of its name
      victim->second.pop_back();
      if (victim->second.empty()) {
        model.erase(victim);
      }
      if (model.size() % 64 == 0) {
        check_all();
      }
    }
    check_all();
  }
}

TEST_F(SymbolsTest, CreateEntersTheBuiltins) {
  const int writeln = engine->FindIdent("WriteLn");
  ASSERT_NE(writeln, 0);
  EXPECT_EQ(engine->IdentAt(writeln).Id, 1);
  EXPECT_EQ(engine->IdentAt(writeln).ParamLetters, "s");
  EXPECT_EQ(engine->IdentAt(writeln).ParamCount, 1);
  EXPECT_TRUE(engine->IdentAt(writeln).Callable);
  const IdentEntry& input = engine->IdentAt(engine->FindIdent("input"));
  EXPECT_EQ(input.Id, 500);
  EXPECT_EQ(input.ParamLetters, "bbbs");
  EXPECT_EQ(input.TypeCode, kTypeString);
  EXPECT_EQ(engine->IdentAt(engine->FindIdent("fwritestr")).Id, 111);
  const IdentEntry& ioresult = engine->IdentAt(engine->FindIdent("ioresult"));
  EXPECT_EQ(ioresult.Id, 569);
  EXPECT_FALSE(ioresult.Callable);
  EXPECT_EQ(ioresult.TypeCode, kTypeLongint);
  EXPECT_EQ(engine->IdentAt(engine->FindIdent("dirattr")).Id, 596);
  EXPECT_EQ(engine->IdentTable.size(), 181u + 28u);
  EXPECT_EQ(engine->NextId, 597u);
  EXPECT_EQ(engine->FindIdent("username"), 0);  // a USES module's variable
}

TEST_F(SymbolsTest, UsesModulesTakeTheNextIds) {
  engine->FillBuiltins(1);
  engine->FillBuiltins(2);
  EXPECT_EQ(engine->IdentAt(engine->FindIdent("userindex")).Id, 597);
  EXPECT_EQ(engine->IdentAt(engine->FindIdent("userpwd")).Id, 621);
  EXPECT_EQ(engine->IdentAt(engine->FindIdent("userpwd")).Dims, 1);
  EXPECT_EQ(engine->IdentAt(engine->FindIdent("cfgsyspath")).Id, 622);

  TParserEngine cfg_first(nullptr);
  cfg_first.FillBuiltins(2);
  EXPECT_EQ(cfg_first.IdentAt(cfg_first.FindIdent("cfgsyspath")).Id, 597);
  EXPECT_EQ(cfg_first.IdentAt(cfg_first.FindIdent("cfgnetdesc")).Id, 619);
  const size_t count = cfg_first.IdentTable.size();
  cfg_first.FillBuiltins(7);
  cfg_first.FillBuiltins(-1);
  EXPECT_EQ(cfg_first.IdentTable.size(), count);
}

TEST_F(SymbolsTest, LookupsIgnoreCaseAndNameInUseSpansAllTables) {
  engine->NewConst("Limit");
  engine->NewRecordType("Point");
  EXPECT_EQ(engine->FindConst("LIMIT"), 1);
  EXPECT_EQ(engine->FindRecordType("point"), 1);
  EXPECT_TRUE(engine->NameInUse("limit"));
  EXPECT_TRUE(engine->NameInUse("POINT"));
  EXPECT_TRUE(engine->NameInUse("CLRSCR"));
  EXPECT_FALSE(engine->NameInUse("elsewhere"));
}

// ---- declarations

TEST_F(SymbolsTest, PascalDeclarations) {
  struct Case {
    const char* source;
    uint8_t type;
    int dims;
    int32_t size;
    int names;
  };
  const Case cases[] = {
      {"a, b: integer", kTypeInteger, 0, 2, 2},
      {"s: string", kTypeString, 0, 256, 1},
      {"s: String[20]", kTypeString, 0, 21, 1},
      {"s: string[0]", kTypeString, 0, 1, 1},
      {"s: string[300]", kTypeString, 0, 45, 1},  // lengths are taken modulo 256
      {"m: array[1..10, 1..10] of integer", kTypeInteger, 2, 200, 1},
      {"m: array[0..2, 1..2, 1..2] of longint", kTypeLongint, 3, 48, 1},
      {"m: ARRAY [ 1 .. 5 ] OF string[9]", kTypeString, 1, 50, 1},
      {"f: file", kTypeFile, 0, 588, 1},
      {"d: array[5..5] of byte", kTypeByte, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TParserEngine e(nullptr);
    const DeclGroup g = Declare(e, dir, c.source);
    EXPECT_EQ(e.Status.ErrorText, "");
    EXPECT_EQ(g.TypeCode, c.type);
    EXPECT_EQ(g.Dims, c.dims);
    EXPECT_EQ(g.Size, c.size);
    EXPECT_EQ(g.NameCount(), c.names);
  }
}

// Reversed bounds would give a negative size, and the fields after such an
// array offsets outside their record.
TEST_F(SymbolsTest, BoundsInTheWrongOrderAreRefused) {
  for (const char* source : {"d: array[5..1] of byte", "d: array[1..2, 3..2] of byte"}) {
    SCOPED_TRACE(source);
    TParserEngine e(nullptr);
    Declare(e, dir, source);
    EXPECT_EQ(e.Status.ErrorText, "Syntax error Upper bound below lower bound");
  }
  TParserEngine iplc(nullptr);
  Declare(iplc, dir, "byte(0) d", false, false, Syntax::Iplc);
  EXPECT_EQ(iplc.Status.ErrorCode, 14);
}

TEST_F(SymbolsTest, IplcDeclarations) {
  struct Case {
    const char* source;
    uint8_t type;
    int dims;
    int32_t high0;
    int32_t size;
    int names;
  };
  const Case cases[] = {
      {"integer n", kTypeInteger, 0, 0, 2, 1},
      {"string[20](10) a, b", kTypeString, 1, 10, 210, 2},
      // An array counts all its elements, as the same declaration in pascal does.
      {"integer(10) a", kTypeInteger, 1, 10, 20, 1},
      {"byte(2, 3, 4) cube", kTypeByte, 3, 2, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TParserEngine e(nullptr);
    const DeclGroup g = Declare(e, dir, c.source, false, false, Syntax::Iplc);
    EXPECT_EQ(e.Status.ErrorText, "");
    EXPECT_EQ(g.TypeCode, c.type);
    EXPECT_EQ(g.Dims, c.dims);
    if (c.dims > 0) {
      EXPECT_EQ(g.Low[0], 1);
      EXPECT_EQ(g.High[0], c.high0);
    }
    EXPECT_EQ(g.Size, c.size);
    EXPECT_EQ(g.NameCount(), c.names);
  }
}

TEST_F(SymbolsTest, DeclarationErrors) {
  struct Case {
    const char* source;
    bool is_param;
    bool in_record;
    const char* error;
    Syntax mode = Syntax::Pascal;
  };
  const Case cases[] = {
      {"a, b, a: integer", false, false, "Duplicate identifier: a"},
      {"A, b, a: integer", false, false, "Duplicate identifier: a"},
      {"writeln: integer", false, false, "Duplicate identifier: writeln"},
      {"x: nosuchtype", false, false, "Unknown identifier: nosuchtype"},
      {"x integer", false, false, "Expected: :"},
      {"m: array[1..300] of string", false, false, "Structure too large: Max 65535 bytes"},
      {"m: array[1..2, 1..2, 1..2, 1..2] of byte", false, false, "Too many dimensions in array: Max 3"},
      {"m: array[1..k] of byte", false, false, "Numeric variable expected"},
      {"m: array[1..10 of byte", false, false, "Expected: ]"},
      {"f: file", false, true, "Syntax error Cannot define file in record"},
      {"integer(300, 300) big", false, false, "Structure too large: Max 65535 bytes", Syntax::Iplc},
      {"byte(1, 2, 3, 4) q", false, false, "Too many dimensions in array: Max 3", Syntax::Iplc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TParserEngine e(nullptr);
    Declare(e, dir, c.source, c.is_param, c.in_record, c.mode);
    EXPECT_EQ(e.Status.ErrorText, c.error);
  }
}

TEST_F(SymbolsTest, DeclaredNamesAreComparedWithAllThreeTables) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"limit: byte", "Duplicate identifier: limit"},      // a constant's name
      {"Point: byte", "Duplicate identifier: Point"},      // a record type's name
      {"dirattr: byte", "Duplicate identifier: dirattr"},  // a predefined variable
      {"other: byte", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    TParserEngine e(nullptr);
    e.NewConst("limit");
    e.NewRecordType("point");
    Declare(e, dir, c.source);
    EXPECT_EQ(e.Status.ErrorText, c.error);
  }
}

TEST_F(SymbolsTest, TwentyNamesInADeclarationAndNoMore) {
  std::string names;
  for (int i = 1; i <= 20; ++i) {
    names += (i > 1 ? ", v" : "v") + std::to_string(i);
  }
  TParserEngine twenty(nullptr);
  EXPECT_EQ(Declare(twenty, dir, names + ": byte").NameCount(), 20);
  EXPECT_EQ(twenty.Status.ErrorCode, 0);
  TParserEngine more(nullptr);
  Declare(more, dir, names + ", v21: byte");
  EXPECT_EQ(more.Status.ErrorText, "Too many vars in statement: Max 20");
}

TEST_F(SymbolsTest, ParametersTakeNoBoundsOrLengths) {
  const DeclGroup g = Declare(*engine, dir, "s: string", true);
  EXPECT_EQ(g.MaxLen, 255);
  EXPECT_EQ(g.Size, 256);
  TParserEngine e(nullptr);
  Declare(e, dir, "s: string[10]", true);  // the '[' is left for the caller, who has no use for it
  e.MatchToken(Tok::LenOpen, true);
  EXPECT_EQ(e.Status.ErrorCode, 0);
}

TEST_F(SymbolsTest, ConstantsServeAsBounds) {
  ConstEntry* n = engine->NewConst("n");
  n->TypeCode = kTypeLongint;
  n->Value = "10";
  ConstEntry* r = engine->NewConst("r");
  r->TypeCode = kTypeReal;
  r->Value = "1.5";
  const DeclGroup g = Declare(*engine, dir, "a: array[1..N] of byte");
  EXPECT_EQ(g.High[0], 10);
  EXPECT_EQ(g.Size, 10);

  TParserEngine e(nullptr);
  ConstEntry* s = e.NewConst("s");
  s->TypeCode = kTypeString;
  s->Value = "abc";
  Declare(e, dir, "a: array[1..s] of byte");
  EXPECT_EQ(e.Status.ErrorText, "Numeric variable expected");
}

TEST_F(SymbolsTest, ConstIntReadsDigitsAcrossBlanksAndWrapsPastThirtyTwoBits) {
  struct Case {
    std::string source;
    int32_t value;
  };
  const Case cases[] = {
      {"42]", 42},
      {"1 0]", 10},  // blanks and comments may stand between the digits
      {"(* c *)7]", 7},
      {"]", 0},
      {"4294967306]", 10},  // 2^32 + 10
      // 10^1000 - 1 is 2^32 - 1 modulo 2^32, since 2^32 divides 10^32.
      {std::string(1000, '9') + "]", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 12));
    TParserEngine e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("n.qps", c.source + " ")));
    EXPECT_EQ(e.ParseConstInt(), c.value);
    EXPECT_EQ(e.Status.ErrorCode, 0);
    EXPECT_TRUE(e.MatchToken(Tok::LenClose, true));
  }
}

TEST_F(SymbolsTest, RecordTypesAsTypes) {
  RecordType* point = engine->NewRecordType("point");
  point->Size = 13;
  const DeclGroup g = Declare(*engine, dir, "p, q: Point");
  EXPECT_EQ(g.TypeCode, kTypeRecord);
  EXPECT_EQ(g.RecordIndex, 1);
  EXPECT_EQ(g.Size, 13);
}

TEST(ArraySizeTest, SizesPastThirtyTwoBitsSaturateInsteadOfWrapping) {
  DeclGroup g;
  g.Size = 256;
  g.Dims = 1;
  g.Low[0] = 1;
  g.High[0] = (1 << 24) + 1;  // 256 * (2^24 + 1) = 2^32 + 256, which would wrap to 256
  EXPECT_EQ(ArraySize(g), std::numeric_limits<int32_t>::max());
  g.Size = 2;
  g.Dims = 2;
  g.Low = {-5, 1, 0};
  g.High = {5, 3, 0};
  EXPECT_EQ(ArraySize(g), 2 * 11 * 3);
}

// ---- limits

TEST_F(SymbolsTest, TableLimits) {
  for (int i = 0; i < kMaxConsts; ++i) {
    ASSERT_NE(engine->NewConst("c" + std::to_string(i)), nullptr);
  }
  EXPECT_EQ(engine->NewConst("one_more"), nullptr);
  EXPECT_EQ(ErrorText(), "Too many const vars: Max 100");
  EXPECT_EQ(engine->ConstTable.size(), 100u);

  TParserEngine records(nullptr);
  for (int i = 0; i < kMaxRecordTypes; ++i) {
    ASSERT_NE(records.NewRecordType("r" + std::to_string(i)), nullptr);
  }
  EXPECT_EQ(records.NewRecordType("r21"), nullptr);
  EXPECT_EQ(records.Status.ErrorText, "Syntax error Too many record types: Max 20");

  TParserEngine idents(nullptr);
  while (idents.IdentTable.size() < static_cast<size_t>(kMaxIdents)) {
    ASSERT_NE(idents.NewIdent("i" + std::to_string(idents.IdentTable.size())), nullptr);
  }
  EXPECT_EQ(idents.NewIdent("full"), nullptr);
  EXPECT_EQ(idents.Status.ErrorText, "Too many variables: Max 2500");
}

TEST_F(SymbolsTest, NameListStopsAtAFullTable) {
  while (engine->IdentTable.size() < static_cast<size_t>(kMaxIdents) - 1) {
    engine->NewIdent("i" + std::to_string(engine->IdentTable.size()));
  }
  EXPECT_EQ(Declare(*engine, dir, "last: byte").NameCount(), 1);
  EXPECT_EQ(ErrorCode(), 0);
  TParserEngine e(nullptr);
  while (e.IdentTable.size() < static_cast<size_t>(kMaxIdents) - 1) {
    e.NewIdent("i" + std::to_string(e.IdentTable.size()));
  }
  Declare(e, dir, "last, toomany: byte");
  EXPECT_EQ(e.Status.ErrorText, "Too many variables: Max 2500");
}

TEST_F(SymbolsTest, IdsNeverWrapOntoTheBuiltins) {
  engine->NextId = 0xFFFF;
  IdentEntry* last = engine->NewIdent("last");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->Id, 0xFFFF);
  EXPECT_EQ(engine->NewIdent("wrapped"), nullptr);
  EXPECT_EQ(ErrorText(), "Syntax error Too many identifiers: Max 65536");
}

// ---- scopes

TEST_F(SymbolsTest, ScopeReleaseFreesNamesButNotIds) {
  const ScopeMark outer = engine->MarkScope();
  Declare(*engine, dir, "a, b: integer");
  engine->NewIdent("a");
  engine->NewIdent("b");
  engine->NewConst("k");
  engine->NewRecordType("rec");
  const uint32_t next = engine->NextId;
  EXPECT_TRUE(engine->NameInUse("a"));
  engine->ReleaseScope(outer);
  EXPECT_FALSE(engine->NameInUse("a"));
  EXPECT_FALSE(engine->NameInUse("k"));
  EXPECT_FALSE(engine->NameInUse("rec"));
  EXPECT_EQ(engine->NextId, next);
  // Declared again after the scope ended: accepted, with a new Id.
  IdentEntry* again = engine->NewIdent("a");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Id, next);
}

// The names a listing shows for a module's Ids: every routine, parameter and
// variable the program declares and the variables of its USES modules, the
// scratchs of ended scopes too; none of the built-ins entered before.
TEST_F(SymbolsTest, RecordedNamesCoverEveryIdTheProgramDeclares) {
  const uint32_t first = engine->NextId;
  engine->RecordNames = true;
  ASSERT_TRUE(engine->Compile(dir.Write("prog.qps",
                                        "uses user;\n"
                                        "var total: integer;\n"
                                        "function twice(n: integer): integer;\n"
                                        "var scratch: integer;\n"
                                        "begin scratch := n; twice := scratch * 2; end;\n"
                                        "procedure show(var count: integer);\n"
                                        "var scratch: string;\n"
                                        "begin scratch := int2str(count); end;\n"
                                        "begin total := twice(21); show(total); end.\n")))
      << ErrorText();
  const std::span<const PredefinedVar> user = ModuleVariables(1);
  std::unordered_map<uint16_t, std::string> expected;
  uint32_t id = first;
  for (const PredefinedVar& v : user) {
    expected[static_cast<uint16_t>(id++)] = std::string(v.Name);
  }
  for (const char* name : {"total", "twice", "n", "scratch", "show", "count", "scratch"}) {
    expected[static_cast<uint16_t>(id++)] = name;
  }
  EXPECT_EQ(engine->RecordedNames, expected);
  EXPECT_EQ(engine->NextId, id);
}

TEST_F(SymbolsTest, NamesAreNotRecordedUnlessAsked) {
  ASSERT_TRUE(engine->Compile(dir.Write("prog.qps", "uses user; var total: integer; begin end.\n")));
  EXPECT_TRUE(engine->RecordedNames.empty());
}

TEST_F(SymbolsTest, InnerDeclarationCannotHideAnOuterName) {
  engine->NewIdent("count");
  const ScopeMark inner = engine->MarkScope();
  Declare(*engine, dir, "count: byte");
  EXPECT_EQ(ErrorText(), "Duplicate identifier: count");
  engine->ReleaseScope(inner);
  EXPECT_NE(engine->FindIdent("count"), 0);  // the outer entry stays
}

}  // namespace
}  // namespace qide::testing
