// Files as the real IDE meets them on a shared machine: what is not a
// regular file, the same file opened twice, names that do not exist yet,
// recovery copies, read-only files, unreadable files and links planted by
// another user (the last three as an ordinary user, through setpriv), and a
// full disk under a hang-up.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/session_fixture.h"
#include "support/scratch_dir.h"

namespace qide::e2e {
namespace {

using qide::testing::ScratchDir;

constexpr uid_t kNobody = 65534;
// Owner of the planted link. It must differ from kNobody, as which the IDE runs, or the link would
// count as the user's own.
constexpr uid_t kIntruder = 65533;

using FilesTest = SessionTest;

// The name a recovery copy of `path` gets in the start directory: its
// full path with "%" as "%25" and "/" as "%2F", then ".save".
std::string StartDirCopyName(const std::string& path) {
  std::string name;
  for (const char c : std::filesystem::weakly_canonical(path).string()) {
    name += c == '%' ? std::string("%25") : c == '/' ? std::string("%2F") : std::string(1, c);
  }
  return name + ".save";
}

// A start on `name` that has one recovery copy: the copy is counted and
// offered, its text (showing `shown`) taken, and the IDE left unsaved.
void TakeTheCopyAndQuit(const TmuxSession& s, const std::string& name, const std::string& shown) {
  ASSERT_TRUE(s.WaitForText("Recovery copies found for " + name + ": 1")) << s.Capture();
  s.Key("Enter", "is newer.  Open it instead?");
  s.Key("y", shown);
  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitForText("has been changed.  Save file?")) << s.Capture();
  s.SendKeys({"n"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// Sets a file's modification time `seconds` from now.
void SetAge(const std::string& path, int seconds) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

TEST_F(FilesTest, ALinkToADeviceGetsABoxAtOnceAndATerminationStillEnds) {
  // /dev/zero never comes to an end, so the IDE has to look at the type behind the link before
  // reading; a plain load would never finish and the box would not appear.
  ASSERT_EQ(symlink("/dev/zero", session.Path("z.qps").c_str()), 0);
  ASSERT_TRUE(session.Start(SessionOptions().Args({"z.qps"})));
  ASSERT_TRUE(session.WaitForText("Cannot open " + session.Path("z.qps") + ": Is a character device"))
      << session.Capture();
  // The box is still open here: the signal must end the IDE from inside a dialog too, with status
  // 128 + 15 = 143 and the terminal settings put back.
  ASSERT_TRUE(session.Signal(SIGTERM));
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(session.ReadFile("stty.after"), session.ReadFile("stty.before"));
}

TEST_F(FilesTest, ANamedPipeChosenInTheOpenDialogGetsABox) {
  // Opening a pipe for reading normally blocks until a writer comes, and none ever does here. An
  // IDE that simply opened it would hang instead of showing the box.
  ASSERT_EQ(mkfifo(session.Path("pipe.qps").c_str(), 0600), 0);
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  session.Key("F3", "pipe.qps");
  session.Key("Enter", "Cannot open " + session.Path("pipe.qps") + ": Is a named pipe");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForGone("Cannot open"));
  EXPECT_FALSE(Contains(session.Lines(), "[1]"));
  session.Quit();
}

TEST_F(FilesTest, OpeningAFileAlreadyOpenSwitchesToItsWindow) {
  session.WriteFile("a.qps", "first file\n");
  session.WriteFile("b.qps", "second file\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(session.WaitForText(session.Path("a.qps") + " [1]"));
  // The unsaved word marks the window: if choosing a.qps again read the file anew, "changed "
  // would be gone from the text.
  session.SendText("changed ");
  // F3 lists a.qps first: choosing it again keeps the one window.
  session.Key("F3", " Open a file ");
  session.Key("Enter", "changed first file");
  EXPECT_TRUE(Contains(session.Lines(), session.Path("a.qps") + " [1]"));
  session.Key("F3", " Open a file ");
  session.SendKeys({"Down"});
  session.Key("Enter", session.Path("b.qps") + " [2]");
  session.Key("F3", " Open a file ");
  // Back to number 1, not on to 3: the window is found again by its file even when another one is
  // in front.
  session.Key("Enter", session.Path("a.qps") + " [1]");
  EXPECT_TRUE(Contains(session.Lines(), "changed first file"));
  // Through the Windows menu: two windows, the third slot unassigned.
  session.Key("Escape", "File related options");
  session.Key("W", "Unassigned");
  EXPECT_TRUE(Contains(session.Lines(), session.Path("b.qps")));
  // The third slot must not hold a second window on a.qps, which is what opening the file three
  // times could have left.
  EXPECT_FALSE(Contains(session.Lines(), " 3 \u2502 " + session.Path("a.qps")));
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForGone("Unassigned"));
  // Only a.qps was changed, so one question is expected, and after the answer the IDE ends without
  // asking about b.qps.
  session.Key("M-x", session.Path("a.qps") + " has been changed.  Save file?");
  session.SendKeys({"n"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("a.qps"), "first file\n");
}

TEST_F(FilesTest, EveryFileNamedOnTheCommandLineOpens) {
  session.WriteFile("a.qps", "first file\n");
  session.WriteFile("c.qps", "second file\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps", "c"})));
  ASSERT_TRUE(session.WaitForText(session.Path("a.qps") + " [1]")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), "first file"));
  session.Key("M-2", session.Path("c.qps") + " [2]");
  EXPECT_TRUE(Contains(session.Lines(), "second file"));
  session.Quit();
}

