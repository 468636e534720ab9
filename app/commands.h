#pragma once

#include "app/ide.h"

namespace qide {

// Fills ide.Commands with the commands of the editor, the windows and
// dialogs, the menu bar and compile and run. Each part of the IDE adds its
// own registration call in commands.cpp.
void InstallCommands(TIde& ide);

}  // namespace qide
