// What a save does on a machine shared with other users and other programs:
// read-only files, hard links, links planted by someone else, the temporary
// files of saves that were killed, and recovery copies on a full disk. The
// ordinary user's cases run in a child process that has given up root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/file_save.h"
#include "app/editor/ordinary_user.h"
#include "app/editor/recovery_copies.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace qide {
namespace {

using Lines = std::vector<std::string>;
using qide::test::AsOrdinaryUser;
using qide::test::GiveToOrdinaryUser;
using qide::test::RunningAsRoot;
using qide::test::SetModifiedTime;
using qide::testing::ScratchDir;

// Saves files in a scratch directory and then checks their bytes, modes, inodes and links, and
// which names are left beside them. Cases that need an ordinary user or a full disk save in a
// forked child, which hands its outcome back as a string; the checks on the files follow in the
// parent once the child has ended. Owners and modes are set before that child starts, while the
// test still has the right to set them. StatOf looks at a link itself and not at its target.
// Comparing the full list of names in a directory is what shows a leftover temporary file.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

// A directory in the scratch directory that the ordinary user can reach,
// theirs unless it is to stay root's.
std::string OrdinaryUserDir(const ScratchDir& dir, const std::string& name, mode_t mode = 0755,
                            bool root_owned = false) {
  std::string path = dir.File(name);
  std::filesystem::create_directory(path);
  // Reaching anything below the scratch directory takes search permission on it, which the child
  // has lost with root unless others are granted it.
  chmod(dir.Path().c_str(), 0755);
  if (!root_owned) {
    GiveToOrdinaryUser(path);
  }
  // The mode is set by a call of its own because the umask cuts what create_directory grants: with
  // 022, a wanted 0777 would come out as 0755, and the sticky bit of 01777 would be missing.
  chmod(path.c_str(), mode);
  return path;
}

// Saves with a file-size limit; the reason of the failure.
std::string SaveWithSizeLimit(const std::string& name, const Lines& lines, rlim_t limit) {
  // The limit holds in the child alone, so the test process can go on writing. A child that dies
  // gives "child failed", which matches neither "saved" nor the reason the callers expect.
  return qide::test::WithFileSizeLimit(limit, [&] {
    std::string reason;
    return SaveTextFile(name, lines, reason) ? std::string("saved") : reason;
  });
}

// With its line feeds this text takes 2000 * 101 = 202000 bytes, about three times the 65536 of
// kSizeLimit, so a write under the limit starts well and then fails.
const Lines kBigText(2000, std::string(100, 'n'));
constexpr rlim_t kSizeLimit = rlim_t{64} * 1024;

// ---- read-only files ----

TEST(ReadOnlyFile, AnOrdinaryUserIsRefusedAndTheFileStays) {
  ScratchDir dir;
  // The directory belongs to the user, so putting a new file in place of the old one would be
  // permitted there. The refusal has to come from the mode of the file itself.
  const std::string work = OrdinaryUserDir(dir, "work");
  const std::string ro = work + "/ro.qps";
  dir.Write("work/ro.qps", "the old text\n");
  // Under root the file was just created as root's. Given away, it is the user's own, and its
  // missing write bit is what stands against the save.
  GiveToOrdinaryUser(ro);
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);

  // The reason of the first save comes back when that save was refused and the one under another
  // name worked; the other outcomes return other words, so one comparison covers both saves.
  const std::string outcome = AsOrdinaryUser([&] {
    std::string reason;
    if (SaveTextFile(ro, {"new"}, reason)) {
      return std::string("saved");
    }
    std::string other_reason;
    // Another name in the same directory is the way out.
    if (!SaveTextFile(work + "/copy.qps", {"new"}, other_reason)) {
      return "save as failed: " + other_reason;
    }
    return reason;
  });
  EXPECT_EQ(outcome, "Permission denied");
  EXPECT_EQ(ScratchDir::Read(ro), "the old text\n");
  EXPECT_EQ(StatOf(ro).st_mode & 07777, 0444u);
  EXPECT_EQ(ScratchDir::Read(work + "/copy.qps"), "new\n");
  EXPECT_EQ(ScratchDir::Names(work), (Lines{"copy.qps", "ro.qps"}));
}

