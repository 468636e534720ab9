// The token tables of the two syntaxes and the rules that come with them.

#include <gtest/gtest.h>

#include <set>

#include "compiler/keywords.h"
#include "compiler/source_reader.h"

namespace qide {
namespace {

TEST(Keywords, TheSyntaxesDifferInTheseEntriesOnly) {
  const std::set<int> differing = {0, 1, 2, 4, 7, 8, 11, 24, 25, 36, 37, 38, 39, 40, 48, 50, 60, 61, 63, 64};
  // The check works both ways: an entry in the set must differ and one outside it must be equal,
  // so changing an entry in one table alone can mean updating the set.
  for (int i = 0; i < kTokenCount; ++i) {
    EXPECT_EQ(PascalKeywords[i] != IplcKeywords[i], differing.count(i) == 1) << "entry " << i;
    EXPECT_FALSE(PascalKeywords[i].empty()) << "entry " << i;
    EXPECT_LE(PascalKeywords[i].size(), static_cast<size_t>(kMaxTokenLength));
  }
  EXPECT_EQ(IplcKeywords[TokIndex(Tok::Or)], "||");
  EXPECT_EQ(IplcKeywords[TokIndex(Tok::BitOr)], "|");
  EXPECT_EQ(PascalKeywords[TokIndex(Tok::Library)], "library");
}

// The names are indexed by type number, so the order of the table and the constants must change
// together.
TEST(Keywords, TypeNamesByTypeNumber) {
  EXPECT_EQ(TypeNames[kTypeNone], "none");
  EXPECT_EQ(TypeNames[kTypeString], "string");
  EXPECT_EQ(TypeNames[kTypeCardinal], "cardinal");
  EXPECT_EQ(TypeNames[kTypeFile], "file");
  EXPECT_EQ(TypeNames[kTypeRecord], "record");
}

TEST(Keywords, DelimiterRules) {
  struct Case {
    Tok token;
    bool pascal;
    bool iplc;
  };
  // Of these rows only End depends on the syntax: it needs a delimiter in pascal and none in iplc.
  const Case cases[] = {
      {Tok::End, true, false},      {Tok::Else, true, true},     {Tok::Type, true, true},
      {Tok::Const, true, true},     {Tok::Continue, true, true}, {Tok::BitAnd, true, true},
      {Tok::Shr, true, true},       {Tok::Begin, false, false},  {Tok::Break, false, false},
      {Tok::Include, false, false}, {Tok::Var, false, false},  // the caller decides for var
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TokenNeedsDelimiter(c.token, Syntax::Pascal), c.pascal) << TokIndex(c.token);
    EXPECT_EQ(TokenNeedsDelimiter(c.token, Syntax::Iplc), c.iplc) << TokIndex(c.token);
  }
  // The false returned for Var above is therefore not a final answer: the table leaves the rule to
  // the caller.
  EXPECT_EQ(TokenDelimiters[TokIndex(Tok::Var)], DelimRule::Caller);
}

TEST(Keywords, ModeRules) {
  EXPECT_TRUE(kPascalRules.DoRequired && kPascalRules.ThenRequired && kPascalRules.NamesBeforeType);
  EXPECT_EQ(kPascalRules.CaseOpener, Tok::Of);
  // Joined with || so that all three must be false; with && a single false would be enough to
  // pass.
  EXPECT_FALSE(kIplcRules.DoRequired || kIplcRules.ThenRequired || kIplcRules.NamesBeforeType);
  EXPECT_EQ(kIplcRules.CaseOpener, Tok::Begin);
}

TEST(Keywords, WholeWordsIgnoreCase) {
  // No SetSyntax call comes before the first checks, which rely on the reader starting in pascal:
  // "switch" is not Case there, and becomes it after the change to iplc.
  SourceReader reader(nullptr);
  EXPECT_TRUE(reader.IsWord("FOR", Tok::For));
  EXPECT_FALSE(reader.IsWord("fore", Tok::For));
  EXPECT_FALSE(reader.IsWord("switch", Tok::Case));
  reader.SetSyntax(Syntax::Iplc);
  EXPECT_TRUE(reader.IsWord("Switch", Tok::Case));
}

}  // namespace
}  // namespace qide
