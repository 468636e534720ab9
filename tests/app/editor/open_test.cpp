// Opening files into windows: what is not a regular file, a file already
// open, a command-line name that does not exist yet, and recovery copies.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/editor/ordinary_user.h"
#include "app/editor/windows.h"
#include "app/window_commands.h"
#include "app/window_files.h"
#include "support/scratch_dir.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;
using qide::testing::ScratchDir;

class OpenTest : public ::testing::Test {
 protected:
  void Open(const std::string& name) { OpenWindow(*h.ide, name); }

  ScratchDir dir;
  EditorHarness h{80, 25};
};

TEST_F(OpenTest, WhatIsNotARegularFileIsNamedAndOpensNoWindow) {
  const std::string fifo = dir.File("pipe.qps");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket_name = dir.File("sock.qps");
  const int listener = dir.Socket("sock.qps");
  ASSERT_GE(listener, 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("z.qps").c_str()), 0);
  std::filesystem::create_directory(dir.File("sub.qps"));
  // A file that exists but cannot be read, even by root: a loop of links.
  ASSERT_EQ(symlink("m.qps", dir.File("l.qps").c_str()), 0);
  ASSERT_EQ(symlink("l.qps", dir.File("m.qps").c_str()), 0);

  const struct {
    std::string name;
    std::string reason;
  } cases[] = {
      {fifo, "Is a named pipe"},
      {socket_name, "Is a socket"},
      {dir.File("z.qps"), "Is a character device"},
      {dir.File("sub.qps"), "Is a directory"},
      {dir.File("l.qps"), "Too many levels of symbolic links"},
  };
  h.EndInput();
  for (const auto& c : cases) {
    h.Prompts.clear();
    Open(c.name);
    EXPECT_EQ(h.Prompts, Lines{"Cannot open " + c.name + ": " + c.reason}) << c.name;
    EXPECT_EQ(h.ide->WindowCount, 0) << c.name;
  }
  close(listener);
}

TEST_F(OpenTest, AFileAlreadyOpenSwitchesToItsWindow) {
  const std::string a = dir.Write("a.qps", "a\n");
  Open(a);
  Open(dir.Write("b.qps", "b\n"));
  ASSERT_EQ(symlink("a.qps", dir.File("link.qps").c_str()), 0);
  ASSERT_EQ(link(a.c_str(), dir.File("hard.qps").c_str()), 0);
  h.Feed("x");  // window 2 changed: it must keep its text
  const struct {
    std::string name;
    int window;
  } cases[] = {
      {a, 1},
      {dir.File("b.qps"), 2},
      {dir.File("link.qps"), 1},
      {dir.File("hard.qps"), 1},
      {dir.Path() + "/./sub/../a.qps", 1},
  };
  std::filesystem::create_directory(dir.File("sub"));
  for (const auto& c : cases) {
    Open(c.name);
    EXPECT_EQ(h.ide->WindowCount, 2) << c.name;
    EXPECT_EQ(h.ide->CurWindow, c.window) << c.name;
  }
  EXPECT_EQ(h.ide->Windows[2]->Lines, Lines{"xb"});
  EXPECT_TRUE(h.ide->Windows[2]->Modified);
  // Another file with the same text is another window.
  Open(dir.Write("c.qps", "a\n"));
  EXPECT_EQ(h.ide->WindowCount, 3);
}

TEST_F(OpenTest, ACommandLineNameThatDoesNotExistIsAnEmptyDocument) {
  const std::string name = dir.File("new.qps");
  h.EndInput();
  OpenCommandLineFile(*h.ide, name);
  ASSERT_EQ(h.ide->WindowCount, 1);
  const TEditWindow& w = h.W();
  EXPECT_EQ(w.FileName, name);
  EXPECT_EQ(w.Lines, Lines{""});
  EXPECT_EQ(w.LineCount, 1);
  EXPECT_FALSE(w.Modified);
  EXPECT_TRUE(h.Prompts.empty());
  EXPECT_FALSE(std::filesystem::exists(name));
  // Opened from the dialog or the menu, a name that is gone opens nothing.
  Open(dir.File("gone.qps"));
  EXPECT_EQ(h.ide->WindowCount, 1);
}

