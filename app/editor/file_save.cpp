#include "app/editor/file_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/editor/interrupted_save.h"
#include "support/files.h"
#include "support/strings.h"
#include "support/temp_files.h"

namespace qide {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr size_t kWriteBatch = size_t{64} * 1024;
constexpr size_t kReadBatch = size_t{64} * 1024;
constexpr int kMaxRecoveryNumber = 9999;
// Temporary files are ".<name>.qide-" and six letters or digits.
constexpr std::string_view kTempMarker = ".qide-";
constexpr std::string_view kRecoverySuffix = ".save";

bool Fail(std::string& reason, int error_number) {
  reason = std::strerror(error_number);
  LastIoError = IoErrorFromErrno(error_number);
  return false;
}

// Closes a descriptor on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* DirectoryArgument(const std::string& dir) {
  return dir.empty() ? "." : dir.c_str();
}

// Writes every line followed by its line end, in large batches.
bool WriteLines(int fd, const std::vector<std::string>& lines, LineEnd end, int& error_number) {
  const std::string_view end_bytes = LineEndBytes(end);
  std::string batch;
  batch.reserve(kWriteBatch + 512);
  for (const std::string& line : lines) {
    batch += line;
    batch += end_bytes;
    if (batch.size() >= kWriteBatch) {
      if (!WriteAll(fd, batch, error_number)) {
        return false;
      }
      batch.clear();
    }
  }
  return WriteAll(fd, batch, error_number);
}

bool ReadAll(int fd, std::string& text, int& error_number) {
  text.clear();
  std::string chunk(kReadBatch, '\0');
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      error_number = errno;
      return false;
    }
    if (n == 0) {
      return true;
    }
    text.append(chunk.data(), static_cast<size_t>(n));
  }
}

void ClearNonBlocking(int fd) {
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags >= 0) {
    fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  }
}

// --- Following links as the system's protected-links rule allows ---

enum class LinkWalk : uint8_t { kResolved, kLoop, kRefused };

// The components of a path, without empty ones and ".".
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// In a sticky, world-writable directory (/tmp and the like) anyone may
// plant a link; one is followed only when it belongs to the user or to the
// directory's owner. That is the rule the system applies when it follows
// links itself, and the save must not get round it by following them here.
bool MayFollowLink(const std::string& dir, const struct stat& link) {
  struct stat info {};
  if (stat(DirectoryArgument(dir), &info) != 0) {
    return false;
  }
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == info.st_uid;
}

std::string ReadLink(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlink(path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return target;
}

// The file a name finally stands for: every link on the way followed (each
// relative target taken from the directory of its link), each one checked
// against the protected-links rule.
LinkWalk ResolveForWriting(const std::string& name, std::string& target) {
  std::vector<std::string> pending = Components(name);
  std::reverse(pending.begin(), pending.end());
  std::string done = name.front() == '/' ? "/" : "";
  int hops = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    std::string path = done;
    if (!path.empty() && path.back() != '/') {
      path += '/';
    }
    path += part;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      done = std::move(path);
      continue;
    }
    if (++hops > kMaxLinkHops) {
      return LinkWalk::kLoop;
    }
    if (!MayFollowLink(done, info)) {
      return LinkWalk::kRefused;
    }
    const std::string link = ReadLink(path);
    if (link.empty()) {
      done = std::move(path);
      continue;
    }
    const std::vector<std::string> parts = Components(link);
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
    if (link.front() == '/') {
      done = "/";
    }
  }
  target = done.empty() ? "." : done;
  return LinkWalk::kResolved;
}

// --- Temporary files beside a file ---

int CreateLockedTemp(const std::string& path, std::string& temp) {
  return qide::CreateLockedTemp(path, kTempMarker, temp);
}

void RemoveStaleTemps(const std::string& path) {
  qide::RemoveStaleTemps(path, kTempMarker);
}

void SyncDirectory(const std::string& dir) {
  const Fd fd(open(DirectoryArgument(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) {
    fsync(fd.get());
  }
}

// --- The three ways of saving ---

// For what is not a plain file (a device, a pipe) there is nothing to
// replace: the text is written into it. A pipe that nobody reads fails at
// once instead of holding the IDE.
bool WriteIntoDevice(const std::string& path, const std::vector<std::string>& lines, LineEnd end,
                     std::string& reason) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return Fail(reason, errno);
  }
  ClearNonBlocking(fd);
  int error_number = 0;
  const bool written = WriteLines(fd, lines, end, error_number);
  if (close(fd) != 0 && written) {
    return Fail(reason, errno);
  }
  if (!written) {
    return Fail(reason, error_number);
  }
  return true;
}

