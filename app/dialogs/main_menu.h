// The menu bar over the top of the screen and its six pull-down menus, each
// a form of action fields; choosing an entry runs a window, file, compile or
// run command, switches windows or shows the About box.
#pragma once

#include <cstdint>
#include <string>

#include "app/ide.h"
#include "term/output.h"

namespace qide {

// The bar's state: the bar itself, or the menu that is pulled down.
enum class MenuState : uint8_t { kBar, kFile, kEdit, kCompile, kOptions, kWindows, kHelp };
inline constexpr int kMenuCount = 6;

// The first line of every new file.
inline constexpr const char* kNewFileLine = "// New QPL Program";

// Runs the menu until a command is chosen or ESC leaves it; true when the
// command was Exit.
bool MainMenu(TIde& ide);

// The raised tab of a pulled-down title over rows 1 to 3 at column X; what
// it covers is saved in `tab` first.
void DrawMenuTab(TOutput& Screen, int X, const std::string& Title, ScreenSnapshot& tab);

// The label of Windows entry `slot` (1..10) as the menu shows it.
std::string WindowEntryLabel(const TIde& ide, int slot);

// File/New's dialog: asks for the name (and before overwriting a file),
// then creates the file holding kNewFileLine. The file's path, or empty when
// none was created.
std::string CreateNewFile(TIde& ide);

}  // namespace qide
