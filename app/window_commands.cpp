#include "app/window_commands.h"

#include "app/desktop.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/open_dialog.h"
#include "app/editor/display.h"
#include "app/editor/file_save.h"
#include "app/editor/windows.h"
#include "app/settings.h"
#include "app/window_files.h"
#include "support/files.h"
#include "term/keys.h"

namespace qide {
namespace {

constexpr int kNameFieldWidth = 50;
constexpr int kMaxNameLength = 255;
constexpr std::string_view kOpenMask = "*.qps";

// A name without a directory is taken in the current directory, so that
// the window keeps naming this file wherever the open dialog moves later.
std::string absoluteName(const std::string& name) {
  if (name.empty() || name.front() == '/') {
    return name;
  }
  const std::string dir = CurrentDirectory();
  return dir.empty() ? name : WithSlash(dir) + name;
}

bool writeNewFile(const std::string& name) {
  std::string reason;
  return SaveTextFile(name, {std::string(kNewFileLine)}, reason);
}

void saveAndNote(TIde& ide, int slot, bool ask_name) {
  if (ide.Windows[static_cast<size_t>(slot)] && SaveWindow(ide, slot, false, ask_name)) {
    ide.Windows[static_cast<size_t>(slot)]->ShowSaved = true;
  }
}

}  // namespace

void OpenFile(TIde& ide, const std::string& name) {
  if (ide.WindowCount >= kMaxWindows) {
    return;
  }
  OpenWindow(ide, name);
  RedrawCurrent(ide);
  DrawStatusLine(ide);
}

FileChoice ChooseFileToOpen(TIde& ide, std::string& file) {
  std::string mask(kOpenMask);
  std::string dir = ide.StartDir;
  std::string name;
  if (!OpenFileDialog(ide.Screen, ide.Keyboard, mask, dir, name)) {
    return FileChoice::kMenuAgain;
  }
  file = dir + name;
  return FileChoice::kChosen;
}

std::string CreateNewFile(TIde& ide) {
  TOutput& s = ide.Screen;
  std::string name =
      InputBox(s, ide.Keyboard, "New QPL Program", "File Name:", "new.qps", kNameFieldWidth, kMaxNameLength);
  if (name.empty()) {
    return std::string();
  }
  if (name.find('.') == std::string::npos) {
    name += ".qps";
  }
  std::string path = absoluteName(name);
  // A new program written over a file that a window shows would leave the
  // window on the old text, and its next save would put that back.
  if (const int slot = WindowOfFile(ide, path); slot != 0) {
    ShowMessage(s, ide.Keyboard, MsgInfo, OpenInWindowText(ide, name, slot));
    return std::string();
  }
  if (NameExists(name) && !ShowMessage(s, ide.Keyboard, MsgYesNo, name + " exists.  Overwrite?")) {
    return std::string();
  }
  if (!writeNewFile(path)) {
    ShowMessage(s, ide.Keyboard, MsgInfo, name + " could not be created.");
    return std::string();
  }
  return path;
}

FileChoice ChooseNewFile(TIde& ide, std::string& file) {
  file = CreateNewFile(ide);
  return file.empty() ? FileChoice::kLeave : FileChoice::kChosen;
}

void OpenFileCommand(TIde& ide) {
  std::string file;
  if (ChooseFileToOpen(ide, file) == FileChoice::kChosen) {
    OpenFile(ide, file);
  }
}

void NewFileCommand(TIde& ide) {
  std::string file;
  if (ChooseNewFile(ide, file) == FileChoice::kChosen) {
    OpenFile(ide, file);
  }
}

void SaveCurrent(TIde& ide) {
  saveAndNote(ide, ide.CurWindow, false);
}

void SaveCurrentAs(TIde& ide) {
  saveAndNote(ide, ide.CurWindow, true);
}

void SaveAll(TIde& ide) {
  for (int slot = 1; slot <= kMaxWindows; ++slot) {
    saveAndNote(ide, slot, false);
  }
}

// The settings file is edited as text; it is read again at the next start.
void OpenEditorOptions(TIde& ide) {
  OpenFile(ide, ide.StartDir + std::string(kSettingsFileName));
}

void Quit(TIde& ide) {
  ide.QuitRequested = true;
}

uint8_t WindowKey(int slot) {
  return static_cast<uint8_t>(kScanAlt1 + slot - 1);
}

void SelectWindow(TIde& ide, uint8_t key) {
  const int slot = key - kScanAlt1 + 1;
  if (slot < 1 || slot > kMaxWindows || !ide.Windows[static_cast<size_t>(slot)]) {
    return;
  }
  ide.CurWindow = static_cast<uint8_t>(slot);
  DrawEditWindow(ide, slot);
}

}  // namespace qide