TEST(ReadOnlyFile, RootKeepsRootsRights) {
  if (!RunningAsRoot()) {
    GTEST_SKIP() << "only root may write a read-only file";
  }
  ScratchDir dir;
  const std::string ro = dir.Write("ro.qps", "old\n");
  ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
  std::string reason;
  ASSERT_TRUE(SaveTextFile(ro, {"root's"}, reason)) << reason;
  EXPECT_EQ(ScratchDir::Read(ro), "root's\n");
  // The save must leave the mode as it was, even though root was not held back by it.
  EXPECT_EQ(StatOf(ro).st_mode & 07777, 0444u);
}

// ---- hard links ----

TEST(HardLinkedFile, IsSavedInPlaceAndEveryNameSeesTheNewText) {
  ScratchDir dir;
  const std::string file = dir.Write("a.qps", "old\n");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(link(file.c_str(), dir.File("b.qps").c_str()), 0);
  // Renaming a new file over a.qps would give that name another inode and leave b.qps with the old
  // text. The inode noted here and the link count of 2 show that it was not done that way.
  const ino_t inode = StatOf(file).st_ino;
  std::string reason;
  ASSERT_TRUE(SaveTextFile(file, {"new", "text"}, reason)) << reason;
  EXPECT_EQ(ScratchDir::Read(file), "new\ntext\n");
  EXPECT_EQ(ScratchDir::Read(dir.File("b.qps")), "new\ntext\n");
  const struct stat st = StatOf(file);
  EXPECT_EQ(st.st_ino, inode);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Shorter text cuts the file; nothing is left beside it.
  ASSERT_TRUE(SaveTextFile(dir.File("b.qps"), {"x"}, reason)) << reason;
  // The save went through b.qps and is read through a.qps. Without the cut, the 2 new bytes would
  // lie over the first 2 of the old 9 and the file would read "x\nw\ntext\n".
  EXPECT_EQ(ScratchDir::Read(file), "x\n");
  EXPECT_EQ(ScratchDir::Names(dir.Path()), (Lines{"a.qps", "b.qps"}));
}

TEST(HardLinkedFile, AWriteThatFailsPartWayGivesTheOldTextBack) {
  ScratchDir dir;
  const std::string file = dir.Write("a.qps", "the old text\n");
  ASSERT_EQ(link(file.c_str(), dir.File("b.qps").c_str()), 0);
  // When a file is written in place, its old bytes may be gone by the time the write fails, so the
  // save has to put them back. That works under the same limit, as the old text has 13 bytes.
  EXPECT_EQ(SaveWithSizeLimit(file, kBigText, kSizeLimit), "File too large");
  EXPECT_EQ(ScratchDir::Read(file), "the old text\n");
  EXPECT_EQ(ScratchDir::Read(dir.File("b.qps")), "the old text\n");
  EXPECT_EQ(StatOf(file).st_nlink, 2u);
  EXPECT_EQ(ScratchDir::Names(dir.Path()), (Lines{"a.qps", "b.qps"}));
}

// ---- links planted in a shared directory ----

