// The module reader and listing on modules written by hand from the byte
// layouts: every construct decodes and lists as expected, and damaged
// modules are refused at the right offset without reading past the end.

#include "compiler/module_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compiler/module.h"
#include "compiler/module_bytes.h"
#include "compiler/module_listing.h"

namespace qide {
namespace {

using test::ModuleBytes;
using B = ModuleByte;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr uint16_t K = 597;  // the first Id of the program's own identifiers

// Module() gives the complete file, with the 13 header bytes in front of what the test wrote.
DecodedModule Decode(const ModuleBytes& m) {
  const std::vector<uint8_t> bytes = m.Module();
  return DecodeModule(bytes);
}

// The listing lines without offsets and indentation.
std::vector<std::string> Lines(const std::string& listing) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < listing.size()) {
    std::size_t end = listing.find('\n', start);
    if (end == std::string::npos) {
      end = listing.size();
    }
    std::string line = listing.substr(start, end - start);
    // Position 8 is past the six columns of the offset and the two spaces after it; searching from
    // there drops the indentation as well. A line with nothing left becomes an empty string
    // instead of being skipped, so indexes into the result still match the lines of the listing.
    const std::size_t text = line.find_first_not_of(' ', 8);
    out.push_back(text == std::string::npos ? "" : line.substr(text));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> ListedLines(const ModuleBytes& m, const IdNames* names = nullptr) {
  const DecodedModule d = Decode(m);
  // EXPECT_TRUE, because the ASSERT macros can only be used in functions that return void. A
  // module that fails to decode is therefore still listed as far as it goes.
  EXPECT_TRUE(d.Ok) << d.ErrorOffset << ": " << d.Error;
  return Lines(ModuleListing(d, names));
}

// A main block around the items written by Body.
ModuleBytes Program(const std::function<void(ModuleBytes&)>& body) {
  // The block start takes 3 bytes after the 13 of the header, so the first item that body writes
  // stands at offset 16. The offsets expected in the tests below count from there.
  ModuleBytes m;
  m.Begin();
  body(m);
  m.End();
  return m;
}

// --- the examples of the format -------------------------------------------

TEST(ModuleReader, EmptyMainBlockIsFourBytes) {
  // The length word counts what follows it up to and including the end byte, but neither the start
  // byte nor itself. An empty block therefore has length 1, though it takes four bytes, 13 to 16.
  const std::vector<uint8_t> bytes = {'[', 'Q', 'P', 'X',  ' ',  '1',  '1',  '2', '4',
                                      '7', 'C', ']', 0x1A, 0x00, 0x01, 0x00, 0x01};
  const DecodedModule d = DecodeModule(bytes);
  ASSERT_TRUE(d.Ok) << d.Error;
  EXPECT_EQ(d.Main.Size, 1);
  EXPECT_TRUE(d.Main.Kids.empty());
  EXPECT_EQ(ModuleListing(d),
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 1}\n"
            "    16  end\n");
}

TEST(ModuleReader, IntegerAssignedFiveListsWithOffsetsAndNames) {
  // var n: integer; begin n := 5; end.
  const std::vector<uint8_t> bytes = {'[',  'Q',  'P',  'X',  ' ',  '1',  '1',  '2',  '4',  '7',  'C',
                                      ']',  0x1A, 0x00, 0x10, 0x00, 0x02, 'i',  0x25, 0x01, 0x00, 0x55,
                                      0x02, 0x05, 0x55, 0x02, 0x03, 0x09, 0x01, '5',  0x04, 0x01};
  // Ties the ModuleBytes helper to bytes written out by hand, which gives the tests that use only
  // the helper a footing. Id 597 is 0x0255 and so appears as 0x55, 0x02.
  const ModuleBytes built = Program([](ModuleBytes& m) { m.Var('i', K).Op(B::Assign).Word(K).Num("5"); });
  EXPECT_EQ(built.Module(), bytes);
  const DecodedModule d = DecodeModule(bytes);
  ASSERT_TRUE(d.Ok) << d.Error;
  EXPECT_EQ(ModuleListing(d),
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 16}\n"
            "    16    var integer #597\n"
            "    23    #597 := 5\n"
            "    31  end\n");
  // Without a map the Id prints as #597; with one the name takes its place. Indexes 2 and 3 are
  // the lines after the header and the block's begin.
  const IdNames names = {{K, "n"}};
  EXPECT_EQ(Lines(ModuleListing(d, &names))[2], "var integer n");
  EXPECT_EQ(Lines(ModuleListing(d, &names))[3], "n := 5");
}

TEST(ModuleReader, RecordFieldAssignmentCarriesItsDescriptor) {
  // type r = record a: integer; s: string[10]; end; var v: r; begin v.s := 'x' end.
  const ModuleBytes m = Program([](ModuleBytes& m) {
    // The record takes 13 bytes: 2 for the integer a, and 11 from offset 2 on for s.
    m.Op(B::VarDecl).Letter('x').Op(B::RecordMark).Word(13).Op(B::ScalarMark).Word(1).Word(K);
    // A field selector is the type letter, the size, the offset in the record and the number of
    // dimensions. For a string the size word holds the declared length, 10 here, and not the 11
    // bytes it takes up.
    m.Op(B::Assign).Word(K).Letter('s').Word(10).Word(2).Word(0).Str("x");
  });
  const DecodedModule d = Decode(m);
  ASSERT_TRUE(d.Ok) << d.Error;
  // Kids[0] of the main block is the declaration, so the assignment comes second. Its own first
  // child is the target variable, and the field hangs below that.
  const ModuleNode& assign = d.Main.Kids[1];
  ASSERT_EQ(assign.Kind, NodeKind::Assign);
  const ModuleNode& field = assign.Kids[0].Kids[0];
  EXPECT_EQ(field.Kind, NodeKind::Field);
  EXPECT_EQ(field.Letter, 's');
  EXPECT_EQ(field.Size, 10);
  // For a field, Aux holds the offset within the record.
  EXPECT_EQ(field.Aux, 2);
  EXPECT_THAT(ListedLines(m), Contains("var record(13) #597"));
  EXPECT_THAT(ListedLines(m), Contains("#597.{s10@2} := 'x'"));
}

