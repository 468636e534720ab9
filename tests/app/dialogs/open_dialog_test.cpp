// The open dialog on prepared directories: listing, choosing, moving between
// directories, the mask and directory fields, and directories it cannot read.
#include "app/dialogs/open_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/strings.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Names = std::vector<std::string>;
using qide::testing::ScratchDir;

std::string Cwd() {
  return std::filesystem::current_path().string();
}

// Goes back to the directory the test started in, whatever the test did.
class CwdGuard {
 public:
  // Remembers the directory on construction, so the guard must exist before the test changes it.
  CwdGuard() : saved_(Cwd()) {}
  ~CwdGuard() { std::filesystem::current_path(saved_); }

 private:
  std::string saved_;
};

// Matching respects case, and a star may stand for nothing, so ".qps" fits "*.qps". For "abxbc"
// against "a*bc" the matcher cannot stop at the first b: the star has to grow to "bx" before the
// final "bc" fits. "*.*" demands a real dot, unlike the DOS habit of matching every name.
TEST(MatchesMask, Wildcards) {
  const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"a.qps", "*.qps", true},  {"a.qps.bak", "*.qps", false},
      {".qps", "*.qps", true},   {"A.QPS", "*.qps", false},
      {"ab", "a?", true},        {"a", "a?", false},
      {"abc", "a*c", true},      {"abxbc", "a*bc", true},
      {"anything", "*", true},   {"", "*", true},
      {"x", "", false},          {"a.b.c", "*.*", true},
      {"abc", "*.*", false},     {"test1.qps", "test?.q*", true},
      {"t.qps", "**.qps", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
  }
}

// Builds a small directory tree for each test and runs the dialog on it. Tests may change mask and
// start before Run; the dialog writes to both, so afterwards they show where it ended up.
class OpenDialogTest : public ::testing::Test {
 protected:
  OpenDialogTest() {
    for (const char* f : {"b.qps", "a.qps", "c.txt", ".hidden.qps"}) {
      dir.Write(f, "x\n");
    }
    std::filesystem::create_directory(dir.File("zdir"));
    std::filesystem::create_directory(dir.File("adir"));
    dir.Write("adir/inner.qps", "inner\n");
    // The two links test how links are sorted: one to a directory belongs with the directories,
    // while one that leads nowhere is still listed as a file.
    std::filesystem::create_directory_symlink(dir.File("adir"), dir.File("ldir"));
    std::filesystem::create_symlink(dir.File("nowhere"), dir.File("dead.qps"));
    // The dialog's directories end in a slash, both as passed in and as handed back.
    start = dir.Path() + "/";
  }

  // Runs the dialog on the keys; the screen as it was when the dialog
  // waited after the last key is kept in `waiting`.
  bool Run(const std::string& keys) {
    t.keyboard.OnInputEnded = [this] {
      // Only the first call is kept, so a later end of input cannot overwrite the picture.
      if (waiting.empty()) {
        waiting = t.Image();
      }
      if (row_texts.empty()) {
        for (int y = 1; y <= 25; ++y) {
          row_texts.push_back(t.Text(1, y, 80));
        }
      }
    };
    t.Type(keys);
    // Cleared so that a name found afterwards can only come from this run.
    name.clear();
    return OpenFileDialog(t.screen, t.keyboard, mask, start, name);
  }

  // Declared first, so it notes the directory before the other members are built and goes back to
  // it after they are destroyed.
  CwdGuard guard;
  ScratchDir dir;
  ScreenAndKeys t;
  std::string mask = "*.qps";
  std::string start;
  std::string name;
  std::vector<Cell> waiting;
  std::vector<std::string> row_texts;
};

TEST_F(OpenDialogTest, ListsDirectoriesAndMatchingFilesSorted) {
  // ListDirectory is given a mask but no path; it reads the current directory.
  std::filesystem::current_path(dir.Path());
  TDirectoryListing listing;
  ASSERT_TRUE(ListDirectory("*.qps", listing, 10000));
  EXPECT_EQ(listing.Dirs, (Names{"..", "adir", "ldir", "zdir"}));
  EXPECT_EQ(listing.Files, (Names{".hidden.qps", "a.qps", "b.qps", "dead.qps"}));
  // Uses the same listing again: the counts hold only if the old entries are dropped before the
  // new ones are added.
  ASSERT_TRUE(ListDirectory("*", listing, 10000));
  EXPECT_EQ(listing.Files, (Names{".hidden.qps", "a.qps", "b.qps", "c.txt", "dead.qps"}));
  EXPECT_EQ(listing.Dirs.size(), 4u);  // whatever the mask
}

