/*
 * Brings the IDE up, runs it and takes it down. Signal handling is installed before the terminal
 * objects exist, and the callbacks on the IDE are set before the guarded session starts. That
 * session loads the settings, draws the desktop, opens the files named on the command line and
 * stays in the main loop until the user quits.
 */
#include "app/startup.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/desktop.h"
#include "app/editor/recovery_copies.h"
#include "app/editor/windows.h"
#include "app/ide.h"
#include "app/ide_exit.h"
#include "app/main_loop.h"
#include "app/settings.h"
#include "app/window_commands.h"
#include "app/window_files.h"
#include "support/files.h"
#include "support/strings.h"
#include "term/input.h"
#include "term/signals.h"

namespace qide {
namespace {

std::string currentDirectory() {
  const std::string dir = CurrentDirectory();
  return dir.empty() ? std::string(".") : dir;
}

}  // namespace

// With start directory "/work/", "prog" becomes "/work/prog.qps", while "/tmp/a.txt" stays as it
// is. The directory is put in front as it stands, so it must already end in a slash.
std::string ResolveFileArgument(std::string_view argument, std::string_view start_dir) {
  std::string name(argument);
  if (name.find('/') == std::string::npos) {
    name = std::string(start_dir) + name;
  }
  if (name.find('.') == std::string::npos) {
    name += ".qps";
  }
  return name;
}

int RunIde(int argc, char** argv) {
  // --help and --version end here, before the terminal is touched.
  if (const std::optional<int> status = RunCommandLineOptions(argc, argv)) {
    return *status;
  }
  // First of all, so that a hang-up at any later point takes the exit path,
  // and a crash finds the terminal as it was before raw mode.
  InstallEndSignals();
  InstallResizeSignal();
  IgnoreWriteSignals();
  InstallCrashRescue(STDOUT_FILENO);

  const std::string start_dir = WithSlash(currentDirectory());
  auto screen = std::make_unique<TOutput>(true);
  auto keyboard = std::make_unique<TInput>();
  SetKeyboardModes(STDOUT_FILENO, true);
  TIde ide(*screen, *keyboard);
  ide.StartDir = start_dir;
  ide.RecoveryIndex = RecoveryIndexDir(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  // Both objects are held by pointer so that this can destroy them while the IDE object still
  // exists; after it has run, nothing may use the IDE's screen or keyboard.
  ide.ReleaseTerminal = [&keyboard, &screen] {
    SetKeyboardModes(STDOUT_FILENO, false);
    keyboard.reset();
    screen.reset();
  };
  ide.Keyboard.OnInputEnded = [&ide] { IdeExit(ide, InputEndReason()); };
  // Drawing reaches the terminal at the latest when the program waits for input.
  ide.Keyboard.BeforeWait = [&ide] { ide.Screen.UpdateScreen(); };

  RunGuarded(ide, [&ide, argc, argv] {
    ide.Screen.SetTitle("QIDE");
    ide.Settings = LoadSettings(kSettingsFileName);
    ide.FileArgument = argc > 1 ? ShortText(argv[1]) : std::string();
    // Set before the first drawing, so that the whole desktop comes out in one encoding.
    ide.Screen.UseUtf8 = UseUtf8ForCodePage(ide.Settings.CodePage);

    DrawDesktop(ide);
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
      if (const std::string argument = ShortText(argv[i]); !argument.empty()) {
        names.push_back(ResolveFileArgument(argument, ide.StartDir));
      }
    }
    if (!names.empty()) {
      OpenCommandLineFiles(ide, names);
    }

    RunMainLoop(ide);
    QuitIde(ide);
  });
  // Control does not come back from here, so no status is returned.
  IdeExit(ide, ExitReason::kQuit);
}

}  // namespace qide