// --- every construct --------------------------------------------------------

struct ConstructCase {
  // Also used as the name of the generated test, so it must be unique and made of letters and
  // digits.
  const char* name;
  std::function<void(ModuleBytes&)> body;
  std::string line;  // a line the listing must hold
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const ConstructCase& c, std::ostream* os) {
  *os << c.name;
}

class Constructs : public ::testing::TestWithParam<ConstructCase> {};

TEST_P(Constructs, DecodeAndList) {
  const ConstructCase& c = GetParam();
  // The whole line must be equal, not just a part of it; only the offset and the indentation have
  // been taken off.
  EXPECT_THAT(ListedLines(Program(c.body)), Contains(c.line));
}

// Declarations most cases start from: #597 integer, #598 string, #599 boolean.
void Basics(ModuleBytes& m) {
  // Ids have to be declared in rising order without gaps, so a case that starts from here must use
  // 600 for its next declaration.
  m.Var('i', K).StringVar("255", K + 1).Var('o', K + 2);
}

const ConstructCase kConstructs[] = {
    {"StringWithLength", [](ModuleBytes& m) { m.StringVar("255", K); }, "var string[255] #597"},
    {"StringOfLengthZero",
     [](ModuleBytes& m) { m.Op(B::VarDecl).Letter('s').Op(B::ScalarMark).Word(1).Word(K); },
     "var string[0] #597"},
    {"ArrayOfTwoDimensions",
     [](ModuleBytes& m) {
       // After the number of dimensions comes one upper bound for each, then the number of names
       // and the names. The bytes hold no lower bound, which is why the listing shows ..10 and
       // ..5.
       m.Op(B::VarDecl).Letter('i').Op(B::ArrayMark).Word(2).Num("10").Num("5").Word(2).Word(K).Word(K + 1);
     },
     "var array[..10, ..5] of integer #597, #598"},
    {"DeclarationWithoutNames",
     [](ModuleBytes& m) { m.Op(B::VarDecl).Letter('b').Op(B::ScalarMark).Word(0); }, "var byte"},
    {"NumericInitialValue",
     [](ModuleBytes& m) {
       // One numeric expression holds the whole value. Operators are plain characters between the
       // operands, and a leading minus is printed without a space, as in -5 + 3.
       m.Var('l', K).Op(B::RelEqual).Op(B::NumStart).Letter('-').Op(B::Literal).Text("5");
       m.Letter('+').Op(B::Literal).Text("3").Op(B::NumEnd);
     },
     "var longint #597 = -5 + 3"},
    {"BooleanInitialValue", [](ModuleBytes& m) { m.Var('o', K).Op(B::RelEqual).Op(B::TrueConst); },
     "var boolean #597 = true"},
    {"CharInitialValue", [](ModuleBytes& m) { m.Var('c', K).Op(B::RelEqual).Str("A"); },
     "var char #597 = 'A'"},
    {"ProcedureWithParameterGroups",
     [](ModuleBytes& m) {
       // Each parameter group is a type letter, a count and that many Ids. The capital S marks a
       // string passed by reference and is listed as var string. No byte closes the list; the
       // start of the body block ends it.
       m.Op(B::RoutineDecl)
           .Word(K)
           .Letter('i')
           .Word(2)
           .Word(K + 1)
           .Word(K + 2)
           .Letter('S')
           .Word(1)
           .Word(K + 3);
       m.Begin().End();
     },
     "procedure #597(integer #598, #599; var string #600)"},
    {"FunctionSetsItsResult",
     [](ModuleBytes& m) {
       // The result follows the parameters as a type letter and a size. Inside the body an
       // assignment to the routine's own Id sets the result, so #597 is a valid target there.
       m.Op(B::RoutineDecl).Word(K).Letter('l').Word(1).Word(K + 1).Op(B::FuncResult).Letter('b').Word(1);
       m.Begin().Op(B::Assign).Word(K).Op(B::NumStart).VarRef(K + 1).Letter('*').Op(B::Literal).Text("2");
       m.Op(B::NumEnd).End();
     },
     "#597 := #598 * 2"},
    {"RecordFunctionResult",
     [](ModuleBytes& m) {
       // With no parameter groups the result marker follows the Id directly, and the listing shows
       // no parentheses.
       m.Op(B::RoutineDecl).Word(K).Op(B::FuncResult).Letter('x').Word(40).Begin().End();
     },
     "function #597: record(40)"},
    {"RecursiveCall",
     [](ModuleBytes& m) {
       // The routine's Id counts as declared before its body is read, so the body can call it.
       m.Op(B::RoutineDecl).Word(K).Letter('i').Word(1).Word(K + 1).Begin();
       m.Call(K).NumVar(K + 1).Arg().End();
     },
     "#597(#598)"},
    {"ProcedureNamedAsItsOwnResult",
     [](ModuleBytes& m) { m.Op(B::RoutineDecl).Word(K).Begin().Op(B::Assign).Word(K).End(); }, "#597 :="},
    {"UsesListNamesModules", [](ModuleBytes& m) { m.Op(B::UsesList).Word(1).Arg().Word(2); },
     "uses USER #597..#621, CFG #622..#644"},
    {"UsesVariablesByName",
     [](ModuleBytes& m) {
       // Module USER takes up Ids 597 to 621, so 619 is one of its variables and is listed by name
       // without a map. The first number is the index, and the string after it is the value.
       m.Op(B::UsesList).Word(1).Op(B::Assign).Word(619).Num("1").Str("abc");  // useropts[1]
     },
     "useropts[1] := 'abc'"},
    {"UsesListWithRepeatedModule",
     [](ModuleBytes& m) { m.Op(B::UsesList).Word(1).Arg().Arg().Word(6).Op(B::HaltStmt); },
     "uses USER #597..#621, FGROUP #622..#626"},
    {"PredefinedVariable", [](ModuleBytes& m) { m.Op(B::Assign).Word(569).Num("0"); }, "ioresult := 0"},
    {"CharacterOfAString",
     [](ModuleBytes& m) {
       Basics(m);
       // No byte separates the index from the value: the numeric expression ends itself, and the
       // string follows at once.
       m.Op(B::Assign).Word(K + 1).Op(B::CharIndex).Num("3").Str("x");
     },
     "#598[3] := 'x'"},
    {"IfWithElse",
     [](ModuleBytes& m) {
       // The else branch is an item of its own after the first block, with its own block behind
       // it.
       m.Op(B::IfStmt).Op(B::TrueConst).Begin().Op(B::HaltStmt).End();
       m.Op(B::ElseBranch).Begin().Op(B::ExitStmt).End();
     },
     "else"},
    {"WhileCompares",
     [](ModuleBytes& m) {
       Basics(m);
       m.Op(B::WhileLoop).NumVar(K).Op(B::RelGreater).Num("3").Begin().Op(B::BreakStmt).End();
     },
     "while #597 > 3 do"},
    {"RepeatUntilFunction",
     [](ModuleBytes& m) { m.Op(B::RepeatLoop).Begin().Op(B::ContinueStmt).End().Call(18); },
     "until keypressed"},
    {"ForUpward",
     [](ModuleBytes& m) {
       Basics(m);
       // The order is control variable, first value, direction byte, last value, block. ForTo and
       // ForDownto carry the direction, so nothing else differs between the two kinds of loop.
       m.Op(B::ForLoop).Word(K).Num("1").Op(B::ForTo).Num("10").Begin().End();
     },
     "for #597 := 1 to 10 do"},
    {"ForDownward",
     [](ModuleBytes& m) {
       Basics(m);
       m.Op(B::ForLoop).Word(K).Num("10").Op(B::ForDownto).NumVar(K).Begin().End();
     },
     "for #597 := 10 downto #597 do"},
    {"CaseNumericLabels",
     [](ModuleBytes& m) {
       Basics(m);
       // A label list is labels parted by ArgEnd, and LabelRange joins the two bounds of a range:
       // 1..3 and then 5. The block follows the last label without a closing byte.
       m.CaseOf(6).NumVar(K).Num("1").Op(B::LabelRange).Num("3").Arg().Num("5").Begin().End();
       // Where there is no else branch a BlockEnd byte closes the list of labels and blocks.
       m.Num("7").Begin().End().Op(B::BlockEnd).CaseDone();
     },
     "1..3, 5:"},
    {"CaseStringLabelsWithElse",
     [](ModuleBytes& m) {
       Basics(m);
       m.CaseOf(1).VarRef(K + 1).Str("a").Arg().Str("b").Begin().End();
       // ElseBranch stands where the closing BlockEnd would be, so that byte is left out here.
       m.Op(B::ElseBranch).Begin().Op(B::HaltStmt).End().CaseDone();
     },
     "'a', 'b':"},
    {"CaseBooleanLabels",
     [](ModuleBytes& m) {
       Basics(m);
       // The length 10 counts the type byte, 3 bytes for the selector, 1 for the label, 4 for the
       // empty block and 1 for the closing BlockEnd.
       m.CaseOf(10).VarRef(K + 2).Op(B::FalseConst).Begin().End().Op(B::BlockEnd).CaseDone();
     },
     "case boolean #599 of  {len 10}"},
    {"CallWithValueArguments", [](ModuleBytes& m) { m.Call(4).Num("1").Arg().Num("2").Arg(); },
     "gotoxy(1, 2)"},
    {"CallWithConcatenation",
     [](ModuleBytes& m) {
       Basics(m);
       // The first ArgEnd closes the argument of int2str and the second that of writeln. Leaving
       // one out would break the outer call.
       m.Call(1).Str("n=").Op(B::Concat).Call(26).NumVar(K).Arg().Arg();
     },
     "writeln('n=' + int2str(#597))"},
    {"CallByReference",
     [](ModuleBytes& m) {
       Basics(m);
       // An argument passed by reference is the bare Id word, with no VarRef byte in front; the
       // two numbers are ordinary value expressions.
       m.Call(13).Word(K + 1).Arg().Num("1").Arg().Num("2").Arg();
     },
     "delete(#598, 1, 2)"},
    {"CallWithAnyTypeByReference",
     [](ModuleBytes& m) {
       m.Var('f', K).Var('r', K + 1);
       // The first two arguments are both bare Ids, and the second parameter takes a variable of
       // whatever type, here an 'r'.
       m.Call(70).Word(K).Arg().Word(K + 1).Arg().Num("8").Arg();
     },
     "fread(#597, #598, 8)"},
    {"StringOperandIndexedAndJoined",
     [](ModuleBytes& m) {
       Basics(m);
       // The index belongs to the operand just before it, so the literal is indexed first and the
       // variable joined on after.
       m.Op(B::Assign).Word(K + 1).Str("abc").Op(B::CharIndex).Num("2").Op(B::Concat).VarRef(K + 1);
     },
     "#598 := 'abc'[2] + #598"},
    {"LiteralWithQuoteAndControlByte",
     [](ModuleBytes& m) {
       Basics(m);
       // The listing doubles the quote inside the text and writes the control byte outside it, as
       // #13.
       m.Op(B::Assign).Word(K + 1).Str("it's\r");
     },
     "#598 := 'it''s'#13"},
    {"NumericOperatorsAndParentheses",
     [](ModuleBytes& m) {
       Basics(m);
       m.Op(B::Assign)
           .Word(K)
           .Op(B::NumStart)
           .Op(B::ParenOpen)
           .VarRef(K)
           .Letter('+')
           .Op(B::Literal)
           .Text("1");
       // The characters &, @ and < stand for and, xor and shl in the listing, while % is printed
       // as it is. The operands stay in the order of the bytes, and only the parentheses written
       // here appear.
       m.Op(B::ParenClose).Letter('&').Op(B::Literal).Text("3").Letter('@').Op(B::Literal).Text("4");
       m.Letter('<').Op(B::Literal).Text("1").Letter('%').Op(B::Literal).Text("7").Op(B::NumEnd);
     },
     "#597 := (#597 + 1) and 3 xor 4 shl 1 % 7"},
    {"BooleanConnectivesInSourceOrder",
     [](ModuleBytes& m) {
       Basics(m);
       // Not applies to the parenthesised comparison alone. The same ParenOpen byte serves boolean
       // and numeric expressions; which one is meant depends on where it stands.
       m.Op(B::IfStmt).Op(B::NotOp).Op(B::ParenOpen).NumVar(K).Op(B::RelLessEqual).Num("1").Op(B::ParenClose);
       m.Op(B::AndOp).VarRef(K + 1).Op(B::RelNotEqual).Str("x").Op(B::OrOp).VarRef(K + 2);
       m.Begin().End();
     },
     "if not (#597 <= 1) and #598 <> 'x' or #599 then"},
    {"BooleansCompared",
     [](ModuleBytes& m) {
       Basics(m);
       // A function without parameters is just the call and its Id, with no ArgEnd after it.
       m.Op(B::IfStmt).VarRef(K + 2).Op(B::RelEqual).Call(18).Begin().End();
     },
     "if #599 = keypressed then"},
    {"NestedRecordFieldWithIndex",
     [](ModuleBytes& m) {
       m.Op(B::VarDecl).Letter('x').Op(B::RecordMark).Word(30).Op(B::ScalarMark).Word(1).Word(K);
       // v.inner.a[2] := 1: a record field at offset 4, then an integer array field at offset 6.
       m.Op(B::Assign).Word(K).Letter('x').Word(20).Word(4).Word(0);
       // The second selector has one dimension, so its bounds 1 and 5 follow the count, and then
       // the index 2. The value to assign comes last.
       m.Letter('i').Word(2).Word(6).Word(1).Word(1).Word(5).Num("2").Num("1");
     },
     "#597.{x20@4}.{i2@6 1..5}[2] := 1"},
    {"WholeRecordPassed",
     [](ModuleBytes& m) {
       m.Var('f', K)
           .Op(B::VarDecl)
           .Letter('x')
           .Op(B::RecordMark)
           .Word(8)
           .Op(B::ScalarMark)
           .Word(1)
           .Word(K + 1);
       // A whole record passed by value still needs a selector, with kWholeRecord in place of the
       // offset and no dimensions. The listing then shows the size alone, as {x8}.
       m.Call(91).Word(K).Arg().VarRef(K + 1).Letter('x').Word(8).Word(kWholeRecord).Word(0).Arg();
     },
     "fwriterec(#597, #598{x8})"},
    {"RecordArrayIndexedBeforeItsSelectors",
     [](ModuleBytes& m) {
       m.Op(B::VarDecl)
           .Letter('x')
           .Op(B::RecordMark)
           .Word(2)
           .Op(B::ArrayMark)
           .Word(1)
           .Num("4")
           .Word(1)
           .Word(K);
       // The index into the array of records comes right after the Id and before the field
       // selector, so 3 picks the element and {w2@0} the field within it.
       m.Op(B::Assign).Word(K).Num("3").Letter('w').Word(2).Word(0).Word(0).Num("9");
     },
     "#597[3].{w2@0} := 9"},
    {"OneWordStatements",
     [](ModuleBytes& m) { m.Op(B::HaltStmt).Op(B::BreakStmt).Op(B::ContinueStmt).Op(B::ExitStmt); },
     "continue"},
};

