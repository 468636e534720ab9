#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The copies a save in place keeps beside its file while it writes. A file
// with several names is rewritten where it lies; if the process is killed
// part-way, the file holds the new text up to some point and the old text
// after it. Before the first byte changes, the old text and the new one are
// each whole in a copy beside the file:
//   .NAME.qide-old-INODE-TAG   the text the file had
//   .NAME.qide-new-INODE-TAG   the text being saved
// NAME is the file's name (its first 200 bytes), INODE the file's inode
// number and TAG six letters or digits that pair the two. While the save
// runs the copies are locked; a completed save removes them, and a killed
// one leaves them for the next open to find.
namespace qide {

enum class SavedText : uint8_t {
  kOld,  // what the file held before the save
  kNew,  // what the save was writing
};

// The name of one of the copies of a save in place of `path` (whose
// directory it lies in).
std::string InterruptedSaveCopyName(const std::string& path, uint64_t inode, SavedText which,
                                    std::string_view tag);

struct TInterruptedSave {
  std::string OldText;  // the copy of the text from before; empty: no save was interrupted
  std::string NewText;  // the copy of the text being saved; empty when it is not there
};

// The copies that a killed save in place of the file `file_name` stands for
// left beside it: those named after it or made for its inode (a save under
// another of its names), regular files of the user's own that no running
// save holds. Of several, the newest. A name that does not exist has none.
TInterruptedSave FindInterruptedSave(const std::string& file_name);

// Once a save of the file at `path` (its inode `inode` before the save) has
// completed, the copies of interrupted saves of it have served: removes
// them, when no running save holds them.
void RemoveInterruptedSaves(const std::string& path, uint64_t inode);

}  // namespace qide
