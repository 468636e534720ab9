#pragma once

// Test helpers: a private temporary directory removed with everything in it,
// and a running program that keeps its own executable busy, which refuses
// write access to it even for root.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qide::testing {

class ScratchDir {
 public:
  ScratchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qide-test-XXXXXX";
    // Without a directory of their own the tests would write elsewhere.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) {
      std::filesystem::remove_all(path_, ignored);
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

  // Writes `content` byte for byte and returns the file's path.
  std::string Write(std::string_view name, std::string_view content) const {
    std::string file = File(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
  }

  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in a directory, sorted.
  static std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // A listening socket bound to `name` in the directory: a name that is
  // neither a file nor a pipe nor a device. Its descriptor, -1 on failure.
  int Socket(std::string_view name) const {
    const std::string path = File(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
      return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      return -1;
    }
    path.copy(address.sun_path, path.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

 private:
  std::string path_;
};

// A copy of the system's sleep program, running: while it runs, opening the
// copy for writing fails with "text file busy".
class BusyExecutable {
 public:
  explicit BusyExecutable(const ScratchDir& dir) : path_(dir.File("busy-program")) {
    std::error_code error;
    std::filesystem::copy_file("/bin/sleep", path_, error);
    if (error) {
      return;
    }
    char arg0[] = "busy-program";
    char arg1[] = "60";
    char* argv[] = {arg0, arg1, nullptr};
    if (::posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv, environ) != 0) {
      pid_ = -1;
    }
  }
  ~BusyExecutable() { Stop(); }
  BusyExecutable(const BusyExecutable&) = delete;
  BusyExecutable& operator=(const BusyExecutable&) = delete;

  bool Running() const { return pid_ > 0; }
  // Whether the system refuses opening the running program's file with
  // `flags` as busy; where it does not, tests that need that must skip.
  bool RefusesOpen(int flags) const {
    if (!Running()) {
      return false;
    }
    const int fd = ::open(path_.c_str(), flags);
    if (fd >= 0) {
      ::close(fd);
      return false;
    }
    return errno == ETXTBSY;
  }
  const std::string& Path() const { return path_; }

  void Stop() {
    if (pid_ <= 0) {
      return;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

}  // namespace qide::testing