INSTANTIATE_TEST_SUITE_P(ModuleReader, Constructs, ::testing::ValuesIn(kConstructs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModuleReader, ListingOfASmallProgram) {
  // uses user; var n: integer; procedure show(x: integer; var t: string);
  // begin writeln(t + int2str(x)) end; begin if n > 3 then show(n, username) else halt end.
  const ModuleBytes m = Program([](ModuleBytes& m) {
    // USER occupies Ids 597 to 621, so the program's own Ids begin at 622.
    m.Op(B::UsesList).Word(1);
    m.Var('i', 622);
    m.Op(B::RoutineDecl).Word(623).Letter('i').Word(1).Word(624).Letter('S').Word(1).Word(625);
    m.Begin().Call(1).VarRef(625).Op(B::Concat).Call(26).NumVar(624).Arg().Arg().End();
    m.Op(B::IfStmt).NumVar(622).Op(B::RelGreater).Num("3");
    // The second parameter is taken by reference, hence the bare Id. 598 belongs to USER and is
    // listed as username although the names map below has no entry for it.
    m.Begin().Call(623).NumVar(622).Arg().Word(598).Arg().End();
    m.Op(B::ElseBranch).Begin().Op(B::HaltStmt).End();
  });
  const IdNames names = {{622, "n"}, {623, "show"}, {624, "x"}, {625, "t"}};
  const DecodedModule d = Decode(m);
  ASSERT_TRUE(d.Ok) << d.ErrorOffset << ": " << d.Error;
  EXPECT_EQ(ModuleListing(d, &names),
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 79}\n"
            "    16    uses USER #597..#621\n"
            "    19    var integer n\n"
            "    26    procedure show(integer x; var string t)\n"
            "    39    begin  {len 18}\n"
            "    42      writeln(t + int2str(x))\n"
            "    59    end\n"
            "    60    if n > 3 then\n"
            "    72    begin  {len 13}\n"
            "    75      show(n, username)\n"
            "    87    end\n"
            "    88    else\n"
            "    89    begin  {len 2}\n"
            "    92      halt\n"
            "    93    end\n"
            "    94  end\n");
}

