#pragma once

// The module being written. Bytes collect in memory, so patching a length
// word is a store and the file costs one write at the end. That write goes
// to a new file beside the module, which is then renamed into its place: a
// compile that fails or is interrupted never truncates anything, and
// nothing is ever written through a link that stands at the module's name.

#include <cstdint>
#include <string>
#include <vector>

namespace qide {

class ModuleOutput {
 public:
  // Bytes in memory only, for a check: no file is touched.
  void Collect();
  // Starts a module for `path`: false when it cannot be written there (the
  // name is a directory, or the directory takes no new file). Nothing is
  // created yet.
  bool Create(const std::string& path);
  // Writes the bytes to a new file in the module's directory and renames it
  // to the module's name. False, with nothing left behind and Failure
  // saying what went wrong, when that fails.
  bool Flush(std::string& Failure);
  // Removes the module's name: a link itself, never the file it points to.
  void Erase();
  std::vector<uint8_t> Bytes;

 private:
  std::string path_;
};

}  // namespace qide
