#pragma once

#include <cstdint>

#include "app/ide.h"

// The main loop: show the position, read a key, run its command to the end.
namespace qide {

enum class IdeCommand : uint8_t {
  kNone,
  // plain keys
  kBackspaceKey,
  kInsertTab,
  kCutLine,
  kNewLine,
  kPasteLines,
  kDeleteLine,
  kMainMenu,
  kInsertChar,
  // extended keys
  kQuit,
  kSaveWindow,
  kOpenFile,
  kCloseWindow,
  kRunCurrent,
  kCompileCurrent,
  kCursorHome,
  kCursorUp,
  kPageUp,
  kCursorLeft,
  kCursorRight,
  kCursorEnd,
  kCursorDown,
  kPageDown,
  kDeleteChar,
  kSelectWindow,
};

// The key tables: the command of a plain key byte, and of an extended key's
// scan code (the byte after the 0). Keys not bound give kNone.
IdeCommand PlainKeyCommand(uint8_t key);
IdeCommand ExtendedKeyCommand(uint8_t scan_code);

// Runs the command of one key (reading the scan code of an extended key).
// Returns false when the user asked to quit.
bool HandleKey(TIde& ide, uint8_t key);

// Runs the command; `key` is the byte or scan code that chose it.
// Returns false when the user asked to quit.
bool RunCommand(TIde& ide, IdeCommand command, uint8_t key);

// Whole-line cut and paste with the IDE-wide cut buffer.
void CutLine(TIde& ide);
void PasteLines(TIde& ide);

// Until the user quits.
void RunMainLoop(TIde& ide);

// Closes every window (each changed one offers to be saved), empties the
// cut buffer, clears the screen and writes the banner.
void QuitIde(TIde& ide);

}  // namespace qide