TEST(ModuleReader, ListingOfACaseStatement) {
  const ModuleBytes m = Program([](ModuleBytes& m) {
    m.Var('b', K);
    // Type number 3 is listed as byte. The case length 37 runs from the type byte at 26 to the end
    // of the else block at 62.
    m.CaseOf(3).NumVar(K).Num("1").Begin().Op(B::HaltStmt).End();
    m.Num("2").Op(B::LabelRange).Num("4").Begin().End();
    // With an else branch no closing byte follows, so the case statement ends where the else block
    // ends.
    m.Op(B::ElseBranch).Begin().Op(B::ExitStmt).End().CaseDone();
  });
  const DecodedModule d = Decode(m);
  ASSERT_TRUE(d.Ok) << d.ErrorOffset << ": " << d.Error;
  EXPECT_EQ(ModuleListing(d),
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 48}\n"
            "    16    var byte #597\n"
            "    23    case byte #597 of  {len 37}\n"
            "    32      1:\n"
            "    37      begin  {len 2}\n"
            "    40        halt\n"
            "    41      end\n"
            "    42      2..4:\n"
            "    53      begin  {len 1}\n"
            "    56      end\n"
            "    57      else\n"
            "    58      begin  {len 2}\n"
            "    61        exit\n"
            "    62      end\n"
            "    63  end\n");
}

