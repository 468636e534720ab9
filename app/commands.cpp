#include "app/commands.h"

#include "app/editor/editor_commands.h"

namespace qide {

void InstallCommands(TIde& ide) {
  InstallEditorCommands(ide);
  // The editor, the windows and dialogs, the menu bar and compile and run
  // register their commands here as they arrive; until then their keys do
  // nothing.
}

}  // namespace qide
