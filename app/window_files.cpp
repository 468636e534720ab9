#include "app/window_files.h"

#include <utility>
#include <vector>

#include "app/desktop.h"
#include "app/dialogs/message_box.h"
#include "app/editor/document.h"
#include "app/editor/file_save.h"
#include "app/editor/recovery_copies.h"
#include "app/editor/windows.h"
#include "app/recovery_offers.h"
#include "support/files.h"
#include "support/strings.h"

namespace qide {
namespace {

constexpr int kNameFieldWidth = 50;
constexpr int kMaxNameLength = 255;
void tell(TIde& ide, const std::string& text) {
  ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, text);
}

// Tells why a file did not load, when the user is to be told; the error
// code of the load outlives the box.
void tellLoadFailure(TIde& ide, LoadResult result, const std::string& name, const std::string& reason) {
  const std::string text = LoadFailureText(result, name, reason, MessageTextWidth(ide.Screen));
  if (!text.empty()) {
    const int32_t code = LastIoError;
    tell(ide, text);
    LastIoError = code;
  }
}

// Another window already shows the file a new name stands for: saving there
// would give one file two windows, and each save would undo the other's.
bool openElsewhere(TIde& ide, int slot, const std::string& name) {
  const int other = WindowOfFile(ide, name);
  if (other == 0 || other == slot) {
    return false;
  }
  tell(ide, OpenInWindowText(ide, name, other));
  return true;
}

enum class SaveOutcome : uint8_t {
  kSaved,      // written, or nothing to write
  kNotWanted,  // the user said no or gave no name
  kFailed,     // the file could not be written; the user has been told
};

SaveOutcome saveSlot(TIde& ide, int slot, bool ask_if_changed, bool ask_name) {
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
  if (name != w.FileName && openElsewhere(ide, slot, name)) {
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
    tell(ide, SaveFailureText(name, reason, MessageTextWidth(ide.Screen)));
    RedrawCurrent(ide);
    return SaveOutcome::kFailed;
  }
  MarkSaved(w, name);
  RedrawCurrent(ide);
  return SaveOutcome::kSaved;
}

void openFile(TIde& ide, const std::string& name, MissingFile missing) {
  const bool shown = WindowOfFile(ide, name) != 0;
  const TWindowLoad load = AddFileWindow(ide, name, missing);
  if (load.Slot == 0) {
    tellLoadFailure(ide, load.Result, name, load.Reason);
  } else if (!shown) {
    OfferRecoveredText(ide, *ide.Windows[load.Slot]);
  }
}

}  // namespace

std::string OpenInWindowText(const TIde& ide, const std::string& name, int slot) {
  return OpenInWindowText(name, slot, MessageTextWidth(ide.Screen));
}

void OpenWindow(TIde& ide, const std::string& name) {
  openFile(ide, name, MissingFile::kNoWindow);
}

void OpenCommandLineFile(TIde& ide, const std::string& name) {
  const size_t copies = RecoveryCopiesOf(name, ide.StartDir, ide.RecoveryIndex).size();
  if (copies > 0) {
    tell(ide, FileMessageText("Recovery copies found for ", NamePart(name),
                              ": " + IntToText(static_cast<int64_t>(copies)), MessageTextWidth(ide.Screen)));
  }
  openFile(ide, name, MissingFile::kEmptyDocument);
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
    tell(ide, FileMessageText("Not opened, " + IntToText(kMaxWindows) + " windows are open: ",
                              NamePart(names[next]), more, MessageTextWidth(ide.Screen)));
  }
}

bool SaveWindow(TIde& ide, int slot, bool ask_if_changed, bool ask_name) {
  return saveSlot(ide, slot, ask_if_changed, ask_name) == SaveOutcome::kSaved;
}

void CloseWindow(TIde& ide) {
  const int slot = ide.CurWindow;
  if (slot < 1 || slot > kMaxWindows || !ide.Windows[slot]) {
    return;
  }
  // Whatever the answer, the window is closed; but a save the user asked
  // for that could not be written is offered again, so the text is only
  // ever dropped by the user's own No or empty name.
  while (saveSlot(ide, slot, true, true) == SaveOutcome::kFailed) {
  }
  RemoveWindow(ide, slot);
  RedrawCurrent(ide);
}

}  // namespace qide
