#include "app/recovery_offers.h"

#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/message_box.h"
#include "app/editor/document.h"
#include "app/editor/interrupted_save.h"
#include "app/editor/recovery_copies.h"
#include "app/editor/windows.h"
#include "support/files.h"

namespace qide {
namespace {

bool Ask(TIde& ide, std::string_view head, const std::string& name, std::string_view tail) {
  return ShowMessage(ide.Screen, ide.Keyboard, MsgYesNo,
                     FileMessageText(head, name, tail, MessageTextWidth(ide.Screen)));
}

// Puts the text of `copy` into the window in place of the file's, with the
// copy's line ends (the file's own, or the window's when it was written);
// `remove_after_save` names the copy to remove once the window is saved.
bool TakeText(TIde& ide, TEditWindow& w, const std::string& copy, const std::string& remove_after_save) {
  std::vector<std::string> lines;
  std::string reason;
  LineEnd ends = w.LineEnds;
  const LoadResult result = ReadSourceFile(copy, ide.Settings.TabSpaces, lines, &reason, &ends);
  if (result != LoadResult::kOk) {
    const int32_t code = LastIoError;
    const std::string text = LoadFailureText(result, copy, reason, MessageTextWidth(ide.Screen));
    if (!text.empty()) {
      ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, text);
    }
    LastIoError = code;
    return false;
  }
  w.LineEnds = ends;
  TakeRecoveryText(w, std::move(lines), remove_after_save);
  return true;
}

// True when a text was taken (no recovery copy is offered after that). The
// copies stay until a save of the file completes, which removes them: not
// a save of the window under another name.
bool OfferInterruptedSave(TIde& ide, TEditWindow& w) {
  const TInterruptedSave found = FindInterruptedSave(w.FileName);
  if (found.OldText.empty()) {
    return false;
  }
  const std::string name = NamePart(w.FileName);
  if (!found.NewText.empty() &&
      Ask(ide, "A save of ", name, " was interrupted.  Open the text being saved?")) {
    return TakeText(ide, w, found.NewText, "");
  }
  if (Ask(ide, "A save of ", name, " was interrupted.  Open the text from before it?")) {
    return TakeText(ide, w, found.OldText, "");
  }
  return false;
}

// A recovery copy newer than the file holds text that never reached it.
void OfferRecoveryCopy(TIde& ide, TEditWindow& w) {
  const std::string copy = NewestRecoveryCopyOf(w.FileName, ide.StartDir, ide.RecoveryIndex);
  if (!copy.empty() && Ask(ide, "Recovery copy ", NamePart(copy), " is newer.  Open it instead?")) {
    TakeText(ide, w, copy, copy);
  }
}

}  // namespace

void OfferRecoveredText(TIde& ide, TEditWindow& w) {
  if (!OfferInterruptedSave(ide, w)) {
    OfferRecoveryCopy(ide, w);
  }
}

}  // namespace qide
