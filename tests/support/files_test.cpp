/*
 * Exercises the retrying file operations and the path helpers against real files in a temporary
 * directory. In the retry cases a recorder replaces the sleep function, so nothing waits and the
 * number of pauses shows how many attempts were refused. The file calls return a bool and leave
 * the reason in the global LastIoError, which a test must read before the next file call
 * overwrites it. Most path cases compare returned strings; the last ones change the working
 * directory of the whole process and therefore have to restore it.
 */
#include "support/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace qide {
namespace {

using namespace std::string_literals;
using testing::BusyExecutable;
using testing::ScratchDir;

// Records every pause instead of waiting.
struct PauseLog {
  std::vector<uint32_t> pauses;
  // The returned function keeps a pointer to this log, so the log must outlive each call made with
  // it.
  SleepFn Sleep() {
    return [this](uint32_t ms) { pauses.push_back(ms); };
  }
};

TEST(IoErrorFromErrno, MapsTheSystemErrorsToResultCodes) {
  struct Case {
    int error_number;
    int32_t want;
  };
  // Several system errors share one code. ETXTBSY and EAGAIN count as access denied, the code on
  // which RunRetrying tries again, so moving an error into or out of that group also changes
  // whether it is retried.
  const std::vector<Case> cases = {
      {0, kIoOk},
      {ENOENT, kIoFileNotFound},
      {ENXIO, kIoFileNotFound},
      {EACCES, kIoAccessDenied},
      {EPERM, kIoAccessDenied},
      {ETXTBSY, kIoAccessDenied},
      {EAGAIN, kIoAccessDenied},
      {ENOTDIR, kIoPathNotFound},
      {EMFILE, kIoTooManyOpenFiles},
      {EBADF, kIoInvalidHandle},
      {ENOSPC, kIoDiskFull},
      {EIO, kIoFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IoErrorFromErrno(c.error_number), c.want) << c.error_number;
  }
}

TEST(RunRetrying, RetriesOnlyWhileAccessIsDenied) {
  struct Case {
    const char* what;
    std::vector<int32_t> results;  // of the successive attempts; the last repeats
    bool want_ok;
    int want_attempts;
    std::size_t want_pauses;
    int32_t want_error;
  };
  // A pause follows each refusal, including the last one. "after two refusals" takes 3 attempts
  // and 2 pauses because the third attempt succeeds; "stays locked" has as many pauses as
  // attempts.
  const std::vector<Case> cases = {
      {"at once", {kIoOk}, true, 1, 0, kIoOk},
      {"after two refusals", {kIoAccessDenied, kIoAccessDenied, kIoOk}, true, 3, 2, kIoOk},
      {"not found", {kIoFileNotFound}, false, 1, 0, kIoFileNotFound},
      {"other error after a refusal", {kIoAccessDenied, kIoDiskFull}, false, 2, 1, kIoDiskFull},
      {"stays locked", {kIoAccessDenied}, false, RetryCount, RetryCount, kIoAccessDenied},
  };
  for (const Case& c : cases) {
    PauseLog log;
    int attempts = 0;
    const bool ok = RunRetrying(
        [&] {
          // Stopping at the last index makes a one-entry list stand for an operation that keeps
          // giving the same answer. A list must hold at least one result, since size() - 1 would
          // wrap around on an empty one.
          const std::size_t i =
              std::min<std::size_t>(static_cast<std::size_t>(attempts), c.results.size() - 1);
          ++attempts;
          return c.results[i];
        },
        log.Sleep());
    EXPECT_EQ(ok, c.want_ok) << c.what;
    EXPECT_EQ(attempts, c.want_attempts) << c.what;
    EXPECT_EQ(log.pauses.size(), c.want_pauses) << c.what;
    // After a late success the error is kIoOk, so the earlier refusals leave no trace.
    EXPECT_EQ(LastIoError, c.want_error) << c.what;
    // The delay is constant and does not grow from one attempt to the next.
    for (const uint32_t ms : log.pauses) {
      EXPECT_EQ(ms, RetryDelayMs) << c.what;
    }
  }
}

TEST(RetryingFiles, ExistingFileOpensAtOnce) {
  ScratchDir dir;
  TFile file(dir.Write("a.qps", "abc"));
  PauseLog log;
  // A stale value that the open has to overwrite, so the check below proves that success resets
  // the error.
  LastIoError = 99;
  // The numbers after the file are the record size in bytes and the access mode.
  EXPECT_TRUE(OpenRetry(file, 1, 0, log.Sleep()));
  EXPECT_EQ(LastIoError, kIoOk);
  EXPECT_TRUE(log.pauses.empty());
  EXPECT_TRUE(file.IsOpen());
}

TEST(RetryingFiles, MissingFileFailsAfterOneAttemptWithNotFound) {
  ScratchDir dir;
  PauseLog log;
  TFile file(dir.File("missing.qps"));
  EXPECT_FALSE(OpenRetry(file, 1, 66, log.Sleep()));
  EXPECT_EQ(LastIoError, kIoFileNotFound);
  EXPECT_TRUE(log.pauses.empty());  // a retry would have paused first
  EXPECT_FALSE(file.IsOpen());

  // A missing directory also gives ENOENT, hence the same code as a missing file; kIoPathNotFound
  // belongs to ENOTDIR. The log is shared with the open above, so its last check covers both
  // calls.
  TFile in_missing_dir(dir.File("no-such-dir/x.qps"));
  EXPECT_FALSE(CreateRetry(in_missing_dir, 1, 2, log.Sleep()));
  EXPECT_EQ(LastIoError, kIoFileNotFound);
  EXPECT_TRUE(log.pauses.empty());
}

TEST(RetryingFiles, WriteSeekAndReadBack) {
  ScratchDir dir;
  TFile file(dir.File("data.bin"));
  ASSERT_TRUE(CreateRetry(file, 1, 0));  // open for both whatever the mode says
  // Twelve bytes: ten digits, a NUL and 0xFF. They show that neither a NUL nor a high byte ends or
  // changes the data.
  const std::string bytes = "0123456789"s + '\0' + "\xFF";
  uint32_t done = 0;
  ASSERT_TRUE(WriteRetry(file, bytes.data(), static_cast<uint32_t>(bytes.size()), done));
  EXPECT_EQ(done, bytes.size());
  EXPECT_EQ(file.Size(), static_cast<int64_t>(bytes.size()));

  // Four of the twelve bytes lie behind position 8, so asking for eight gives a short read of
  // "89", the NUL and 0xFF.
  ASSERT_TRUE(SeekRetry(file, 8));
  char got[8] = {};
  ASSERT_TRUE(ReadRetry(file, got, sizeof got, done));
  EXPECT_EQ(done, 4u);  // a short read at the end is no failure
  EXPECT_EQ(std::string(got, done), bytes.substr(8));
  EXPECT_TRUE(file.AtEof());
  ASSERT_TRUE(ReadRetry(file, got, sizeof got, done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(file.Close(), kIoOk);
  EXPECT_EQ(ScratchDir::Read(file.Name()), bytes);
}

TEST(RetryingFiles, CreateEmptiesAnExistingFile) {
  ScratchDir dir;
  TFile file(dir.Write("old.qps", "old contents"));
  ASSERT_TRUE(CreateRetry(file, 1, 66));
  // The size is checked while the file is still open and the contents again after closing, so the
  // emptying does not depend on Close.
  EXPECT_EQ(file.Size(), 0);
  file.Close();
  EXPECT_EQ(ScratchDir::Read(file.Name()), "");
}

TEST(RetryingFiles, CountsAndPositionsAreInRecords) {
  ScratchDir dir;
  TFile file(dir.Write("records.bin", "aaaabbbbcc"));
  ASSERT_TRUE(OpenRetry(file, 4, 0));
  // With four-byte records, position 1 is byte 4. Three records are asked for and only the six
  // bytes "bbbbcc" are left, so the count is 1 although the two bytes of the partial record also
  // reach the buffer.
  ASSERT_TRUE(SeekRetry(file, 1));
  char got[12] = {};
  uint32_t done = 0;
  ASSERT_TRUE(ReadRetry(file, got, 3, done));
  EXPECT_EQ(done, 1u);  // one whole record, then half of one
  EXPECT_EQ(std::string(got, 6), "bbbbcc");
}

TEST(RetryingFiles, AccessModeChoosesTheDirection) {
  ScratchDir dir;
  const std::string name = dir.Write("mode.txt", "xyz");
  TFile file(name);
  char got[3];
  uint32_t done = 0;

  // The low two bits of the mode choose the access: 64 leaves 0 for reading, 65 leaves 1 for
  // writing, 66 leaves 2 for both, and 3 is refused.
  ASSERT_TRUE(OpenRetry(file, 1, 64));  // sharing bits, read access
  EXPECT_FALSE(WriteRetry(file, "abc", 3, done));
  EXPECT_NE(LastIoError, kIoOk);

  // The file is still open from the call above; opening again replaces the old access without a
  // Close in between.
  ASSERT_TRUE(OpenRetry(file, 1, 65));  // write only
  EXPECT_FALSE(ReadRetry(file, got, 3, done));

  ASSERT_TRUE(OpenRetry(file, 1, 66));  // both
  EXPECT_TRUE(WriteRetry(file, "ab", 2, done));
  ASSERT_TRUE(SeekRetry(file, 0));
  EXPECT_TRUE(ReadRetry(file, got, 3, done));
  // Opening does not empty the file: "ab" overwrites the first two bytes of "xyz" and the "z"
  // stays.
  EXPECT_EQ(std::string(got, done), "abz");

  EXPECT_FALSE(OpenRetry(file, 1, 3));  // no such access
  EXPECT_EQ(LastIoError, kIoInvalidAccess);
}

TEST(RetryingFiles, OperationsOnAClosedFileFail) {
  TFile file;
  char got[4];
  // Starts above zero so that the check below shows a failed read clearing the count.
  uint32_t done = 7;
  PauseLog log;
  EXPECT_FALSE(ReadRetry(file, got, 4, done, log.Sleep()));
  EXPECT_EQ(LastIoError, kIoFileNotOpen);
  EXPECT_EQ(done, 0u);
  EXPECT_FALSE(WriteRetry(file, "x", 1, done, log.Sleep()));
  EXPECT_FALSE(SeekRetry(file, 0, log.Sleep()));
  EXPECT_EQ(file.Close(), kIoFileNotOpen);
  // One log serves the three calls above: a file that is not open is an error that waiting cannot
  // cure, so none of them pauses.
  EXPECT_TRUE(log.pauses.empty());
}

TEST(RetryingFiles, NegativeSeekFailsWithoutRetrying) {
  ScratchDir dir;
  TFile file(dir.Write("a.txt", "abc"));
  ASSERT_TRUE(OpenRetry(file, 1, 0));
  PauseLog log;
  EXPECT_FALSE(SeekRetry(file, -1, log.Sleep()));
  EXPECT_NE(LastIoError, kIoOk);
  EXPECT_TRUE(log.pauses.empty());
}

TEST(RetryingFiles, NameWithANulByteNeverReachesAShorterName) {
  ScratchDir dir;
  // A C string call would stop at the NUL and create "a", so the name has to be refused as a
  // whole.
  TFile file(dir.File("a") + "\0b"s);
  EXPECT_FALSE(CreateRetry(file, 1, 2));
  EXPECT_FALSE(PathExists(dir.File("a")));
}

// A running program's executable refuses write access, even to root: a real
// case of another process holding the file.
TEST(RetryingFiles, RetriesWhileAnotherProcessHoldsTheFile) {
  ScratchDir dir;
  BusyExecutable busy(dir);
  // This is also false when the helper program could not be copied or started, so the test skips
  // then too.
  if (!busy.RefusesOpen(O_WRONLY)) {
    GTEST_SKIP() << "no running program here holds its file against writing";
  }

  TFile file(busy.Path());
  std::vector<uint32_t> pauses;
  // Mode 1 asks for write access, which is what the running program blocks. Three attempts are
  // refused, each followed by a pause; Stop kills the holder and waits for its end before it
  // returns, so the fourth attempt finds the file free.
  const bool opened = OpenRetry(file, 1, 1, [&](uint32_t ms) {
    pauses.push_back(ms);
    if (pauses.size() == 3) {
      busy.Stop();  // the holder lets go during the third pause
    }
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(LastIoError, kIoOk);
  EXPECT_EQ(pauses, std::vector<uint32_t>(3, RetryDelayMs));
}

TEST(RetryingFiles, GivesUpAfterThirtyAttemptsOnAFileThatStaysHeld) {
  ScratchDir dir;
  BusyExecutable busy(dir);
  if (!busy.RefusesOpen(O_WRONLY)) {
    GTEST_SKIP() << "no running program here holds its file against writing";
  }

  TFile file(busy.Path());
  PauseLog log;
  // Nothing stops the holder during this call, so the attempts run out and the last refusal is the
  // error that remains.
  EXPECT_FALSE(OpenRetry(file, 1, 2, log.Sleep()));
  EXPECT_EQ(LastIoError, kIoAccessDenied);
  EXPECT_EQ(log.pauses.size(), static_cast<std::size_t>(RetryCount));
  EXPECT_FALSE(file.IsOpen());
}

TEST(SleepMs, WaitsAtLeastTheTimeAsked) {
  SleepMs(0);
  // The steady clock is used because a change of the system time cannot move it backwards.
  const auto start = std::chrono::steady_clock::now();
  SleepMs(20);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(PathHelpers, TakePathsApart) {
  struct Case {
    std::string got, want;
  };
  // PathPart and NamePart split after the last "/" or "\", whichever comes later, and the
  // separator stays with the directory, so both parts joined give the path again. WithSlash
  // accepts either separator as an ending and adds "/" even to an empty text. StripExtension cuts
  // at the last dot wherever it stands.
  const std::vector<Case> cases = {
      {WithSlash("/tmp"), "/tmp/"},
      {WithSlash("/tmp/"), "/tmp/"},
      {WithSlash("c:\\qpl\\"), "c:\\qpl\\"},
      {WithSlash(""), "/"},
      {WithSlash(std::string(255, 'd')), std::string(255, 'd') + "/"},
      {PathPart("/a/b/c.qps"), "/a/b/"},
      {PathPart("a\\b\\c.qps"), "a\\b\\"},
      {PathPart("src/inc\\x.qps"), "src/inc\\"},
      {PathPart("c.qps"), ""},
      {PathPart("/a/"), "/a/"},
      {PathPart(""), ""},
      {NamePart("/a/b/c.qps"), "c.qps"},
      {NamePart("a\\b\\c.qps"), "c.qps"},
      {NamePart("c.qps"), "c.qps"},
      {NamePart("/a/"), ""},
      {NamePart(""), ""},
      // The system's split: a "\" belongs to the name.
      {SystemDirectoryOf("/a/b/c.qps"), "/a/b/"},
      {SystemDirectoryOf("a\\b.qps"), ""},
      {SystemDirectoryOf("src/inc\\x.qps"), "src/"},
      {SystemDirectoryOf("c.qps"), ""},
      {SystemNameOf("/a/b/c.qps"), "c.qps"},
      {SystemNameOf("src/inc\\x.qps"), "inc\\x.qps"},
      {SystemNameOf("/a/"), ""},
      {StripExtension("/a/b/c.qps"), "/a/b/c"},
      {StripExtension("/a.b/c"), "/a"},  // the last dot lies in the directory name
      {StripExtension("name"), "name"},
      {StripExtension("x.tar.gz"), "x.tar"},
      {StripExtension("x."), "x"},
      {StripExtension(".hidden"), ""},
      {StripExtension(""), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(PathHelpers, ExistenceAndDirectories) {
  ScratchDir dir;
  const std::string file = dir.Write("f.qps", "x");
  const std::string missing = dir.File("missing");

  EXPECT_TRUE(PathExists(file));
  EXPECT_TRUE(PathExists(dir.Path()));
  EXPECT_FALSE(PathExists(missing));
  EXPECT_FALSE(PathExists(""));
  // Cut at the NUL this would be the existing file, so false proves that the whole name counts.
  EXPECT_FALSE(PathExists(file + "\0x"s));

  EXPECT_TRUE(IsDirectory("/"));
  // Removing trailing slashes must not turn the root into the empty name, which is no directory.
  EXPECT_TRUE(IsDirectory("///"));
  EXPECT_FALSE(IsDirectory(""));
  EXPECT_TRUE(IsDirectory(dir.Path()));
  EXPECT_TRUE(IsDirectory(dir.Path() + "///"));
  EXPECT_FALSE(IsDirectory(file));
  EXPECT_FALSE(IsDirectory(file + "/"));
  EXPECT_FALSE(IsDirectory(missing));
  EXPECT_FALSE(IsDirectory(dir.Path() + "\0"s));
}

TEST(PathHelpers, ALinkThatLeadsNowhereStillTakesItsName) {
  ScratchDir dir;
  const std::string file = dir.Write("f.qps", "x");
  const std::string dangling = dir.File("dangling.qps");
  ASSERT_EQ(symlink("nowhere/evil.qps", dangling.c_str()), 0);
  const struct {
    const char* what;
    std::string name;
    bool exists;
    bool taken;
  } cases[] = {
      {"file", file, true, true},
      {"directory", dir.Path(), true, true},
      {"link that leads nowhere", dangling, false, true},
      {"missing", dir.File("missing"), false, false},
      {"empty", "", false, false},
      {"with a NUL byte", file + "\0x"s, false, false},
  };
  for (const auto& c : cases) {
    // PathExists follows a link to its target, while NameExists asks about the link itself, so
    // they differ only for the dangling one.
    EXPECT_EQ(PathExists(c.name), c.exists) << c.what;
    EXPECT_EQ(NameExists(c.name), c.taken) << c.what;
  }
}

// Runs `body` in `dir` and goes back to where the test was.
template <typename F>
void InDirectory(const std::string& dir, F body) {
  // A descriptor leads back without depending on the name of the old directory.
  const int back = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(back, 0);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  // A failed ASSERT inside the body returns from the body alone, so the way back below still runs.
  body();
  ASSERT_EQ(::fchdir(back), 0);
  ::close(back);
}

TEST(PathHelpers, CurrentDirectoryOfAnyLength) {
  ScratchDir dir;
  InDirectory(dir.Path(), [&] {
    // The temporary directory may be reached through a link, and the system reports the resolved
    // path, hence the canonical form.
    EXPECT_EQ(CurrentDirectory(), std::filesystem::canonical(dir.Path()).string());
    // Deeper than any fixed buffer of a path's usual size: entered one step
    // at a time, as no single name of that length could be.
    const std::string part(200, 'd');
    std::string expected = std::filesystem::canonical(dir.Path()).string();
    // Each step adds 201 bytes, so 25 steps add 5025 and pass the 4096 checked below.
    for (int i = 0; i < 25; ++i) {
      ASSERT_EQ(::mkdir(part.c_str(), 0700), 0);
      ASSERT_EQ(::chdir(part.c_str()), 0);
      expected += "/" + part;
    }
    ASSERT_GT(expected.size(), 4096u);
    EXPECT_EQ(CurrentDirectory(), expected);
  });
}

TEST(PathHelpers, CurrentDirectoryThatWasRemovedIsEmpty) {
  ScratchDir dir;
  const std::string gone = dir.File("gone");
  ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
  InDirectory(gone, [&] {
    // Linux lets a process stay in a directory that has been removed, but its path can no longer
    // be found.
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    EXPECT_EQ(CurrentDirectory(), "");
  });
}

}  // namespace
}  // namespace qide
