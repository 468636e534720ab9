// The source reader: blanks, comments, directives, tokens, identifiers,
// literals and the include stack.

#include <gtest/gtest.h>

#include <string>

#include "compiler/source_reader.h"
#include "compiler_fixture.h"

namespace qide::testing {
namespace {

struct SkipCase {
  const char* name;
  const char* source;
  char significant;  // what SkipBlanks leaves in Ch
};

TEST_F(ReaderTest, SkipBlanksPassesBlanksCommentsAndSemicolons) {
  const SkipCase cases[] = {
      {"blanks and semicolons", " \t;\r\n;;x", 'x'},
      {"nested parenthesis comment", "(* a (* b *) c *)x", 'x'},
      {"slash brackets inside are text", "(* a /* b *)x", 'x'},
      {"double star before close", "(* banner **)x", 'x'},
      {"only stars", "(****)x", 'x'},
      {"nested slash comment", "/* a /* b */ c */x", 'x'},
      {"parenthesis brackets inside are text", "/* (* */x", 'x'},
      {"line comment to line feed", "// note\nx", 'x'},
      {"line comment to carriage return", "// note\rx", 'x'},
      {"comment then blanks then comment", "(*a*) ; /*b*/ // c\n x", 'x'},
      {"parenthesis alone", "(x", '('},
      {"slash alone", "/x", '/'},
      {"brace alone", "{x", '{'},
      {"star close without open is text", "*)", '*'},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    SourceReader e(nullptr);
    // OpenSource returns false when the file was opened, hence the negated assertion here and in
    // the tests below.
    ASSERT_FALSE(e.OpenSource(dir.Write("skip.qps", std::string(c.source) + "\n")));
    e.SkipBlanks();
    EXPECT_EQ(e.Ch, c.significant);
    EXPECT_EQ(e.Status.ErrorCode, 0);
  }
}

// A lone '(' is known only after the character behind it has been looked at; that character has to
// be put back, or x would be lost.
TEST_F(ReaderTest, CharacterAfterLoneBracketIsReadAgain) {
  Open("(x");
  reader->SkipBlanks();
  EXPECT_EQ(reader->Ch, '(');
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, 'x');
}

// No line feed is added here, so the file ends inside the comment; a line comment needs its line
// end too. In the second source the (* is only text, the first comment closes and the one after it
// stays open.
TEST_F(ReaderTest, UnclosedCommentIsEndOfFile) {
  for (const char* source : {"(* never closed *", "/* (* *) */ /* open", "// no line end"}) {
    SCOPED_TRACE(source);
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("open.qps", source)));
    e.SkipBlanks();
    EXPECT_EQ(e.Status.ErrorCode, 1);
    EXPECT_EQ(e.Status.ErrorText, "Unexpected end of file");
    EXPECT_EQ(e.Ch, 0);
  }
}

// ReadIdentifier passes semicolons like blanks before a name, so the three between x and y yield
// no empty item.
TEST_F(ReaderTest, SemicolonsSeparateNothing) {
  Open("x;;;y ");
  ASSERT_TRUE(reader->ReadIdentifier(false));
  EXPECT_EQ(reader->Ident, "x");
  ASSERT_TRUE(reader->ReadIdentifier(false));
  EXPECT_EQ(reader->Ident, "y");
}

// Positions count from 1 and name the next character to be read: after a it is 2. The second of
// the two steps back finds the position at 1 already and changes nothing.
TEST_F(ReaderTest, UnreadCharAtFirstPositionStaysThere) {
  Open("ab");
  reader->UnreadChar();
  EXPECT_EQ(reader->CurPosition(), 1);
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, 'a');
  EXPECT_EQ(reader->CurPosition(), 2);
  reader->UnreadChar();
  reader->UnreadChar();
  EXPECT_EQ(reader->CurPosition(), 1);
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, 'a');
}

