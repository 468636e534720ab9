// qplc's temporaries: a compile killed while it writes its module leaves a
// temporary beside it, which the next compile of that module removes; one
// that a live writer holds, or that belongs to another name, stays.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "support/temp_files.h"

namespace qide::testing {
namespace {

namespace fs = std::filesystem;

std::string QplcPath() {
  const char* dir = std::getenv("QIDE_BIN_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/qplc";
}

// The names in `dir` that start with `prefix`.
std::vector<std::string> NamesStarting(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) {
      names.push_back(name);
    }
  }
  return names;
}

pid_t StartQplc(const std::string& dir, const std::string& source) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) {
      _exit(126);
    }
    const std::string program = QplcPath();
    execl(program.c_str(), program.c_str(), source.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Runs qplc on `source` in `dir`: its wait status.
int RunQplc(const std::string& dir, const std::string& source) {
  int status = 0;
  waitpid(StartQplc(dir, source), &status, 0);
  return status;
}

bool Succeeded(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

constexpr const char* kProgram =
    "var s: string;\nbegin\n  s := 'a module of some bytes';\n  writeln(s);\nend.\n";

// Compiles killed with SIGKILL the moment their temporary shows (the
// directory watched in a loop bounded by the compile's end): whatever they
// left, the next compile of the module removes, and the module is whole.
TEST(QplcTemporaries, KilledCompilesLeaveNothingAfterTheNext) {
  ScratchDir dir;
  std::string source = "var s: string;\nbegin\n";
  for (int i = 0; i < 3000; ++i) {
    source += "  s := 'line " + std::to_string(i) + "';\n";
  }
  dir.Write("m.qps", source + "end.\n");
  for (int run = 0; run < 30; ++run) {
    const pid_t pid = StartQplc(dir.Path(), "m.qps");
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (!NamesStarting(dir.Path(), ".m.qpx.").empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
    }
  }
  fs::remove(dir.File("m.qpx"));
  ASSERT_TRUE(Succeeded(RunQplc(dir.Path(), "m.qps")));
  EXPECT_TRUE(NamesStarting(dir.Path(), ".m.qpx.").empty());
  EXPECT_EQ(ScratchDir::Read(dir.File("m.qpx")).substr(0, 13), "[QPX 11247C]\x1a");
}

// What is not a killed compile's stays: a temporary a live writer holds
// (locked), another module's, and one that is no regular file.
TEST(QplcTemporaries, OnlyWhatAKilledCompileLeftIsRemoved) {
  ScratchDir dir;
  dir.Write("m.qps", kProgram);
  dir.Write(".other.qpx.qplc-abcdef", "x");
  fs::create_directory(dir.File(".m.qpx.qplc-folder"));
  std::string held;
  const int held_fd = CreateLockedTemp(dir.File("m.qpx"), ".qplc-", held);
  ASSERT_GE(held_fd, 0);
  ASSERT_TRUE(Succeeded(RunQplc(dir.Path(), "m.qps")));
  EXPECT_TRUE(fs::exists(dir.File("m.qpx")));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(dir.File(".other.qpx.qplc-abcdef")));
  EXPECT_TRUE(fs::is_directory(dir.File(".m.qpx.qplc-folder")));
  close(held_fd);
}

// A writer killed with SIGKILL while it holds a temporary: its lock goes
// with it, and the next compile removes what it left.
TEST(QplcTemporaries, TheTemporaryOfAWriterKilledWithSigkillIsRemoved) {
  ScratchDir dir;
  dir.Write("m.qps", kProgram);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(ready[0]);
    std::string temp;
    const int fd = CreateLockedTemp(dir.File("m.qpx"), ".qplc-", temp);
    const char done = fd >= 0 ? 'y' : 'n';
    if (write(ready[1], &done, 1) != 1) {
      _exit(1);
    }
    for (;;) {
      pause();
    }
  }
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);  // the temporary is there
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
  ASSERT_EQ(NamesStarting(dir.Path(), ".m.qpx.qplc-").size(), 1u);
  kill(writer, SIGKILL);
  int killed = 0;
  waitpid(writer, &killed, 0);
  ASSERT_TRUE(WIFSIGNALED(killed));

  ASSERT_TRUE(Succeeded(RunQplc(dir.Path(), "m.qps")));
  EXPECT_TRUE(NamesStarting(dir.Path(), ".m.qpx.").empty());
  EXPECT_TRUE(fs::exists(dir.File("m.qpx")));
}

// A new module gets a new file's mode, not the temporary's own 0600.
TEST(QplcTemporaries, ANewModuleHasANewFilesMode) {
  ScratchDir dir;
  dir.Write("m.qps", kProgram);
  const mode_t mask = umask(022);
  const int status = RunQplc(dir.Path(), "m.qps");
  umask(mask);
  ASSERT_TRUE(Succeeded(status)) << status;
  EXPECT_EQ(fs::status(dir.File("m.qpx")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace
}  // namespace qide::testing
