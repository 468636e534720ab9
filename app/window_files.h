#pragma once

#include <string>
#include <vector>

#include "app/ide.h"

// Opening, saving and closing windows with the user: the questions, and
// what the user is told when a file cannot be read or written. The window
// table itself is app/editor/windows.h.
namespace qide {

// Adds a window for the file and loads it; on failure no window is added.
// A file already shown in a window (the same device and inode) is not
// opened twice: that window becomes the current one. Only a regular file
// opens; for anything else, and for a file that exists but cannot be read,
// an information box says why. When a save in place of the file was killed
// part-way, or the file has a recovery copy newer than itself, the user is
// told and asked whether to open that text instead (app/recovery_offers.h):
// yes puts it in the window under the file's name, marked as changed.
// Does nothing else when every slot is taken.
void OpenWindow(TIde& ide, const std::string& name);

// Opens the file named on the command line as OpenWindow does, after
// telling how many recovery copies it has; a name that does not exist yet
// gets a window on an empty, unchanged document, made on the first save.
void OpenCommandLineFile(TIde& ide, const std::string& name);
// Every file named on the command line, in turn, as far as there are free
// windows; the window of the first is then the current one. The names left
// over are told about in a message.
void OpenCommandLineFiles(TIde& ide, const std::vector<std::string>& names);

// "NAME is open in window N.", fitted to a message box.
std::string OpenInWindowText(const TIde& ide, const std::string& name, int slot);

// Saves the window in `slot`. With ask_if_changed an unchanged window is not
// saved (true) and a changed one is saved only when the user agrees; with
// ask_name the user may give another name. True when the window was saved.
// When the file cannot be written, or another window shows the file of the
// new name, the user is told why and the window stays marked as changed
// under its old name.
bool SaveWindow(TIde& ide, int slot, bool ask_if_changed, bool ask_name);

// Closes the current window, offering to save it first; later windows move
// down one slot.
void CloseWindow(TIde& ide);

}  // namespace qide