// The usual save: a new file beside the old one, on disk before it takes
// the old one's name. Every failure removes the new file.
bool ReplaceFile(const std::string& target, const struct stat* old, const std::vector<std::string>& lines,
                 LineEnd end, std::string& reason) {
  std::string temp;
  const Fd fd(CreateLockedTemp(target, temp));
  if (fd.get() < 0) {
    return Fail(reason, errno);
  }
  int error_number = 0;
  bool ok = WriteLines(fd.get(), lines, end, error_number);
  if (ok && old != nullptr) {
    // Only root (and the owner, for the group) may hand the file back;
    // otherwise the saving user owns it, as writing it anew would give.
    const int chown_result = fchown(fd.get(), old->st_uid, old->st_gid);
    static_cast<void>(chown_result);
  }
  if (ok && fchmod(fd.get(), old != nullptr ? (old->st_mode & 07777) : NewFileMode()) != 0) {
    error_number = errno;
    ok = false;
  }
  if (ok && fsync(fd.get()) != 0) {
    error_number = errno;
    ok = false;
  }
  // Renamed while still open, so the lock holds until the name is given.
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    error_number = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temp.c_str());
    return Fail(reason, error_number);
  }
  SyncDirectory(SystemDirectoryOf(target));
  return true;
}

// Gives the whole copy `temp` the name `name`, unless the name is taken
// (by anything, a link included): 0, or the system's error number.
int GiveNameIfFree(const std::string& temp, const std::string& name) {
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return errno;
  }
  // A file system that cannot rename without replacing: a second name,
  // which is never given over an existing one, then the first one goes.
  if (link(temp.c_str(), name.c_str()) != 0) {
    return errno;
  }
  unlink(temp.c_str());
  return 0;
}

// Writes `text` over the whole file, which is cut to its length; in
// batches, telling `progress` after each.
bool Overwrite(int fd, std::string_view text, int& error_number, const InPlaceProgress& progress = {}) {
  if (lseek(fd, 0, SEEK_SET) != 0) {
    error_number = errno;
    return false;
  }
  for (size_t done = 0; done < text.size();) {
    const size_t batch = std::min(kWriteBatch, text.size() - done);
    if (!WriteAll(fd, text.substr(done, batch), error_number)) {
      return false;
    }
    done += batch;
    if (progress) {
      progress(done);
    }
  }
  if (ftruncate(fd, static_cast<off_t>(text.size())) != 0 || fsync(fd) != 0) {
    error_number = errno;
    return false;
  }
  return true;
}

// A copy of `text` beside `target`, whole on disk under a temporary name,
// locked for as long as `fd` stays open.
bool WriteLockedCopy(const std::string& target, std::string_view text, std::string& temp, int& fd,
                     int& error_number) {
  fd = CreateLockedTemp(target, temp);
  if (fd < 0) {
    error_number = errno;
    return false;
  }
  if (WriteAll(fd, text, error_number) && fsync(fd) == 0) {
    return true;
  }
  if (error_number == 0) {
    error_number = errno;
  }
  unlink(temp.c_str());
  return false;
}

// A file with several names is written in place, so that every name keeps
// meaning the same file. Before its first byte changes, its old text and
// the new one are each whole in a locked copy beside it, named so that the
// next open finds them if the save is killed part-way (see
// interrupted_save.h). If the new text cannot be written whole, the old one
// is written back; if even that fails the copies stay and the reason names
// the old one.
bool RewriteInPlace(const std::string& target, const std::vector<std::string>& lines, LineEnd end,
                    std::string& reason, const InPlaceProgress& progress) {
  const Fd fd(open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    return Fail(reason, errno);
  }
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    return Fail(reason, errno);
  }
  if (!S_ISREG(info.st_mode)) {
    return Fail(reason, EAGAIN);  // replaced since it was looked at
  }
  ClearNonBlocking(fd.get());
  std::string old_text;
  int error_number = 0;
  if (!ReadAll(fd.get(), old_text, error_number)) {
    return Fail(reason, error_number);
  }
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += LineEndBytes(end);
  }
  std::string old_temp;
  std::string new_temp;
  int old_fd = -1;
  int new_fd = -1;
  if (!WriteLockedCopy(target, old_text, old_temp, old_fd, error_number)) {
    const Fd closer(old_fd);
    return Fail(reason, error_number);
  }
  const Fd old_closer(old_fd);
  if (!WriteLockedCopy(target, text, new_temp, new_fd, error_number)) {
    const Fd closer(new_fd);
    unlink(old_temp.c_str());
    return Fail(reason, error_number);
  }
  const Fd new_closer(new_fd);
  // The copy of the new text is named first: the old one's name is what
  // tells an open that the file may be half written.
  const std::string tag = old_temp.substr(old_temp.size() - kTempPattern.size());
  const std::string old_copy = InterruptedSaveCopyName(target, info.st_ino, SavedText::kOld, tag);
  const std::string new_copy = InterruptedSaveCopyName(target, info.st_ino, SavedText::kNew, tag);
  error_number = GiveNameIfFree(new_temp, new_copy);
  if (error_number != 0) {
    unlink(new_temp.c_str());
    unlink(old_temp.c_str());
    return Fail(reason, error_number);
  }
  error_number = GiveNameIfFree(old_temp, old_copy);
  if (error_number != 0) {
    unlink(new_copy.c_str());
    unlink(old_temp.c_str());
    return Fail(reason, error_number);
  }
  SyncDirectory(SystemDirectoryOf(target));
  if (Overwrite(fd.get(), text, error_number, progress)) {
    unlink(old_copy.c_str());
    unlink(new_copy.c_str());
    return true;
  }
  int ignored = 0;
  const bool restored = Overwrite(fd.get(), old_text, ignored);
  Fail(reason, error_number);
  if (restored) {
    unlink(old_copy.c_str());
    unlink(new_copy.c_str());
  } else {
    reason += "; the old text is in " + SystemNameOf(old_copy);
  }
  return false;
}