// --- damaged modules --------------------------------------------------------

struct DamageCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  // Counted from the start of the file, header included.
  std::size_t offset;
  const char* message;  // part of the error
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class Damaged : public ::testing::TestWithParam<DamageCase> {};

// The offset must match exactly, but the message only in part, so its wording can grow without
// touching the table.
TEST_P(Damaged, RefusedAtTheRightOffset) {
  const DamageCase& c = GetParam();
  const std::vector<uint8_t> bytes = c.bytes();
  const DecodedModule d = DecodeModule(bytes);
  EXPECT_FALSE(d.Ok);
  EXPECT_EQ(d.ErrorOffset, c.offset) << d.Error;
  EXPECT_THAT(d.Error, HasSubstr(c.message));
}

std::vector<uint8_t> Bytes(const std::function<void(ModuleBytes&)>& body) {
  return Program(body).Module();
}

// Works on its own copy. at() throws if the position is past the end, so a wrong offset in the
// table shows up instead of writing outside the vector.
std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, std::size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Meant for sizes below the current one; a larger size would add zero bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

const DamageCase kDamaged[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>(); }, 0, "end of the module inside the header"},
    {"HeaderCut", [] { return Cut(Bytes([](ModuleBytes&) {}), 5); }, 5,
     "end of the module inside the header"},
    {"WrongVersion", [] { return WithByte(Bytes([](ModuleBytes&) {}), 10, 'D'); }, 10, "not a module"},
    {"HeaderWithoutEndByte", [] { return WithByte(Bytes([](ModuleBytes&) {}), 12, 0); }, 12, "not a module"},
    {"NoMainBlock", [] { return Cut(Bytes([](ModuleBytes&) {}), 13); }, 13, "where a block must stand"},
    {"MainBlockLengthWrong", [] { return WithByte(Bytes([](ModuleBytes&) {}), 14, 2); }, 14,
     "block length 2, but the block takes 1 bytes"},
    {"InnerBlockLengthWrong",
     [] {
       // The if statement takes 16 and 17 and the inner block starts at 18, which puts its length
       // word at 19. The right value is 2, for halt and the end byte.
       return WithByte(
           Bytes([](ModuleBytes& m) { m.Op(B::IfStmt).Op(B::TrueConst).Begin().Op(B::HaltStmt).End(); }), 19,
           7);
     },
     19, "block length 7"},
    {"CaseLengthWrong",
     [] {
       // The declaration fills 16 to 22 and the case byte is 23. The true length is 16, so
       // clearing the low byte at 24 makes the word 0.
       return WithByte(Bytes([](ModuleBytes& m) {
                         m.Var('b', K).CaseOf(3).NumVar(K).Num("1").Begin().End().Op(B::BlockEnd).CaseDone();
                       }),
                       24, 0);
     },
     24, "case statement length 0"},
    {"UnknownItemByte", [] { return Bytes([](ModuleBytes& m) { m.Op(B::HaltStmt).Byte(0x0A); }); }, 17,
     "byte 0x0A where an item must start"},
    {"ExpressionByteWhereAnItemMustStart", [] { return Bytes([](ModuleBytes& m) { m.Op(B::NumStart); }); },
     16, "where an item must start"},
    {"BytesAfterTheMainBlock",
     [] {
       // The empty module ends at 16, so the added byte is at 17. It has the value of a block end,
       // but no block is open any more.
       std::vector<uint8_t> b = Bytes([](ModuleBytes&) {});
       b.push_back(0x01);
       return b;
     },
     17, "after the end of the main block"},
    {"TruncatedInsideAnIdWord", [] { return Cut(Bytes([](ModuleBytes& m) { m.Var('i', K); }), 22); }, 22,
     "unexpected end"},
    {"TruncatedInsideAText",
     [] { return Cut(Bytes([](ModuleBytes& m) { m.Call(1).Str("hello").Arg(); }), 22); }, 22,
     "inside a text"},
    {"IdOutOfOrder", [] { return Bytes([](ModuleBytes& m) { m.Var('i', K + 1); }); }, 21,
     "Id 598 declared where 597 is the next Id"},
    {"UndeclaredIdAssigned", [] { return Bytes([](ModuleBytes& m) { m.Op(B::Assign).Word(K).Num("1"); }); },
     17, "Id 597 is not declared here"},
    {"LocalUsedAfterItsRoutine",
     [] {
       return Bytes([](ModuleBytes& m) {
         m.Op(B::RoutineDecl).Word(K).Letter('i').Word(1).Word(K + 1).Begin().End();
         // The parameter's Id is known only until the end of its routine's block at 27. The
         // assignment starts at 28, and the error points at its Id word.
         m.Op(B::Assign).Word(K + 1).Num("1");
       });
     },
     29, "Id 598 is not declared here"},
    {"ResultAssignedOutsideTheBody",
     [] {
       return Bytes([](ModuleBytes& m) {
         m.Op(B::RoutineDecl).Word(K).Op(B::FuncResult).Letter('i').Word(2).Begin().End();
         // The body ended at 26, so by now the function's Id no longer stands for its result.
         m.Op(B::Assign).Word(K).Num("1");
       });
     },
     28, "assigned outside its body"},
    {"BuiltinRoutineAsVariable",
     [] { return Bytes([](ModuleBytes& m) { m.Op(B::Call).Word(1).VarRef(5).Arg(); }); }, 20,
     "Id 5 is not a variable here"},
    {"RoutineAsForControl",
     [] {
       // The Id itself is known, as a routine; the error is that a loop needs a variable here.
       return Bytes(
           [](ModuleBytes& m) { m.Op(B::ForLoop).Word(5).Num("1").Op(B::ForTo).Num("2").Begin().End(); });
     },
     17, "Id 5 is not a variable here"},
    {"WrongTypeByReference",
     [] {
       // The first parameter of this routine is a string by reference. The reader checks the
       // variable's type against it, and the error stands at the argument's Id word at 26.
       return Bytes([](ModuleBytes& m) { m.Var('i', K).Call(13).Word(K).Num("1").Arg().Num("2").Arg(); });
     },
     26, "a integer variable passed as S"},
    {"MissingArgumentEnd", [] { return Bytes([](ModuleBytes& m) { m.Call(1).Str("x"); }); }, 22,
     "where the end of an argument must stand"},
    {"StringInNumericExpression",
     [] { return Bytes([](ModuleBytes& m) { m.StringVar("9", K).Call(8).NumVar(K).Arg(); }); }, 35,
     "a string in a numeric expression"},
    {"EmptyNumericExpression",
     [] { return Bytes([](ModuleBytes& m) { m.Call(8).Op(B::NumStart).Op(B::NumEnd).Arg(); }); }, 20,
     "empty numeric expression"},
    {"NumberWithoutComparison",
     [] { return Bytes([](ModuleBytes& m) { m.Op(B::IfStmt).Num("1").Begin().End(); }); }, 17,
     "without a comparison"},
    {"StringComparedWithNumber",
     [] {
       // The error stands at 21, where the second operand begins, since the types can only be
       // compared once the right side is known.
       return Bytes([](ModuleBytes& m) { m.Op(B::IfStmt).Str("a").Op(B::RelEqual).Num("1").Begin().End(); });
     },
     21, "a string compared with a real"},
    {"CaseOfFileType",
     [] {
       // The type number follows the length word, at 19, and is refused there, so the labels and
       // the block play no part.
       return Bytes(
           [](ModuleBytes& m) { m.CaseOf(11).Num("1").Num("1").Begin().End().Op(B::BlockEnd).CaseDone(); });
     },
     19, "case selector of type number 11"},
    {"UnknownModule", [] { return Bytes([](ModuleBytes& m) { m.Op(B::UsesList).Word(7); }); }, 17,
     "unknown module number 7"},
    {"ModuleLoadedTwice",
     [] { return Bytes([](ModuleBytes& m) { m.Op(B::UsesList).Word(2).Op(B::UsesList).Word(2); }); }, 20,
     "module CFG named again"},
    {"ArrayWithInitialValue",
     [] {
       // Seven fields come before the RelEqual byte at 30, and that byte is what the error points
       // at: the declaration is in order up to there.
       return Bytes([](ModuleBytes& m) {
         m.Op(B::VarDecl)
             .Letter('i')
             .Op(B::ArrayMark)
             .Word(1)
             .Num("3")
             .Word(1)
             .Word(K)
             .Op(B::RelEqual)
             .Num("1");
       });
     },
     30, "initial value for an array"},
    {"RecordWithInitialValue",
     [] {
       return Bytes([](ModuleBytes& m) {
         m.Op(B::VarDecl).Letter('x').Op(B::RecordMark).Word(2).Op(B::ScalarMark).Word(1).Word(K);
         // The value is itself a whole record of the same size, so it is the initial value as such
         // that is refused, not a mismatch.
         m.Op(B::RelEqual).VarRef(K).Letter('x').Word(2).Word(kWholeRecord).Word(0);
       });
     },
     26, "initial value for a record"},
    {"FileWithInitialValue",
     [] { return Bytes([](ModuleBytes& m) { m.Var('f', K).Op(B::RelEqual).Num("1"); }); }, 24,
     "no value can be given for a file"},
    {"FourDimensions",
     [] { return Bytes([](ModuleBytes& m) { m.Op(B::VarDecl).Letter('i').Op(B::ArrayMark).Word(4); }); }, 19,
     "4 array dimensions"},
    {"UpperCaseVariableLetter", [] { return Bytes([](ModuleBytes& m) { m.Var('I', K); }); }, 17,
     "not a variable type letter"},
    {"UnknownParameterLetter",
     [] {
       return Bytes([](ModuleBytes& m) { m.Op(B::RoutineDecl).Word(K).Letter('z').Word(0).Begin().End(); });
     },
     19, "not a parameter type letter"},
    {"FileParameter",
     [] {
       return Bytes([](ModuleBytes& m) { m.Op(B::RoutineDecl).Word(K).Letter('F').Word(0).Begin().End(); });
     },
     19, "not a parameter type letter"},
    {"ResultSizeWrong",
     [] {
       return Bytes([](ModuleBytes& m) {
         // The error is at 21, the size word, and not at the type letter before it.
         m.Op(B::RoutineDecl).Word(K).Op(B::FuncResult).Letter('s').Word(255).Begin().End();
       });
     },
     21, "result size 255 for a string"},
    {"FieldSizeWrong",
     [] {
       return Bytes([](ModuleBytes& m) {
         m.Op(B::VarDecl).Letter('x').Op(B::RecordMark).Word(4).Op(B::ScalarMark).Word(1).Word(K);
         // The letter at 29 is a known type; the size after it, 2, does not suit a longint.
         m.Op(B::Assign).Word(K).Letter('l').Word(2).Word(0).Word(0).Num("1");
       });
     },
     30, "field size 2 for a longint"},
    {"WholeRecordWithDimensions",
     [] {
       return Bytes([](ModuleBytes& m) {
         m.Op(B::VarDecl).Letter('x').Op(B::RecordMark).Word(4).Op(B::ScalarMark).Word(1).Word(K);
         // A dimension count makes no sense when no field is chosen, so the word at 36 must be 0.
         m.Call(89).Word(K).Letter('x').Word(4).Word(kWholeRecord).Word(1).Arg();
       });
     },
     36, "whole-record selector with dimensions"},
    {"DoubleNot",
     [] {
       // A not must be followed by a factor, and another not is no factor. Listing a double not
       // would take parentheses around the inner one.
       return Bytes(
           [](ModuleBytes& m) { m.Op(B::IfStmt).Op(B::NotOp).Op(B::NotOp).Op(B::TrueConst).Begin().End(); });
     },
     18, "byte 0x1F where a boolean factor must stand"},
    {"ProcedureAsBooleanOperand",
     [] {
       return Bytes([](ModuleBytes& m) {
         // The selector is boolean, so the label has to be a boolean operand. The call's Id at 31
         // names a routine without a result, which the message calls a none.
         m.Var('o', K).CaseOf(10).VarRef(K).Call(2).Begin().End().Op(B::BlockEnd).CaseDone();
       });
     },
     31, "a none as a boolean operand"},
};

