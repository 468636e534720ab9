#include "app/commands.h"

#include "app/dialogs/compile_run.h"
#include "app/dialogs/main_menu.h"
#include "app/editor/editor_commands.h"

namespace qide {

void InstallCommands(TIde& ide) {
  InstallEditorCommands(ide);
  ide.Commands.MainMenu = MainMenu;
  ide.Commands.CompileCurrent = CompileCurrent;
  ide.Commands.RunCurrent = RunCurrent;
}

}  // namespace qide