TEST_F(FilesTest, ANameThatDoesNotExistOpensAnEmptyDocumentMadeOnTheFirstSave) {
  ASSERT_TRUE(session.Start(SessionOptions().Args({"fresh"})));
  ASSERT_TRUE(session.WaitForText(session.Path("fresh.qps") + " [1]")) << session.Capture();
  // Opening the name must not create anything: the file appears with F2, and then with a final
  // newline that was not typed.
  EXPECT_FALSE(session.FileExists("fresh.qps"));
  session.SendText("begin end.");
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("fresh.qps", "begin end.\n"));
  session.Quit();
}

TEST_F(FilesTest, ANewerRecoveryCopyIsOfferedAndGoesOnceSaved) {
  session.WriteFile("r.qps", "saved text\n");
  session.WriteFile("r.qps.save", "recovered text\n");
  // Both times are set, since two files written one after the other would be too close to compare.
  // At -100 and -50 seconds the copy is 50 seconds newer than the file, which is what gets it
  // offered.
  SetAge(session.Path("r.qps"), -100);
  SetAge(session.Path("r.qps.save"), -50);
  ASSERT_TRUE(session.Start(SessionOptions().Args({"r.qps"})));
  ASSERT_TRUE(session.WaitForText("Recovery copies found for r.qps: 1")) << session.Capture();
  session.Key("Enter", "Recovery copy r.qps.save is newer.  Open it instead?");
  session.Key("y", "recovered text");
  // Accepting the copy only fills the window; the file on the disk keeps its old text until F2.
  EXPECT_EQ(session.ReadFile("r.qps"), "saved text\n");
  session.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("r.qps", "recovered text\n"));
  // Polled rather than checked once, because the copy may be removed a moment after the new text
  // can be read from the file.
  ASSERT_TRUE(
      session.WaitFor([&](const std::vector<std::string>&) { return !session.FileExists("r.qps.save"); }));
  session.Quit();
}

