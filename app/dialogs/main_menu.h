// The menu bar over the top of the screen and its six pull-down menus, each
// a form of action fields built from the rows of the command table; choosing
// a row runs its command, and the Windows menu switches windows.
#pragma once

#include <string>

#include "app/ide.h"
#include "term/output.h"

namespace qide {

struct TCommand;

// Runs the menu until a command is chosen or ESC leaves it, then runs the
// command; true when the command was Exit.
bool MainMenu(TIde& ide);

// The raised tab of a pulled-down title over rows 1 to 3 at column X; what
// it covers is saved in `tab` first.
void DrawMenuTab(TOutput& Screen, int X, const std::string& Title, ScreenSnapshot& tab);

// A command's row as its menu shows it, `width` columns: the label, and
// for a command with a key that key ("C+F") at the right, one column in.
std::string MenuRowText(const TCommand& command, int width);

// The label of Windows entry `slot` (1..10) as the menu shows it.
std::string WindowEntryLabel(const TIde& ide, int slot);

}  // namespace qide
