#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/line_end.h"

// Writing a document's lines to disk, each followed by its line end (LF, or
// CR LF for a file that was read with them). A save never puts
// the old file at risk: the text goes to a new file in the same directory,
// reaches the disk, and only then takes the old file's place. A file with
// several names (hard links) is written in place instead, with copies of
// its old and new text beside it until the new one is whole.
namespace qide {

// Why a save was refused that would have followed a link planted by another
// user (see SaveTextFile).
inline constexpr std::string_view kForeignLinkReason = "Another user's link in a shared directory";

// Told, during a save in place, how many bytes of the new text are in the
// file so far (after each batch written); tests stop a save there.
using InPlaceProgress = std::function<void(size_t written)>;

// Saves `lines` as `file_name`, each line followed by `end`. A symbolic link is written through to its
// target, unless it is one that the system's protected-links rule would not
// follow (a link in a sticky, world-writable directory that belongs neither
// to the user nor to the directory's owner). A file that the user may not
// write is refused as the system would refuse it ("Permission denied"), even
// though its directory would take a new file. An existing file keeps its
// permission bits (and, where allowed, its owner). After a save, temporary
// files that an earlier, killed save of the same file left behind are
// removed, and so are the copies of interrupted saves in place of the file
// (interrupted_save.h). On failure the old file is untouched (or, after a failed write in
// place, its old text is written back), `reason` holds the system's
// description of what went wrong and LastIoError its result code.
bool SaveTextFile(const std::string& file_name, const std::vector<std::string>& lines, std::string& reason,
                  LineEnd end = LineEnd::kLf, const InPlaceProgress& progress = {});

// Writes `lines` to a new file beside `file_name`, never over an existing
// file: "<file>.save", or when that exists "<file>.save.1", "<file>.save.2"
// and so on. The text is written to a temporary name first and given its
// name only once it is whole on disk, so a copy that could not be written
// whole leaves nothing behind. On success `written` is the name used.
bool WriteRecoveryCopy(const std::string& file_name, const std::vector<std::string>& lines,
                       std::string& written, LineEnd end = LineEnd::kLf);

struct TRecoveryCopy {
  std::string Name;
  timespec Modified{};
};

// The recovery copies of `file_name` beside it ("<file>.save" and the
// numbered ones) that are regular files of the user's own, in no order.
std::vector<TRecoveryCopy> FindRecoveryCopies(const std::string& file_name);

// Removes a recovery copy whose text has been saved, when it is still a
// regular file of the user's own.
void RemoveRecoveryCopy(const std::string& copy_name);

}  // namespace qide