TEST_F(ReaderTest, MarkAndRestoreReturnToTheMarkedCharacter) {
  Open("abcdef");
  reader->ReadChar();
  // The mark holds position 2, that of the next character, so reading resumes at b and not at the
  // a already read.
  reader->MarkPosition();
  reader->ReadChar();
  reader->ReadChar();
  reader->RestorePosition();
  EXPECT_EQ(reader->CurPosition(), 2);
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, 'b');
}

// The reader keeps one block of the file in memory: stepping back, returning
// to a mark and failed token tries must work the same where the text runs
// over the end of a block, wherever the end falls.
TEST_F(ReaderTest, LookAheadAcrossTheEndOfABlock) {
  const std::string text = "alpha := beta ";
  // Shifts 0 to 16 move the 14 characters from just after the end of the first block to wholly
  // before it, so the end falls once between any two neighbours.
  for (size_t shift = 0; shift < text.size() + 3; ++shift) {
    SCOPED_TRACE("text starts " + std::to_string(shift) + " bytes before the block's end");
    const size_t lead = static_cast<size_t>(kSourceBufSize) - shift;
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("edge.qps", std::string(lead, ' ') + text + "\n")));
    ASSERT_TRUE(e.ReadIdentifier(false));
    EXPECT_EQ(e.Ident, "alpha");
    EXPECT_EQ(e.CurPosition(), static_cast<int32_t>(lead) + 6);
    EXPECT_FALSE(e.MatchToken("::", false, false));  // read ':' ':' against ':' '=', then back
    EXPECT_EQ(e.CurPosition(), static_cast<int32_t>(lead) + 6);
    e.MarkPosition();
    EXPECT_TRUE(e.MatchToken(":=", true, false));
    ASSERT_TRUE(e.ReadIdentifier(false));
    EXPECT_EQ(e.Ident, "beta");
    e.RestorePosition();
    EXPECT_EQ(e.CurPosition(), static_cast<int32_t>(lead) + 6);
    e.SkipBlanks();
    EXPECT_EQ(e.Ch, ':');
    // Two steps back from behind the ':' pass it and the blank before it, so the next read gives
    // the blank again.
    e.UnreadChar();
    e.UnreadChar();
    e.ReadChar();
    EXPECT_EQ(e.Ch, ' ');
    EXPECT_FALSE(e.MatchToken("beta", true, false));  // missing: error 5 where its blanks began
    EXPECT_EQ(e.Status.ErrorCode, 5);
    EXPECT_EQ(e.Status.ErrorLine, 1);
    EXPECT_EQ(e.Status.ErrorText, "Expected: beta");
    EXPECT_EQ(e.Status.ErrorColumn,
              static_cast<uint8_t>(lead + 6));  // column of the blank before ":=", modulo 256
  }
}

// ---- directives

struct DirectiveCase {
  const char* source;
  Syntax mode;
  int error;
  const char* text;
};

// The word syntax has to be in lower case, while the mode after it may be in upper case too. A
// line end can stand for the closing brace, and of two directives the later one counts. In the
// cases with an error the mode is still Pascal.
TEST_F(ReaderTest, SyntaxDirective) {
  const DirectiveCase cases[] = {
      {"{$syntax iplc}x", Syntax::Iplc, 0, ""},
      {"{$syntax IPLC}x", Syntax::Iplc, 0, ""},
      {"{$  syntax   iplc  }x", Syntax::Iplc, 0, ""},
      {"{$syntax iplc\nx", Syntax::Iplc, 0, ""},
      {"{$syntax iplc}{$syntax PASCAL}x", Syntax::Pascal, 0, ""},
      {"{$SYNTAX iplc}x", Syntax::Pascal, 5, "Expected: valid directive"},
      {"{$define x}x", Syntax::Pascal, 5, "Expected: valid directive"},
      {"{$ }x", Syntax::Pascal, 5, "Expected: compiler directive"},
      {"{$syntax basic}x", Syntax::Pascal, 14, "Syntax error "},
  };
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.source);
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("dir.qps", std::string(c.source) + "\n")));
    e.SkipBlanks();
    EXPECT_EQ(e.SyntaxMode, c.mode);
    EXPECT_EQ(e.Status.ErrorCode, c.error);
    EXPECT_EQ(e.Status.ErrorText, c.text);
    if (c.error == 0) {
      EXPECT_EQ(e.Ch, 'x');
    }
  }
}

