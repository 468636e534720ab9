/*
 * Keeps the window table, in which open windows fill the slots from 1 to WindowCount without a
 * gap: AddFileWindow adds at the end and RemoveWindow moves the later windows down. Loading goes
 * through WindowOfFile first, so that a file already shown gets no second window. TakeRecoveryText
 * and MarkSaved keep a window's changed flag, its history's saved point and its recovery copy in
 * step, and SaveRecoveryCopies goes by that flag to choose what to write.
 */
#include "app/editor/windows.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/editor/file_save.h"
#include "app/editor/recovery_copies.h"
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
    // Comparing device and inode finds the window under another spelling or a link, such as
    // "a.qps" and "./a.qps". A name that stat cannot find has no inode, so only the exact name
    // counts.
    const bool same = exists ? stat(w->FileName.c_str(), &shown) == 0 && shown.st_dev == wanted.st_dev &&
                                   shown.st_ino == wanted.st_ino
                             : w->FileName == name;
    if (same) {
      return slot;
    }
  }
  return 0;
}

std::string OpenInWindowText(const std::string& name, int slot, int width) {
  return FileMessageText("", NamePart(name), " is open in window " + IntToText(slot) + ".", width);
}

TWindowLoad AddFileWindow(TIde& ide, const std::string& name, MissingFile missing) {
  if (const int slot = WindowOfFile(ide, name); slot != 0) {
    ide.CurWindow = static_cast<uint8_t>(slot);
    return {slot, LoadResult::kOk, {}};
  }
  // With the table full the slot is 0 but Result is still kOk, so a caller has to look at the slot
  // as well.
  if (ide.WindowCount >= kMaxWindows) {
    return {};
  }
  const int slot = ++ide.WindowCount;
  ide.CurWindow = static_cast<uint8_t>(slot);
  ide.Windows[slot] = std::make_unique<TEditWindow>();
  TEditWindow& w = *ide.Windows[slot];
  w.Box = std::make_unique<TMenuBox>(ide.Screen);
  w.FileName = name;
  TWindowLoad load{slot, LoadResult::kOk, {}};
  load.Result = LoadFile(w, ide.Settings.TabSpaces, &load.Reason);
  if (load.Result != LoadResult::kOk) {
    // Only a missing file the caller accepts keeps its window; load.Result still tells that
    // nothing was read.
    if (missing != MissingFile::kEmptyDocument || LastIoError != kIoFileNotFound) {
      ide.Windows[slot].reset();
      --ide.WindowCount;
      ide.CurWindow = ide.WindowCount;
      load.Slot = 0;
      return load;
    }
    w.Lines = {std::string()};
    w.LineCount = 1;
  }
  return load;
}

void TakeRecoveryText(TEditWindow& w, std::vector<std::string> lines, const std::string& copy) {
  w.Lines = std::move(lines);
  w.LineCount = static_cast<uint16_t>(w.Lines.size());
  w.Modified = true;
  w.Undo.ForgetSavedPoint();  // undoing back to this text is no way back to the file's
  w.RecoveryCopy = copy;
}

// The one place where a window becomes saved under a name.
void MarkSaved(TEditWindow& w, const std::string& name) {
  w.FileName = name;
  w.Modified = false;
  w.Undo.MarkSaved();
  // The copy goes only now that the text is saved, and its name is cleared so that a later save
  // does not remove it again.
  if (!w.RecoveryCopy.empty()) {
    RemoveRecoveryCopy(w.RecoveryCopy);
    w.RecoveryCopy.clear();
  }
}

void RemoveWindow(TIde& ide, int slot) {
  if (slot < 1 || slot > kMaxWindows || !ide.Windows[slot]) {
    return;
  }
  ClearLines(*ide.Windows[slot]);
  ide.Windows[slot].reset();
  if (slot >= ide.WindowCount) {
    // Removing the last window makes the one before it current, or gives 0 when it was the only
    // one.
    ide.CurWindow = static_cast<uint8_t>(slot - 1);
  } else {
    // Removing 2 of 4 moves windows 3 and 4 to slots 2 and 3. CurWindow keeps its number here, so
    // 2 now stands for the former window 3.
    for (int i = slot; i < ide.WindowCount; ++i) {
      ide.Windows[i] = std::move(ide.Windows[i + 1]);
    }
    ide.Windows[ide.WindowCount].reset();
  }
  --ide.WindowCount;
  // A current window 4 that moved down to slot 3 is followed there.
  if (ide.CurWindow > ide.WindowCount) {
    ide.CurWindow = ide.WindowCount;
  }
}

std::string SaveFailureText(const std::string& name, const std::string& reason, int width) {
  return FileMessageText("Cannot save ", name, ": " + reason, width);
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
    // The start directory is tried only when the copy beside the file could not be written.
    if (WriteRecoveryCopy(name, w->Lines, written, w->LineEnds)) {
      continue;
    }
    // Named after the file's full path there, so that it is offered for
    // this file alone (recovery_copies.h).
    const std::string full_path = FullPath(name, ide.StartDir);
    if (WriteRecoveryCopy(StartDirCopyBase(full_path, ide.StartDir), w->Lines, written, w->LineEnds)) {
      // Noted only once the copy has been written, so a failed try adds no entry.
      NoteRecoveryCopyDir(ide.RecoveryIndex, full_path, ide.StartDir);
    }
  }
}

}  // namespace qide
