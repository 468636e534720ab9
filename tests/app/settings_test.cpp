/*
 * Writes small settings files, loads them with LoadSettings and compares the fields of the result.
 * Each fixture test has a fresh temporary directory, and Load replaces the one qide.ini in it, so
 * a loop can load many contents in turn. Between them the tests cover the defaults and how
 * booleans, numbers and texts are converted, including values that do not fit. The last test needs
 * no file and only asks which code page names mean UTF-8.
 */
#include "app/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qide {
namespace {

// A settings file in a directory of its own.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the six X characters in place, so it needs this writable
    // string, and dir_ is taken from it only afterwards.
    std::string templ = (std::filesystem::temp_directory_path() / "qide-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  TIdeSettings Load(const std::string& content) {
    const std::string path = dir_ + "/qide.ini";
    // The stream is a temporary that is closed at the end of this statement, so the content is on
    // disk before LoadSettings opens the file.
    std::ofstream(path, std::ios::binary) << content;
    return LoadSettings(path);
  }

  std::string dir_;
};

TEST_F(SettingsFile, MissingFileGivesEveryDefault) {
  const TIdeSettings s = LoadSettings(dir_ + "/none.ini");
  EXPECT_EQ(s.CodePage, "");
  EXPECT_EQ(s.TabSpaces, 2);
  EXPECT_TRUE(s.AutoIndent);
  EXPECT_TRUE(s.SyntaxHighlight);
  EXPECT_TRUE(s.LiveCheck);
  EXPECT_EQ(s.RootPath, "/");
  EXPECT_EQ(s.UserName, "Guest");
  EXPECT_EQ(s.Password, "Tulip");
  EXPECT_EQ(s.SynNormal, 30);
  EXPECT_EQ(s.SynKeyword, 31);
  EXPECT_EQ(s.SynNumber, 19);
  EXPECT_EQ(s.SynComment, 23);
  EXPECT_EQ(s.SynHex, 28);
  EXPECT_EQ(s.SynCharStr, 27);
}

// Every value differs from its default, so a key that was not read would show. $1A is hexadecimal,
// 26.
TEST_F(SettingsFile, EveryKeyIsRead) {
  const TIdeSettings s = Load(
      "[General]\n"
      "codepage=cp437\n"
      "tab_spaces=4\n"
      "auto_indent=false\n"
      "syntax_highlight=no\n"
      "live_check=FALSE\n"
      "[Execute]\n"
      "rootpath=/bbs\n"
      "username=Sysop\n"
      "password=secret\n"
      "[Colors]\n"
      "syn_normal=7\n"
      "syn_keyword=15\n"
      "syn_number=$1A\n"
      "syn_comment=8\n"
      "syn_hex=12\n"
      "syn_charstr=14\n");
  EXPECT_EQ(s.CodePage, "CP437");
  EXPECT_EQ(s.TabSpaces, 4);
  EXPECT_FALSE(s.AutoIndent);
  EXPECT_FALSE(s.SyntaxHighlight);
  EXPECT_FALSE(s.LiveCheck);
  EXPECT_EQ(s.RootPath, "/bbs/");
  EXPECT_EQ(s.UserName, "Sysop");
  EXPECT_EQ(s.Password, "secret");
  EXPECT_EQ(s.SynNormal, 7);
  EXPECT_EQ(s.SynKeyword, 15);
  EXPECT_EQ(s.SynNumber, 0x1A);
  EXPECT_EQ(s.SynComment, 8);
  EXPECT_EQ(s.SynHex, 12);
  EXPECT_EQ(s.SynCharStr, 14);
}

struct Conversion {
  const char* line;
  bool auto_indent;
};

TEST_F(SettingsFile, BooleansAreTrueOnlyForTheWordTrue) {
  // The default is true, so the false rows also prove that a present but unusable value does not
  // fall back to it.
  const Conversion cases[] = {
      {"auto_indent=True", true}, {"auto_indent=TRUE", true}, {"auto_indent=true", true},
      {"auto_indent=yes", false}, {"auto_indent=1", false},   {"auto_indent=", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(std::string("[General]\n") + c.line + "\n").AutoIndent, c.auto_indent) << c.line;
  }
}

// 258 is 256 + 2 and leaves 2, while -1 has all low bits set and gives 255. A word that is no
// number gives 0, not the default.
TEST_F(SettingsFile, NumbersKeepTheirLowByte) {
  const std::pair<const char*, int> cases[] = {
      {"258", 2}, {"abc", 0}, {"255", 255}, {"-1", 255}, {"256", 0}, {"$10", 16},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(Load(std::string("[General]\ntab_spaces=") + value + "\n").TabSpaces, expected) << value;
    EXPECT_EQ(Load(std::string("[Colors]\nsyn_hex=") + value + "\n").SynHex, expected) << value;
  }
}

TEST_F(SettingsFile, RootPathEndsInASeparator) {
  // A backslash at the end counts as a separator too, so no slash is added after it.
  const std::pair<const char*, const char*> cases[] = {
      {"/bbs", "/bbs/"},
      {"C:\\bbs\\", "C:\\bbs\\"},
      {"", "/"},
      {"/opt/qorvan/", "/opt/qorvan/"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(Load(std::string("[Execute]\nrootpath=") + value + "\n").RootPath, expected) << value;
  }
}

TEST_F(SettingsFile, TextsAreCutToTheirFields) {
  // Each text is longer than its field: 30 letters for 20, 40 for 35, 25 for 20, and a path of 201
  // for 160.
  const TIdeSettings s =
      Load("[General]\ncodepage=" + std::string(30, 'u') + "\n[Execute]\nusername=" + std::string(40, 'n') +
           "\npassword=" + std::string(25, 'p') + "\nrootpath=/" + std::string(200, 'r') + "\n");
  EXPECT_EQ(s.CodePage, std::string(20, 'U'));
  EXPECT_EQ(s.UserName, std::string(35, 'n'));
  EXPECT_EQ(s.Password, std::string(20, 'p'));
  EXPECT_EQ(s.RootPath.size(), 160u);
}

TEST(CodePage, Utf8UnlessAnotherCodePageIsNamed) {
  const std::pair<const char*, bool> cases[] = {
      {"", true}, {"UTF8", true}, {"UTF-8", true}, {"utf-8", true}, {"CP437", false}, {"437", false},
  };
  for (const auto& [code_page, utf8] : cases) {
    EXPECT_EQ(UseUtf8ForCodePage(code_page), utf8) << code_page;
  }
}

}  // namespace
}  // namespace qide