bool IsOwnRegularFile(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace

bool SaveTextFile(const std::string& file_name, const std::vector<std::string>& lines, std::string& reason,
                  LineEnd end, const InPlaceProgress& progress) {
  reason.clear();
  if (file_name.empty()) {
    return Fail(reason, ENOENT);
  }
  std::string target;
  switch (ResolveForWriting(file_name, target)) {
    case LinkWalk::kResolved:
      break;
    case LinkWalk::kLoop:
      return Fail(reason, ELOOP);
    case LinkWalk::kRefused:
      reason = kForeignLinkReason;
      LastIoError = kIoAccessDenied;
      return false;
  }
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    return Fail(reason, EISDIR);
  }
  if (exists && !S_ISREG(old.st_mode)) {
    if (!WriteIntoDevice(target, lines, end, reason)) {
      return false;
    }
    LastIoError = kIoOk;
    return true;
  }
  // A file the user may not write is not theirs to replace, even where the
  // directory would take a new one. Root may, as root may write it.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return Fail(reason, errno);
  }
  const bool saved = exists && old.st_nlink > 1
                         ? RewriteInPlace(target, lines, end, reason, progress)
                         : ReplaceFile(target, exists ? &old : nullptr, lines, end, reason);
  if (!saved) {
    return false;
  }
  RemoveStaleTemps(target);
  if (exists) {
    RemoveInterruptedSaves(target, old.st_ino);
  }
  // A recovery copy's temporary file lies beside the name the window had.
  if (SystemDirectoryOf(file_name) + TempStem(file_name, kTempMarker) !=
      SystemDirectoryOf(target) + TempStem(target, kTempMarker)) {
    RemoveStaleTemps(file_name);
  }
  LastIoError = kIoOk;
  return true;
}

bool WriteRecoveryCopy(const std::string& file_name, const std::vector<std::string>& lines,
                       std::string& written, LineEnd end) {
  std::string temp;
  const Fd fd(CreateLockedTemp(file_name, temp));
  if (fd.get() < 0) {
    return false;
  }
  int error_number = 0;
  if (WriteLines(fd.get(), lines, end, error_number) && fsync(fd.get()) == 0) {
    const std::string base = file_name + std::string(kRecoverySuffix);
    for (int number = 0; number <= kMaxRecoveryNumber; ++number) {
      const std::string name = number == 0 ? base : base + "." + IntToText(number);
      const int result = GiveNameIfFree(temp, name);
      if (result == EEXIST) {
        continue;
      }
      if (result == 0) {
        SyncDirectory(SystemDirectoryOf(name));
        written = name;
        return true;
      }
      break;
    }
  }
  unlink(temp.c_str());
  return false;
}

std::vector<TRecoveryCopy> FindRecoveryCopies(const std::string& file_name) {
  std::vector<TRecoveryCopy> copies;
  const std::string dir_name = SystemDirectoryOf(file_name);
  DIR* dir = opendir(DirectoryArgument(dir_name));
  if (dir == nullptr) {
    return copies;
  }
  const std::string base = SystemNameOf(file_name) + std::string(kRecoverySuffix);
  const int dir_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, base.size()) != base) {
      continue;
    }
    const std::string_view number = name.substr(base.size());
    if (!number.empty() &&
        (number.size() < 2 || number.front() != '.' ||
         !std::all_of(number.begin() + 1, number.end(), [](char c) { return c >= '0' && c <= '9'; }))) {
      continue;
    }
    struct stat info {};
    if (fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && IsOwnRegularFile(info)) {
      copies.push_back({dir_name + std::string(name), info.st_mtim});
    }
  }
  closedir(dir);
  return copies;
}

void RemoveRecoveryCopy(const std::string& copy_name) {
  struct stat info {};
  if (!copy_name.empty() && lstat(copy_name.c_str(), &info) == 0 && IsOwnRegularFile(info)) {
    unlink(copy_name.c_str());
  }
}

}  // namespace qide
