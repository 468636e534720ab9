// Files as the real IDE meets them on a shared machine: what is not a
// regular file, the same file opened twice, names that do not exist yet,
// recovery copies, read-only files, unreadable files and links planted by
// another user (the last three as an ordinary user, through setpriv), and a
// full disk under a hang-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace qide::e2e {
namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kIntruder = 65533;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) {
      GTEST_SKIP() << "tmux or the qide binary is missing";
    }
    // The IDE names files by the directory it started in, links resolved.
    dir = std::filesystem::canonical(session.Dir()).string();
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  void Key(const std::string& key, const std::string& then) {
    session.SendKeys({key});
    ASSERT_TRUE(session.WaitForText(then)) << key << " did not show " << then << "\n" << session.Capture();
  }
  bool WaitForFile(const std::string& name, const std::string& bytes) {
    return session.WaitFor([&](const std::vector<std::string>&) { return session.ReadFile(name) == bytes; });
  }
  bool Gone(const std::string& text) {
    return session.WaitFor([&](const std::vector<std::string>& l) { return !Contains(l, text); });
  }
  void Quit() {
    session.SendKeys({"M-x"});
    EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
  }

  TmuxSession session;
  std::string dir;
};

// Sets a file's modification time `seconds` from now.
void SetAge(const std::string& path, int seconds) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

TEST_F(FilesTest, ALinkToADeviceGetsABoxAtOnceAndATerminationStillEnds) {
  ASSERT_EQ(symlink("/dev/zero", Path("z.qps").c_str()), 0);
  ASSERT_TRUE(session.Start(SessionOptions().Args({"z.qps"})));
  ASSERT_TRUE(session.WaitForText("Cannot open " + Path("z.qps") + ": Is a character device"))
      << session.Capture();
  const int pid = session.QidePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
  EXPECT_EQ(session.ReadFile("stty.after"), session.ReadFile("stty.before"));
}

TEST_F(FilesTest, ANamedPipeChosenInTheOpenDialogGetsABox) {
  ASSERT_EQ(mkfifo(Path("pipe.qps").c_str(), 0600), 0);
  ASSERT_TRUE(session.Start());
  ASSERT_TRUE(session.WaitForText("ESC/Menu"));
  Key("F3", "pipe.qps");
  Key("Enter", "Cannot open " + Path("pipe.qps") + ": Is a named pipe");
  session.SendKeys({"Enter"});
  ASSERT_TRUE(Gone("Cannot open"));
  EXPECT_FALSE(Contains(session.Lines(), "[1]"));
  Quit();
}

TEST_F(FilesTest, OpeningAFileAlreadyOpenSwitchesToItsWindow) {
  session.WriteFile("a.qps", "first file\n");
  session.WriteFile("b.qps", "second file\n");
  ASSERT_TRUE(session.Start(SessionOptions().Args({"a.qps"})));
  ASSERT_TRUE(session.WaitForText(Path("a.qps") + " [1]"));
  session.SendText("changed ");
  // F3 lists a.qps first: choosing it again keeps the one window.
  Key("F3", " Open a file ");
  Key("Enter", "changed first file");
  EXPECT_TRUE(Contains(session.Lines(), Path("a.qps") + " [1]"));
  Key("F3", " Open a file ");
  session.SendKeys({"Down"});
  Key("Enter", Path("b.qps") + " [2]");
  Key("F3", " Open a file ");
  Key("Enter", Path("a.qps") + " [1]");
  EXPECT_TRUE(Contains(session.Lines(), "changed first file"));
  // Through the Windows menu: two windows, the third slot unassigned.
  Key("Escape", "File related options");
  Key("W", "Unassigned");
  EXPECT_TRUE(Contains(session.Lines(), Path("b.qps")));
  EXPECT_FALSE(Contains(session.Lines(), " 3 \u2502 " + Path("a.qps")));
  session.SendKeys({"Escape"});
  ASSERT_TRUE(Gone("Unassigned"));
  Key("M-x", Path("a.qps") + " has been changed.  Save file?");
  session.SendKeys({"n"});
  EXPECT_EQ(session.WaitForExit(), 0);
  EXPECT_EQ(session.ReadFile("a.qps"), "first file\n");
}

TEST_F(FilesTest, ANameThatDoesNotExistOpensAnEmptyDocumentMadeOnTheFirstSave) {
  ASSERT_TRUE(session.Start(SessionOptions().Args({"fresh"})));
  ASSERT_TRUE(session.WaitForText(Path("fresh.qps") + " [1]")) << session.Capture();
  EXPECT_FALSE(session.FileExists("fresh.qps"));
  session.SendText("begin end.");
  session.SendKeys({"F2"});
  ASSERT_TRUE(WaitForFile("fresh.qps", "begin end.\n"));
  Quit();
}

TEST_F(FilesTest, ANewerRecoveryCopyIsOfferedAndGoesOnceSaved) {
  session.WriteFile("r.qps", "saved text\n");
  session.WriteFile("r.qps.save", "recovered text\n");
  SetAge(Path("r.qps"), -100);
  SetAge(Path("r.qps.save"), -50);
  ASSERT_TRUE(session.Start(SessionOptions().Args({"r.qps"})));
  ASSERT_TRUE(session.WaitForText("Recovery copies found for r.qps: 1")) << session.Capture();
  Key("Enter", "Recovery copy r.qps.save is newer.  Open it instead?");
  Key("y", "recovered text");
  EXPECT_EQ(session.ReadFile("r.qps"), "saved text\n");
  session.SendKeys({"F2"});
  ASSERT_TRUE(WaitForFile("r.qps", "recovered text\n"));
  ASSERT_TRUE(
      session.WaitFor([&](const std::vector<std::string>&) { return !session.FileExists("r.qps.save"); }));
  Quit();
}