TEST_F(ReaderTest, DirectiveSwitchesTheTokenTable) {
  Open("{$syntax iplc} { a == b }");
  // The directive is still unread when this call starts, so '{' can match only if the token's text
  // is looked up after the directive has been passed.
  EXPECT_TRUE(reader->MatchToken(Tok::Begin, false));
  EXPECT_EQ(reader->Kw(Tok::Begin), "{");
  EXPECT_EQ(reader->Kw(Tok::QuoteOpen), "\"");
  EXPECT_FALSE(reader->Rules().DoRequired);
}

// Each "{$ " opens a directive inside the one before. The reader gives up at its limit of 256 with
// error 14, so the depth of the nesting does not decide how much stack is used.
TEST_F(ReaderTest, DirectivesNestedWithoutEndAreAnErrorNotACrash) {
  std::string source;
  for (int i = 0; i < 100000; ++i) {
    source += "{$ ";
  }
  Open(source);
  reader->SkipBlanks();
  EXPECT_EQ(ErrorCode(), 14);
  EXPECT_EQ(ErrorText(), "Syntax error Nesting too deep: Max 256");
}

// ---- tokens

TEST_F(ReaderTest, MatchTokenPrefixAndDelimiter) {
  struct Case {
    const char* source;
    const char* token;
    bool delimiter;
    bool matches;
    char next;  // the next significant character afterwards
  };
  const Case cases[] = {
      {"beginx", "begin", false, true, 'x'},        // a prefix of a longer word
      {"beginx", "begin", true, false, 'b'},        // refused, position restored
      {"begin x", "begin", true, true, 'x'},        // blank delimits
      {"end.", "end", true, true, '.'},             // '.' delimits and stays
      {"end;x", "end", true, true, 'x'},            // ';' delimits
      {"be gin x", "begin", false, true, 'x'},      // blanks between characters
      {"b(*c*)egin x", "begin", false, true, 'x'},  // comments too
      {": = 1", ":=", false, true, '1'},            //
      {"BeGiN x", "begin", true, true, 'x'},        // case ignored
      {"bexin", "begin", false, false, 'b'},        // mismatch restores
      {"  ;  end x", "end", false, true, 'x'},      //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " / " + c.token);
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("tok.qps", std::string(c.source) + "\n")));
    EXPECT_EQ(e.MatchToken(c.token, false, c.delimiter), c.matches);
    EXPECT_EQ(e.Status.ErrorCode, 0);
    e.SkipBlanks();
    EXPECT_EQ(e.Ch, c.next);
  }
}

// What a token match leaves behind: the result, the character last read, the
// read position and TokenStart (where the blanks before the last character
// compared began), whether the token's characters follow each other, are
// separated by blanks, or differ early.
TEST_F(ReaderTest, TokenMatchLeavesTheSameStateHoweverItIsFound) {
  struct Case {
    const char* source;
    const char* token;
    bool required;
    bool delimiter;
    bool matched;
    char ch;
    int32_t position;
    int32_t token_start;
  };
  // In "= =x" the second '=' is at 3, so the next position is 4, but TokenStart is 2, where the
  // blank before it begins. A failed match goes back to position 1 and yet keeps the differing
  // character in Ch: for "endx" that is x, with TokenStart 3 for the d. After "end." the delimiter
  // is in Ch but not consumed, as position 4 shows.
  const Case cases[] = {
      {"== x", "==", false, false, true, '=', 3, 2},  {"=x", "==", false, false, false, 'x', 1, 2},
      {"= =x", "==", false, false, true, '=', 4, 2},  {"x", "==", false, false, false, 'x', 1, 1},
      {":=1", ":=", true, false, true, '=', 3, 2},    {"end.", "end", false, true, true, '.', 4, 3},
      {"endx", "end", false, true, false, 'x', 1, 3}, {"eNd x", "end", false, false, true, 'd', 4, 3},
      {"  (x", "(", false, false, true, '(', 4, 1},   {"  [x", "(", false, false, false, '[', 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " against " + c.token);
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("t.qps", std::string(c.source) + "\n")));
    EXPECT_EQ(e.MatchToken(c.token, c.required, c.delimiter), c.matched);
    EXPECT_EQ(e.Ch, c.ch);
    EXPECT_EQ(e.CurPosition(), c.position);
    EXPECT_EQ(e.TokenStart(), c.token_start);
    if (!c.required) {
      e.ReadChar();
      e.RestorePosition();  // an optional match marks where it began
      EXPECT_EQ(e.CurPosition(), 1);
    }
  }
}

