#include "app/commands.h"

#include "app/dialogs/compile_run.h"
#include "app/dialogs/main_menu.h"

namespace qide {

void InstallCommands(TIde& ide) {
  // The editor, the windows and dialogs register their commands here as
  // they arrive; until then their keys do nothing.
  ide.Commands.MainMenu = MainMenu;
  ide.Commands.CompileCurrent = CompileCurrent;
  ide.Commands.RunCurrent = RunCurrent;
}

}  // namespace qide