// A sticky, world-writable directory (as /tmp is), owned by root, where
// another user has planted links; the ordinary user saves through them.
TEST(PlantedLink, IsFollowedOnlyWhereTheProtectedLinksRuleWould) {
  if (!RunningAsRoot()) {
    GTEST_SKIP() << "links of other users are made by root";
  }
  ScratchDir dir;
  // Both world-writable directories stay root's, so that in the sticky one the directory's owner,
  // the user who saves and the one who planted the link are three different users.
  const std::string shared = OrdinaryUserDir(dir, "shared", 01777, true);
  const std::string open_dir = OrdinaryUserDir(dir, "open", 0777, true);
  const std::string victim = OrdinaryUserDir(dir, "victim", 0777);

  struct Case {
    const char* what;
    std::string link;    // the name saved
    std::string target;  // where the link points
    uid_t owner;         // of the link
    bool followed;
  };
  // In a sticky, world-writable directory a link is followed when it belongs to the user following
  // it or to the owner of the directory. This admits own.qps and root.qps and refuses new.qps. The
  // same foreign link in the open directory is followed, because the rule does not apply without
  // the sticky bit.
  const std::vector<Case> cases = {
      {"another user's link in a sticky directory", shared + "/new.qps", victim + "/evil1.qps",
       qide::test::kIntruder, false},
      {"the user's own link there", shared + "/own.qps", victim + "/own.qps", qide::test::kNobody, true},
      {"the directory owner's link there", shared + "/root.qps", victim + "/root.qps", 0, true},
      {"another user's link in a directory that is not sticky", open_dir + "/new.qps", victim + "/open.qps",
       qide::test::kIntruder, true},
      {"another user's link reached through the user's own", shared + "/hop.qps", victim + "/evil2.qps",
       qide::test::kIntruder, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(symlink(c.target.c_str(), c.link.c_str()), 0) << c.what;
    // lchown changes the link itself. chown would go through it to a target that does not exist
    // yet, and fail.
    ASSERT_EQ(lchown(c.link.c_str(), c.owner, c.owner), 0) << c.what;
  }
  // The last case: the user's own link leads to the planted one.
  const std::string planted = shared + "/planted.qps";
  // A rename keeps the owner, so planted.qps is still the intruder's. The chain is then hop.qps,
  // planted.qps, evil2.qps: the first link is allowed and the second is not, so checking the first
  // one alone would let the save through. This case must stay last in the table, as it is reached
  // by cases.back().
  ASSERT_EQ(rename(cases.back().link.c_str(), planted.c_str()), 0);
  ASSERT_EQ(symlink(planted.c_str(), cases.back().link.c_str()), 0);
  ASSERT_EQ(lchown(cases.back().link.c_str(), qide::test::kNobody, qide::test::kNobody), 0);

  for (const Case& c : cases) {
    const std::string reason = AsOrdinaryUser([&] {
      std::string why;
      return SaveTextFile(c.link, {"text"}, why) ? std::string("saved") : why;
    });
    EXPECT_EQ(reason, c.followed ? "saved" : std::string(kForeignLinkReason)) << c.what;
    // The targets do not exist beforehand, so a target that is there now was made by a save that
    // followed the link.
    EXPECT_EQ(std::filesystem::exists(c.target), c.followed) << c.what;
    // Followed or refused, the link must still be a link; a save that renamed its new file over
    // the name would have replaced it.
    EXPECT_TRUE(std::filesystem::is_symlink(c.link)) << c.what;
  }
}

// ---- temporary files of killed saves ----

// A process holding a temporary file's lock, as a save does while it
// writes; killed, it leaves the file as a killed save would.
class LockHolder {
 public:
  // Returns once the child has the lock or has failed. The child sends its byte after flock
  // succeeded, so with Locked() true a save started next is sure to meet the lock. The path must
  // not exist yet, because O_EXCL makes the open fail otherwise.
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) {
      std::abort();
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // Opened in the child, so the parent holds no descriptor of the file and the lock ends with
      // the child.
      const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
      if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) {
        _exit(1);
      }
      for (;;) {
        pause();
      }
    }
    // The parent's own write end must be closed before the read. Left open, it would keep the read
    // waiting for ever when the child exits without sending its byte; closed, the read returns 0
    // and locked_ stays false.
    close(ready[1]);
    char byte = 0;
    locked_ = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
  }
  ~LockHolder() { Kill(); }
  // A copy would hold the same process number and kill it a second time, when the number might
  // belong to another process.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Locked() const { return locked_; }
  void Kill() {
    // This covers a second call, as from the destructor after an explicit Kill, and a fork that
    // failed. In both pid_ is -1, and kill with -1 would signal every process the caller may
    // signal.
    if (pid_ <= 0) {
      return;
    }
    kill(pid_, SIGKILL);
    // The wait makes sure that the process has ended, and its lock with it, before the caller
    // saves again.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST(StaleTemporaryFiles, TheNextSaveRemovesThoseOfKilledSaves) {
  ScratchDir dir;
  const std::string file = dir.Write("big.qps", "old\n");
  // Of the files set out here this one alone must go: six characters after the dash, the name of
  // the file being saved, and no lock. The others differ from it in one point: the length of the
  // ending, the file they belong to, a lock still held or, under root, the owner.
  dir.Write(".big.qps.qide-Ab12Cd", "left by a killed save");
  dir.Write(".big.qps.qide-toolong7", "not a temporary file's name");
  dir.Write(".big.qps.qide-ab", "nor this");
  dir.Write(".other.qps.qide-Zz99Yy", "another file's");
  LockHolder running(dir.File(".big.qps.qide-RuN123"));
  ASSERT_TRUE(running.Locked());
  if (RunningAsRoot()) {
    dir.Write(".big.qps.qide-NoTmIn", "another user's");
    ASSERT_EQ(chown(dir.File(".big.qps.qide-NoTmIn").c_str(), qide::test::kNobody, qide::test::kNobody), 0);
  }
  std::string reason;
  ASSERT_TRUE(SaveTextFile(file, {"new"}, reason)) << reason;
  Lines expected = {".big.qps.qide-RuN123", ".big.qps.qide-ab", ".big.qps.qide-toolong7",
                    ".other.qps.qide-Zz99Yy", "big.qps"};
  if (RunningAsRoot()) {
    // The names are compared in byte order, where capitals come before small letters: NoTmIn,
    // RuN123, ab, toolong7. The extra name therefore goes to the front.
    expected.insert(expected.begin(), ".big.qps.qide-NoTmIn");
  }
  EXPECT_EQ(ScratchDir::Names(dir.Path()), expected);

  // Killed, the save that was running leaves its file; the next save of
  // the same file removes it.
  running.Kill();
  ASSERT_TRUE(SaveTextFile(file, {"newer"}, reason)) << reason;
  // The same name outlived the first save; what has changed since is that its lock is gone.
  EXPECT_FALSE(std::filesystem::exists(dir.File(".big.qps.qide-RuN123")));
  EXPECT_EQ(ScratchDir::Read(file), "newer\n");
}