TEST_F(ReaderTest, RequiredTokenMissingIsErrorFiveAtTokenStart) {
  Open("x\n  y z");
  ASSERT_TRUE(reader->ReadIdentifier(false));
  ASSERT_TRUE(reader->ReadIdentifier(false));  // its blanks began on the line feed
  EXPECT_FALSE(reader->MatchToken(":=", true, false));
  EXPECT_EQ(ErrorCode(), 5);
  EXPECT_EQ(ErrorText(), "Expected: :=");
  // The line feed is reported after the last character of its line.
  EXPECT_EQ(reader->Status.ErrorLine, 1);
  EXPECT_EQ(reader->Status.ErrorColumn, 2);
}

// The letters of the token are all there and only the delimiter is missing, which is error 14 and
// not the error 5 of an absent token.
TEST_F(ReaderTest, RequiredTokenWithoutDelimiterIsErrorFourteen) {
  Open("endx");
  EXPECT_FALSE(reader->MatchToken("end", true, true));
  EXPECT_EQ(ErrorCode(), 14);
  EXPECT_EQ(ErrorText(), "Syntax error ");
}

// No character follows end to serve as the delimiter, so the match fails with error 1 instead of
// counting the end of the file as one.
TEST_F(ReaderTest, DelimiterCheckAtEndOfFileIsEndOfFile) {
  Open("end");
  EXPECT_FALSE(reader->MatchToken(Tok::End, true));
  EXPECT_EQ(ErrorCode(), 1);
}

// The call names no delimiter, so the need for one comes with the token and the mode. In "else{"
// the brace does not delimit; a blank does, and the brace behind it is then found as Begin.
TEST_F(ReaderTest, IplcElseNeedsADelimiter) {
  Open("{$syntax iplc} else{ ");
  EXPECT_FALSE(reader->MatchToken(Tok::Else, false));
  SourceReader e(nullptr);
  ASSERT_FALSE(e.OpenSource(dir.Write("b.qps", "{$syntax iplc} else { ")));
  EXPECT_TRUE(e.MatchToken(Tok::Else, false));
  EXPECT_TRUE(e.MatchToken(Tok::Begin, false));
}

// In Pascal End is the word end, which '}' does not delimit. In iplc it is '}' itself: of the two
// braces in the second source the first closes the directive and the other is End, directly
// followed by x.
TEST_F(ReaderTest, EndNeedsADelimiterInPascalOnly) {
  Open("end}");
  EXPECT_FALSE(reader->MatchToken(Tok::End, false));
  SourceReader e(nullptr);
  ASSERT_FALSE(e.OpenSource(dir.Write("b.qps", "{$syntax iplc}}x ")));
  EXPECT_TRUE(e.MatchToken(Tok::End, false));
}

// ---- identifiers

TEST_F(ReaderTest, IdentifierLengthLimit) {
  const std::string thirty(30, 'a');
  Open(thirty + " _b9" + std::string(31, 'c') + " ");
  ASSERT_TRUE(reader->ReadIdentifier(false));
  EXPECT_EQ(reader->Ident, thirty);
  EXPECT_FALSE(reader->ReadIdentifier(false));
  EXPECT_EQ(ErrorCode(), 8);
  EXPECT_EQ(ErrorText(), "Identifier too long: _b9" + std::string(31, 'c') + " (Max 30)");
}