// A small file system of its own that fills up: the recovery copy cannot
// be written beside the file, so nothing is left there and the whole copy
// goes to the start directory.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string& path) : path_(path) {
    std::filesystem::create_directory(path_);
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) {
      umount2(path_.c_str(), MNT_DETACH);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST_F(FilesTest, AHangUpOnAFullDiskLeavesNoTruncatedCopy) {
  SmallDisk disk(Path("disk"));
  if (!disk.Mounted()) {
    GTEST_SKIP() << "no file system can be mounted here";
  }
  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  }
  session.WriteFile("disk/big.qps", text);
  ASSERT_TRUE(session.Start(SessionOptions().Args({"disk/big.qps"})));
  ASSERT_TRUE(session.WaitForText("disk/big.qps [1]")) << session.Capture();
  session.SendText("x");
  ASSERT_TRUE(session.WaitForText("xaaaa"));
  const int pid = session.QidePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGHUP), 0);
  EXPECT_EQ(session.WaitForExit(), 128 + SIGHUP);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path("disk"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"big.qps"});
  EXPECT_EQ(session.ReadFile("disk/big.qps"), text);
  EXPECT_EQ(session.ReadFile("big.qps.save"), "x" + text);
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
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  }
  bool Start(std::vector<std::string> args) {
    return session.Start(SessionOptions()
                             .Wrapper({"setpriv", "--reuid=" + std::to_string(kNobody),
                                       "--regid=" + std::to_string(kNobody), "--clear-groups"})
                             .Args(std::move(args)));
  }
  // A file of the ordinary user's.
  void WriteOwn(const std::string& name, const std::string& content, mode_t mode) {
    session.WriteFile(name, content);
    ASSERT_EQ(chown(Path(name).c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(Path(name).c_str(), mode), 0);
  }
};

TEST_F(OrdinaryUserTest, AReadOnlyFileIsNotSavedButSaveAsWorks) {
  WriteOwn("ro.qps", "old\n", 0444);
  ASSERT_TRUE(Start({"ro.qps"}));
  ASSERT_TRUE(session.WaitForText(Path("ro.qps") + " [1]")) << session.Capture();
  session.SendText("X");
  Key("F2", "Cannot save " + Path("ro.qps") + ": Permission denied");
  Key("Enter", "Xold");
  EXPECT_EQ(session.ReadFile("ro.qps"), "old\n");
  // Still changed: quitting asks, and the name prompt saves elsewhere.
  session.SendKeys({"M-x"});
  Key("y", "File Name:");
  session.SendKeys({"C-y"});
  session.SendText(Path("mine.qps"));
  session.SendKeys({"Enter"});
  EXPECT_EQ(session.WaitForExit(), 0) << session.Capture();
  EXPECT_EQ(session.ReadFile("mine.qps"), "Xold\n");
  EXPECT_EQ(session.ReadFile("ro.qps"), "old\n");
}

TEST_F(OrdinaryUserTest, AFileThatCannotBeReadIsReported) {
  session.WriteFile("secret.qps", "root's\n");
  ASSERT_EQ(chmod(Path("secret.qps").c_str(), 0600), 0);
  ASSERT_TRUE(Start({"secret.qps"}));
  ASSERT_TRUE(session.WaitForText("Cannot open " + Path("secret.qps") + ": Permission denied"))
      << session.Capture();
  Key("Enter", "ESC/Menu");
  EXPECT_FALSE(Contains(session.Lines(), "[1]"));
  Quit();
}

// Another user has planted a link in a sticky, world-writable directory:
// Save As and File/New ask, as for a file, and then refuse to follow it.
TEST_F(OrdinaryUserTest, ALinkPlantedByAnotherUserIsNeverWrittenThrough) {
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  std::filesystem::create_directory(Path("victim"));
  ASSERT_EQ(chmod(Path("victim").c_str(), 0777), 0);
  ASSERT_EQ(symlink("victim/evil.qps", Path("new.qps").c_str()), 0);
  ASSERT_EQ(lchown(Path("new.qps").c_str(), kIntruder, kIntruder), 0);
  WriteOwn("a.qps", "mine\n", 0644);
  ASSERT_TRUE(Start({"a.qps"}));
  ASSERT_TRUE(session.WaitForText(Path("a.qps") + " [1]")) << session.Capture();

  Key("Escape", "File related options");
  Key("F", "Create a new file");
  Key("A", "File Name:");
  session.SendKeys({"C-y"});
  session.SendText("new.qps");
  Key("Enter", "new.qps already exists.  Overwrite?");
  Key("y", "Cannot save new.qps: Another user's link in a shared directory");
  Key("Enter", "mine");

  Key("Escape", "File related options");
  Key("F", "Create a new file");
  Key("N", "File Name:");
  Key("Enter", "new.qps exists.  Overwrite?");
  Key("y", "new.qps could not be created.");
  Key("Enter", Path("a.qps") + " [1]");

  EXPECT_FALSE(std::filesystem::exists(Path("victim/evil.qps")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("new.qps")));
  Quit();
}

}  // namespace
}  // namespace qide::e2e