TEST(StaleTemporaryFiles, AFailedSaveLeavesNoneOfItsOwn) {
  ScratchDir dir;
  const std::string file = dir.Write("keep.qps", "the old text\n");
  EXPECT_EQ(SaveWithSizeLimit(file, kBigText, kSizeLimit), "File too large");
  // A file that did not exist before must not come into being by a failed save, neither in part
  // nor empty.
  EXPECT_EQ(SaveWithSizeLimit(dir.File("new.qps"), kBigText, kSizeLimit), "File too large");
  EXPECT_EQ(ScratchDir::Read(file), "the old text\n");
  EXPECT_EQ(ScratchDir::Names(dir.Path()), Lines{"keep.qps"});
}

// ---- recovery copies ----

TEST(RecoveryCopyWriting, ACopyThatCannotBeWrittenWholeLeavesNothing) {
  ScratchDir dir;
  const std::string file = dir.Write("prog.qps", "saved\n");
  // The child answers "failed" when WriteRecoveryCopy returns false, which differs from the "child
  // failed" of a child that died, so a crash cannot pass for a refusal.
  EXPECT_EQ(qide::test::WithFileSizeLimit(kSizeLimit,
                                          [&] {
                                            std::string written;
                                            return WriteRecoveryCopy(file, kBigText, written) ? written
                                                                                              : "failed";
                                          }),
            "failed");
  EXPECT_EQ(ScratchDir::Names(dir.Path()), Lines{"prog.qps"});

  // With room, the copy is whole under its name and nothing else is left.
  std::string written;
  ASSERT_TRUE(WriteRecoveryCopy(file, kBigText, written));
  EXPECT_EQ(written, file + ".save");
  // Each of the 2000 lines has 100 letters and a line feed, 202000 bytes in all.
  EXPECT_EQ(ScratchDir::Read(written).size(), kBigText.size() * 101);
  EXPECT_EQ(ScratchDir::Names(dir.Path()), (Lines{"prog.qps", "prog.qps.save"}));
}