TEST_F(ReaderTest, IdentifierKeepsCaseAndLeavesTheEndingCharacter) {
  Open("  WriteLn(x) ");
  ASSERT_TRUE(reader->ReadIdentifier(true));  // a known name: found ignoring case
  EXPECT_EQ(reader->Ident, "WriteLn");
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, '(');
}

// The argument decides what a text that is no name means: with false just a false result, with
// true an error. With true a well-formed name that is not known is an error too, with a message of
// its own.
TEST_F(ReaderTest, IdentifierErrors) {
  Open("9x");
  EXPECT_FALSE(reader->ReadIdentifier(false));
  EXPECT_EQ(ErrorCode(), 0);
  SourceReader e(nullptr);
  ASSERT_FALSE(e.OpenSource(dir.Write("b.qps", "9x ")));
  EXPECT_FALSE(e.ReadIdentifier(true));
  EXPECT_EQ(e.Status.ErrorText, "Identifier expected");
  SourceReader u(nullptr);
  ASSERT_FALSE(u.OpenSource(dir.Write("c.qps", "nosuchname ")));
  EXPECT_FALSE(u.ReadIdentifier(true));
  EXPECT_EQ(u.Status.ErrorText, "Unknown identifier: nosuchname");
}

TEST_F(ReaderTest, LineArgumentIsLowerCasedAndTrimmed) {
  Open("  Lib/Util.QPS \t \nnext");
  // The leading blanks go, but of the trailing ones only the blank behind the tab does: the tab
  // ends the trimming and stays. The line feed is consumed with the line.
  EXPECT_EQ(reader->ReadLineArgument(), "lib/util.qps \t");
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, 'n');
}

// ---- literals

TEST_F(ReaderTest, DecimalNumbers) {
  struct Case {
    const char* source;
    const char* text;
    char next;
  };
  const Case cases[] = {
      {"12.50x", "12.50", 'x'},
      {"7 ", "7", ' '},
      {"1..5", "1", '.'},
      {"3.)", "3.", ')'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("n.qps", std::string(c.source) + "\n")));
    // Brings the first digit into Ch before the number is read; ReadHexNumber and ReadCharCode are
    // called below without this step.
    e.SkipBlanks();
    EXPECT_EQ(e.ReadDecimalNumber(), c.text);
    e.ReadChar();
    EXPECT_EQ(e.Ch, c.next);
  }
  Open("1.2.3 ");
  reader->SkipBlanks();
  reader->ReadDecimalNumber();
  EXPECT_EQ(ErrorCode(), 7);
}

TEST_F(ReaderTest, NumberTextIsCutToWhatATextHolds) {
  Open(std::string(1000, '7') + "x");
  reader->SkipBlanks();
  EXPECT_EQ(reader->ReadDecimalNumber(), std::string(255, '7'));
  reader->ReadChar();
  EXPECT_EQ(reader->Ch, 'x');  // all the digits were consumed
}

// The number read in place, where it can be, gives what ReadDecimalNumber
// gives and leaves the same character next; where it cannot, it reads nothing.
TEST_F(ReaderTest, DigitsReadInPlaceAgreeWithTheDecimalNumber) {
  // The 300 digits are followed by no point, so they have to be read in place and be cut to the
  // same 255 that ReadDecimalNumber returns.
  const std::string sources[] = {"7 ", "1234567)", "1..5", "12.50x", "3.)", std::string(300, '9') + "+"};
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    SourceReader quick(nullptr);
    SourceReader full(nullptr);
    ASSERT_FALSE(quick.OpenSource(dir.Write("q.qps", source + "\n")));
    ASSERT_FALSE(full.OpenSource(dir.Write("f.qps", source + "\n")));
    quick.SkipBlanks();
    full.SkipBlanks();
    const std::string text = full.ReadDecimalNumber();
    std::string_view digits;
    if (quick.ReadDigitsInPlace(digits)) {
      EXPECT_EQ(digits, text);
      EXPECT_EQ(quick.Ch, full.Ch);
      EXPECT_EQ(quick.CurPosition(), full.CurPosition());
    } else {
      EXPECT_EQ(source[source.find_first_not_of("0123456789")], '.');  // only a point sends it the long way
      // Position 2 is behind the first digit, which SkipBlanks read: the refused call consumed
      // nothing.
      EXPECT_EQ(quick.CurPosition(), 2);
    }
  }
}

