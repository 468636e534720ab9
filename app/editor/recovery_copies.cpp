/*
 * Works out where the recovery copies of a file can lie, and picks the newest. Copies kept away
 * from the file are named after its escaped full path, and an index entry, a text file listing
 * directories that hold such copies, is named by the same rule. NoteRecoveryCopyDir adds a
 * directory to the entry; RecoveryCopiesOf reads it back and searches the listed directories along
 * with the start directory and the file's own place. Both sides need the same full path and index
 * directory, or the entry is not found.
 */
#include "app/editor/recovery_copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "support/files.h"

namespace qide {
namespace {

constexpr size_t kMaxNameLength = 255;
// Room in a name for ".save" and a number after it, and a temporary
// file's prefix and suffix around it.
constexpr size_t kMaxBaseLength = kMaxNameLength - 10 - 8;
// Part of the on-disk naming, like the prime below: with another value, copies and index entries
// of long paths would no longer be found under their names.
constexpr uint64_t kHashOffset = 14695981039346656037ULL;
constexpr uint64_t kHashPrime = 1099511628211ULL;

// A hash that stays the same from build to build: copies written by one
// version are found by the next.
uint64_t StableHash(std::string_view text) {
  uint64_t hash = kHashOffset;
  for (const char c : text) {
    // The cast makes bytes above 127 hash alike whether or not char is signed on the platform.
    hash = (hash ^ static_cast<uint8_t>(c)) * kHashPrime;
  }
  return hash;
}

// The directories an index entry lists: absolute ones, one a line, each
// with "/" appended. A missing or unreadable entry lists none.
std::vector<std::string> ListedDirs(const std::string& entry) {
  std::vector<std::string> dirs;
  std::ifstream in(entry);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '/') {
      dirs.push_back(WithSlash(line));
    }
  }
  return dirs;
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

std::string FullPath(const std::string& name, const std::string& base_dir) {
  std::filesystem::path path(name);
  if (path.is_relative()) {
    path = std::filesystem::path(base_dir) / path;
  }
  std::error_code error;
  // Resolves links in the part of the path that exists, so a file not yet created gets a full path
  // too. On an error the path is only tidied as text.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) {
    resolved = path.lexically_normal();
  }
  return resolved.string();
}

std::string StartDirCopyBase(const std::string& full_path, const std::string& start_dir) {
  std::string escaped;
  for (const char c : full_path) {
    // The percent sign is escaped as well, to keep different paths apart: "/a/b" becomes
    // "%2Fa%2Fb", while "/a%2Fb" becomes "%2Fa%252Fb".
    if (c == '%') {
      escaped += "%25";
    } else if (c == '/') {
      escaped += "%2F";
    } else {
      escaped += c;
    }
  }
  if (escaped.size() > kMaxBaseLength) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hash(16, '0');
    uint64_t value = StableHash(full_path);
    // Fills in the digits from the last to the first, four bits at a time, and so keeps leading
    // zeros.
    for (size_t i = hash.size(); i-- > 0; value >>= 4) {
      hash[i] = kHex[value & 0xF];
    }
    // Comes to 237 bytes at most: 1 + 16 + 1 and up to 219 of the file's name. The hash covers the
    // whole path, which tells apart files of the same name in different directories.
    escaped = "%" + hash + "%" + SystemNameOf(full_path).substr(0, kMaxBaseLength - hash.size() - 2);
  }
  return WithSlash(start_dir) + escaped;
}

std::string RecoveryIndexDir(const char* state_home, const char* home) {
  // A relative value is passed over as if it were unset. When neither variable serves, the empty
  // result turns the index off in the functions that take it.
  if (state_home != nullptr && state_home[0] == '/') {
    return WithSlash(state_home) + "qide/recovery/";
  }
  if (home != nullptr && home[0] == '/') {
    return WithSlash(home) + ".local/state/qide/recovery/";
  }
  return {};
}

void NoteRecoveryCopyDir(const std::string& index_dir, const std::string& full_path,
                         const std::string& copy_dir) {
  if (index_dir.empty()) {
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(index_dir, error);
  if (!error) {
    // The names in it tell which files were being edited.
    std::filesystem::permissions(index_dir, std::filesystem::perms::owner_all, error);
  }
  if (error) {
    return;
  }
  const std::string entry = StartDirCopyBase(full_path, index_dir);
  const std::vector<std::string> known = ListedDirs(entry);
  const std::string dir = WithSlash(copy_dir);
  // Compared with the slash appended, as ListedDirs returns its entries. A directory that two
  // processes add at once may still be listed twice; RecoveryCopiesOf drops the repeat.
  if (std::find(known.begin(), known.end(), dir) != known.end()) {
    return;
  }
  // Appended whole in one write: two IDEs ending at once may both add.
  const int fd = open(entry.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    int error_number = 0;
    [[maybe_unused]] const bool written = WriteAll(fd, dir + "\n", error_number);
    close(fd);
  }
}

std::vector<TRecoveryCopy> RecoveryCopiesOf(const std::string& file_name, const std::string& start_dir,
                                            const std::string& index_dir) {
  std::vector<TRecoveryCopy> copies = FindRecoveryCopies(file_name);
  const std::string full_path = FullPath(file_name, CurrentDirectory());
  std::vector<std::string> dirs;
  if (!start_dir.empty()) {
    dirs.push_back(WithSlash(start_dir));
  }
  if (!index_dir.empty()) {
    for (const std::string& dir : ListedDirs(StartDirCopyBase(full_path, index_dir))) {
      // The start directory may be listed as well; without this test its copies would be returned
      // twice.
      if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) {
        dirs.push_back(dir);
      }
    }
  }
  for (const std::string& dir : dirs) {
    const std::vector<TRecoveryCopy> there = FindRecoveryCopies(StartDirCopyBase(full_path, dir));
    copies.insert(copies.end(), there.begin(), there.end());
  }
  return copies;
}

std::string NewestRecoveryCopyOf(const std::string& file_name, const std::string& start_dir,
                                 const std::string& index_dir) {
  struct stat file {};
  const bool exists = stat(file_name.c_str(), &file) == 0;
  const TRecoveryCopy* newest = nullptr;
  const std::vector<TRecoveryCopy> copies = RecoveryCopiesOf(file_name, start_dir, index_dir);
  for (const TRecoveryCopy& copy : copies) {
    // A copy must be strictly newer than the file, so one with the same time is not offered; if
    // the file is gone, age does not matter. Between equally new copies the earlier in the list
    // wins, which puts those beside the file first.
    if ((!exists || Later(copy.Modified, file.st_mtim)) &&
        (newest == nullptr || Later(copy.Modified, newest->Modified))) {
      // Points into `copies`, which must stay unchanged until the name has been copied out below.
      newest = &copy;
    }
  }
  return newest != nullptr ? newest->Name : std::string();
}

}  // namespace qide