TEST_F(OpenDialogTest, TheDialogAsDrawn) {
  const std::string before = Cwd();
  t.FillPattern();
  const auto under = t.Image();
  EXPECT_FALSE(Run(""));
  ASSERT_EQ(row_texts.size(), 25u);
  // Reads n characters from 1-based screen coordinates out of the rows saved while the dialog was
  // open; the live screen has been restored by now.
  auto at = [&](int x, int y, int n) {
    return row_texts[static_cast<size_t>(y - 1)].substr(static_cast<size_t>(x - 1), static_cast<size_t>(n));
  };
  auto attr = [&](int x, int y) { return waiting[static_cast<size_t>((y - 1) * 80 + x - 1)].attr; };
  EXPECT_EQ(at(34, 5, 13), " Open a file ");
  EXPECT_EQ(at(8, 6, 9), "Directory");
  EXPECT_EQ(at(8, 7, 40), PadRight(start, 40, ' '));
  EXPECT_EQ(attr(8, 7), 0x1F);
  EXPECT_EQ(at(8, 9, 13), "Files (4)    ");
  EXPECT_EQ(attr(14, 9), 0x71);
  EXPECT_EQ(at(41, 9, 19), "Directories (4)    ");
  EXPECT_EQ(at(8, 10, 14), " .hidden.qps  ");
  EXPECT_EQ(attr(8, 10), 0x07);  // the bar
  EXPECT_EQ(at(8, 11, 8), " a.qps  ");
  EXPECT_EQ(attr(8, 11), 0x1F);
  EXPECT_EQ(at(41, 10, 5), " ..  ");
  EXPECT_EQ(at(41, 13, 6), " zdir ");
  EXPECT_EQ(attr(41, 10), 0x1F);  // no bar on the inactive list
  EXPECT_EQ(at(8, 20, 9), "File Mask");
  EXPECT_EQ(at(8, 21, 5), "*.qps");
  // The information line of the highlighted file, on the list's bottom row.
  EXPECT_EQ(at(8, 19, 31), FileInfoText(dir.File(".hidden.qps")));
  EXPECT_EQ(attr(8, 19), 0x78);
  // Closed, the dialog leaves the screen and the current directory as they were.
  EXPECT_EQ(t.Image(), under);
  EXPECT_EQ(Cwd(), before);
}

TEST_F(OpenDialogTest, EnterChoosesTheHighlightedFile) {
  // The list opens on .hidden.qps, which sorts first, so one Down reaches a.qps.
  EXPECT_TRUE(Run(kDown + kEnter));
  EXPECT_EQ(name, "a.qps");
  EXPECT_EQ(start, dir.Path() + "/");
}

TEST_F(OpenDialogTest, EscCancels) {
  // The Enter after Esc would choose a file if the dialog were still open.
  EXPECT_FALSE(Run(kEsc + kEnter));
}

// Entering adir refills the file list, where inner.qps is the only match and so already
// highlighted. The process's own directory must be unchanged at the end.
TEST_F(OpenDialogTest, IntoADirectoryAndBackToTheFiles) {
  const std::string before = Cwd();
  // Tab to the directories, down to adir, Enter; Left to the files, Enter.
  EXPECT_TRUE(Run(kTab + kDown + kEnter + kLeft + kEnter));
  EXPECT_EQ(start, dir.Path() + "/adir/");
  EXPECT_EQ(name, "inner.qps");
  EXPECT_EQ(Cwd(), before);
}

TEST_F(OpenDialogTest, DotDotGoesUpAndTheFieldShowsIt) {
  start = dir.Path() + "/adir/";
  // Right moves from the files to the directories, where ".." is highlighted first. The input then
  // ends, so the dialog returns false, yet start still holds the directory it had moved to.
  EXPECT_FALSE(Run(kRight + kEnter));
  EXPECT_EQ(start, dir.Path() + "/");
  ASSERT_EQ(row_texts.size(), 25u);
  EXPECT_EQ(row_texts[6].substr(7, start.size()), start);
}

TEST_F(OpenDialogTest, TheRootDirectoryIsListed) {
  // The root must stay a single slash, with no second one added, and ".." is listed here too.
  start = "/";
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(start, "/");
  ASSERT_EQ(row_texts.size(), 25u);
  EXPECT_EQ(row_texts[9].substr(40, 5), " ..  ");
}

// Tab goes round from the files to the directories, the mask, the directory field and back to the
// files. That is why two Tabs reach the mask and two more return to the list.
TEST_F(OpenDialogTest, ANewMaskRefillsTheLists) {
  // Tab twice reaches the mask field; Ctrl-Y clears it.
  EXPECT_TRUE(Run(kTab + kTab + kCtrlY + "*.txt" + kEnter + kTab + kTab + kEnter));
  EXPECT_EQ(mask, "*.txt");
  EXPECT_EQ(name, "c.txt");
}