TEST(RecoveryCopyFinding, TheUsersOwnCopiesBesideTheFile) {
  ScratchDir dir;
  const std::string file = dir.Write("p.qps", "text\n");
  // The first three names are those of copies: .save alone or followed by a dot and a number. The
  // rest come close, with a letter or nothing after the dot, no dot before the number, a longer
  // ending or another file's name.
  for (const char* name : {"p.qps.save", "p.qps.save.1", "p.qps.save.12", "p.qps.save.x", "p.qps.save.",
                           "p.qps.saved", "q.qps.save", "p.qps.save1"}) {
    dir.Write(name, "copy\n");
  }
  // This directory and the link after it have a copy's name but are not regular files, so they
  // must not be offered.
  std::filesystem::create_directory(dir.File("p.qps.save.2"));
  ASSERT_EQ(symlink("p.qps.save", dir.File("p.qps.save.3").c_str()), 0);
  if (RunningAsRoot()) {
    dir.Write("p.qps.save.4", "another user's\n");
    ASSERT_EQ(chown(dir.File("p.qps.save.4").c_str(), qide::test::kNobody, qide::test::kNobody), 0);
  }
  Lines found;
  for (const TRecoveryCopy& copy : FindRecoveryCopies(file)) {
    found.push_back(copy.Name);
  }
  // Sorted here, so the test does not depend on the order in which the copies are found.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Lines{file + ".save", file + ".save.1", file + ".save.12"}));
}

TEST(RecoveryCopyFinding, TheNewestCopyNewerThanTheFile) {
  ScratchDir dir;
  const std::string file = dir.Write("p.qps", "text\n");
  // In the fifth case the copies of 50 and 10 seconds ago are both newer than the file of 100
  // seconds ago, and the later one, .save.1, is offered. With the file missing there is nothing to
  // compare with, and the newer of the two old copies wins.
  const struct {
    const char* what;
    long file_age;                // seconds from now; 1 means the file is missing
    std::vector<long> copy_ages;  // of p.qps.save, p.qps.save.1, ...
    std::string newer;            // the copy offered, "" for none
  } cases[] = {
      {"no copies", -100, {}, ""},
      {"one older copy", -100, {-200}, ""},
      {"a copy as old as the file", -100, {-100}, ""},
      {"one newer copy", -100, {-50}, ".save"},
      {"the newest of the newer copies", -100, {-50, -10, -200}, ".save.1"},
      {"the file is missing: every copy is newer", 1, {-300, -400}, ".save"},
  };
  for (const auto& c : cases) {
    // The cases share one directory, so it is emptied first; a copy left by the case before could
    // be the newest one here.
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directory(dir.Path());
    if (c.file_age <= 0) {
      dir.Write("p.qps", "text\n");
      SetModifiedTime(file, c.file_age);
    }
    for (size_t i = 0; i < c.copy_ages.size(); ++i) {
      // The first copy has no number and the count starts with the second: p.qps.save,
      // p.qps.save.1, p.qps.save.2.
      const std::string name = "p.qps.save" + (i == 0 ? std::string() : "." + std::to_string(i));
      SetModifiedTime(dir.Write(name, "copy\n"), c.copy_ages[i]);
    }
    EXPECT_EQ(NewestRecoveryCopyOf(file, ""), c.newer.empty() ? std::string() : file + c.newer) << c.what;
  }
}

TEST(RecoveryCopyRemoval, OnlyTheUsersOwnRegularFile) {
  ScratchDir dir;
  const std::string copy = dir.Write("p.qps.save", "copy\n");
  const std::string target = dir.Write("target", "kept\n");
  ASSERT_EQ(symlink(target.c_str(), dir.File("link.save").c_str()), 0);
  RemoveRecoveryCopy(dir.File("link.save"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.save")));
  EXPECT_EQ(ScratchDir::Read(target), "kept\n");
  // The same call does remove a regular file of the user's, so the link above was spared for being
  // a link.
  RemoveRecoveryCopy(copy);
  EXPECT_FALSE(std::filesystem::exists(copy));
}

}  // namespace
}  // namespace qide
