/*
 * Pins down how TIniReader finds a value: most cases write a small settings file, open a reader on
 * it and ask for a section and a key. The lookup goes through the lines until one holds the
 * section header, then takes the first entry that starts with the key, and gives up at the next
 * header. Letter case does not matter in section names and keys. Both the lines and the returned
 * texts are limited to 255 bytes, and a failed lookup or an unusable file gives the caller's
 * default.
 */
#include "support/ini_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "support/strings.h"

namespace qide {
namespace {

using namespace std::string_literals;
using testing::ScratchDir;

// No case stores this text as a value, so getting it back means a miss and cannot be confused with
// an entry whose value is empty.
constexpr const char* kUnset = "<default>";

class IniReader : public ::testing::Test {
 protected:
  // Writes the settings file and asks for one value in it.
  std::string Ask(const std::string& content, const char* section, const char* key) {
    // Each call rewrites the file and builds a new reader, so nothing carries over from one
    // question to the next.
    TIniReader reader(dir_.Write("qide.ini", content));
    EXPECT_TRUE(reader.Opened());
    return reader.ReadString(section, key, kUnset);
  }

  ScratchDir dir_;
};

TEST_F(IniReader, FindsTheKeyOfTheSection) {
  const std::string file = "[general]\n; editor\nTAB_SPACES = 4\n";
  EXPECT_EQ(Ask(file, "General", "tab_spaces"), "4");
  EXPECT_EQ(Ask(file, "GENERAL", "Tab_Spaces"), "4");
  EXPECT_EQ(Ask(file, "General", "editor"), kUnset);  // a comment is no entry
  EXPECT_EQ(Ask(file, "Colors", "tab_spaces"), kUnset);
}

TEST_F(IniReader, SectionHeaders) {
  struct Case {
    const char* what;
    std::string header;
    bool starts_general;
  };
  // Control characters are dropped before the comparison, so the header with a tab and \x01 inside
  // still reads "[General]", while spaces inside the brackets count. The header may stand anywhere
  // in a line that is not a comment. In the last case it starts at byte 261, behind the part of
  // the line that is read.
  const std::vector<Case> cases = {
      {"plain", "[General]", true},
      {"spaces around", "   [General]   ", true},
      {"comment after", "[General] ; the editor", true},
      {"spaces inside", "[ General ]", false},
      {"control characters inside", "[Gen\teral\x01]", true},
      {"header inside a value", "key=[General]", true},
      {"other name", "[Generally]", false},
      {"commented out", ";[General]", false},
      {"beyond the first 255 bytes", std::string(260, 'x') + "[General]", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask(c.header + "\nkey=1\n", "General", "key"), c.starts_general ? "1" : kUnset) << c.what;
  }
}

TEST_F(IniReader, AValueHoldingTheHeaderComesFirst) {
  // The note line already starts the section, so the 8 below it is found before the real header is
  // reached.
  const std::string file =
      "[Execute]\n"
      "note=[General]\n"
      "tab_spaces=8\n"
      "[General]\n"
      "tab_spaces=4\n";
  EXPECT_EQ(Ask(file, "General", "tab_spaces"), "8");
}

TEST_F(IniReader, OnlyTheFirstSectionOfANameIsSearched) {
  const std::string file =
      "[General]\n"
      "a=first\n"
      "[General]\n"
      "a=second\n"
      "b=only in the second\n";
  EXPECT_EQ(Ask(file, "General", "a"), "first");
  // The second header ends the section although it has the same name, so the search does not go on
  // to "b".
  EXPECT_EQ(Ask(file, "General", "b"), kUnset);
}

TEST_F(IniReader, EntriesAndValues) {
  struct Case {
    const char* what;
    std::string line;
    std::string want;
  };
  // The key has to open the line once leading spaces and control characters are gone, and the
  // value is what follows the first "=". Only spaces are trimmed from a value: in "\tkey\t=\t4"
  // the tab before the 4 survives.
  const std::vector<Case> cases = {
      {"spaces trimmed", "  key   =   value  ", "value"},
      {"case kept", "KEY=MiXed Case", "MiXed Case"},
      {"empty value", "key=", ""},
      {"only spaces", "key=    ", ""},
      {"after the first =", "key = a = b", "a = b"},
      {"prefix of the line", "keyboard=x", "x"},
      {"commented", ";key=8", kUnset},
      {"no =", "key", kUnset},
      {"not at the start", "the key=1", kUnset},
      {"control characters before", "\tkey\t=\t4", "\t4"},
      {"high bytes and NUL kept", "key=\xB3\0\xFF"s, "\xB3\0\xFF"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ask("[General]\n" + c.line + "\n", "General", "key"), c.want) << c.what;
  }
}

TEST_F(IniReader, KeyIsAPrefixTest) {
  const std::string file = "[Execute]\nusername=x\nuser=y\n";
  // The order in the file decides, not the better match: "username=x" starts with "user" and comes
  // before the exact key.
  EXPECT_EQ(Ask(file, "Execute", "user"), "x");
  EXPECT_EQ(Ask(file, "Execute", "username"), "x");
}

TEST_F(IniReader, TheNextHeaderEndsTheSection) {
  EXPECT_EQ(Ask("[General]\na=1\n[Colors]\nb=2\n", "General", "b"), kUnset);
  // An opening bracket at the start is enough to end a section; the closing one is not needed.
  EXPECT_EQ(Ask("[General]\na=1\n  [unclosed\nb=2\n", "General", "b"), kUnset);
  EXPECT_EQ(Ask("[General]\na=1\n[Colors]\nb=2\n", "Colors", "b"), "2");
}

TEST_F(IniReader, EveryLineEndReadsTheSame) {
  const std::vector<std::string> lines = {"[Other]",        "x=0",      "", "[General]", "; c",
                                          "tab_spaces = 4", "name=last"};
  for (const std::string& end : {"\n"s, "\r\n"s, "\r"s}) {
    std::string file;
    for (const std::string& line : lines) {
      file += line + end;
    }
    EXPECT_EQ(Ask(file, "General", "tab_spaces"), "4");
    EXPECT_EQ(Ask(file, "General", "name"), "last");
    // Takes off exactly one line end, one or two bytes, leaving the last entry without a
    // terminator.
    file.resize(file.size() - end.size());  // no line end after the last line
    EXPECT_EQ(Ask(file, "General", "name"), "last");
  }
  // Mixed runs of CR and LF yield at most empty lines, which the search passes over.
  EXPECT_EQ(Ask("[General]\r\r\n\na=1\r\nb=2\n\rc=3", "General", "c"), "3");
}

TEST_F(IniReader, OnlyTheFirst255BytesOfALineCount) {
  const std::string long_value(300, 'v');
  // "key=" takes 4 of the 255 bytes and leaves 251 for the value. The "=" after "far" is byte 304,
  // so that line is read as having no "=" and is no entry.
  const std::string file = "[General]\nkey=" + long_value + "\nnext=1\n" + std::string(254, 'p') +
                           "=hidden\n" + "far" + std::string(300, ' ') + "=2\n";
  EXPECT_EQ(Ask(file, "General", "key"), std::string(251, 'v'));
  EXPECT_EQ(Ask(file, "General", "next"), "1");  // the cut rest is no line of its own
  EXPECT_EQ(Ask(file, "General", "far"), kUnset);
}

TEST_F(IniReader, LargeFileAcrossTheTextBuffer) {
  std::string file = "[General]\n";
  // The 2000 lines make about 69 KB, so the later section lies far behind the start of the file.
  for (int i = 0; i < 2000; ++i) {
    file += "filler" + IntToText(i) + " = " + std::string(20, 'f') + "\r\n";
  }
  file += "[Colors]\r\nsyn_keyword = 15\r\n";
  TIniReader reader(dir_.Write("qide.ini", file));
  EXPECT_EQ(reader.ReadString("Colors", "syn_keyword", kUnset), "15");
  // The same reader now goes back to an earlier section, so a lookup must not continue from where
  // the last one ended.
  EXPECT_EQ(reader.ReadString("General", "filler1999", kUnset), std::string(20, 'f'));
  EXPECT_EQ(reader.ReadString("General", "filler0", kUnset),
            std::string(20, 'f'));  // read from the top again
}

TEST_F(IniReader, ReadInteger) {
  TIniReader reader(dir_.Write("qide.ini", "[General]\ntab_spaces = 4\nwidth = four\nhex=$1F\nneg= -3\n"));
  EXPECT_EQ(reader.ReadInteger("General", "tab_spaces", 8), 4);
  EXPECT_EQ(reader.ReadInteger("General", "width", 8), 0);  // not a number: 0, not the default
  EXPECT_EQ(reader.ReadInteger("General", "hex", 8), 31);
  EXPECT_EQ(reader.ReadInteger("General", "neg", 8), -3);
  EXPECT_EQ(reader.ReadInteger("General", "missing", 8), 8);
  // The lowest 64-bit value is written as a subtraction because its digits alone do not fit the
  // signed type. It has to come back unchanged as a default.
  EXPECT_EQ(reader.ReadInteger("General", "missing", -9223372036854775807 - 1), -9223372036854775807 - 1);
}

TEST_F(IniReader, MissingFileGivesEveryDefault) {
  // Cleared first, so the error checked below must come from the constructor.
  LastIoError = 0;
  TIniReader reader(dir_.File("missing.ini"));
  EXPECT_FALSE(reader.Opened());
  EXPECT_EQ(LastIoError, kIoFileNotFound);
  EXPECT_EQ(reader.FileName(), dir_.File("missing.ini"));
  EXPECT_EQ(reader.ReadString("General", "tab_spaces", "3"), "3");
  EXPECT_EQ(reader.ReadInteger("General", "tab_spaces", 3), 3);
}

TEST_F(IniReader, OddFilesAndQuestions) {
  EXPECT_EQ(Ask("", "General", "a"), kUnset);
  EXPECT_EQ(Ask("\0\0\0"s, "General", "a"), kUnset);
  EXPECT_EQ(Ask("[General]", "General", "a"), kUnset);
  EXPECT_EQ(Ask("[]\na=1\n", "", "a"), "1");
  EXPECT_EQ(Ask("[General]\n;x\nfirst=1\n", "General", ""), "1");  // an empty key matches any entry
  TIniReader reader(dir_.Write("qide.ini", ""));
  // The 255-byte limit applies to the default as well as to values from the file.
  EXPECT_EQ(reader.ReadString("General", "a", std::string(300, 'd')), std::string(255, 'd'));
}

TEST_F(IniReader, ADirectoryIsNoSettingsFile) {
  TIniReader reader(dir_.Path());
  EXPECT_EQ(reader.ReadString("General", "a", "d"), "d");
}

// Asked a question, a reader of /dev/zero would read for ever.
TEST_F(IniReader, OnlyARegularFileIsASettingsFile) {
  ASSERT_EQ(symlink("/dev/zero", dir_.File("zero.ini").c_str()), 0);
  // Opening a pipe for reading normally blocks until a writer appears, so the reader has to
  // recognise it without waiting.
  ASSERT_EQ(mkfifo(dir_.File("pipe.ini").c_str(), 0600), 0);
  for (const std::string& name : {dir_.File("zero.ini"), dir_.File("pipe.ini"), dir_.Path()}) {
    TIniReader reader(name);
    EXPECT_FALSE(reader.Opened()) << name;
    // A name of the wrong kind is reported just like a missing file.
    EXPECT_EQ(LastIoError, kIoFileNotFound) << name;
    EXPECT_EQ(reader.ReadString("General", "a", "d"), "d") << name;
  }
}

}  // namespace
}  // namespace qide
