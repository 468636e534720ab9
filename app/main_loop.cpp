#include "app/main_loop.h"

#include "app/desktop.h"
#include "support/version.h"
#include "term/keys.h"

namespace qide {
namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 254;  // 255 is ignored

template <typename F, typename... Args>
void call(const F& f, Args&&... args) {
  if (f) f(std::forward<Args>(args)...);
}

}  // namespace

IdeCommand PlainKeyCommand(uint8_t key) {
  switch (key) {
    case kKeyBackspace:
      return IdeCommand::kBackspaceKey;
    case kKeyTab:
      return IdeCommand::kInsertTab;
    case kKeyCtrlK:
      return IdeCommand::kCutLine;
    case kKeyEnter:
      return IdeCommand::kNewLine;
    case kKeyCtrlU:
      return IdeCommand::kPasteLines;
    case kKeyCtrlY:
      return IdeCommand::kDeleteLine;
    case kKeyEscape:
      return IdeCommand::kMainMenu;
    default:
      break;
  }
  if (key >= kFirstPrintable && key <= kLastPrintable) return IdeCommand::kInsertChar;
  return IdeCommand::kNone;
}

IdeCommand ExtendedKeyCommand(uint8_t scan_code) {
  switch (scan_code) {
    case kScanAltX:
      return IdeCommand::kQuit;
    case kScanF2:
      return IdeCommand::kSaveWindow;
    case kScanF3:
      return IdeCommand::kOpenFile;
    case kScanF4:
      return IdeCommand::kCloseWindow;
    case kScanF8:
      return IdeCommand::kRunCurrent;
    case kScanF9:
      return IdeCommand::kCompileCurrent;
    case kScanHome:
      return IdeCommand::kCursorHome;
    case kScanUp:
      return IdeCommand::kCursorUp;
    case kScanPgUp:
      return IdeCommand::kPageUp;
    case kScanLeft:
      return IdeCommand::kCursorLeft;
    case kScanRight:
      return IdeCommand::kCursorRight;
    case kScanEnd:
      return IdeCommand::kCursorEnd;
    case kScanDown:
      return IdeCommand::kCursorDown;
    case kScanPgDn:
      return IdeCommand::kPageDown;
    case kScanDelete:
      return IdeCommand::kDeleteChar;
    default:
      break;
  }
  // Alt-1..Alt-9; window 10 is reached through the Windows menu only.
  if (scan_code >= kScanAlt1 && scan_code <= kScanAlt9) return IdeCommand::kSelectWindow;
  return IdeCommand::kNone;
}

