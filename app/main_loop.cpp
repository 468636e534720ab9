#include "app/main_loop.h"

#include "app/commands.h"
#include "app/desktop.h"
#include "app/editor/windows.h"
#include "app/language/live_check.h"
#include "support/version.h"
#include "term/keys.h"

namespace qide {

bool HandleKey(TIde& ide, uint8_t key) {
  TKey::Kind type = TKey::Kind::kPlain;
  if (key == kKeyExtended) {
    type = TKey::Kind::kExtended;
    key = ide.Keyboard.NextKey();
  }
  if (const TCommand* command = CommandForKey(type, key)) {
    const TMarkShown mark = ShownMark(ide);
    RunCommand(ide, *command, key);
    // A command draws before its change is recorded: the mark is brought
    // to where the change took it.
    RedrawMovedMark(ide, mark);
  }
  return !ide.QuitRequested;
}

void RunMainLoop(TIde& ide) {
  for (;;) {
    UpdateStatusLine(ide);
    ShowPosition(ide);
    if (CheckWhenPaused(ide)) {
      continue;  // the status line and the mark may have changed
    }
    if (!HandleKey(ide, ide.Keyboard.NextKey())) {
      return;
    }
  }
}

void QuitIde(TIde& ide) {
  while (ide.WindowCount > 0) {
    const uint8_t before = ide.WindowCount;
    CloseWindow(ide);
    if (ide.WindowCount == before) {
      // A close that closed nothing must not hold up the quit.
      ide.Windows[ide.WindowCount].reset();
      --ide.WindowCount;
      ide.CurWindow = ide.WindowCount;
    }
  }
  ide.CutBuffer.clear();
  TOutput& s = ide.Screen;
  s.ChangeColor(kDefaultAttr);
  s.ClearAll();
  s.PutLine(std::string("Qorvan Integrated Development Environment v") + kIdeVersion);
  s.PutLine(std::string("QPL Engine: ") + kEngineVersion);
}

}  // namespace qide
