#pragma once

#include <string>
#include <vector>

// Writing a document's lines to disk, each followed by LF. A save never puts
// the old file at risk: the text goes to a new file in the same directory,
// reaches the disk, and only then takes the old file's place.
namespace qide {

// Saves `lines` as `file_name`. A symbolic link is written through to its
// target; an existing file keeps its permission bits (and, where allowed, its
// owner). On failure the old file is untouched, `reason` holds the system's
// description of what went wrong and LastIoError its result code.
bool SaveTextFile(const std::string& file_name, const std::vector<std::string>& lines, std::string& reason);

// Writes `lines` to a new file beside `file_name`, never over an existing
// file: "<file>.save", or when that exists "<file>.save.1", "<file>.save.2"
// and so on. On success `written` is the name used.
bool WriteRecoveryCopy(const std::string& file_name, const std::vector<std::string>& lines,
                       std::string& written);

}  // namespace qide
