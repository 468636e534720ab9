// What the app's benchmarks stand on: a file in a directory of its own for
// the run, and the IDE on a terminal that is not there.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/ide.h"

namespace qide::bench {

// `content` as the file `name` in a directory made for it; both go when
// this does.
class TBenchFile {
 public:
  TBenchFile(std::string_view name, std::string_view content) {
    std::string templ = (std::filesystem::temp_directory_path() / "qide-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) {
      std::abort();
    }
    dir_ = templ;
    path_ = dir_ + "/" + std::string(name);
    std::ofstream(path_, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  ~TBenchFile() { std::filesystem::remove_all(dir_); }
  TBenchFile(const TBenchFile&) = delete;
  TBenchFile& operator=(const TBenchFile&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  std::string path_;
};

// The IDE on a screen of cols x rows that sends to /dev/null (counting what
// it sends), its keyboard reading a pipe whose other end is fds[1].
struct TNullTerminal {
  explicit TNullTerminal(int cols = 80, int rows = 25)
      : null_fd(open("/dev/null", O_WRONLY | O_CLOEXEC)),
        screen(true, cols, rows, null_fd),
        keyboard(keyPipe(fds)),
        ide(screen, keyboard) {}
  ~TNullTerminal() {
    close(fds[0]);
    close(fds[1]);
    close(null_fd);
  }
  TNullTerminal(const TNullTerminal&) = delete;
  TNullTerminal& operator=(const TNullTerminal&) = delete;

  int fds[2] = {-1, -1};
  int null_fd;
  TOutput screen;
  TInput keyboard;
  TIde ide;

 private:
  // The read end, for the keyboard.
  static int keyPipe(int (&ends)[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) {
      std::abort();
    }
    return ends[0];
  }
};

}  // namespace qide::bench
