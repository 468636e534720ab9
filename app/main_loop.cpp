#include "app/main_loop.h"

#include "app/commands.h"
#include "app/desktop.h"
#include "app/editor/editor_commands.h"
#include "app/editor/window_text.h"
#include "app/editor/windows.h"
#include "app/language/live_check.h"
#include "app/window_files.h"
#include "support/version.h"
#include "term/keys.h"

namespace qide {

namespace {

void runKey(TIde& ide, TKey::Kind type, uint8_t key) {
  if (const TCommand* command = CommandForKey(type, key)) {
    RunCommand(ide, *command, key);
  }
}

// A bracketed paste, taken whole: its keys are typed as one step, and when
// one of them is refused (a line or the text would grow past its limit)
// the rest is read and dropped and the whole paste taken back, so the text
// is as before and the status line says why.
void pasteKeys(TIde& ide, TEditWindow& w, uint8_t first) {
  const bool was_modified = w.Modified;
  w.Undo.CloseGroup();
  w.Undo.BeginStep(CursorPlace(w));
  for (uint8_t key = first;; key = ide.Keyboard.NextKey()) {
    if (w.Undo.Refused() == ChangeResult::kChanged) {
      runKey(ide, TKey::Kind::kPlain, key);
    }
    if (!ide.Keyboard.PasteGoesOn()) {
      break;
    }
  }
  const ChangeResult refused = w.Undo.Refused();
  if (refused == ChangeResult::kChanged) {
    w.Undo.EndStep(CursorPlace(w));
    return;
  }
  ShowCursorAt(ide, AbandonChanges(w, was_modified), true);
  ide.StatusNotice = RefusalText(refused);
}

}  // namespace

bool HandleKey(TIde& ide, uint8_t key) {
  ide.StatusNotice.clear();
  TKey::Kind type = TKey::Kind::kPlain;
  if (key == kKeyExtended) {
    type = TKey::Kind::kExtended;
    key = ide.Keyboard.NextKey();
  } else if (TEditWindow* w = ide.Current(); w != nullptr && ide.Keyboard.KeyPasted) {
    pasteKeys(ide, *w, key);
    return !ide.QuitRequested;
  }
  runKey(ide, type, key);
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
