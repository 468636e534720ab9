#include "app/editor/file_save.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/files.h"
#include "support/strings.h"

namespace qide {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr size_t kWriteBatch = 64 * 1024;
constexpr int kMaxRecoveryNumber = 9999;
// Room for the temporary file's prefix and suffix within a name component.
constexpr size_t kMaxTempStem = 200;

bool Fail(std::string& reason, int error_number) {
  reason = std::strerror(error_number);
  LastIoError = IoErrorFromErrno(error_number);
  return false;
}

// Writes every line followed by LF, in large batches.
bool WriteLines(int fd, const std::vector<std::string>& lines, int& error_number) {
  std::string batch;
  batch.reserve(kWriteBatch + 512);
  auto flush = [&]() {
    size_t done = 0;
    while (done < batch.size()) {
      const ssize_t n = write(fd, batch.data() + done, batch.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_number = n < 0 ? errno : ENOSPC;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    batch.clear();
    return true;
  };
  for (const std::string& line : lines) {
    batch += line;
    batch += '\n';
    if (batch.size() >= kWriteBatch && !flush()) return false;
  }
  return flush();
}

// The file a name finally stands for: symbolic links followed, each
// relative target taken from the directory of the link.
std::string ResolveLinks(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<size_t>(n));
    path = target[0] == '/' ? target : PathPart(path) + target;
  }
  return path;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// For what is not a plain file (a device, a pipe) there is nothing to
// replace: the text is written into it.
bool WriteInPlace(const std::string& path, const std::vector<std::string>& lines, std::string& reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return Fail(reason, errno);
  int error_number = 0;
  const bool written = WriteLines(fd, lines, error_number);
  if (close(fd) != 0 && written) return Fail(reason, errno);
  if (!written) return Fail(reason, error_number);
  LastIoError = kIoOk;
  return true;
}

}  // namespace

bool SaveTextFile(const std::string& file_name, const std::vector<std::string>& lines, std::string& reason) {
  reason.clear();
  if (file_name.empty()) return Fail(reason, ENOENT);
  const std::string target = ResolveLinks(file_name);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Fail(reason, EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(target, lines, reason);

  const std::string dir = PathPart(target);
  std::string temp = dir + "." + NamePart(target).substr(0, kMaxTempStem) + ".qide-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(reason, errno);

  int error_number = 0;
  bool ok = WriteLines(fd, lines, error_number);
  if (ok) {
    if (exists) {
      // Only root (and the owner, for the group) may hand the file back;
      // otherwise the saving user owns it, as writing it anew would give.
      const int chown_result = fchown(fd, old.st_uid, old.st_gid);
      static_cast<void>(chown_result);
    }
    if (fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) != 0) {
      error_number = errno;
      ok = false;
    }
  }
  if (ok && fsync(fd) != 0) {
    error_number = errno;
    ok = false;
  }
  if (close(fd) != 0 && ok) {
    error_number = errno;
    ok = false;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    error_number = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    return Fail(reason, error_number);
  }
  SyncDirectory(dir);
  LastIoError = kIoOk;
  return true;
}

bool WriteRecoveryCopy(const std::string& file_name, const std::vector<std::string>& lines,
                       std::string& written) {
  const std::string base = file_name + ".save";
  for (int number = 0; number <= kMaxRecoveryNumber; ++number) {
    const std::string name = number == 0 ? base : base + "." + IntToText(number);
    // O_EXCL: nothing that already exists is written over, not even
    // through a symbolic link.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    int error_number = 0;
    const bool ok = WriteLines(fd, lines, error_number) && fsync(fd) == 0;
    // What reached the file stays: part of the text is more than none.
    if (close(fd) != 0 || !ok) return false;
    written = name;
    return true;
  }
  return false;
}

}  // namespace qide
