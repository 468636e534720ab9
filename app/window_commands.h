#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/commands.h"
#include "app/ide.h"

// The commands of the File and Windows menus and their keys: opening,
// creating, saving, closing and choosing windows, and quitting.
namespace qide {

// The first line of every new file.
inline constexpr std::string_view kNewFileLine = "// New QPL Program";

// Opens the file in a new window and shows it (or what is left when it
// could not be read). The one way every command opens a file: F3, the
// menu's New, Open and Editor Options, and the file named at start. Does
// nothing when every slot is taken.
void OpenFile(TIde& ide, const std::string& name);

// The open dialog, from the start directory with the mask "*.qps": the
// chosen file, or the menu again when it was cancelled.
FileChoice ChooseFileToOpen(TIde& ide, std::string& file);
// File/New's dialog: asks for the name (and before overwriting a file),
// then creates the file holding kNewFileLine; nothing chosen leaves the menu.
FileChoice ChooseNewFile(TIde& ide, std::string& file);
// The path of the file New created, or empty when none was created.
std::string CreateNewFile(TIde& ide);

void OpenFileCommand(TIde& ide);  // the open dialog, then the chosen file
void NewFileCommand(TIde& ide);   // New's dialog, then the new file
void SaveCurrent(TIde& ide);      // no question, no name prompt
void SaveCurrentAs(TIde& ide);    // with the name prompt
void SaveAll(TIde& ide);          // every window, changed or not
void OpenEditorOptions(TIde& ide);
void Quit(TIde& ide);

// The extended-key code that stands for window `slot` (1..10): Alt-1 ..
// Alt-9, and Alt-0 for window 10, which only the Windows menu reaches.
uint8_t WindowKey(int slot);
// Makes the window of the key current and draws it; an empty slot does
// nothing.
void SelectWindow(TIde& ide, uint8_t key);

}  // namespace qide