TEST_F(ReaderTest, RangeAfterNumberKeepsBothDots) {
  Open("1..5 ");
  reader->SkipBlanks();
  EXPECT_EQ(reader->ReadDecimalNumber(), "1");
  EXPECT_TRUE(reader->MatchToken(Tok::Range, true));
}

TEST_F(ReaderTest, HexNumbers) {
  struct Case {
    std::string source;
    std::string text;
  };
  // No digit at all gives 0 without an error, as "x" shows. Small letters count like capitals: 1f
  // is 16 + 15 = 31.
  const Case cases[] = {
      {"FFx", "255"},
      {"1fz", "31"},
      {"x", "0"},
      {"7FFFFFFFFFFFFFFF ", "9223372036854775807"},
      {"FFFFFFFFFFFFFFFF ", "-1"},  // the 64-bit value read as signed
      // Past sixteen digits the oldest are pushed out: only the last 16 count.
      {std::string(1000, 'F') + "0000000000000001 ", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 20));
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("h.qps", c.source + "\n")));
    EXPECT_EQ(e.ReadHexNumber(), c.text);
    EXPECT_EQ(e.Status.ErrorCode, 0);
  }
}

TEST_F(ReaderTest, CharacterCodesAreModulo256) {
  struct Case {
    std::string source;
    char code;
  };
  // 321 - 256 = 65, the code of A. A number of 1000 digits fits no integer type, so the remainder
  // has to be kept while the digits come in. Without a digit the code is 0 and x is still the next
  // character.
  const Case cases[] = {
      {"65x", 'A'},
      {"321x", 'A'},
      {"x", '\0'},
      {std::string(1000, '9') + "x", static_cast<char>(255)},  // 10^1000 - 1 is 255 modulo 256
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 10));
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("c.qps", c.source + "\n")));
    EXPECT_EQ(e.ReadCharCode(), c.code);
    e.ReadChar();
    EXPECT_EQ(e.Ch, 'x');
  }
}

// A doubled quote stands for one. The argument is the largest length accepted: 254 characters pass
// and 255 are error 16. A line feed before the closing quote is error 15.
TEST_F(ReaderTest, StringLiterals) {
  Open("  'it''s' x");
  EXPECT_EQ(reader->ReadStringLiteral(254), "it's");
  reader->SkipBlanks();
  EXPECT_EQ(reader->Ch, 'x');

  SourceReader eol(nullptr);
  ASSERT_FALSE(eol.OpenSource(dir.Write("eol.qps", "'abc\n'")));
  eol.ReadStringLiteral(254);
  EXPECT_EQ(eol.Status.ErrorCode, 15);

  SourceReader longer(nullptr);
  ASSERT_FALSE(longer.OpenSource(dir.Write("long.qps", "'" + std::string(255, 'a') + "' ")));
  longer.ReadStringLiteral(254);
  EXPECT_EQ(longer.Status.ErrorCode, 16);

  SourceReader most(nullptr);
  ASSERT_FALSE(most.OpenSource(dir.Write("most.qps", "'" + std::string(254, 'a') + "' ")));
  EXPECT_EQ(most.ReadStringLiteral(254).size(), 254u);
  EXPECT_EQ(most.Status.ErrorCode, 0);

  SourceReader iplc(nullptr);
  ASSERT_FALSE(iplc.OpenSource(dir.Write("iplc.qps", "{$syntax iplc} \"a'b\" ")));
  EXPECT_EQ(iplc.ReadStringLiteral(254), "a'b");
}

