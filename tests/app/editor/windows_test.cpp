// Saving and closing windows with their questions, moving windows down, and
// the recovery copies of the exit path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/editor/ordinary_user.h"
#include "app/editor/recovery_copies.h"
#include "app/editor/windows.h"
#include "app/window_files.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;
using qide::testing::ScratchDir;

// Runs the window commands on real files in a scratch directory, with keys and answers fed through
// the harness. Tests that close windows look at h.ide afterwards, because a reference from Open is
// only good while its window exists.
class WindowsTest : public ::testing::Test {
 protected:
  // Puts the content on disk byte for byte, line ends included, and opens it through OpenWindow.
  // The new window becomes the current one, which is what h.W() hands back.
  TEditWindow& Open(const std::string& name, const std::string& content) {
    OpenWindow(*h.ide, dir.Write(name, content));
    return h.W();
  }
  bool Save(int slot, bool ask_if_changed, bool ask_name) {
    return SaveWindow(*h.ide, slot, ask_if_changed, ask_name);
  }

  // Declared before the harness, so it is destroyed after it: the windows go before the directory
  // their files are in.
  ScratchDir dir;
  EditorHarness h{80, 25};
};

TEST_F(WindowsTest, F2SavesWithoutAQuestion) {
  TEditWindow& w = Open("a.qps", "begin\n");
  // The file's one line gets a second below it, and the save ends that one with a line break too,
  // though none was typed after the "x".
  h.Run(kEnd + kEnter + "x" + kF2);
  EXPECT_EQ(ScratchDir::Read(dir.File("a.qps")), "begin\nx\n");
  EXPECT_FALSE(w.Modified);
  EXPECT_TRUE(h.Prompts.empty());
}

// Each window keeps the line ends its file was read with, Save As too.
TEST_F(WindowsTest, ACrLfFileIsSavedWithCrLf) {
  Open("dos.qps", "begin\r\nend.\r\n");
  Open("unix.qps", "begin\nend.\n");
  // Both windows are open before either is saved, so a line end kept in one place for all of them
  // would fail one of the two checks.
  h.Run(Alt(1) + "x" + kF2 + Alt(2) + "y" + kF2);
  EXPECT_EQ(ScratchDir::Read(dir.File("dos.qps")), "xbegin\r\nend.\r\n");
  EXPECT_EQ(ScratchDir::Read(dir.File("unix.qps")), "ybegin\nend.\n");
}

TEST_F(WindowsTest, AnUnchangedWindowIsNotAskedAbout) {
  Open("a.qps", "a\n");
  h.EndInput();
  // True although nothing was written: an unchanged window counts as dealt with. An empty slot,
  // below, gives false.
  EXPECT_TRUE(Save(1, true, true));
  EXPECT_TRUE(h.Prompts.empty());
  EXPECT_FALSE(Save(2, false, false));  // no window there
}

TEST_F(WindowsTest, SavingUnderANewNameAddsTheExtensionAndAsksBeforeOverwriting) {
  TEditWindow& w = Open("a.qps", "a\n");
  dir.Write("taken.qps", "someone else's\n");
  // The flag is set by hand, so a save has a reason to run while the text stays "a", easy to tell
  // from what taken.qps holds.
  w.Modified = true;
  // The prompt comes pre-filled; Ctrl-Y clears it. The question that
  // follows is left unanswered: the end of the input says No.
  h.Answer(kCtrlY + dir.File("taken") + kEnter);
  // "taken" was typed without an extension, and the question already names taken.qps: the
  // extension is added before the check for an existing file. After the No, the window must keep
  // both its old name and its changed flag.
  EXPECT_FALSE(Save(1, false, true));
  EXPECT_EQ(h.Prompts, (Lines{dir.File("taken.qps") + " already exists.  Overwrite?"}));
  EXPECT_EQ(ScratchDir::Read(dir.File("taken.qps")), "someone else's\n");
  EXPECT_EQ(w.FileName, dir.File("a.qps"));
  EXPECT_TRUE(w.Modified);
}