// Every file named opens in a window of its own while windows are free,
// the first one's window in front; what is left over is named in a message.
TEST_F(OpenTest, EveryFileNamedOnTheCommandLineOpens) {
  const struct {
    const char* name;
    int files;
    int windows;
    std::string told;
  } cases[] = {
      {"one", 1, 1, ""},
      {"two", 2, 2, ""},
      {"ten", 10, 10, ""},
      {"eleven", 11, 10, "Not opened, 10 windows are open: f11.qps"},
      {"thirteen", 13, 10, "Not opened, 10 windows are open: f11.qps and 2 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir files;
    EditorHarness ide(80, 25);
    std::vector<std::string> names;
    for (int i = 1; i <= c.files; ++i) {
      names.push_back(files.Write("f" + std::to_string(i) + ".qps", "line " + std::to_string(i) + "\n"));
    }
    ide.EndInput();
    OpenCommandLineFiles(*ide.ide, names);
    ASSERT_EQ(ide.ide->WindowCount, c.windows);
    for (int slot = 1; slot <= c.windows; ++slot) {
      EXPECT_EQ(ide.ide->Windows[static_cast<size_t>(slot)]->FileName, names[static_cast<size_t>(slot - 1)]);
    }
    EXPECT_EQ(ide.ide->CurWindow, 1);
    EXPECT_EQ(ide.Text(2, 2, 6), "line 1");  // the first one's window is drawn
    EXPECT_EQ(ide.Prompts.empty() ? "" : ide.Prompts.back(), c.told);
  }
}

// A file that does not open takes no window; the same file twice is one.
TEST_F(OpenTest, CommandLineNamesThatOpenNoNewWindow) {
  const std::string a = dir.Write("a.qps", "a\n");
  std::filesystem::create_directory(dir.File("sub.qps"));
  const std::string b = dir.Write("b.qps", "b\n");
  h.EndInput();
  OpenCommandLineFiles(*h.ide, {dir.File("sub.qps"), a, a, b});
  ASSERT_EQ(h.ide->WindowCount, 2);
  EXPECT_EQ(h.ide->Windows[1]->FileName, a);
  EXPECT_EQ(h.ide->Windows[2]->FileName, b);
  EXPECT_EQ(h.ide->CurWindow, 1);
}

TEST_F(OpenTest, TheEmptyDocumentIsCreatedOnTheFirstSave) {
  const std::string name = dir.File("new.qps");
  OpenCommandLineFile(*h.ide, name);
  h.Run("begin" + kF2);
  EXPECT_EQ(ScratchDir::Read(name), "begin\n");
  EXPECT_FALSE(h.W().Modified);
}

TEST_F(OpenTest, AnUnreadableCommandLineFileIsReportedAndOpensNoWindow) {
  const std::string name = dir.Write("secret.qps", "secret\n");
  ASSERT_EQ(chmod(name.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  // Root reads it anyway: the ordinary user's IDE is run in a child (with
  // the input ended first, so that no end of the pipe stays open).
  h.EndInput();
  const std::string outcome = AsOrdinaryUser([&] {
    OpenCommandLineFile(*h.ide, name);
    return std::to_string(h.ide->WindowCount) + (h.Prompts.empty() ? std::string() : " " + h.Prompts[0]);
  });
  EXPECT_EQ(outcome, "0 Cannot open " + name + ": Permission denied");
}

class RecoveryOfferTest : public OpenTest {
 protected:
  void SetUp() override {
    file = dir.Write("r.qps", "saved text\n");
    copy = dir.Write("r.qps.save", "recovered text\n");
    SetModifiedTime(file, -100);
    SetModifiedTime(copy, -50);
  }
  std::string file, copy;
};

TEST_F(RecoveryOfferTest, YesOpensTheCopysTextUnderTheFilesName) {
  h.Answer("y");
  Open(file);
  ASSERT_EQ(h.ide->WindowCount, 1);
  const TEditWindow& w = h.W();
  EXPECT_EQ(w.FileName, file);
  EXPECT_EQ(w.Lines, Lines{"recovered text"});
  EXPECT_TRUE(w.Modified);
  // The copy goes once its text has been saved.
  EXPECT_TRUE(std::filesystem::exists(copy));
  ASSERT_TRUE(SaveWindow(*h.ide, 1, false, false));
  EXPECT_EQ(ScratchDir::Read(file), "recovered text\n");
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(h.W().Modified);
}

TEST_F(RecoveryOfferTest, UndoingBackToTheCopysTextLeavesTheWindowChanged) {
  h.Answer("y" + std::string("x") + kCtrlZ);  // yes, then a change taken back
  Open(file);
  h.Run("");
  EXPECT_EQ(h.W().Lines, Lines{"recovered text"});
  EXPECT_TRUE(h.W().Modified);  // the file on disk still holds the older text
}

TEST_F(RecoveryOfferTest, NoOpensTheFileAndKeepsTheCopy) {
  h.EndInput();  // the question, unanswered: No
  Open(file);
  EXPECT_EQ(h.Prompts, Lines{"Recovery copy r.qps.save is newer.  Open it instead?"});
  EXPECT_EQ(h.W().Lines, Lines{"saved text"});
  EXPECT_FALSE(h.W().Modified);
  SaveWindow(*h.ide, 1, false, false);
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST_F(RecoveryOfferTest, AnOlderCopyIsNotOffered) {
  SetModifiedTime(copy, -200);
  h.EndInput();
  Open(file);
  EXPECT_TRUE(h.Prompts.empty());
  EXPECT_EQ(h.W().Lines, Lines{"saved text"});
}

TEST_F(RecoveryOfferTest, TheCommandLineTellsHowManyCopiesThereAre) {
  SetModifiedTime(dir.Write("r.qps.save.1", "older\n"), -300);
  h.EndInput();
  OpenCommandLineFile(*h.ide, file);
  EXPECT_EQ(h.Prompts, (Lines{"Recovery copies found for r.qps: 2",
                              "Recovery copy r.qps.save is newer.  Open it instead?"}));
  EXPECT_EQ(h.ide->WindowCount, 1);
}

// The copy was written with the window's line ends, and the text taken
// from it is saved with them.
TEST_F(RecoveryOfferTest, ACrLfCopyIsSavedWithCrLf) {
  dir.Write("r.qps.save", "recovered\r\ntext\r\n");
  SetModifiedTime(copy, -50);
  std::filesystem::remove(file);
  h.Answer(kEnter + "y");
  OpenCommandLineFile(*h.ide, file);
  ASSERT_TRUE(SaveWindow(*h.ide, 1, false, false));
  EXPECT_EQ(ScratchDir::Read(file), "recovered\r\ntext\r\n");
}

TEST_F(RecoveryOfferTest, AMissingFilesCopyIsOfferedToo) {
  std::filesystem::remove(file);
  h.Answer(kEnter + "y");
  OpenCommandLineFile(*h.ide, file);
  ASSERT_EQ(h.ide->WindowCount, 1);
  EXPECT_EQ(h.W().Lines, Lines{"recovered text"});
  EXPECT_TRUE(h.W().Modified);
}

TEST_F(OpenTest, SavingOverALinkThatLeadsNowhereAsksFirst) {
  Open(dir.Write("a.qps", "a\n"));
  ASSERT_EQ(symlink("nowhere/evil.qps", dir.File("dangling.qps").c_str()), 0);
  h.W().Modified = true;
  h.Answer(kCtrlY + dir.File("dangling") + kEnter);
  EXPECT_FALSE(SaveWindow(*h.ide, 1, false, true));
  EXPECT_EQ(h.Prompts, (Lines{dir.File("dangling.qps") + " already exists.  Overwrite?"}));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.qps")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
}

// Two windows on one file would each save over the other's text, so a name
// that another window shows is refused for Save As and for File/New.
TEST_F(OpenTest, SavingUnderTheNameOfAnotherWindowsFileIsRefused) {
  const std::string a = dir.Write("a.qps", "a\n");
  Open(a);
  Open(dir.Write("b.qps", "b\n"));
  h.Feed("x");
  h.Answer(kCtrlY + a + kEnter);
  EXPECT_FALSE(SaveWindow(*h.ide, 2, false, true));
  EXPECT_EQ(h.Prompts, (Lines{"a.qps is open in window 1."}));
  EXPECT_EQ(ScratchDir::Read(a), "a\n");
  EXPECT_EQ(h.W().FileName, dir.File("b.qps"));
  EXPECT_TRUE(h.W().Modified);
}

TEST_F(OpenTest, ANewProgramOverAFileAWindowShowsIsRefused) {
  const std::string a = dir.Write("a.qps", "a\n");
  Open(a);
  h.Feed("x");
  h.Answer(kCtrlY + a + kEnter);
  EXPECT_EQ(CreateNewFile(*h.ide), "");
  EXPECT_EQ(h.Prompts, (Lines{"a.qps is open in window 1."}));
  EXPECT_EQ(ScratchDir::Read(a), "a\n");
  EXPECT_EQ(h.W().Lines, Lines{"xa"});
}

}  // namespace
}  // namespace qide