INSTANTIATE_TEST_SUITE_P(ModuleReader, Damaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A module that uses most constructs, for the whole-file properties below.
ModuleBytes Rich() {
  return Program([](ModuleBytes& m) {
    // USER takes 597 to 621 and MBASE 622 to 630, so the declarations below have to start at 631.
    // Naming other modules here would shift the Ids in the rest of the function.
    m.Op(B::UsesList).Word(1).Arg().Word(3);
    m.Var('i', 631).StringVar("20", 632).Var('o', 633);
    m.Op(B::VarDecl)
        .Letter('x')
        .Op(B::RecordMark)
        .Word(6)
        .Op(B::ArrayMark)
        .Word(1)
        .Num("3")
        .Word(1)
        .Word(634);
    // The parameter 636 exists only within the function. Its boolean result is set below from a
    // comparison of that parameter with a string.
    m.Op(B::RoutineDecl).Word(635).Letter('s').Word(1).Word(636).Op(B::FuncResult).Letter('o').Word(1);
    m.Begin().Op(B::Assign).Word(635).VarRef(636).Op(B::RelEqual).Str("y").End();
    m.Op(B::Assign).Word(619).Num("2").Str("opt").Op(B::CharIndex).Num("1");
    // The first number picks element 2 of the array of records. The selector then means a 'w'
    // field of size 2 at offset 4 with one dimension from 0 to 9, indexed by variable 631, and the
    // last number is the value.
    m.Op(B::Assign).Word(634).Num("2").Letter('w').Word(2).Word(4).Word(1).Word(0).Word(9).NumVar(631).Num(
        "5");
    m.Op(B::IfStmt).Call(635).VarRef(632).Arg().Op(B::AndOp).NumVar(631).Op(B::RelLess).Num("3");
    m.Begin().Call(1).Str("a").Op(B::Concat).VarRef(632).Arg().End().Op(B::ElseBranch).Begin().End();
    m.Op(B::ForLoop).Word(631).Num("1").Op(B::ForTo).Num("9").Begin().Op(B::BreakStmt).End();
    m.Op(B::WhileLoop).VarRef(633).Begin().Op(B::ContinueStmt).End();
    // The condition of a repeat follows its block, unlike that of a while loop, which comes before
    // it.
    m.Op(B::RepeatLoop).Begin().End().Op(B::NotOp).Op(B::ParenOpen).Op(B::TrueConst).Op(B::ParenClose);
    m.CaseOf(1).VarRef(632).Str("a").Arg().Str("b").Begin().Op(B::HaltStmt).End();
    m.Op(B::ElseBranch).Begin().Op(B::ExitStmt).End().CaseDone();
  });
}

TEST(ModuleReader, RichModuleDecodes) {
  const DecodedModule d = Decode(Rich());
  ASSERT_TRUE(d.Ok) << d.ErrorOffset << ": " << d.Error;
  EXPECT_THAT(Lines(ModuleListing(d)), Contains("uses USER #597..#621, MBASE #622..#630"));
  EXPECT_THAT(Lines(ModuleListing(d)), Contains("#634[2].{w2@4 0..9}[#631] := 5"));
}

TEST(ModuleReader, EveryTruncationIsRefusedWithinTheBytesGiven) {
  const std::vector<uint8_t> full = Rich().Module();
  for (std::size_t size = 0; size < full.size(); ++size) {
    // Each prefix gets a vector of its own. If it were a shorter view of the full module, a read
    // past the cut would still find valid bytes and go unnoticed.
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    const DecodedModule d = DecodeModule(cut);
    EXPECT_FALSE(d.Ok) << "size " << size;
    // An offset equal to the size is allowed: it means the bytes ran out.
    EXPECT_LE(d.ErrorOffset, size) << d.Error;
    EXPECT_FALSE(d.Error.empty());
    ModuleListing(d);  // a partial listing must not trip over the cut either
  }
}

TEST(ModuleReader, NoSingleByteChangeCrashesTheReader) {
  const std::vector<uint8_t> full = Rich().Module();
  std::size_t refused = 0;
  // Tries the 255 other values at each position after the header. Header bytes are left out, as
  // changes there have their own cases above.
  for (std::size_t at = kModuleHeaderSize; at < full.size(); ++at) {
    for (int value = 0; value < 256; ++value) {
      if (value == full[at]) {
        continue;
      }
      std::vector<uint8_t> bytes = full;
      bytes[at] = static_cast<uint8_t>(value);
      const DecodedModule d = DecodeModule(bytes);
      // Some changes give another valid module, such as a different digit in a literal, so success
      // is not an error here; the test asks only for an orderly result.
      if (!d.Ok) {
        ++refused;
        EXPECT_LT(d.ErrorOffset, bytes.size() + 1);
      }
      // Listed whether or not decoding succeeded, since the listing also has to cope with a partly
      // built tree.
      ModuleListing(d);
    }
  }
  // Guards against a reader that accepts everything, for which the check inside the loop would
  // never run.
  EXPECT_GT(refused, 0u);
}

TEST(ModuleReader, DeepNestingIsRefusedNotOverflowed) {
  ModuleBytes m;
  // The expression and its block are never closed. The expected message shows that the reader
  // stopped at its nesting limit and not at the end of the bytes.
  m.Begin().Call(8).Op(B::NumStart);
  for (int i = 0; i < 100000; ++i) {
    m.Op(B::ParenOpen);
  }
  const DecodedModule d = Decode(m);
  EXPECT_FALSE(d.Ok);
  EXPECT_THAT(d.Error, HasSubstr("nested deeper than"));

  ModuleBytes blocks;
  blocks.Begin();
  for (int i = 0; i < 20000; ++i) {
    // Blocks nest by way of statements, a different path from parentheses, so the limit is tested
    // there too. These are left open as well, so it has to act on the way in.
    blocks.Op(B::IfStmt).Op(B::TrueConst).Begin();
  }
  EXPECT_THAT(Decode(blocks).Error, HasSubstr("nested deeper than"));
}

// Each kind of nesting on its own, as deep as the reader allows: blocks,
// boolean parentheses and numeric parentheses.
TEST(ModuleReader, NestingJustWithinTheLimitDecodesAndLists) {
  // The ten levels to spare are for what surrounds the repeated part, such as the main block, the
  // statement and the call.
  constexpr int kDepth = kMaxModuleNesting - 10;
  const auto repeat = [](ModuleBytes& m, const std::function<void(ModuleBytes&)>& write) {
    for (int i = 0; i < kDepth; ++i) {
      write(m);
    }
  };
  ModuleBytes blocks;
  blocks.Begin();
  repeat(blocks, [](ModuleBytes& m) { m.Op(B::WhileLoop).Op(B::TrueConst).Begin(); });
  // Closes the blocks in equal number to those opened above; the last End below belongs to the
  // main block.
  repeat(blocks, [](ModuleBytes& m) { m.End(); });
  blocks.End();

  ModuleBytes conditions;
  conditions.Begin().Op(B::IfStmt);
  repeat(conditions, [](ModuleBytes& m) { m.Op(B::ParenOpen); });
  // The innermost parentheses need one operand, as an empty pair would not be a valid condition.
  conditions.Op(B::TrueConst);
  repeat(conditions, [](ModuleBytes& m) { m.Op(B::ParenClose); });
  conditions.Begin().End().End();

  ModuleBytes numbers;
  numbers.Begin().Call(8).Op(B::NumStart);
  repeat(numbers, [](ModuleBytes& m) { m.Op(B::ParenOpen); });
  numbers.Op(B::Literal).Text("1");
  repeat(numbers, [](ModuleBytes& m) { m.Op(B::ParenClose); });
  numbers.Op(B::NumEnd).Arg().End();

  for (const ModuleBytes* m : {&blocks, &conditions, &numbers}) {
    const DecodedModule d = Decode(*m);
    ASSERT_TRUE(d.Ok) << d.ErrorOffset << ": " << d.Error;
    EXPECT_FALSE(ModuleListing(d).empty());
  }
  // The first parenthesis belongs to the call and the others to the expression, which shows that
  // nested parentheses are kept and not folded into one.
  EXPECT_THAT(ModuleListing(Decode(numbers)), HasSubstr("    16    delay((((("));
}

}  // namespace
}  // namespace qide
