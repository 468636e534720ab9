#include "app/editor/windows.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/desktop.h"
#include "app/dialogs/message_box.h"
#include "app/editor/document.h"
#include "app/editor/file_save.h"
#include "support/files.h"
#include "ui/menu_box.h"

namespace qide {
namespace {

constexpr int kNameFieldWidth = 50;
constexpr int kMaxNameLength = 255;
constexpr size_t kMinNameShown = 8;

enum class SaveOutcome : uint8_t {
  kSaved,      // written, or nothing to write
  kNotWanted,  // the user said no or gave no name
  kFailed,     // the file could not be written; the user has been told
};

SaveOutcome SaveSlot(TIde& ide, int slot, bool ask_if_changed, bool ask_name) {
  if (slot < 1 || slot > kMaxWindows || !ide.Windows[slot]) {
    return SaveOutcome::kNotWanted;
  }
  TEditWindow& w = *ide.Windows[slot];
  if (ask_if_changed) {
    if (!w.Modified) {
      return SaveOutcome::kSaved;
    }
    if (!ShowMessage(ide.Screen, ide.Keyboard, MsgYesNo, w.FileName + " has been changed.  Save file?")) {
      return SaveOutcome::kNotWanted;
    }
  }
  std::string name = w.FileName;
  if (ask_name) {
    name =
        InputBox(ide.Screen, ide.Keyboard, "File", "File Name:", w.FileName, kNameFieldWidth, kMaxNameLength);
  }
  if (name.empty()) {
    RedrawCurrent(ide);
    return SaveOutcome::kNotWanted;
  }
  if (name.find('.') == std::string::npos) {
    name += ".qps";
  }
  if (name != w.FileName && PathExists(name) &&
      !ShowMessage(ide.Screen, ide.Keyboard, MsgYesNo, name + " already exists.  Overwrite?")) {
    RedrawCurrent(ide);
    return SaveOutcome::kNotWanted;
  }
  // The window counts as saved only once the whole text is on disk.
  std::string reason;
  if (!SaveTextFile(name, w.Lines, reason)) {
    // The box is as wide as its text plus four columns.
    ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, SaveFailureText(name, reason, ide.Screen.ScreenCols - 4));
    RedrawCurrent(ide);
    return SaveOutcome::kFailed;
  }
  w.FileName = name;
  w.Modified = false;
  w.Undo.MarkSaved();
  RedrawCurrent(ide);
  return SaveOutcome::kSaved;
}

}  // namespace

void OpenWindow(TIde& ide, const std::string& name) {
  if (ide.WindowCount >= kMaxWindows) {
    return;
  }
  const int slot = ++ide.WindowCount;
  ide.CurWindow = static_cast<uint8_t>(slot);
  ide.Windows[slot] = std::make_unique<TEditWindow>();
  TEditWindow& w = *ide.Windows[slot];
  w.Box = std::make_unique<TMenuBox>(ide.Screen);
  w.FileName = name;
  if (!LoadFile(ide, w)) {
    ide.Windows[slot].reset();
    --ide.WindowCount;
    ide.CurWindow = ide.WindowCount;
  }
}

std::string SaveFailureText(const std::string& name, const std::string& reason, int width) {
  const std::string head = "Cannot save ";
  const std::string tail = ": " + reason;
  std::string shown = name;
  const int room = width - static_cast<int>(head.size() + tail.size());
  if (static_cast<int>(shown.size()) > room) {
    const size_t keep = static_cast<size_t>(std::max(room - 3, static_cast<int>(kMinNameShown)));
    if (keep < shown.size()) {
      shown = "..." + shown.substr(shown.size() - keep);
    }
  }
  return head + shown + tail;
}

bool SaveWindow(TIde& ide, int slot, bool ask_if_changed, bool ask_name) {
  return SaveSlot(ide, slot, ask_if_changed, ask_name) == SaveOutcome::kSaved;
}

void CloseWindow(TIde& ide) {
  const int slot = ide.CurWindow;
  if (slot < 1 || slot > kMaxWindows || !ide.Windows[slot]) {
    return;
  }
  // Whatever the answer, the window is closed; but a save the user asked
  // for that could not be written is offered again, so the text is only
  // ever dropped by the user's own No or empty name.
  while (SaveSlot(ide, slot, true, true) == SaveOutcome::kFailed) {
  }
  ClearLines(*ide.Windows[slot]);
  ide.Windows[slot].reset();
  if (slot >= ide.WindowCount) {
    ide.CurWindow = static_cast<uint8_t>(slot - 1);
  } else {
    for (int i = slot; i < ide.WindowCount; ++i) {
      ide.Windows[i] = std::move(ide.Windows[i + 1]);
    }
    ide.Windows[ide.WindowCount].reset();
  }
  --ide.WindowCount;
  if (ide.CurWindow > ide.WindowCount) {
    ide.CurWindow = ide.WindowCount;
  }
  RedrawCurrent(ide);
}

void SaveRecoveryCopies(TIde& ide) {
  for (int slot = 1; slot <= ide.WindowCount && slot <= kMaxWindows; ++slot) {
    const TEditWindow* w = ide.Windows[slot].get();
    if (!w || !w->Modified) {
      continue;
    }
    // Relative names are relative to the start directory (the open dialog
    // puts the current directory back), but the signal may have come while
    // the dialog was elsewhere.
    std::string name = w->FileName.empty() ? "untitled.qps" : w->FileName;
    if (name.front() != '/') {
      name = WithSlash(ide.StartDir) + name;
    }
    std::string written;
    if (WriteRecoveryCopy(name, w->Lines, written)) {
      continue;
    }
    WriteRecoveryCopy(WithSlash(ide.StartDir) + NamePart(name), w->Lines, written);
  }
}

}  // namespace qide
