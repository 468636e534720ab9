// Running part of a test as an ordinary user. The tests run as root here and
// in CI, and root may write a read-only file; what an ordinary user meets is
// tested in a child process that has given up root. Run as an ordinary user
// already, the child simply stays who it is.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace qide::test {

inline constexpr uid_t kNobody = 65534;
// Another user again: the one who plants links in a shared directory.
inline constexpr uid_t kIntruder = 65533;

inline bool RunningAsRoot() {
  return geteuid() == 0;
}

// The user the child runs as: nobody under root, else the user running.
inline uid_t OrdinaryUid() {
  return RunningAsRoot() ? kNobody : geteuid();
}

// Hands a file or directory to the ordinary user (nothing to do when that
// is who runs the tests).
inline void GiveToOrdinaryUser(const std::string& path) {
  if (RunningAsRoot() && lchown(path.c_str(), kNobody, kNobody) != 0) {
    std::abort();
  }
}

// Runs `body` in a child process, after `setup` there, and returns what it
// returned; "child failed" when setup failed or the child died.
inline std::string InChild(const std::function<bool()>& setup, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) {
    return "child failed";
  }
  const pid_t child = fork();
  if (child < 0) {
    return "child failed";
  }
  if (child == 0) {
    close(fds[0]);
    if (!setup()) {
      _exit(1);
    }
    const std::string result = body();
    const ssize_t written = write(fds[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string result;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    result.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed";
}

// Runs `body` in a child process as the ordinary user.
inline std::string AsOrdinaryUser(const std::function<std::string()>& body) {
  return InChild(
      [] {
        return !RunningAsRoot() || (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
                                    setresuid(kNobody, kNobody, kNobody) == 0);
      },
      body);
}

// Runs `body` in a child process whose files may not grow past `limit`
// bytes: a write then fails part way, as on a full disk (for root too).
inline std::string WithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
  return InChild(
      [limit] {
        const rlimit size_limit{limit, limit};
        return signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &size_limit) == 0;
      },
      body);
}

// Sets a file's modification time `seconds` away from now, so that which of
// two files is newer never depends on the clock's resolution.
inline void SetModifiedTime(const std::string& path, long seconds_from_now) {
  timeval now{};
  gettimeofday(&now, nullptr);
  const timespec when{now.tv_sec + seconds_from_now, 0};
  const timespec times[2] = {when, when};
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    std::abort();
  }
}

}  // namespace qide::test