// A small file system of its own that fills up: the recovery copy cannot
// be written beside the file, so nothing is left there and the whole copy
// goes to the start directory.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    std::filesystem::create_directory(path_);
    // Mounting needs privileges the test may not have. A failure is only remembered here, so that
    // the test can skip itself through Mounted().
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) {
      // A plain unmount fails while a process still uses the file system, for instance an IDE left
      // running by a failed assertion. MNT_DETACH takes it out of the tree at once and lets it go
      // when the last use ends.
      umount2(path_.c_str(), MNT_DETACH);
    }
  }
  // A copy would unmount the same path a second time in its destructor.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST_F(FilesTest, AHangUpOnAFullDiskLeavesNoTruncatedCopy) {
  SmallDisk disk(session.Path("disk"));
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no file system can be mounted here";
  }
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  }
  session.WriteFile("disk/big.qps", text);
  // The user's state directory, where the start directory is noted.
  const std::string state = "export XDG_STATE_HOME=" + session.Path("state");
  ASSERT_TRUE(session.Start(SessionOptions().Before(state).Args({"disk/big.qps"})));
  ASSERT_TRUE(session.WaitForText("disk/big.qps [1]")) << session.Capture();
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("xaaaa"));
  ASSERT_TRUE(session.Signal(SIGHUP));
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_EQ(ScratchDir::Names(session.Path("disk")), std::vector<std::string>{"big.qps"});
  EXPECT_EQ(session.ReadFile("disk/big.qps"), text);
  // In the start directory, named after the file's full path.
  EXPECT_FALSE(session.FileExists("big.qps.save"));
  const std::string copy = StartDirCopyName(session.Path("disk/big.qps"));
  EXPECT_EQ(session.ReadFile(copy), "x" + text);

  // Started there again: a file of the same name is not offered the copy...
  session.WriteFile("big.qps", "another program\n");
  TmuxSession same_name;
  ASSERT_TRUE(same_name.Start(SessionOptions().Before("cd " + session.Dir()).Args({"big.qps"})));
  ASSERT_TRUE(same_name.WaitForText("another program")) << same_name.Capture();
  EXPECT_FALSE(Contains(same_name.Lines(), "Recovery")) << same_name.Capture();
  same_name.Quit();
  // ...and its own file is, however it is named.
  TmuxSession own;
  ASSERT_TRUE(own.Start(SessionOptions().Before("cd " + session.Dir()).Args({"./disk/../disk/big.qps"})));
  TakeTheCopyAndQuit(own, "big.qps", "xaaaa");
}

// The same copy, found from another directory through the user's recovery
// index: the copy is offered wherever the IDE is started.
TEST_F(FilesTest, AStartDirectoryCopyIsOfferedWhereverTheIdeStarts) {
  std::filesystem::create_directory(session.Path("sub"));
  session.WriteFile("sub/prog.qps", "old\n");
  const std::string state = "export XDG_STATE_HOME=" + session.Path("state") + "; ";
  ASSERT_TRUE(session.Start(SessionOptions().Before(state + "true").Args({"sub/prog.qps"})));
  ASSERT_TRUE(session.WaitForText("old")) << session.Capture();
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("xold"));
  // The file's directory cannot take the copy: it is gone.
  std::filesystem::rename(session.Path("sub"), session.Path("away"));
  ASSERT_TRUE(session.Signal(SIGHUP));
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_EQ(session.ReadFile(StartDirCopyName(session.Path("sub/prog.qps"))), "xold\n");
  std::filesystem::rename(session.Path("away"), session.Path("sub"));
  SetAge(session.Path("sub/prog.qps"), -100);

  std::filesystem::create_directory(session.Path("elsewhere"));
  TmuxSession elsewhere;
  ASSERT_TRUE(elsewhere.Start(SessionOptions()
                                  .Before(state + "cd " + session.Path("elsewhere"))
                                  .Args({session.Path("sub/prog.qps")})));
  TakeTheCopyAndQuit(elsewhere, "prog.qps", "xold");
}

