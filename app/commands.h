#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/ide.h"

// The IDE's commands in one table: for each, its key, its menu row, what it
// needs, how its changes are undone, its line in the key list and its
// function. The main loop and the menu bar find commands here; the key list
// (the README's, the IDE's own) is read from here.
//
// Adding a command: a CommandId, a function of the CommandFn shape (or an
// adapter of an existing one, see Call in commands.cpp) and a row in the
// table. A key bound twice fails to compile; the README's key table is
// checked against KeyList() by a test.
namespace qide {

enum class CommandId : uint8_t {
  kInsertChar,
  kNewLine,
  kInsertTab,
  kBackspace,
  kDeleteChar,
  kToggleOverwrite,
  kDeleteWordLeft,
  kDeleteWordLeftKey,
  kDeleteWordRight,
  kCursorUp,
  kCursorDown,
  kCursorLeft,
  kCursorRight,
  kCursorHome,
  kCursorEnd,
  kPageUp,
  kPageDown,
  kWordLeft,
  kWordRight,
  kTextStart,
  kTextEnd,
  kExtendSelection,
  kUnindent,
  kScrollWheel,
  kMouse,
  kCutLine,
  kPasteLines,
  kDeleteLine,
  kMoveLinesUp,
  kMoveLinesDown,
  kDuplicate,
  kFind,
  kFindNext,
  kReplace,
  kUndo,
  kRedo,
  kCut,
  kCopy,
  kPaste,
  kSelectAll,
  kGotoLine,
  kComplete,
  kMainMenu,
  kNewFile,
  kOpenFile,
  kCloseWindow,
  kSaveWindow,
  kSaveAs,
  kSaveAll,
  kSaveKey,
  kQuit,
  kQuitKey,
  kRun,
  kCompile,
  kListErrors,
  kEditorOptions,
  kSelectWindow,
  kAbout,
  kHelpIndex,
  kHelpUnderCursor,
  kHelpOnHelp,
  kFollowSize,
};

// The keys that choose a command: one plain key byte or extended-key code,
// or a range of them.
struct TKey {
  enum class Kind : uint8_t { kNone, kPlain, kExtended };
  Kind Type = Kind::kNone;
  uint8_t First = 0;
  uint8_t Last = 0;

  constexpr bool Matches(Kind type, uint8_t code) const {
    return Type != Kind::kNone && Type == type && code >= First && code <= Last;
  }
  constexpr bool Overlaps(const TKey& other) const {
    return Type != Kind::kNone && Type == other.Type && First <= other.Last && other.First <= Last;
  }
};
constexpr TKey PlainKey(uint8_t first, uint8_t last) {
  return {TKey::Kind::kPlain, first, last};
}
constexpr TKey PlainKey(uint8_t byte) {
  return PlainKey(byte, byte);
}
constexpr TKey ExtendedKey(uint8_t first, uint8_t last) {
  return {TKey::Kind::kExtended, first, last};
}
constexpr TKey ExtendedKey(uint8_t code) {
  return ExtendedKey(code, code);
}

// The pull-down menus, in the order of the bar.
enum class MenuId : uint8_t { kNone, kFile, kEdit, kCompile, kOptions, kWindows, kHelp };

// What must be there for the command to run; without it its key and its
// menu row do nothing.
enum class Needs : uint8_t {
  kNothing,
  kWindow,    // an open window: the command works on the current one
  kFreeSlot,  // room for one more window
};

// How the command's changes to the text reach the current window's undo
// history.
enum class UndoRecord : uint8_t {
  kNone,          // it changes no text, or it keeps the history itself
  kOneStep,       // whatever it changes is one step
  kTyping,        // the same, and a run of it on one line is one step
  kLeavesCursor,  // it changes neither the text nor the cursor's place: a
                  // run of typing goes on across it
};

// What becomes of the current window's selection around the command.
enum class SelectionRule : uint8_t {
  kKeptUnlessChanged,  // it stays while the text does not change
  kEndedByMove,        // a movement without Shift: it ends first
  kOwnedByCommand,     // the command leaves it as it wants, changed text or not
};

// What the menu does with its row.
enum class MenuFlow : uint8_t {
  kLeave,      // the bar goes, then the command runs
  kBackToBar,  // nothing to run yet: back to the bar
};

// How a command's file dialog ended, when the menu runs it over the bar.
enum class FileChoice : uint8_t {
  kChosen,     // a file to open
  kMenuAgain,  // cancelled: the same menu again
  kLeave,      // nothing to open: the menu is left
};

// `key` is the plain key or the extended-key code that chose the command.
using CommandFn = void (*)(TIde& ide, uint8_t key);
using FileChooserFn = FileChoice (*)(TIde& ide, std::string& file);

struct TCommand {
  CommandId Id{};
  TKey Key{};
  std::string_view KeyName{};  // the key as the key list names it
  MenuId Menu = MenuId::kNone;
  char HotKey = 0;              // of the menu row, upper case
  std::string_view Label{};     // the menu row's text; the menu shows the key after it
  std::string_view MenuHelp{};  // shown on the status line while the row is highlighted
  Needs Need = Needs::kNothing;
  UndoRecord Undo = UndoRecord::kNone;
  SelectionRule Selection = SelectionRule::kKeptUnlessChanged;
  std::string_view Description{};  // one line for the key list
  CommandFn Run = nullptr;
  // New and Open: the dialog that names the file runs while the bar is
  // still shown; the file is opened once the bar is gone.
  FileChooserFn ChooseFile = nullptr;
  MenuFlow Flow = MenuFlow::kLeave;
};

// Every command, in the order of the key list and, within each menu, of
// its rows.
std::span<const TCommand> CommandTable();

// The command of a key; nullptr for a key that has none.
const TCommand* CommandForKey(TKey::Kind type, uint8_t code);
// The row of a command.
const TCommand& CommandRow(CommandId id);
// Whether what the command needs is there.
bool CanRun(const TIde& ide, const TCommand& command);
// Runs the command when it can run, recording its changes for undo.
void RunCommand(TIde& ide, const TCommand& command, uint8_t key);

// The key list: every command that has a key, in table order.
struct TKeyHelp {
  std::string_view Key;
  std::string_view Does;
};
std::vector<TKeyHelp> KeyList();

}  // namespace qide