TEST_F(OpenDialogTest, ARelativeDirectoryInTheFieldIsEnteredOnce) {
  // Enter moves into adir and Tab then leaves the field. If leaving entered the relative name
  // again, it would be looked up from inside adir, as adir/adir.
  EXPECT_TRUE(Run(kTab + kTab + kTab + kCtrlY + "adir" + kEnter + kTab + kEnter));
  EXPECT_EQ(start, dir.Path() + "/adir/");
  EXPECT_EQ(name, "inner.qps");
}

TEST_F(OpenDialogTest, ADirectoryThatCannotBeEnteredFromTheFieldIsIgnored) {
  // The failed change leaves directory and lists alone, so Tab and Enter choose the first file of
  // the original list.
  EXPECT_TRUE(Run(kTab + kTab + kTab + kCtrlY + "/no/such/dir" + kEnter + kTab + kEnter));
  EXPECT_EQ(start, dir.Path() + "/");
  EXPECT_EQ(name, ".hidden.qps");
}

TEST_F(OpenDialogTest, AMissingDirectoryGivesEmptyLists) {
  start = dir.File("gone") + "/";
  // Enter is tried on both empty lists and must neither choose anything nor close the dialog; only
  // the end of input does.
  EXPECT_FALSE(Run(kEnter + kTab + kEnter + kLeft + kEnter));
  ASSERT_EQ(row_texts.size(), 25u);
  EXPECT_EQ(row_texts[9].substr(7, 10), std::string(10, ' '));
}

// Six levels of 60 characters, each with its slash, add 366 to the path, while each single name
// stays within the 255 bytes that Linux file systems usually allow. A dialog that kept paths in
// 255 characters would lose the end.
TEST_F(OpenDialogTest, LongNamesAndDeepDirectories) {
  std::string deep = dir.Path();
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directory(deep);
  }
  const std::string long_name = std::string(251, 'n') + ".qps";  // 255 bytes
  const int fd = open((deep + "/" + long_name).c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  start = deep + "/";
  // Makes sure the path really is as long as the test needs, however short the scratch directory's
  // own path is.
  ASSERT_GT(start.size(), 255u);
  EXPECT_TRUE(Run(kEnter));
  EXPECT_EQ(name, long_name);
  EXPECT_EQ(start, deep + "/");
}

// The field shows where one is: a directory too deep for it keeps its end.
TEST_F(OpenDialogTest, ADeepDirectoryShowsItsEndInTheField) {
  std::string deep = dir.Path() + "/a-rather-long-directory-name";
  std::filesystem::create_directory(deep);
  deep += "/and-another-nested-one";
  std::filesystem::create_directory(deep);
  start = deep + "/";
  EXPECT_FALSE(Run(""));
  ASSERT_EQ(row_texts.size(), 25u);
  // The field is 40 wide: three dots and the last 37 characters. The two names and their slashes
  // alone come to 53, so the path is cut wherever the scratch directory lies.
  EXPECT_EQ(row_texts[6].substr(7, 40), "..." + start.substr(start.size() - 37));
}

TEST_F(OpenDialogTest, TwentyThousandEntries) {
  const std::string many = dir.File("many");
  std::filesystem::create_directory(many);
  for (int i = 0; i < 20000; ++i) {
    const int fd = open((many + "/f" + std::to_string(i) + ".qps").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  start = many + "/";
  // The limit is applied before sorting. In a full sort, f0 and the 11,111 names starting with f1
  // would fill the first ten thousand places, and the last entry could not start with f9.
  EXPECT_FALSE(Run(kEnd));
  ASSERT_EQ(row_texts.size(), 25u);
  EXPECT_EQ(row_texts[8].substr(13, 8), "(10,000)");
  // End reaches the last of the ten thousand, shown on the list's last row.
  EXPECT_EQ(row_texts[17].substr(7, 3), " f9");
}

TEST(FileInfoText, SizeAndTime) {
  ScratchDir dir;
  const std::string file = dir.Write("sized", std::string(1234567, 'x'));
  std::tm when{};
  // tm counts years from 1900 and months from 0, so 2 is March. With tm_isdst at -1, mktime works
  // out daylight saving itself, and the expected local time holds in any time zone.
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 9;
  when.tm_isdst = -1;
  const time_t t = mktime(&when);
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const std::string text = "1,234,567 03/05/2024 07:09";
  // The text is right-aligned in 31 columns: 26 characters here, so five spaces go in front. A
  // missing file gives size 0 and no date.
  EXPECT_EQ(FileInfoText(file), std::string(31 - text.size(), ' ') + text);
  EXPECT_EQ(FileInfoText(dir.File("missing")), std::string(30, ' ') + "0");
}

}  // namespace
}  // namespace qide
