// The words the editors colour, as qpl_words writes them into the syntax
// templates: taken from the compiler's tables, each in one list only, and
// every word the IDE draws as a keyword among the editors' keywords.

#include "compiler/qpl_words/editor_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/editor/highlighter.h"
#include "compiler/compile.h"

namespace qide {
namespace {

std::string Lower(std::string_view word) {
  std::string lower(word);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

TEST(EditorWords, TheIdesKeywordsAreTheEditorsKeywords) {
  const EditorWordLists lists = EditorWords();
  for (std::string_view keyword : KeywordTable) {
    EXPECT_EQ(EditorWordClass(lists, keyword), "keywords") << keyword;
  }
}

TEST(EditorWords, EveryListIsSortedLowerCaseAndNoWordIsInTwo) {
  const EditorWordLists lists = EditorWords();
  std::set<std::string> seen;
  for (const auto* list : {&lists.Keywords, &lists.Types, &lists.Routines, &lists.Variables}) {
    EXPECT_TRUE(std::is_sorted(list->begin(), list->end()));
    for (const std::string& word : *list) {
      EXPECT_EQ(word, Lower(word));
      EXPECT_TRUE(seen.insert(word).second) << word << " is in two lists";
    }
  }
}

// Each of the compiler's words is in the list a reader expects, whatever the
// case it is written in.
TEST(EditorWords, TheCompilersTablesFillTheLists) {
  const EditorWordLists lists = EditorWords();
  struct Case {
    std::string_view Word;
    std::string_view List;
  };
  const Case cases[] = {
      {"BEGIN", "keywords"},   {"proc", "keywords"}, {"Switch", "keywords"},    {"xor", "keywords"},
      {"true", "keywords"},    {"integer", "types"}, {"Record", "types"},       {"string", "types"},
      {"writeln", "routines"}, {"CoPy", "routines"}, {"username", "variables"}, {"nodenum", "variables"},
      {"myOwnName", ""},       {"begin2", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorWordClass(lists, c.Word), c.List) << c.Word;
  }
  for (const LanguageKeyword& k : LanguageKeywords()) {
    EXPECT_EQ(EditorWordClass(lists, k.Text), k.TypeName ? "types" : "keywords") << k.Text;
  }
  for (const BuiltinRoutine& r : BuiltinRoutines()) {
    EXPECT_FALSE(EditorWordClass(lists, r.Name).empty()) << r.Name;
  }
  for (const BuiltinVariable& v : BuiltinVariables()) {
    EXPECT_FALSE(EditorWordClass(lists, v.Name).empty()) << v.Name;
  }
}

// qpl_words itself, on a template of its own.
class QplWords : public ::testing::Test {
 protected:
  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() /
      ("qpl_words_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs qpl_words FORMAT on Template; the exit status, and the output in Out.
  int Run(std::string_view format, std::string_view text, std::string& out) {
    const auto in = dir_ / "template";
    const auto result = dir_ / "out";
    std::ofstream(in, std::ios::binary) << text;
    const std::string command = std::string(QIDE_TEST_BIN_DIR) + "/qpl_words " + std::string(format) + " " +
                                in.string() + " " + result.string() + " 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream read(result, std::ios::binary);
    std::stringstream all;
    all << read.rdbuf();
    out = all.str();
    return status;
  }
};

TEST_F(QplWords, EachFormatWritesTheListItsWay) {
  std::string out;
  ASSERT_EQ(Run("words", "[@QPL_TYPES@]", out), 0);
  EXPECT_EQ(out, "[boolean byte cardinal char file integer longint real record shortint string word]");
  ASSERT_EQ(Run("elisp", "(@QPL_TYPES@)", out), 0);
  EXPECT_EQ(out.substr(0, 19), "(\"boolean\" \"byte\" \"");
  ASSERT_EQ(Run("regex", "@QPL_TYPES@", out), 0);
  EXPECT_EQ(out.substr(0, 13), "boolean|byte|");
  // A placeholder may name a format of its own; the others keep the file's.
  ASSERT_EQ(Run("words", "@QPL_TYPES:vimregex@ / @QPL_TYPES@", out), 0);
  EXPECT_EQ(out.substr(0, 15), "boolean\\|byte\\|");
  EXPECT_NE(out.find(" / boolean byte "), std::string::npos);
}

TEST_F(QplWords, TextAroundAndBetweenPlaceholdersIsKept) {
  std::string out;
  ASSERT_EQ(Run("words", "a @QPL_KEYWORDS@ b @QPL_KEYWORDS@ c\n@x@ @", out), 0);
  const std::string keywords = "and array begin";
  EXPECT_EQ(out.substr(0, 2 + keywords.size()), "a " + keywords);
  EXPECT_EQ(out.substr(out.size() - 8), " c\n@x@ @");
  EXPECT_EQ(out.find("@QPL"), std::string::npos);
}

TEST_F(QplWords, AnUnknownPlaceholderOrFormatFails) {
  std::string out;
  EXPECT_NE(Run("words", "@QPL_KEYWORD@", out), 0);
  EXPECT_NE(Run("words", "@QPL_TYPES:lisp@", out), 0);
  EXPECT_NE(Run("yaml", "@QPL_TYPES@", out), 0);
}

}  // namespace
}  // namespace qide