// The quote asked for follows the syntax mode, so the message names the double quote and the
// apostrophe is an ordinary wrong character.
TEST_F(ReaderTest, ApostropheIsNoQuoteInIplc) {
  Open("{$syntax iplc} 'x' ");
  reader->ReadStringLiteral(254);
  EXPECT_EQ(ErrorCode(), 5);
  EXPECT_EQ(ErrorText(), "Expected: \"");
}

// ---- include files

TEST_F(ReaderTest, IncludeIsReadInPlaceAndReadingResumesAfterTheDirective) {
  dir.Write("inc.qps", "library\nmiddle");
  // The directory of an include comes from this name, so it has to be set before ParseInclude. The
  // file inc.qps is found although the directive says INC.QPS, in keeping with the lower-casing of
  // ReadLineArgument.
  reader->SourceName = dir.File("main.qps");
  Open("first include INC.QPS\nlast ", "main.qps");
  ASSERT_TRUE(reader->ReadIdentifier(false));
  ASSERT_TRUE(reader->MatchToken(Tok::Include, false));
  reader->ParseInclude();  // the leading library token of an include is skipped
  EXPECT_EQ(reader->Depth, 2);
  ASSERT_TRUE(reader->ReadIdentifier(false));
  EXPECT_EQ(reader->Ident, "middle");  // ended by the include file's end
  EXPECT_EQ(reader->Depth, 1);
  ASSERT_TRUE(reader->ReadIdentifier(false));
  EXPECT_EQ(reader->Ident, "last");
  EXPECT_EQ(ErrorCode(), 0);
}

// Of "other/util.qps" only the last part is used; joined to the directory of SourceName it gives
// src/util.qps, which is why no directory named other is needed.
TEST_F(ReaderTest, IncludeNameIsTakenFromTheMainFilesDirectory) {
  dir.Write("src/util.qps", "inside ");
  // The source name has a directory: the include's own directory part is dropped.
  reader->SourceName = dir.File("src/main.qps");
  ASSERT_FALSE(reader->OpenSource(dir.Write("src/main.qps", "include other/util.qps\n")));
  ASSERT_TRUE(reader->MatchToken(Tok::Include, false));
  reader->ParseInclude();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(reader->Status.FileName, dir.File("src/util.qps"));
}

TEST_F(ReaderTest, IncludesEndingTogetherAreNoToken) {
  reader->SourceName = dir.File("main.qps");
  dir.Write("a.qps", "include b.qps\n");
  dir.Write("b.qps", "include c.qps\n");
  dir.Write("c.qps", "");
  Open("include a.qps\nbegin");
  // Enters a and then b; the include of c is then read from b. As c is empty, three files end one
  // after another with nothing but line feeds between, and SkipToItem has to come out at begin in
  // the main file.
  for (int level = 0; level < 2; ++level) {
    ASSERT_TRUE(reader->MatchToken(Tok::Include, false));
    reader->ParseInclude();
  }
  ASSERT_TRUE(reader->MatchToken(Tok::Include, false));
  reader->ParseInclude();  // c is empty: its end is met at once
  reader->SkipToItem();    // the ends of b and a pass like blanks
  EXPECT_EQ(reader->Ch, 'b');
  EXPECT_EQ(reader->Depth, 1);
  EXPECT_EQ(ErrorCode(), 0);
}

// Looked for beside the including file once the old lookup found nothing:
// the name of that last try is the one reported.
TEST_F(ReaderTest, MissingIncludeIsFileNotFoundAndPopped) {
  Open("include missing.qps\n x");
  ASSERT_TRUE(reader->MatchToken(Tok::Include, false));
  reader->ParseInclude();
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_EQ(ErrorText(), "File not found: " + dir.File("missing.qps"));
  // Back at 1: the file that could not be opened leaves no level behind on the include stack.
  EXPECT_EQ(reader->Depth, 1);
}

}  // namespace
}  // namespace qide::testing
