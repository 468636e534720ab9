#include "app/editor/recovery_offers.h"

#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/message_box.h"
#include "app/editor/document.h"
#include "app/editor/file_save.h"
#include "app/editor/interrupted_save.h"
#include "app/editor/recovery_copies.h"
#include "support/files.h"

namespace qide {
namespace {

constexpr int kMessageMargin = 4;  // a message box is as wide as its text plus four columns

bool Ask(TIde& ide, std::string_view head, const std::string& name, std::string_view tail) {
  return ShowMessage(ide.Screen, ide.Keyboard, MsgYesNo,
                     FileMessageText(head, name, tail, ide.Screen.ScreenCols - kMessageMargin));
}

// Puts the text of `copy` into the window in place of the file's, with the
// copy's line ends (the file's own, or the window's when it was written).
bool TakeText(TIde& ide, TEditWindow& w, const std::string& copy) {
  std::vector<std::string> lines;
  LineEnd ends = w.LineEnds;
  std::string reason;
  const LoadResult result = ReadSourceFile(copy, ide.Settings.TabSpaces, lines, &reason, &ends);
  if (result != LoadResult::kOk) {
    const std::string text = LoadFailureText(result, copy, reason, ide.Screen.ScreenCols - kMessageMargin);
    if (!text.empty()) {
      ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, text);
    }
    return false;
  }
  w.LineEnds = ends;
  w.Lines = std::move(lines);
  w.LineCount = static_cast<uint16_t>(w.Lines.size());
  w.Modified = true;
  w.Undo.ForgetSavedPoint();  // undoing back to this text is no way back to the file's
  return true;
}

// True when a text was taken (no recovery copy is offered after that).
bool OfferInterruptedSave(TIde& ide, TEditWindow& w) {
  const TInterruptedSave found = FindInterruptedSave(w.FileName);
  if (found.OldText.empty()) {
    return false;
  }
  const std::string name = NamePart(w.FileName);
  if (!found.NewText.empty() &&
      Ask(ide, "A save of ", name, " was interrupted.  Open the text being saved?")) {
    return TakeText(ide, w, found.NewText);
  }
  if (Ask(ide, "A save of ", name, " was interrupted.  Open the text from before it?")) {
    return TakeText(ide, w, found.OldText);
  }
  return false;
}

// A recovery copy newer than the file holds text that never reached it.
void OfferRecoveryCopy(TIde& ide, TEditWindow& w) {
  const std::string copy = NewestRecoveryCopyOf(w.FileName, ide.StartDir);
  if (!copy.empty() && Ask(ide, "Recovery copy ", NamePart(copy), " is newer.  Open it instead?") &&
      TakeText(ide, w, copy)) {
    w.RecoveryCopy = copy;
  }
}

}  // namespace

void OfferRecoveredText(TIde& ide, TEditWindow& w) {
  if (!OfferInterruptedSave(ide, w)) {
    OfferRecoveryCopy(ide, w);
  }
}

}  // namespace qide
