/*
 * Creates locked temporaries beside a target file and clears out those left behind by writers that
 * have ended. TempStem gives both jobs the same name prefix, and the lock taken in
 * CreateLockedTemp is what RemoveStaleTemps tests before it deletes. The creator must therefore
 * keep its descriptor open for as long as the temporary is in use.
 */
#include "support/temp_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/files.h"

namespace qide {

namespace {

// Room for the stem's dots and marker and the suffix within a name component.
constexpr size_t kMaxTempStem = 200;

// Equal length is required as well as the stem, so a longer name that merely begins with the stem
// isn't taken for a temporary.
bool IsTempOf(std::string_view entry, const std::string& stem) {
  if (entry.size() != stem.size() + kTempPattern.size() || entry.substr(0, stem.size()) != stem) {
    return false;
  }
  const std::string_view suffix = entry.substr(stem.size());
  return std::all_of(suffix.begin(), suffix.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

}  // namespace

std::string TempStem(const std::string& path, std::string_view marker) {
  return "." + SystemNameOf(path).substr(0, kMaxTempStem) + std::string(marker);
}

int CreateLockedTemp(const std::string& path, std::string_view marker, std::string& temp) {
  temp = SystemDirectoryOf(path) + TempStem(path, marker) + std::string(kTempPattern);
  // mkostemp overwrites the six X's in `temp` itself, so after success the string holds the real
  // name.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd >= 0) {
    flock(fd, LOCK_EX | LOCK_NB);
  }
  return fd;
}

void RemoveStaleTemps(const std::string& path, std::string_view marker) {
  const std::string dir_name = SystemDirectoryOf(path);
  DIR* dir = opendir(dir_name.empty() ? "." : dir_name.c_str());
  if (dir == nullptr) {
    return;
  }
  const std::string stem = TempStem(path, marker);
  const int dir_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (!IsTempOf(entry->d_name, stem)) {
      continue;
    }
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a FIFO
    // that happens to have a matching name.
    const int fd = openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      continue;
    }
    struct stat opened {};
    struct stat named {};
    // The file named is the one opened and locked: never another's, never
    // one that a live writer holds.
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev) {
      // Unlinked before the close, while this process still holds the lock.
      unlinkat(dir_fd, entry->d_name, 0);
    }
    close(fd);
  }
  // This also closes `dir_fd`, which belongs to the directory stream.
  closedir(dir);
}

mode_t NewFileMode() {
  // umask returns the old mask only when it sets a new one, so the mask is put back at once. A
  // mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace qide
