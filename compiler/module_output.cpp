#include "compiler/module_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "compiler/module.h"
#include "support/files.h"

namespace qide {

namespace {

// A temporary name must stay within a file name's 255 bytes.
constexpr size_t kMaxTempStem = 200;
constexpr int kTempNameTries = 100;
constexpr int kTempSuffixLength = 6;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file

std::string DirectoryOf(const std::string& path) {
  const std::string dir = SystemDirectoryOf(path);
  return dir.empty() ? std::string(".") : dir;
}

// A new file beside `path`, named ".NAME.XXXXXX", created exclusively (so
// nothing that exists, a link least of all, is opened) with the mode every
// new file gets. -1 when none can be created.
int CreateTemp(const std::string& path, std::string& temp) {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  const std::string stem = SystemDirectoryOf(path) + "." + SystemNameOf(path).substr(0, kMaxTempStem) + ".";
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    temp = stem;
    for (int i = 0; i < kTempSuffixLength; ++i) {
      temp += kChars[pick(random)];
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

}  // namespace

void ModuleOutput::Collect() {
  path_.clear();
  Bytes.clear();
  Bytes.reserve(kMaxModuleSize);
}

bool ModuleOutput::Create(const std::string& path) {
  Collect();
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return false;
  }
  // What creating the file would find out, without leaving one behind for
  // the length of the compile.
  if (::faccessat(AT_FDCWD, DirectoryOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return false;
  }
  path_ = path;
  return true;
}

bool ModuleOutput::Flush(std::string& Failure) {
  Failure = "Write failed";
  if (path_.empty()) {
    return false;
  }
  std::string temp;
  const int fd = CreateTemp(path_, temp);
  if (fd < 0) {
    return false;
  }
  int error_number = 0;
  bool ok =
      WriteAll(fd, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), error_number);
  // A module written before keeps its permission bits, as writing it over
  // in place would; a new one has those of any new file.
  struct stat old {};
  if (ok && ::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == ::geteuid()) {
    ok = ::fchmod(fd, old.st_mode & 0777) == 0;
  }
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path_.c_str()) != 0) {
    // The name is not ours to replace (another user's, in a directory
    // whose sticky bit protects it): as if the module could not be created.
    Failure = "File could be in use";
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
  }
  return ok;
}

void ModuleOutput::Erase() {
  if (!path_.empty()) {
    ::unlink(path_.c_str());
  }
}

}  // namespace qide
