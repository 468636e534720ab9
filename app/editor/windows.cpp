#include "app/editor/windows.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "app/dialogs/message_box.h"
#include "app/editor/document.h"
#include "app/editor/file_save.h"
#include "app/editor/recovery_copies.h"
#include "app/editor/recovery_offers.h"
#include "support/files.h"
#include "support/strings.h"
#include "ui/menu_box.h"

namespace qide {

int WindowOfFile(const TIde& ide, const std::string& name) {
  struct stat wanted {};
  const bool exists = stat(name.c_str(), &wanted) == 0;
  for (int slot = 1; slot <= ide.WindowCount && slot <= kMaxWindows; ++slot) {
    const TEditWindow* w = ide.Windows[slot].get();
    if (w == nullptr) {
      continue;
    }
    struct stat shown {};
    const bool same = exists ? stat(w->FileName.c_str(), &shown) == 0 && shown.st_dev == wanted.st_dev &&
                                   shown.st_ino == wanted.st_ino
                             : w->FileName == name;
    if (same) {
      return slot;
    }
  }
  return 0;
}

namespace {

constexpr int kNameFieldWidth = 50;
constexpr int kMaxNameLength = 255;
constexpr int kMessageMargin = 4;  // a message box is as wide as its text plus four columns

int MessageWidth(const TIde& ide) {
  return ide.Screen.ScreenCols - kMessageMargin;
}

// What becomes of a name that does not exist.
enum class MissingFile : uint8_t {
  kNoWindow,
  kEmptyDocument,
};

// The one place where a window becomes saved under a name: the recovery
// copy it was opened from has served its purpose.
void MarkSaved(TEditWindow& w, const std::string& name) {
  w.FileName = name;
  w.Modified = false;
  w.Undo.MarkSaved();
  if (!w.RecoveryCopy.empty()) {
    RemoveRecoveryCopy(w.RecoveryCopy);
    w.RecoveryCopy.clear();
  }
}

// Another window already shows the file a new name stands for: saving there
// would give one file two windows, and each save would undo the other's.
bool OpenElsewhere(TIde& ide, int slot, const std::string& name) {
  const int other = WindowOfFile(ide, name);
  if (other == 0 || other == slot) {
    return false;
  }
  ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, OpenInWindowText(ide, name, other));
  return true;
}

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
  if (name != w.FileName && OpenElsewhere(ide, slot, name)) {
    RedrawCurrent(ide);
    return SaveOutcome::kFailed;  // asked again on closing: nothing is dropped unasked
  }
  // A link that leads nowhere takes its name too: saving would create
  // whatever it points at.
  if (name != w.FileName && NameExists(name) &&
      !ShowMessage(ide.Screen, ide.Keyboard, MsgYesNo, name + " already exists.  Overwrite?")) {
    RedrawCurrent(ide);
    return SaveOutcome::kNotWanted;
  }
  // The window counts as saved only once the whole text is on disk.
  std::string reason;
  if (!SaveTextFile(name, w.Lines, reason, w.LineEnds)) {
    // The box is as wide as its text plus four columns.
    ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, SaveFailureText(name, reason, MessageWidth(ide)));
    RedrawCurrent(ide);
    return SaveOutcome::kFailed;
  }
  MarkSaved(w, name);
  RedrawCurrent(ide);
  return SaveOutcome::kSaved;
}

void OpenFile(TIde& ide, const std::string& name, MissingFile missing) {
  if (const int slot = WindowOfFile(ide, name); slot != 0) {
    ide.CurWindow = static_cast<uint8_t>(slot);
    return;
  }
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
    if (missing != MissingFile::kEmptyDocument || LastIoError != kIoFileNotFound) {
      ide.Windows[slot].reset();
      --ide.WindowCount;
      ide.CurWindow = ide.WindowCount;
      return;
    }
    w.Lines = {std::string()};
    w.LineCount = 1;
  }
  OfferRecoveredText(ide, w);
}

}  // namespace

std::string OpenInWindowText(const TIde& ide, const std::string& name, int slot) {
  return FileMessageText("", NamePart(name), " is open in window " + IntToText(slot) + ".",
                         MessageWidth(ide));
}

void OpenWindow(TIde& ide, const std::string& name) {
  OpenFile(ide, name, MissingFile::kNoWindow);
}

void OpenCommandLineFile(TIde& ide, const std::string& name) {
  const size_t copies = RecoveryCopiesOf(name, ide.StartDir).size();
  if (copies > 0) {
    ShowMessage(ide.Screen, ide.Keyboard, MsgInfo,
                FileMessageText("Recovery copies found for ", NamePart(name),
                                ": " + IntToText(static_cast<int64_t>(copies)), MessageWidth(ide)));
  }
  OpenFile(ide, name, MissingFile::kEmptyDocument);
}

void OpenCommandLineFiles(TIde& ide, const std::vector<std::string>& names) {
  int first = 0;
  size_t next = 0;
  for (; next < names.size() && ide.WindowCount < kMaxWindows; ++next) {
    OpenCommandLineFile(ide, names[next]);
    if (first == 0) {
      first = ide.CurWindow;
    }
  }
  if (first != 0) {
    ide.CurWindow = static_cast<uint8_t>(first);
  }
  RedrawCurrent(ide);
  if (next < names.size()) {
    const size_t left = names.size() - next;
    const std::string more = left > 1 ? " and " + IntToText(static_cast<int64_t>(left - 1)) + " more" : "";
    ShowMessage(ide.Screen, ide.Keyboard, MsgInfo,
                FileMessageText("Not opened, " + IntToText(kMaxWindows) + " windows are open: ",
                                NamePart(names[next]), more, MessageWidth(ide)));
  }
}

std::string SaveFailureText(const std::string& name, const std::string& reason, int width) {
  return FileMessageText("Cannot save ", name, ": " + reason, width);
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
      name.insert(0, WithSlash(ide.StartDir));
    }
    std::string written;
    if (WriteRecoveryCopy(name, w->Lines, written, w->LineEnds)) {
      continue;
    }
    // Named after the file's full path there, so that it is offered for
    // this file alone (recovery_copies.h).
    WriteRecoveryCopy(StartDirCopyBase(FullPath(name, ide.StartDir), ide.StartDir), w->Lines, written,
                      w->LineEnds);
  }
}

}  // namespace qide
