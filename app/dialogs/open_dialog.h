#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term/input.h"
#include "term/output.h"

// The "Open a file" dialog: a file list, a directory list, a file-mask field
// and a directory field.
namespace qide {

// Runs the dialog starting in `dir` (ending in "/") with `mask`; both are
// changed as the user changes them. True when a file was chosen: `name` is
// its name without directory, to be joined to `dir`. The process's current
// directory is the same afterwards as before, so that relative file names
// of open windows keep naming the same files.
bool OpenFileDialog(TOutput& Screen, TInput& Keyboard, std::string& mask, std::string& dir,
                    std::string& name);

// Whether a file name matches a mask of "*" (any run of bytes) and "?" (any
// one byte); every other byte matches itself.
bool MatchesMask(std::string_view name, std::string_view mask);

// What the dialog lists for the current directory: its subdirectories
// except "." (".." stays), and the other entries that match the mask, each
// sorted by name; at most `limit` of each. False when the directory cannot
// be read.
struct TDirectoryListing {
  std::vector<std::string> Dirs;
  std::vector<std::string> Files;
};
bool ListDirectory(std::string_view mask, TDirectoryListing& listing, size_t limit);

// The file information line: size with thousands separators, a space, and
// the modification time as MM/DD/YYYY HH:MM (local time), right-aligned in
// 31 columns. A file that cannot be opened shows a size of 0 and no time.
std::string FileInfoText(const std::string& file_name);

}  // namespace qide