TEST_F(WindowsTest, YesToOverwriteSavesUnderTheNewName) {
  TEditWindow& w = Open("a.qps", "a\n");
  dir.Write("taken.qps", "someone else's\n");
  w.Modified = true;
  h.Answer(kCtrlY + dir.File("taken") + kEnter + "y");
  EXPECT_TRUE(Save(1, false, true));
  EXPECT_EQ(ScratchDir::Read(dir.File("taken.qps")), "a\n");
  EXPECT_EQ(w.FileName, dir.File("taken.qps"));
  EXPECT_FALSE(w.Modified);
}

TEST_F(WindowsTest, SavingUnderTheSameNameNeverAsks) {
  TEditWindow& w = Open("a.qps", "a\n");
  w.Modified = true;
  // Enter accepts the name already in the field. That file exists, but it is the window's own, so
  // there is no overwrite question.
  h.Answer(kEnter);
  EXPECT_TRUE(Save(1, false, true));
  EXPECT_TRUE(h.Prompts.empty());
  EXPECT_FALSE(w.Modified);
}

TEST_F(WindowsTest, AFailedSaveIsReportedAndKeepsTheWindowChanged) {
  std::filesystem::create_directory(dir.File("sub"));
  TEditWindow& w = Open("sub/a.qps", "a\n");
  // The file is opened while its directory exists, and the directory goes before the save. Unlike
  // missing permissions, this makes the write fail for root as well.
  std::filesystem::remove_all(dir.File("sub"));
  w.Modified = true;
  h.EndInput();
  EXPECT_FALSE(Save(1, false, false));
  EXPECT_EQ(h.Prompts, Lines{"Cannot save " + dir.File("sub/a.qps") + ": No such file or directory"});
  EXPECT_TRUE(w.Modified);
  EXPECT_EQ(w.FileName, dir.File("sub/a.qps"));
}

TEST_F(WindowsTest, TheFailureTextFitsTheScreen) {
  // The name is shortened from the left so that its end and the reason survive. "Cannot save ..."
  // takes 15 of the 76 characters and ": Permission denied" 19, which leaves 42 for the name: 33
  // times "d" and "/file.qps".
  const std::string name = "/" + std::string(200, 'd') + "/file.qps";
  const std::string text = SaveFailureText(name, "Permission denied", 76);
  EXPECT_EQ(text.size(), 76u);
  EXPECT_EQ(text.substr(0, 15), "Cannot save ...");
  EXPECT_EQ(text.substr(text.size() - 28), "/file.qps: Permission denied");
  EXPECT_EQ(SaveFailureText("/a.qps", "Disk full", 76), "Cannot save /a.qps: Disk full");
}

TEST_F(WindowsTest, ClosingAChangedWindowNoDiscards) {
  Open("a.qps", "a\n");
  h.Run("x" + kF4 + "n");
  EXPECT_EQ(h.ide->WindowCount, 0);
  EXPECT_EQ(ScratchDir::Read(dir.File("a.qps")), "a\n");
  // The question answered with "n" is not in Prompts. What the tests find there are prompts
  // reached after the keys had run out, such as "File Name:" in the next test.
  EXPECT_TRUE(h.Prompts.empty());
}

TEST_F(WindowsTest, TheNamePromptComesPreFilled) {
  Open("a.qps", "a\n");
  h.Run("x" + kF4 + "y");
  EXPECT_EQ(h.Prompts, Lines{"File Name:"});
  ASSERT_EQ(h.Fields.size(), 1u);
  // The fill character right behind the path shows that the field holds the whole path and nothing
  // after it.
  EXPECT_EQ(h.Fields[0].substr(0, dir.File("a.qps").size() + 1), dir.File("a.qps") + "\xB0");
}

TEST_F(WindowsTest, ClosingAChangedWindowYesSavesUnderTheGivenName) {
  Open("a.qps", "a\n");
  h.Run("x" + kF4 + "y" + kEnter);
  EXPECT_EQ(h.ide->WindowCount, 0);
  EXPECT_EQ(ScratchDir::Read(dir.File("a.qps")), "xa\n");
}