// A file with a second name is saved in place; kill -9 as soon as the file
// starts changing (the first write shows as an inotify event). Wherever the
// kill lands, the file is never left mixed without a word: the next start
// on either name says the save was interrupted and offers the text being
// saved, which then saves whole, and nothing is left beside the file.
TEST_F(FilesTest, AKilledSaveInPlaceIsToldAndOfferedAtTheNextStart) {
  std::string old_text;
  for (int i = 0; i < 9000; ++i) {
    old_text += std::string(250, static_cast<char>('a' + i % 26)) + "\n";
  }
  session.WriteFile("big.qps", old_text);
  ASSERT_EQ(link(session.Path("big.qps").c_str(), session.Path("big2.qps").c_str()), 0);
  ASSERT_TRUE(session.Start(SessionOptions().Args({"big.qps"})));
  ASSERT_TRUE(session.WaitForText("big.qps [1]")) << session.Capture();
  session.SendText("A");
  ASSERT_TRUE(session.WaitForText("Aaaaa"));
  const pid_t qide = session.QidePid();
  ASSERT_GT(qide, 0);
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, session.Path("big.qps").c_str(), IN_MODIFY), 0);
  session.SendKeys({"F2"});
  pollfd changed{watch, POLLIN, 0};
  const bool seen = poll(&changed, 1, 20000) == 1;
  kill(qide, SIGKILL);
  close(watch);
  ASSERT_TRUE(seen) << "the file never changed";
  EXPECT_EQ(session.WaitForExit(), 128 + SIGKILL);

  const std::string new_text = "A" + old_text;
  const std::string left = session.ReadFile("big.qps");
  const bool copies_left = ScratchDir::Names(session.Dir()).size() > 2 + 4;  // the names, the run files
  if (!copies_left) {
    EXPECT_EQ(left, new_text);  // killed after the save had completed
    return;
  }
  TmuxSession next;
  ASSERT_TRUE(next.Start(SessionOptions().Before("cd " + session.Dir()).Args({"big2.qps"})));
  ASSERT_TRUE(next.WaitForText("A save of big2.qps was interrupted.  Open the text being saved?"))
      << next.Capture();
  next.Key("y", "Aaaaa");
  next.SendKeys({"F2"});
  ASSERT_TRUE(session.WaitForFile("big.qps", new_text)) << next.Capture();
  next.Quit();
  for (const std::string& name : ScratchDir::Names(session.Dir())) {
    EXPECT_EQ(name.find(".qide-"), std::string::npos) << name;
  }
}

// ---- as an ordinary user ----

class OrdinaryUserTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    if (geteuid() != 0) {
      GTEST_SKIP() << "the ordinary user is set up by root";
    }
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "setpriv is missing";
    }
    ASSERT_EQ(chmod(session.Dir().c_str(), 0777), 0);
  }
  static SessionOptions AsNobody(std::vector<std::string> args) {
    return SessionOptions()
        .Wrapper({"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                  "--clear-groups"})
        .Args(std::move(args));
  }
  bool Start(std::vector<std::string> args) { return session.Start(AsNobody(std::move(args))); }
  // A file of the ordinary user's.
  void WriteOwn(const std::string& name, const std::string& content, mode_t mode) {
    session.WriteFile(name, content);
    ASSERT_EQ(chown(session.Path(name).c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(session.Path(name).c_str(), mode), 0);
  }
};

TEST_F(OrdinaryUserTest, AReadOnlyFileIsNotSavedButSaveAsWorks) {
  // Mode 0444 stops even the owner from writing, but not root, for whom the save would succeed;
  // hence the ordinary user.
  WriteOwn("ro.qps", "old\n", 0444);
  ASSERT_TRUE(Start({"ro.qps"}));
  ASSERT_TRUE(session.WaitForText(session.Path("ro.qps") + " [1]")) << session.Capture();
  session.SendText("X");
  session.Key("F2", "Cannot save " + session.Path("ro.qps") + ": Permission denied");
  session.Key("Enter", "Xold");
  EXPECT_EQ(session.ReadFile("ro.qps"), "old\n");
  // Still changed: quitting asks, and the name prompt saves elsewhere.
  session.SendKeys({"M-x"});
  session.Key("y", "File Name:");
  // The prompt comes filled with the current name. C-y clears it, or the new path would be added
  // to ro.qps.
  session.SendKeys({"C-y"});
  session.SendText(session.Path("mine.qps"));
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
  EXPECT_EQ(session.ReadFile("mine.qps"), "Xold\n");
  EXPECT_EQ(session.ReadFile("ro.qps"), "old\n");
}

// The file's own directory is read-only to the user: a hang-up puts the
// copy in the start directory, and a later start there offers it for that
// file.
TEST_F(OrdinaryUserTest, AHangUpBesideAReadOnlyDirectoryKeepsTheCopyForItsFile) {
  std::filesystem::create_directory(session.Path("ro"));  // root's, 0755
  WriteOwn("ro/prog.qps", "old\n", 0644);
  ASSERT_TRUE(Start({"ro/prog.qps"}));
  ASSERT_TRUE(session.WaitForText("old")) << session.Capture();
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("xold"));
  ASSERT_TRUE(session.Signal(SIGHUP));
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  EXPECT_EQ(ScratchDir::Names(session.Path("ro")), std::vector<std::string>{"prog.qps"});
  EXPECT_EQ(session.ReadFile(StartDirCopyName(session.Path("ro/prog.qps"))), "xold\n");

  TmuxSession again;
  SessionOptions options = AsNobody({"ro/prog.qps"});
  ASSERT_TRUE(again.Start(options.Before("cd " + session.Dir())));
  TakeTheCopyAndQuit(again, "prog.qps", "xold");
}

TEST_F(OrdinaryUserTest, AFileThatCannotBeReadIsReported) {
  // Written by the test as root and not handed over with WriteOwn, so mode 0600 shuts the IDE's
  // user out.
  session.WriteFile("secret.qps", "root's\n");
  ASSERT_EQ(chmod(session.Path("secret.qps").c_str(), 0600), 0);
  ASSERT_TRUE(Start({"secret.qps"}));
  ASSERT_TRUE(session.WaitForText("Cannot open " + session.Path("secret.qps") + ": Permission denied"))
      << session.Capture();
  session.Key("Enter", "ESC/Menu");
  EXPECT_FALSE(Contains(session.Lines(), "[1]"));
  session.Quit();
}

// Another user has planted a link in a sticky, world-writable directory:
// Save As and File/New ask, as for a file, and then refuse to follow it.
TEST_F(OrdinaryUserTest, ALinkPlantedByAnotherUserIsNeverWrittenThrough) {
  ASSERT_EQ(chmod(session.Dir().c_str(), 01777), 0);
  std::filesystem::create_directory(session.Path("victim"));
  // Open to everybody, so that writing through the link would succeed. Only then does the absence
  // of evil.qps at the end prove that the IDE did not follow it.
  ASSERT_EQ(chmod(session.Path("victim").c_str(), 0777), 0);
  // The target does not exist: a check that follows links would find new.qps free and ask nothing.
  // The overwrite question shows that the link itself is noticed.
  ASSERT_EQ(symlink("victim/evil.qps", session.Path("new.qps").c_str()), 0);
  // lchown changes the link itself; chown would follow it and fail on the missing target.
  ASSERT_EQ(lchown(session.Path("new.qps").c_str(), kIntruder, kIntruder), 0);
  WriteOwn("a.qps", "mine\n", 0644);
  ASSERT_TRUE(Start({"a.qps"}));
  ASSERT_TRUE(session.WaitForText(session.Path("a.qps") + " [1]")) << session.Capture();

  session.Key("Escape", "File related options");
  session.Key("F", "Create a new file");
  session.Key("A", "File Name:");
  session.SendKeys({"C-y"});
  session.SendText("new.qps");
  session.Key("Enter", "new.qps already exists.  Overwrite?");
  session.Key("y", "Cannot save new.qps: Another user's link in a shared directory");
  session.Key("Enter", "mine");

  session.Key("Escape", "File related options");
  session.Key("F", "Create a new file");
  session.Key("N", "File Name:");
  // Enter alone is enough, since File/New offers new.qps as its default name and so runs into the
  // same link.
  session.Key("Enter", "new.qps exists.  Overwrite?");
  session.Key("y", "new.qps could not be created.");
  session.Key("Enter", session.Path("a.qps") + " [1]");

  EXPECT_FALSE(std::filesystem::exists(session.Path("victim/evil.qps")));
  // The link must also still be a link: neither yes may have replaced it with a file of the
  // user's.
  EXPECT_TRUE(std::filesystem::is_symlink(session.Path("new.qps")));
  session.Quit();
}

}  // namespace
}  // namespace qide::e2e
