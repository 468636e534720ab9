// The forms help shows for the keywords: every word the parsers match has
// its statement or declaration, written in each syntax with that syntax's
// own words, and the forms of the statements that differ most read as the
// two syntaxes write them.

#include "compiler/keyword_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compile.h"

namespace qide {
namespace {

// Whether `text` holds `word` with no letter, digit or "_" on either side.
bool HoldsWord(const std::string& text, std::string_view word) {
  // Plain range checks keep to ASCII and depend on no locale. They also take a negative char,
  // which std::isalnum must not be given.
  const auto name_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  };
  // The search goes on one character after a failed hit, since a hit inside a longer name must not
  // end it. For "do" in "downto do" the hit at 0 fails on the "w" after it, and the one at 7
  // succeeds.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    // Each bounds check comes before its index, so a word at the very start or end of the text
    // counts as bounded there.
    if ((at == 0 || !name_char(text[at - 1])) && (end >= text.size() || !name_char(text[end]))) {
      return true;
    }
  }
  return false;
}

// The forms of one syntax from every topic in one list, in topic order, so a caller need not know
// which topic holds a word.
std::vector<std::string> AllForms(const KeywordHelp& help, bool pascal) {
  std::vector<std::string> forms;
  for (const KeywordTopic& t : help.Topics) {
    const std::vector<std::string>& these = pascal ? t.Pascal : t.Iplc;
    forms.insert(forms.end(), these.begin(), these.end());
  }
  return forms;
}

// One form holding the word is enough. The comparison is case-sensitive, so the forms must spell a
// word just as the caller passes it.
bool AnyHolds(const std::vector<std::string>& forms, std::string_view word) {
  for (const std::string& f : forms) {
    if (HoldsWord(f, word)) {
      return true;
    }
  }
  return false;
}

TEST(KeywordForms, EveryKeywordHasItsFormsInBothSyntaxes) {
  for (const LanguageKeyword& k : LanguageKeywords()) {
    SCOPED_TRACE(std::string(k.Text));
    const std::optional<KeywordHelp> help = DescribeKeyword(k.Text);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->Word, k.Text);
    EXPECT_EQ(help->Pascal, k.Pascal);
    EXPECT_EQ(help->Iplc, k.Iplc);
    // Without this an empty topic list would pass the loop below with nothing checked.
    ASSERT_FALSE(help->Topics.empty());
    for (const KeywordTopic& t : help->Topics) {
      EXPECT_FALSE(t.Title.empty());
      // Both lists must be filled whatever syntax the word belongs to: "then" also leads to an
      // iplc form, though that form is written without it.
      EXPECT_FALSE(t.Pascal.empty()) << t.Title;
      EXPECT_FALSE(t.Iplc.empty()) << t.Title;
    }
    // The word shows in the forms of each syntax it belongs to.
    if (k.Pascal) {
      EXPECT_TRUE(AnyHolds(AllForms(*help, true), k.Text));
    }
    if (k.Iplc) {
      EXPECT_TRUE(AnyHolds(AllForms(*help, false), k.Text));
    }
  }
}

TEST(KeywordForms, NoFormUsesAWordOfTheOtherSyntax) {
  // Help for every keyword is gathered first, because a word is checked against the forms of all
  // keywords and not just its own.
  std::vector<KeywordHelp> all;
  for (const LanguageKeyword& k : LanguageKeywords()) {
    all.push_back(*DescribeKeyword(k.Text));
  }
  for (const LanguageKeyword& word : LanguageKeywords()) {
    // With equal flags there is no other syntax whose forms the word should be missing from.
    if (word.Pascal == word.Iplc) {
      continue;
    }
    SCOPED_TRACE(std::string(word.Text));
    for (const KeywordHelp& help : all) {
      // A pascal-only word in no iplc form, and the other way round.
      EXPECT_FALSE(AnyHolds(AllForms(help, !word.Pascal), word.Text)) << "in the forms of " << help.Word;
    }
  }
}

TEST(KeywordForms, TheFormsAsEachSyntaxWritesThem) {
  // `topic` indexes the word's topics and `form` both syntaxes' lists in that topic, so the two
  // forms of a pair must stay at the same position. The row "do", 1, 0 is the first form of its
  // second topic. The last row looks up "WHILE" in capitals, so the lookup must ignore case.
  const struct {
    std::string word;
    size_t topic;
    size_t form;
    std::string pascal;
    std::string iplc;
  } cases[] = {
      {"for", 0, 0, "for variable := first to last do statement", "for variable = first to last statement"},
      {"downto", 0, 1, "for variable := first downto last do statement",
       "for variable = first downto last statement"},
      {"then", 0, 1, "if condition then statement else statement", "if condition statement else statement"},
      {"do", 1, 0, "while condition do statement", "while condition statement"},
      {"begin", 0, 0, "begin statements end", "{ statements }"},
      {"switch", 0, 0,
       "case selector of\n  value, value: statement\n  low..high: statement\nelse statements end",
       "switch selector {\n  value, value: statement\n  low..high: statement\nelse statements }"},
      {"var", 0, 0, "var name, name: type", "@ type name, name"},
      {"array", 0, 2, "var name: array[low..high, low..high] of type", "@ type(high, high) name"},
      {"proc", 0, 1, "procedure name(var name: type)", "proc name(@ type name)"},
      {"function", 0, 0, "function name(name: type): type\n  declarations\nbegin name := value end",
       "func name(type name) : type\n  declarations\n{ name = value }"},
      {"record", 0, 0, "type name = record\n  field, field: type\nend",
       "type name = record\n  type field, field\n}"},
      {"and", 0, 1, "number and number", "number & number"},
      {"shr", 0, 0, "number shr count", "number >> count"},
      {"string", 0, 1, "var name: string[length]", "@ string[length] name"},
      {"WHILE", 0, 0, "while condition do statement", "while condition statement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<KeywordHelp> help = DescribeKeyword(c.word);
    ASSERT_TRUE(help.has_value());
    // The sizes are asserted before indexing, so a list that got shorter is a test failure and not
    // a read past its end.
    ASSERT_LT(c.topic, help->Topics.size());
    const KeywordTopic& t = help->Topics[c.topic];
    ASSERT_LT(c.form, t.Pascal.size());
    ASSERT_LT(c.form, t.Iplc.size());
    EXPECT_EQ(t.Pascal[c.form], c.pascal);
    EXPECT_EQ(t.Iplc[c.form], c.iplc);
  }
}

TEST(KeywordForms, TopicsAndNotes) {
  EXPECT_EQ(DescribeKeyword("else")->Topics.size(), 2u);  // if, then case
  EXPECT_EQ(DescribeKeyword("else")->Topics[1].Title, "case statement");
  EXPECT_EQ(DescribeKeyword("integer")->Topics[0].Note, "A value of 2 bytes.");
  EXPECT_EQ(DescribeKeyword("char")->Topics[0].Note, "A value of 1 byte.");
  // Only this list of names is looked for, so the rest of the note may be reworded freely, unlike
  // the two notes above, which are compared whole.
  EXPECT_NE(DescribeKeyword("uses")->Topics[0].Note.find("USER, CFG, MBASE, MGROUP, FBASE, FGROUP"),
            std::string::npos);
}

TEST(KeywordForms, OtherWordsAreNoKeywords) {
  // "begin2" shows that a keyword with more characters after it is no match, and "{" and ":=" that
  // symbols get no help even though the forms use them.
  for (const char* word : {"copy", "writeln", "x", "", "begin2", "{", ":="}) {
    EXPECT_FALSE(DescribeKeyword(word).has_value()) << word;
  }
}

}  // namespace
}  // namespace qide