TEST_F(WindowsTest, EscInTheNamePromptClosesWithoutSaving) {
  Open("a.qps", "a\n");
  h.Run("x" + kF4 + "y" + kEsc);
  EXPECT_EQ(h.ide->WindowCount, 0);
  EXPECT_EQ(ScratchDir::Read(dir.File("a.qps")), "a\n");
  // The desktop is back.
  EXPECT_EQ(h.screen.CellChar(1, 1), 176);
  EXPECT_EQ(h.Text(1, 25, 13), " QIDE v2.0.0 ");
}

TEST_F(WindowsTest, ASaveThatFailsOnCloseIsOfferedAgain) {
  std::filesystem::create_directory(dir.File("sub"));
  Open("sub/a.qps", "a\n");
  // In the keys below, the first Enter accepts the old name and the second dismisses the failure
  // report. The save question then comes again, and Ctrl-Y clears the field for a name in a
  // directory that still exists.
  std::filesystem::remove_all(dir.File("sub"));
  // YES, keep the name: it fails; YES again, another name: saved there.
  h.Run("x" + kF4 + "y" + kEnter + kEnter + "y" + kCtrlY + dir.File("b.qps") + kEnter);
  EXPECT_EQ(h.ide->WindowCount, 0);
  EXPECT_EQ(ScratchDir::Read(dir.File("b.qps")), "xa\n");
}

TEST_F(WindowsTest, ClosingWindowOneMovesTheOthersDown) {
  Open("1.qps", "one\n");
  Open("2.qps", "two\n");
  Open("3.qps", "three\n");
  // Closing window 1 moves 2 to slot 1 and 3 to slot 2. Alt(3) then points at an empty slot and
  // must leave window 1 current.
  h.Run(Alt(1) + kF4 + Alt(3));
  EXPECT_EQ(h.ide->WindowCount, 2);
  EXPECT_EQ(h.ide->CurWindow, 1);
  EXPECT_EQ(h.ide->Windows[1]->FileName, dir.File("2.qps"));
  EXPECT_EQ(h.ide->Windows[2]->FileName, dir.File("3.qps"));
  EXPECT_FALSE(h.ide->Windows[3]);
  // The new window 1 is on the screen, numbered 1.
  EXPECT_EQ(h.Text(2, 2, 3), "two");
  EXPECT_NE(h.Text(1, 1, 80).find("2.qps [1] "), std::string::npos);
}

TEST_F(WindowsTest, ClosingTheLastSlotMakesThePreviousCurrent) {
  Open("1.qps", "one\n");
  Open("2.qps", "two\n");
  // The window opened last is current, so this closes slot 2. No window moves down into it, and
  // the current number has to step back to 1.
  h.Run(kF4);
  EXPECT_EQ(h.ide->WindowCount, 1);
  EXPECT_EQ(h.ide->CurWindow, 1);
  EXPECT_EQ(h.Text(2, 2, 3), "one");
}

TEST_F(WindowsTest, QuitAsksForEveryChangedWindow) {
  Open("1.qps", "one\n");
  Open("2.qps", "two\n");
  Open("3.qps", "three\n");
  // "y" and Enter save window 3, and the "n" after them discards window 1. Window 2 is unchanged
  // and takes no answer; a question about it would use up a key meant for another window.
  EXPECT_FALSE(h.Run(Alt(1) + "a" + Alt(3) + "c" + Ext(45) + "y" + kEnter + "n"));
  QuitIde(*h.ide);
  EXPECT_EQ(h.ide->WindowCount, 0);
  EXPECT_EQ(ScratchDir::Read(dir.File("3.qps")), "cthree\n");
  EXPECT_EQ(ScratchDir::Read(dir.File("1.qps")), "one\n");
}

