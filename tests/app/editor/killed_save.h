// A save in place killed part-way, as kill -9 would end it: the save runs
// in a child process, which stops once the first batch of the new text is
// in the file and waits there for a byte that never comes; the test then
// looks at the files while the save is held, and kills the child.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/editor/file_save.h"

namespace qide::test {

// True when the save reached the file and the child died of SIGKILL there.
// `while_held` runs while the child waits inside the write.
inline bool KillSaveMidWrite(const std::string& file, const std::vector<std::string>& lines,
                             const std::function<void()>& while_held = {}) {
  int reached[2];
  int hold[2];
  if (pipe(reached) != 0) {
    return false;
  }
  if (pipe(hold) != 0) {
    close(reached[0]);
    close(reached[1]);
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(reached[0]);
    close(hold[1]);
    std::string reason;
    SaveTextFile(file, lines, reason, LineEnd::kLf, [&](size_t /*written*/) {
      const char byte = 1;
      if (write(reached[1], &byte, 1) == 1) {
        char never = 0;
        [[maybe_unused]] const ssize_t n = read(hold[0], &never, 1);
      }
      _exit(2);
    });
    _exit(3);  // the save never wrote in place
  }
  close(reached[1]);
  close(hold[0]);
  char byte = 0;
  // Returns at once with 0 when the child ended without reaching the write.
  const bool in_write = child > 0 && read(reached[0], &byte, 1) == 1;
  if (in_write && while_held) {
    while_held();
  }
  if (child > 0) {
    kill(child, SIGKILL);
  }
  int status = 0;
  const bool killed =
      child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  close(reached[0]);
  close(hold[1]);
  return in_write && killed;
}

}  // namespace qide::test
