#include "compiler/module_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "compiler/module.h"
#include "support/files.h"
#include "support/temp_files.h"

namespace qide {

namespace {

// A module's temporary beside it: ".NAME.qpx.qplc-" and six letters or
// digits, locked while it is written.
constexpr std::string_view kModuleTempMarker = ".qplc-";

std::string DirectoryOf(const std::string& path) {
  const std::string dir = SystemDirectoryOf(path);
  return dir.empty() ? std::string(".") : dir;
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
  // What a compile killed while writing left beside the module goes first.
  RemoveStaleTemps(path_, kModuleTempMarker);
  std::string temp;
  const int fd = CreateLockedTemp(path_, kModuleTempMarker, temp);
  if (fd < 0) {
    return false;
  }
  int error_number = 0;
  bool ok =
      WriteAll(fd, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), error_number);
  // A module written before keeps its permission bits, as writing it over
  // in place would; a new one has those of any new file.
  struct stat old {};
  const bool replaces =
      ::lstat(path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_uid == ::geteuid();
  ok = ok && ::fchmod(fd, replaces ? old.st_mode & 0777 : NewFileMode()) == 0;
  // The bytes are on the disk before the name points to them: a crash
  // leaves the old module or the new one, never an empty file.
  ok = ok && ::fsync(fd) == 0;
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