TEST_F(WindowsTest, RecoveryCopiesOfTheChangedWindows) {
  Open("1.qps", "one\n");
  Open("2.qps", "two\n");
  std::filesystem::create_directory(dir.File("sub"));
  Open("sub/3.qps", "three\n");
  h.ide->StartDir = dir.Path() + "/";
  h.Feed(Alt(1) + "x" + Alt(3) + "z");
  // The name the copy of window 1 would take is in use. An older copy must not be overwritten, so
  // the new one gets the next free name, 1.qps.save.1.
  dir.Write("1.qps.save", "an older copy\n");
  std::filesystem::remove_all(dir.File("sub"));
  SaveRecoveryCopies(*h.ide);
  EXPECT_EQ(ScratchDir::Read(dir.File("1.qps")), "one\n");
  EXPECT_EQ(ScratchDir::Read(dir.File("1.qps.save")), "an older copy\n");
  EXPECT_EQ(ScratchDir::Read(dir.File("1.qps.save.1")), "xone\n");
  EXPECT_FALSE(std::filesystem::exists(dir.File("2.qps.save")));
  // The directory of window 3 is gone: the copy goes to the start
  // directory, named after the file's full path.
  EXPECT_FALSE(std::filesystem::exists(dir.File("3.qps.save")));
  EXPECT_EQ(ScratchDir::Read(StartDirCopyBase(FullPath(dir.File("sub/3.qps"), "/"), dir.Path()) + ".save"),
            "zthree\n");
}

// A copy in the start directory is offered for its own file, opened by any
// name, and never for a file of the same name elsewhere.
TEST_F(WindowsTest, AStartDirectoryCopyIsOfferedForItsFileAlone) {
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_directory(dir.File("start"));
  const std::string start = dir.File("start") + "/";
  const std::string own = dir.Write("sub/prog.qps", "own text\n");
  const std::string same_name = dir.Write("start/prog.qps", "another file\n");
  // Both files are set back in time so that the copy written below is newer than either. The file
  // of the same name is then passed over because of its path and not because of its age.
  SetModifiedTime(own, -100);
  SetModifiedTime(same_name, -100);
  h.ide->StartDir = start;
  const std::string copy = StartDirCopyBase(FullPath(own, "/"), start) + ".save";
  dir.Write("start/" + NamePart(copy), "recovered text\n");

  h.EndInput();
  OpenCommandLineFile(*h.ide, same_name);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(h.Prompts.empty()) << h.Prompts.front();
  EXPECT_EQ(h.W().Lines, Lines{"another file"});

  h.Prompts.clear();
  // The detour through ".." and "." must come down to the same full path, since the copy's name is
  // made from that path.
  OpenCommandLineFile(*h.ide, dir.File("sub/../sub/./prog.qps"));
  ASSERT_EQ(h.Prompts.size(), 2u);
  EXPECT_EQ(h.Prompts[0], "Recovery copies found for prog.qps: 1");
  // The copy's name, shortened from the left to fit the box.
  EXPECT_TRUE(h.Prompts[1].starts_with("Recovery copy ...")) << h.Prompts[1];
  EXPECT_TRUE(h.Prompts[1].ends_with("%2Fsub%2Fprog.qps.save is newer.  Open it instead?")) << h.Prompts[1];
}

