#pragma once

#include "app/ide.h"

namespace qide {

// Registers the editing, window and file commands, the open dialog and the
// recovery copies of the exit path in ide.Commands.
void InstallEditorCommands(TIde& ide);

}  // namespace qide
