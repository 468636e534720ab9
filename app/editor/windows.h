#pragma once

#include <string>
#include <vector>

#include "app/editor/document.h"
#include "app/ide.h"

// The window table and its files: putting a window for a file in a free
// slot, taking one out, marking one saved, and keeping changed windows when
// the IDE is ended from outside. Nothing here asks or tells the user: what
// happened is returned, and the commands (app/window_files.h) speak.
namespace qide {

// The window that shows the file `name` stands for, 0 when none does: the
// same device and inode, or for a file not made yet the same name.
int WindowOfFile(const TIde& ide, const std::string& name);
// "NAME is open in window N.", kept to `width` columns.
std::string OpenInWindowText(const std::string& name, int slot, int width);

// What becomes of a name that does not exist.
enum class MissingFile : uint8_t {
  kNoWindow,
  kEmptyDocument,
};

// How putting a file in a window went: the window's slot (0: none was
// added), and when the file was not read, why.
struct TWindowLoad {
  int Slot = 0;
  LoadResult Result = LoadResult::kOk;
  std::string Reason;  // the system's words for an unreadable file
};

// Adds a window for the file in the next slot, current, and loads it; when
// it does not load no window is added, except for a missing file with
// kEmptyDocument, which gets one empty, unchanged line. A file already
// shown in a window (the same device and inode) is not opened twice: that
// window becomes the current one and its slot is returned. Adds nothing
// when every slot is taken.
TWindowLoad AddFileWindow(TIde& ide, const std::string& name, MissingFile missing);

// The window shows the text of a recovery copy instead of its file's: it
// counts as changed, and no undo leads back to the file's text. `copy`,
// when not empty, is removed once the window has been saved.
void TakeRecoveryText(TEditWindow& w, std::vector<std::string> lines, const std::string& copy);

// The window's text is on disk under `name`: it is saved, and the recovery
// copy it was opened from has served its purpose.
void MarkSaved(TEditWindow& w, const std::string& name);

// Takes window `slot` out of the table; the later windows move down one
// slot, and the current one is the one before it (or the last).
void RemoveWindow(TIde& ide, int slot);

// On the way out after a hang-up, a termination or the end of the input:
// the text of every changed window goes to a recovery copy beside its file
// ("<file>.save", numbered when that exists), or, when that directory cannot
// take it, in the start directory under a name that carries the file's full
// path (recovery_copies.h). Opens no dialog: the terminal may be gone.
void SaveRecoveryCopies(TIde& ide);

// The information box text for a save that failed, cut to fit `width`
// columns by shortening the file name from the left.
std::string SaveFailureText(const std::string& name, const std::string& reason, int width);

}  // namespace qide