// A copy that had to go to the start directory is noted in the user's
// recovery index, and so is offered when the IDE is started elsewhere.
TEST_F(WindowsTest, AStartDirectoryCopyIsOfferedWhereverTheIdeStarts) {
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_directory(dir.File("start"));
  std::filesystem::create_directory(dir.File("elsewhere"));
  const std::string own = dir.Write("sub/prog.qps", "own text\n");
  Open("sub/prog.qps", "own text\n");
  h.ide->StartDir = dir.File("start") + "/";
  // This directory does not exist yet: saving the copy has to create it, and the permission check
  // below wants it open to its owner alone.
  h.ide->RecoveryIndex = dir.File("state/qide/recovery") + "/";
  h.Feed("x");
  std::filesystem::remove_all(dir.File("sub"));  // its directory cannot take the copy
  SaveRecoveryCopies(*h.ide);
  const std::string copy = StartDirCopyBase(FullPath(own, "/"), dir.File("start")) + ".save";
  ASSERT_EQ(ScratchDir::Read(copy), "xown text\n");
  EXPECT_EQ(
      std::filesystem::status(dir.File("state/qide/recovery")).permissions() & std::filesystem::perms::all,
      std::filesystem::perms::owner_all);

  // The file back as it was, and the IDE started in another directory.
  std::filesystem::create_directory(dir.File("sub"));
  dir.Write("sub/prog.qps", "own text\n");
  SetModifiedTime(own, -100);
  // Started in "elsewhere", the IDE finds no copy beside the file and none in its start directory,
  // so only the index can lead to it. An empty index path means working without one.
  const struct {
    const char* name;
    std::string index;
    bool offered;
  } cases[] = {
      {"with the index", dir.File("state/qide/recovery") + "/", true},
      {"without it", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(!NewestRecoveryCopyOf(own, dir.File("elsewhere") + "/", c.index).empty(), c.offered);
    EXPECT_EQ(RecoveryCopiesOf(own, dir.File("elsewhere") + "/", c.index).size(), c.offered ? 1u : 0u);
  }
  // Started in the start directory itself the copy is counted once.
  EXPECT_EQ(RecoveryCopiesOf(own, dir.File("start") + "/", dir.File("state/qide/recovery") + "/").size(), 1u);
}

// The state home counts only as an absolute path; a relative, empty or unset one falls back to the
// home directory. A slash at the end of the home is not doubled, and with neither set the result
// is empty, which leaves the index unused.
TEST(RecoveryIndexDir, FromTheStateHomeElseHome) {
  const struct {
    const char* state_home;
    const char* home;
    std::string dir;
  } cases[] = {
      {"/s", "/h", "/s/qide/recovery/"},
      {nullptr, "/h/", "/h/.local/state/qide/recovery/"},
      {"relative", "/h", "/h/.local/state/qide/recovery/"},
      {nullptr, nullptr, ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecoveryIndexDir(c.state_home, c.home), c.dir);
  }
}

TEST_F(WindowsTest, YesToAStartDirectoryCopyAndASaveRemoveIt) {
  std::filesystem::create_directory(dir.File("sub"));
  const std::string own = dir.Write("sub/prog.qps", "own text\n");
  SetModifiedTime(own, -100);
  h.ide->StartDir = dir.Path() + "/";
  const std::string copy = StartDirCopyBase(FullPath(own, "/"), dir.Path()) + ".save";
  dir.Write(NamePart(copy), "recovered text\n");
  // Yes puts the copy's text in the window, but the window still belongs to the original file. The
  // save therefore writes to that file, and only then is the copy no longer needed and removed.
  h.Answer("y");
  OpenWindow(*h.ide, own);
  EXPECT_EQ(h.W().Lines, Lines{"recovered text"});
  ASSERT_TRUE(SaveWindow(*h.ide, 1, false, false));
  EXPECT_EQ(ScratchDir::Read(own), "recovered text\n");
  EXPECT_FALSE(std::filesystem::exists(copy));
}

TEST(StartDirCopyBase, CarriesTheFullPathOrForALongOneItsHash) {
  EXPECT_EQ(StartDirCopyBase("/home/a/prog.qps", "/s/"), "/s/%2Fhome%2Fa%2Fprog.qps");
  // The percent sign is escaped along with the slash; otherwise a file named "a%2Fb" and a file b
  // in directory a would share one copy name.
  EXPECT_EQ(StartDirCopyBase("/a%b/p.qps", "/s"), "/s/%2Fa%25b%2Fp.qps");
  // The path has 251 characters, and escaping its three slashes makes 257, too long for a file
  // name of 255 even before ".save.9999" is added. The two paths differ only in a directory, so
  // the shortened names must depend on the whole path and not just on "prog.qps".
  const std::string deep = "/" + std::string(120, 'd') + "/" + std::string(120, 'e') + "/prog.qps";
  const std::string other = "/" + std::string(120, 'd') + "/" + std::string(120, 'f') + "/prog.qps";
  const std::string name = NamePart(StartDirCopyBase(deep, "/s/"));
  EXPECT_LE(name.size() + std::string(".save.9999").size(), 255u);
  EXPECT_EQ(name.front(), '%');
  EXPECT_EQ(name.substr(name.size() - 9), "%prog.qps");
  EXPECT_NE(name, NamePart(StartDirCopyBase(other, "/s/")));
}

}  // namespace
}  // namespace qide