bool RunCommand(TIde& ide, IdeCommand command, uint8_t key) {
  TIdeCommands& c = ide.Commands;
  const bool window_open = ide.Current() != nullptr;
  switch (command) {
    case IdeCommand::kNone:
      break;
    case IdeCommand::kMainMenu:
      return !(c.MainMenu && c.MainMenu(ide));
    case IdeCommand::kQuit:
      return false;
    case IdeCommand::kSaveWindow:
      if (ide.WindowCount > 0 && c.SaveWindow) c.SaveWindow(ide, ide.CurWindow, false, false);
      break;
    case IdeCommand::kOpenFile:
      if (ide.WindowCount < kMaxWindows && c.OpenFileDialog) {
        std::string dir = ide.StartDir;
        std::string name;
        if (c.OpenFileDialog(ide, "*.qps", dir, name)) {
          call(c.OpenWindow, ide, dir + name);
          RedrawCurrent(ide);
          DrawStatusLine(ide);
        }
      }
      break;
    case IdeCommand::kCloseWindow:
      if (ide.WindowCount > 0) call(c.CloseWindow, ide);
      break;
    case IdeCommand::kRunCurrent:
      call(c.RunCurrent, ide);
      break;
    case IdeCommand::kCompileCurrent:
      call(c.CompileCurrent, ide);
      break;
    case IdeCommand::kSelectWindow: {
      const int slot = key - kScanAlt1 + 1;
      if (slot <= kMaxWindows && ide.Windows[slot]) {
        ide.CurWindow = static_cast<uint8_t>(slot);
        call(c.DrawEditWindow, ide, slot);
      }
      break;
    }
    default:
      // The editing commands work on the current window only.
      if (!window_open) break;
      switch (command) {
        case IdeCommand::kBackspaceKey:
          call(c.BackspaceKey, ide);
          break;
        case IdeCommand::kInsertTab:
          call(c.InsertTab, ide);
          break;
        case IdeCommand::kCutLine:
          CutLine(ide);
          break;
        case IdeCommand::kNewLine:
          call(c.NewLine, ide);
          break;
        case IdeCommand::kPasteLines:
          PasteLines(ide);
          break;
        case IdeCommand::kDeleteLine:
          call(c.DeleteLine, ide, true);
          break;
        case IdeCommand::kInsertChar:
          call(c.InsertChar, ide, key);
          break;
        case IdeCommand::kCursorHome:
          call(c.CursorHome, ide);
          break;
        case IdeCommand::kCursorUp:
          call(c.CursorUp, ide);
          break;
        case IdeCommand::kPageUp:
          call(c.PageUp, ide);
          break;
        case IdeCommand::kCursorLeft:
          call(c.CursorLeft, ide);
          break;
        case IdeCommand::kCursorRight:
          call(c.CursorRight, ide);
          break;
        case IdeCommand::kCursorEnd:
          call(c.CursorEnd, ide);
          break;
        case IdeCommand::kCursorDown:
          call(c.CursorDown, ide);
          break;
        case IdeCommand::kPageDown:
          call(c.PageDown, ide);
          break;
        case IdeCommand::kDeleteChar:
          call(c.DeleteChar, ide);
          break;
        default:
          break;
      }
      break;
  }
  return true;
}

bool HandleKey(TIde& ide, uint8_t key) {
  if (key == kKeyExtended) {
    const uint8_t scan_code = ide.Keyboard.NextKey();
    return RunCommand(ide, ExtendedKeyCommand(scan_code), scan_code);
  }
  return RunCommand(ide, PlainKeyCommand(key), key);
}

// Consecutive cuts collect lines in order; the first cut after a paste
// starts a new collection.
void CutLine(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || !ide.Commands.DeleteLine) return;
  if (ide.CutPasted) {
    ide.CutBuffer.clear();
    ide.CutPasted = false;
  }
  if (ide.CutCount() >= kMaxCutLines) return;
  const size_t index = static_cast<size_t>(w->CurLine) - 1;
  ide.CutBuffer.push_back(index < w->Lines.size() ? w->Lines[index] : std::string());
  ide.Commands.DeleteLine(ide, true);
}

// The lines go in above the current line, in the order they were cut; the
// buffer keeps them for another paste.
void PasteLines(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w || ide.CutBuffer.empty() || !ide.Commands.InsertEmptyLine) return;
  ide.CutPasted = true;
  for (size_t i = ide.CutBuffer.size(); i >= 1; --i) {
    if (w->LineCount >= kMaxLines) continue;
    const uint16_t before = w->LineCount;
    ide.Commands.InsertEmptyLine(ide, w->CurLine);
    const size_t index = static_cast<size_t>(w->CurLine) - 1;
    if (w->LineCount != before && index < w->Lines.size()) w->Lines[index] = ide.CutBuffer[i - 1];
  }
  if (ide.Commands.DrawTextArea) ide.Commands.DrawTextArea(ide);
}

void RunMainLoop(TIde& ide) {
  for (;;) {
    ShowPosition(ide);
    if (!HandleKey(ide, ide.Keyboard.NextKey())) return;
  }
}

void QuitIde(TIde& ide) {
  while (ide.WindowCount > 0) {
    const uint8_t before = ide.WindowCount;
    if (ide.Commands.CloseWindow) ide.Commands.CloseWindow(ide);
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
