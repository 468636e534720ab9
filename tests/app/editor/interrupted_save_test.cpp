// A save in place of a file with several names, killed while it writes:
// the file is left part new, part old, and the texts it had and was to
// have lie beside it until a save completes. Each kill is a real SIGKILL
// of a child process that is held inside the write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/editor/file_save.h"
#include "app/editor/interrupted_save.h"
#include "app/editor/killed_save.h"
#include "app/editor/ordinary_user.h"
#include "app/window_files.h"
#include "support/files.h"
#include "support/scratch_dir.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;
using qide::testing::ScratchDir;

// Texts of several write batches, so that a save held after the first is
// part-way.
std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}
const Lines kOldLines(3000, std::string(99, 'o'));
const Lines kNewLines(3000, std::string(99, 'n'));
const std::string kOldText = Joined(kOldLines);
const std::string kNewText = Joined(kNewLines);

class KilledSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = dir.Write("big.qps", kOldText);
    other_name = dir.File("big2.qps");
    ASSERT_EQ(link(file.c_str(), other_name.c_str()), 0);
  }
  void KillTheSave() {
    ASSERT_TRUE(KillSaveMidWrite(file, kNewLines));
    const std::string mixed = ScratchDir::Read(file);
    ASSERT_NE(mixed, kOldText);
    ASSERT_NE(mixed, kNewText);
  }
  ScratchDir dir;
  std::string file;
  std::string other_name;
};

TEST_F(KilledSaveTest, BothTextsAreLeftWholeForEveryNameOfTheFile) {
  KillTheSave();
  for (const std::string& name : {file, other_name, std::string("./") + "big2.qps"}) {
    SCOPED_TRACE(name);
    const std::string cwd = CurrentDirectory();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    const TInterruptedSave found = FindInterruptedSave(name);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    ASSERT_FALSE(found.OldText.empty());
    EXPECT_EQ(ScratchDir::Read(found.OldText), kOldText);
    ASSERT_FALSE(found.NewText.empty());
    EXPECT_EQ(ScratchDir::Read(found.NewText), kNewText);
  }
  // Never for another file, even one of the same directory.
  EXPECT_TRUE(FindInterruptedSave(dir.Write("small.qps", "x\n")).OldText.empty());
  EXPECT_TRUE(FindInterruptedSave(dir.File("missing.qps")).OldText.empty());
}

TEST_F(KilledSaveTest, ASaveStillRunningIsNoInterruptedOne) {
  bool seen_while_running = true;
  ASSERT_TRUE(KillSaveMidWrite(file, kNewLines,
                               [&] { seen_while_running = !FindInterruptedSave(file).OldText.empty(); }));
  EXPECT_FALSE(seen_while_running);
  EXPECT_FALSE(FindInterruptedSave(file).OldText.empty());
}

TEST_F(KilledSaveTest, TheCopiesGoOnlyOnceASaveOfTheFileHasCompleted) {
  KillTheSave();
  const Lines copies = ScratchDir::Names(dir.Path());
  ASSERT_EQ(copies.size(), 4u);  // the two names and the two texts
  // A save that fails, and a completed save of another file, keep them.
  const std::string outcome = WithFileSizeLimit(rlim_t{64} * 1024, [&] {
    std::string reason;
    return SaveTextFile(file, {"too little room"}, reason) ? std::string("saved") : reason;
  });
  EXPECT_EQ(outcome, "File too large");
  std::string reason;
  ASSERT_TRUE(SaveTextFile(dir.File("another.qps"), {"x"}, reason)) << reason;
  EXPECT_FALSE(FindInterruptedSave(file).OldText.empty());
  // A completed save under either name removes them.
  ASSERT_TRUE(SaveTextFile(other_name, {"whole"}, reason)) << reason;
  EXPECT_EQ(ScratchDir::Read(file), "whole\n");
  EXPECT_EQ(ScratchDir::Names(dir.Path()), (Lines{"another.qps", "big.qps", "big2.qps"}));
}

TEST_F(KilledSaveTest, ACompletedSaveInPlaceLeavesNothingBeside) {
  std::string reason;
  ASSERT_TRUE(SaveTextFile(file, kNewLines, reason)) << reason;
  EXPECT_EQ(ScratchDir::Read(other_name), kNewText);
  EXPECT_EQ(ScratchDir::Names(dir.Path()), (Lines{"big.qps", "big2.qps"}));
}

// ---- the next open ----

class KilledSaveOpenTest : public KilledSaveTest {
 protected:
  EditorHarness h{80, 25};
};

TEST_F(KilledSaveOpenTest, TheOpenSaysSoAndOffersTheTextBeingSaved) {
  KillTheSave();
  h.Answer("y");
  OpenWindow(*h.ide, other_name);
  ASSERT_EQ(h.ide->WindowCount, 1);
  EXPECT_EQ(h.W().Lines, kNewLines);
  EXPECT_TRUE(h.W().Modified);
  ASSERT_TRUE(SaveWindow(*h.ide, 1, false, false));
  EXPECT_EQ(ScratchDir::Read(file), kNewText);
  EXPECT_EQ(ScratchDir::Names(dir.Path()), (Lines{"big.qps", "big2.qps"}));
}

TEST_F(KilledSaveOpenTest, NoThenYesOpensTheTextFromBefore) {
  KillTheSave();
  h.Answer("ny");
  OpenWindow(*h.ide, file);
  EXPECT_EQ(h.W().Lines, kOldLines);
  EXPECT_TRUE(h.W().Modified);
}

TEST_F(KilledSaveOpenTest, NoToBothShowsTheFileAsItIsAndAsksAgainNextTime) {
  KillTheSave();
  const std::string mixed = ScratchDir::Read(file);
  h.EndInput();
  OpenWindow(*h.ide, file);
  EXPECT_EQ(h.Prompts, (Lines{"A save of big.qps was interrupted.  Open the text being saved?",
                              "A save of big.qps was interrupted.  Open the text from before it?"}));
  EXPECT_FALSE(h.W().Modified);
  EXPECT_EQ(Joined(h.W().Lines), mixed);
  CloseWindow(*h.ide);
  h.Prompts.clear();
  OpenWindow(*h.ide, file);
  EXPECT_EQ(h.Prompts.size(), 2u);
}

TEST_F(KilledSaveOpenTest, WithoutTheNewTextOnlyTheOldOneIsOffered) {
  KillTheSave();
  std::filesystem::remove(FindInterruptedSave(file).NewText);
  h.EndInput();
  OpenWindow(*h.ide, file);
  EXPECT_EQ(h.Prompts, Lines{"A save of big.qps was interrupted.  Open the text from before it?"});
}

}  // namespace
}  // namespace qide
