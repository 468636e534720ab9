/*
 * Turns a key or a menu row into a call of the function behind it, and keeps the undo history, the
 * selection and the screen in step around that call. A key is looked up with CommandForKey, and
 * RunCommand then tests the row's need, opens an undo step where the row asks for one, calls Run
 * and settles what the call left behind. Functions of another shape are fitted to CommandFn by the
 * small adapters ahead of the table. The table is constant and tested while compiling, so what
 * changes at run time lives in the TIde passed in. Row order matters: CommandRow indexes by it and
 * KeyList follows it.
 */
#include "app/commands.h"

#include <algorithm>
#include <array>

#include "app/desktop.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/compile_run.h"
#include "app/dialogs/error_list.h"
#include "app/dialogs/find_replace.h"
#include "app/dialogs/main_menu.h"
#include "app/editor/clipboard_commands.h"
#include "app/editor/display.h"
#include "app/editor/document.h"
#include "app/editor/editing.h"
#include "app/editor/editor_commands.h"
#include "app/editor/line_commands.h"
#include "app/editor/selection.h"
#include "app/editor/selection_commands.h"
#include "app/editor/window_text.h"
#include "app/editor/windows.h"
#include "app/language/completion.h"
#include "app/language/help_commands.h"
#include "app/mouse_commands.h"
#include "app/window_commands.h"
#include "app/window_files.h"
#include "term/keys.h"

namespace qide {
namespace {

// Both ends belong to the range, which the kInsertChar row takes whole. The control bytes lie
// below it and stay free for rows of their own. Lowering this to 26, for example, would take in
// Ctrl-Z and make keysBoundOnce() fail.
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 254;  // 255 is no character
// A control key arrives as the letter's place in the alphabet: A is 1, D is 4, Z is 26. A new
// constant follows the same count.
constexpr uint8_t kKeyCtrlA = 1;
constexpr uint8_t kKeyCtrlD = 4;
constexpr uint8_t kKeyCtrlE = 5;
constexpr uint8_t kKeyCtrlF = 6;
constexpr uint8_t kKeyCtrlG = 7;
constexpr uint8_t kKeyCtrlL = 12;
// Ctrl-N: terminals send Ctrl-Space as a NUL byte, which the keyboard
// cannot tell from the start of an extended key, so completion has this
// key alone.
constexpr uint8_t kKeyCtrlN = 14;
// Ctrl-Q and Ctrl-S are also the terminal's flow control characters, and Ctrl-Z its usual suspend
// character. They reach the program as bytes only while the terminal driver is set not to act on
// them itself. Alt-X, F2 and the Edit menu's Undo row do the same work without these bytes.
constexpr uint8_t kKeyCtrlQ = 17;
constexpr uint8_t kKeyCtrlR = 18;
constexpr uint8_t kKeyCtrlS = 19;
constexpr uint8_t kKeyCtrlV = 22;
constexpr uint8_t kKeyCtrlW = 23;
constexpr uint8_t kKeyCtrlX = 24;
constexpr uint8_t kKeyCtrlZ = 26;

// A command function that takes no key, or returns what no caller here needs.
template <auto F>
void Call(TIde& ide, uint8_t /*key*/) {
  // F is a template argument, so each Call<F> is a plain function of its own whose address fits
  // CommandFn. F gets the IDE and nothing else: a function that wants the key or a further
  // argument needs a written adapter like the ones below.
  F(ide);
}

// Written out because Call cannot pass the second argument that DeleteLine takes.
void deleteLine(TIde& ide, uint8_t /*key*/) {
  DeleteLine(ide, true);
}
// One row covers both wheel codes, so the direction has to come from the key that RunCommand hands
// on. A negative count scrolls up. Any code other than kScanWheelUp scrolls down, so the row's
// range must hold no codes but the wheel's.
void scrollWheel(TIde& ide, uint8_t key) {
  ScrollView(ide, key == kScanWheelUp ? -kWheelLines : kWheelLines);
}
// Shift-Tab shares IndentLines with the opposite operation; the flag makes it take spaces off
// instead of adding them.
void unindent(TIde& ide, uint8_t /*key*/) {
  IndentLines(ide, true);
}
// ESC ends a selection; without one it opens the menu bar.
// ESC ends a selection and Find's marks first; with neither it is the menu.
void escape(TIde& ide, uint8_t /*key*/) {
  // The marks are ended in a statement of their own so that one ESC clears both marks and
  // selection. Written straight into the condition after EndSelection, the call would be skipped
  // whenever a selection had just been ended, and the marks would stay for a second ESC. With
  // marks and no selection, marks is true and the menu stays shut.
  const bool marks = EndSearchMarks(ide);
  if (!EndSelection(ide) && !marks) {
    MainMenu(ide);
  }
}
// AboutBox takes the screen and the keyboard rather than the whole IDE, so Call does not fit it.
void about(TIde& ide, uint8_t /*key*/) {
  AboutBox(ide.Screen, ide.Keyboard);
}

using K = TKey::Kind;
using M = MenuId;
using N = Needs;
using U = UndoRecord;
using S = SelectionRule;

// One row per command. Rows that share a menu appear in it in this order.
constexpr auto kTable = std::to_array<TCommand>({
    {.Id = CommandId::kInsertChar,
     .Key = PlainKey(kFirstPrintable, kLastPrintable),
     .KeyName = "printable characters",
     .Need = N::kWindow,
     .Undo = U::kTyping,
     .Description = "insert the character",
     .Run = InsertChar},
    {.Id = CommandId::kNewLine,
     .Key = PlainKey(kKeyEnter),
     .KeyName = "Enter",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "split the line; with auto_indent the new line is indented like this one",
     .Run = Call<NewLine>},
    {.Id = CommandId::kInsertTab,
     .Key = PlainKey(kKeyTab),
     .KeyName = "Tab",
     .Need = N::kWindow,
     .Undo = U::kTyping,
     .Selection = S::kOwnedByCommand,
     .Description = "insert tab_spaces spaces; with a selection over several lines, indent them",
     .Run = Call<InsertTab>},
    {.Id = CommandId::kBackspace,
     .Key = PlainKey(kKeyBackspace),
     .KeyName = "Backspace",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "delete left of the cursor; at the start of a line, join it to the line above",
     .Run = Call<BackspaceKey>},
    {.Id = CommandId::kDeleteChar,
     .Key = ExtendedKey(kScanDelete),
     .KeyName = "Delete",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "delete at the cursor; at the end of a line, join the next line to it",
     .Run = Call<DeleteChar>},
    {.Id = CommandId::kToggleOverwrite,
     .Key = ExtendedKey(kScanInsert),
     .KeyName = "Insert",
     .Need = N::kWindow,
     .Description =
         "overwrite mode on or off (the status line says Overwrite): typing replaces the character "
         "at the cursor",
     .Run = Call<ToggleOverwrite>},
    {.Id = CommandId::kDeleteWordLeft,
     .Key = ExtendedKey(kScanCtrlBackspace),
     .KeyName = "Ctrl-Backspace",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "delete the word left of the cursor; at the start of a line, join it to the line above",
     .Run = Call<DeleteWordLeft>},
    {.Id = CommandId::kDeleteWordLeftKey,
     .Key = PlainKey(kKeyCtrlW),
     .KeyName = "Ctrl-W",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "the same (for terminals that send Ctrl-Backspace as Backspace)",
     .Run = Call<DeleteWordLeft>},
    {.Id = CommandId::kDeleteWordRight,
     .Key = ExtendedKey(kScanCtrlDelete),
     .KeyName = "Ctrl-Delete",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "delete up to the next word; at the end of a line, join the next line to it",
     .Run = Call<DeleteWordRight>},
    {.Id = CommandId::kCursorUp,
     .Key = ExtendedKey(kScanUp),
     .KeyName = "Up",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor up a line",
     .Run = Call<CursorUp>},
    {.Id = CommandId::kCursorDown,
     .Key = ExtendedKey(kScanDown),
     .KeyName = "Down",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor down a line",
     .Run = Call<CursorDown>},
    {.Id = CommandId::kCursorLeft,
     .Key = ExtendedKey(kScanLeft),
     .KeyName = "Left",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor left a character",
     .Run = Call<CursorLeft>},
    {.Id = CommandId::kCursorRight,
     .Key = ExtendedKey(kScanRight),
     .KeyName = "Right",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor right a character",
     .Run = Call<CursorRight>},
    {.Id = CommandId::kCursorHome,
     .Key = ExtendedKey(kScanHome),
     .KeyName = "Home",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor to the start of the line",
     .Run = Call<CursorHome>},
    {.Id = CommandId::kCursorEnd,
     .Key = ExtendedKey(kScanEnd),
     .KeyName = "End",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor to the end of the line",
     .Run = Call<CursorEnd>},
    {.Id = CommandId::kPageUp,
     .Key = ExtendedKey(kScanPgUp),
     .KeyName = "PgUp",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "a page up",
     .Run = Call<PageUp>},
    {.Id = CommandId::kPageDown,
     .Key = ExtendedKey(kScanPgDn),
     .KeyName = "PgDn",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "a page down",
     .Run = Call<PageDown>},
    {.Id = CommandId::kWordLeft,
     .Key = ExtendedKey(kScanCtrlLeft),
     .KeyName = "Ctrl-Left",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor to the start of the word before it (words: names and numbers)",
     .Run = Call<WordLeft>},
    {.Id = CommandId::kWordRight,
     .Key = ExtendedKey(kScanCtrlRight),
     .KeyName = "Ctrl-Right",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor to the start of the next word",
     .Run = Call<WordRight>},
    {.Id = CommandId::kTextStart,
     .Key = ExtendedKey(kScanCtrlHome),
     .KeyName = "Ctrl-Home",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor to the start of the text",
     .Run = Call<TextStart>},
    {.Id = CommandId::kTextEnd,
     .Key = ExtendedKey(kScanCtrlEnd),
     .KeyName = "Ctrl-End",
     .Need = N::kWindow,
     .Selection = S::kEndedByMove,
     .Description = "cursor to the end of the text",
     .Run = Call<TextEnd>},
    {.Id = CommandId::kExtendSelection,
     .Key = ExtendedKey(kScanShiftUp, kScanShiftCtrlEnd),
     .KeyName = "Shift + movement keys",
     .Need = N::kWindow,
     .Description = "select: the selection runs from where the cursor was to where the key moves it; a "
                    "movement without Shift or ESC ends it",
     .Run = ExtendSelection},
    {.Id = CommandId::kUnindent,
     .Key = ExtendedKey(kScanShiftTab),
     .KeyName = "Shift-Tab",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Selection = S::kOwnedByCommand,
     .Description = "take up to tab_spaces spaces off the start of the selected lines (or the current one)",
     .Run = unindent},
    {.Id = CommandId::kScrollWheel,
     .Key = ExtendedKey(kScanWheelUp, kScanWheelDown),
     .KeyName = "mouse wheel",
     .Need = N::kWindow,
     .Description = "scroll the view three lines; the cursor stays on view, on its column",
     .Run = scrollWheel},
    {.Id = CommandId::kMouse,
     .Key = ExtendedKey(kScanMouse),
     .KeyName = "mouse",
     .Description = "click: the cursor there; drag: select; double click: select the word; on the scroll "
                    "track a page up or down, on the position field Go to line, on ESC/Menu the menu bar "
                    "(Shift with the mouse: the terminal's own selection)",
     .Run = Call<MouseCommand>},
    {.Id = CommandId::kCutLine,
     .Key = PlainKey(kKeyCtrlK),
     .KeyName = "Ctrl-K",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "cut the current line into the cut buffer (consecutive cuts collect lines, up to 200)",
     .Run = Call<CutLine>},
    {.Id = CommandId::kPasteLines,
     .Key = PlainKey(kKeyCtrlU),
     .KeyName = "Ctrl-U",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "paste the cut lines above the current line (the buffer keeps them)",
     .Run = Call<PasteLines>},
    {.Id = CommandId::kDeleteLine,
     .Key = PlainKey(kKeyCtrlY),
     .KeyName = "Ctrl-Y",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "delete the current line",
     .Run = deleteLine},
    {.Id = CommandId::kMoveLinesUp,
     .Key = ExtendedKey(kScanAltUp),
     .KeyName = "Alt-Up",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Selection = S::kOwnedByCommand,
     .Description = "move the current line (or the selected lines) up a line",
     .Run = Call<MoveLinesUp>},
    {.Id = CommandId::kMoveLinesDown,
     .Key = ExtendedKey(kScanAltDown),
     .KeyName = "Alt-Down",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Selection = S::kOwnedByCommand,
     .Description = "move the current line (or the selected lines) down a line",
     .Run = Call<MoveLinesDown>},
    {.Id = CommandId::kDuplicate,
     .Key = PlainKey(kKeyCtrlD),
     .KeyName = "Ctrl-D",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Selection = S::kOwnedByCommand,
     .Description = "duplicate the current line below it (or the selected text after it)",
     .Run = Call<DuplicateLineOrSelection>},
    {.Id = CommandId::kFind,
     .Key = PlainKey(kKeyCtrlF),
     .KeyName = "Ctrl-F",
     .Menu = M::kEdit,
     .HotKey = 'F',
     .Label = "  Find",
     .MenuHelp = "Search for text",
     .Need = N::kWindow,
     .Description = "find text, in any letter case, from the cursor on and round from the top",
     .Run = Call<FindText>},
    {.Id = CommandId::kFindNext,
     .Key = PlainKey(kKeyCtrlL),
     .KeyName = "Ctrl-L",
     .Menu = M::kEdit,
     .HotKey = 'A',
     .Label = "  Find again",
     .MenuHelp = "Find the text again, after the cursor",
     .Need = N::kWindow,
     .Description = "find the text again, after the cursor",
     .Run = Call<FindNext>},
    {.Id = CommandId::kReplace,
     .Key = PlainKey(kKeyCtrlE),
     .KeyName = "Ctrl-E",
     .Menu = M::kEdit,
     .HotKey = 'R',
     .Label = "  Replace",
     .MenuHelp = "Search and replace text",
     .Need = N::kWindow,
     .Description = "replace text: at each match Y replaces, N skips, A replaces the rest, ESC stops",
     .Run = Call<ReplaceText>},
    {.Id = CommandId::kUndo,
     .Key = PlainKey(kKeyCtrlZ),
     .KeyName = "Ctrl-Z",
     .Menu = M::kEdit,
     .HotKey = 'U',
     .Label = "  Undo",
     .MenuHelp = "Undo the last change",
     .Need = N::kWindow,
     .Description = "undo the last change (a run of typing on one line is one change)",
     .Run = Call<UndoChange>},
    {.Id = CommandId::kRedo,
     .Key = PlainKey(kKeyCtrlR),
     .KeyName = "Ctrl-R",
     .Menu = M::kEdit,
     .HotKey = 'E',
     .Label = "  Redo",
     .MenuHelp = "Make the undone change again",
     .Need = N::kWindow,
     .Description = "redo the change undone last",
     .Run = Call<RedoChange>},
    {.Id = CommandId::kCut,
     .Key = PlainKey(kKeyCtrlX),
     .KeyName = "Ctrl-X",
     .Menu = M::kEdit,
     .HotKey = 'T',
     .Label = "  Cut",
     .MenuHelp = "Cut the selection (or the line) to the clipboard",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "cut the selection to the clipboard; without one, the current line",
     .Run = Call<CutToClipboard>},
    {.Id = CommandId::kCopy,
     .Key = PlainKey(kKeyCtrlC),
     .KeyName = "Ctrl-C",
     .Menu = M::kEdit,
     .HotKey = 'C',
     .Label = "  Copy",
     .MenuHelp = "Copy the selection (or the line) to the clipboard",
     .Need = N::kWindow,
     .Description = "copy the selection to the clipboard (and the terminal's, see osc52); without one, the "
                    "current line",
     .Run = Call<CopyToClipboard>},
    {.Id = CommandId::kPaste,
     .Key = PlainKey(kKeyCtrlV),
     .KeyName = "Ctrl-V",
     .Menu = M::kEdit,
     .HotKey = 'P',
     .Label = "  Paste",
     .MenuHelp = "Paste the clipboard at the cursor",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "paste the clipboard at the cursor, in the place of a selection; whole lines (a line "
                    "copied without a selection, Ctrl-K's lines) go in above the current line",
     .Run = Call<PasteClipboard>},
    {.Id = CommandId::kSelectAll,
     .Key = PlainKey(kKeyCtrlA),
     .KeyName = "Ctrl-A",
     .Menu = M::kEdit,
     .HotKey = 'S',
     .Label = "  Select All",
     .MenuHelp = "Select the whole text",
     .Need = N::kWindow,
     .Description = "select the whole text",
     .Run = Call<SelectAll>},
    {.Id = CommandId::kGotoLine,
     .Key = PlainKey(kKeyCtrlG),
     .KeyName = "Ctrl-G",
     .Menu = M::kEdit,
     .HotKey = 'G',
     .Label = "  Go to line",
     .MenuHelp = "Put the cursor on a line by its number",
     .Need = N::kWindow,
     .Description = "go to a line by its number",
     .Run = Call<GoToLine>},
    {.Id = CommandId::kComplete,
     .Key = PlainKey(kKeyCtrlN),
     .KeyName = "Ctrl-N",
     .Menu = M::kEdit,
     .HotKey = 'M',
     .Label = "  Complete",
     .MenuHelp = "Complete the name before the cursor",
     .Need = N::kWindow,
     .Undo = U::kOneStep,
     .Description = "complete the name before the cursor: built-ins, keywords and the program's own names; "
                    "one match at once, several in a list",
     .Run = Call<CompleteWord>},
    {.Id = CommandId::kMainMenu,
     .Key = PlainKey(kKeyEscape),
     .KeyName = "ESC",
     .Description = "the menu bar; with a selection, end it",
     .Run = escape},  // Exit sets QuitRequested
    {.Id = CommandId::kNewFile,
     .Menu = M::kFile,
     .HotKey = 'N',
     .Label = "  New",
     .MenuHelp = "Create a new file",
     .Need = N::kFreeSlot,
     .Description = "create a new file and open it",
     .Run = Call<NewFileCommand>,
     .ChooseFile = ChooseNewFile},
    {.Id = CommandId::kOpenFile,
     .Key = ExtendedKey(kScanF3),
     .KeyName = "F3",
     .Menu = M::kFile,
     .HotKey = 'O',
     .Label = "  Open...",
     .MenuHelp = "Open a new editor file/window",
     .Need = N::kFreeSlot,
     .Description = "open a file (up to ten windows)",
     .Run = Call<OpenFileCommand>,
     .ChooseFile = ChooseFileToOpen},
    {.Id = CommandId::kCloseWindow,
     .Key = ExtendedKey(kScanF4),
     .KeyName = "F4",
     .Menu = M::kFile,
     .HotKey = 'C',
     .Label = "  Close",
     .MenuHelp = "Close current file/window",
     .Need = N::kWindow,
     .Description = "close the current window",
     .Run = Call<CloseWindow>},
    {.Id = CommandId::kSaveWindow,
     .Key = ExtendedKey(kScanF2),
     .KeyName = "F2",
     .Menu = M::kFile,
     .HotKey = 'S',
     .Label = "  Save",
     .MenuHelp = "Save current file/window",
     .Need = N::kWindow,
     .Description = "save the current window",
     .Run = Call<SaveCurrent>},
    {.Id = CommandId::kSaveAs,
     .Menu = M::kFile,
     .HotKey = 'A',
     .Label = "  Save as...",
     .MenuHelp = "Save/rename current file/window",
     .Need = N::kWindow,
     .Description = "save the current window under a name of your choice",
     .Run = Call<SaveCurrentAs>},
    {.Id = CommandId::kSaveAll,
     .Menu = M::kFile,
     .HotKey = 'L',
     .Label = "  Save all",
     .MenuHelp = "Save all opened files",
     .Description = "save every window, changed or not",
     .Run = Call<SaveAll>},
    {.Id = CommandId::kSaveKey,
     .Key = PlainKey(kKeyCtrlS),
     .KeyName = "Ctrl-S",
     .Need = N::kWindow,
     .Description = "save the current window, as F2 does",
     .Run = Call<SaveCurrent>},
    {.Id = CommandId::kQuit,
     .Key = ExtendedKey(kScanAltX),
     .KeyName = "Alt-X",
     .Menu = M::kFile,
     .HotKey = 'X',
     .Label = "  Exit",
     .MenuHelp = "Exit QIDE",
     .Description = "quit: every changed window offers to be saved first",
     .Run = Call<Quit>},
    {.Id = CommandId::kQuitKey,
     .Key = PlainKey(kKeyCtrlQ),
     .KeyName = "Ctrl-Q",
     .Description = "quit, as Alt-X does",
     .Run = Call<Quit>},
    {.Id = CommandId::kRun,
     .Key = ExtendedKey(kScanF8),
     .KeyName = "F8",
     .Menu = M::kCompile,
     .HotKey = 'R',
     .Label = "  Run",
     .MenuHelp = "Compile and then execute QPL program",
     .Need = N::kWindow,
     .Description = "compile and run the current window",
     .Run = Call<RunCurrent>},
    {.Id = CommandId::kCompile,
     .Key = ExtendedKey(kScanF9),
     .KeyName = "F9",
     .Menu = M::kCompile,
     .HotKey = 'C',
     .Label = "  Compile",
     .MenuHelp = "Compile current file into Qorvan executable",
     .Need = N::kWindow,
     .Description = "compile the current window",
     .Run = Call<CompileCurrent>},
    {.Id = CommandId::kListErrors,
     .Key = ExtendedKey(kScanF7),
     .KeyName = "F7",
     .Menu = M::kCompile,
     .HotKey = 'E',
     .Label = "  Errors",
     .MenuHelp = "List every error of the current file; Enter goes to the chosen one",
     .Need = N::kWindow,
     .Description = "check the current window and list every error; Enter goes to the chosen one",
     .Run = Call<ListErrors>},
    {.Id = CommandId::kEditorOptions,
     .Menu = M::kOptions,
     .HotKey = 'E',
     .Label = "  Editor Options",
     .Need = N::kFreeSlot,
     .Description = "open the settings file qide.ini in a window",
     .Run = Call<OpenEditorOptions>},
    {.Id = CommandId::kSelectWindow,
     .Key = ExtendedKey(kScanAlt1, kScanAlt9),
     .KeyName = "Alt-1 .. Alt-9",
     .Menu = M::kWindows,
     .Description = "switch to window 1 .. 9 (window 10 through the Windows menu)",
     .Run = SelectWindow},
    {.Id = CommandId::kAbout,
     .Menu = M::kHelp,
     .HotKey = 'A',
     .Label = "  About",
     .MenuHelp = "About",
     .Description = "what program this is, and its version",
     .Run = about},
    {.Id = CommandId::kHelpIndex,
     .Menu = M::kHelp,
     .HotKey = 'I',
     .Label = "  Index",
     .MenuHelp = "Open help at the main index",
     .Undo = U::kOneStep,
     .Description = "every built-in routine, predefined variable and keyword; Enter inserts the name",
     .Run = Call<HelpIndex>},
    {.Id = CommandId::kHelpUnderCursor,
     .Key = ExtendedKey(kScanF1),
     .KeyName = "F1",
     .Menu = M::kHelp,
     .HotKey = 'U',
     .Label = "  Under Cursor",
     .MenuHelp = "Search help for keyword under the cursor",
     .Need = N::kWindow,
     .Description = "help on the word at or before the cursor: a built-in's signature and number, "
                    "a name's declaration, a keyword's forms",
     .Run = Call<HelpUnderCursor>},
    {.Id = CommandId::kHelpOnHelp,
     .Menu = M::kHelp,
     .HotKey = 'H',
     .Label = "  Help on Help",
     .MenuHelp = "Help on using the help system",
     .Description = "how to use the help, and the key list",
     .Run = Call<HelpOnHelp>},
    {.Id = CommandId::kFollowSize,
     .Key = ExtendedKey(kScanResized),
     .KeyName = "a change of the terminal's size",
     .Undo = U::kLeavesCursor,
     .Description = "everything is drawn again at the new size (at most 160 x 60); the cursor keeps its line "
                    "and column",
     .Run = Call<FollowTerminalSize>},
});

// Compares each pair of rows once. Starting j at i + 1 leaves out a row against itself, which
// would always overlap if it has a key, and the mirrored pair, which gives the same answer because
// Overlaps is symmetric.
constexpr bool keysBoundOnce() {
  for (size_t i = 0; i < kTable.size(); ++i) {
    for (size_t j = i + 1; j < kTable.size(); ++j) {
      // Ranges clash as soon as they share one code. PlainKey(32, 254) against Ctrl-D, which is 4
      // to 4, does not clash because 32 <= 4 is false. Rows without a key never clash, and neither
      // do a plain byte and an extended code of the same number, since their kinds differ.
      if (kTable[i].Key.Overlaps(kTable[j].Key)) {
        return false;
      }
    }
  }
  return true;
}
// CommandForKey stops at the first row that matches. This check is what makes the first match the
// only one, so that moving a row cannot change what a key does.
static_assert(keysBoundOnce(), "a key chooses two commands");

// Holds each row to what the lookups and the key list take for granted. A row out of place or half
// filled in stops the build instead of showing up as a wrong command or a blank line in the help.
constexpr bool rowsComplete() {
  for (size_t i = 0; i < kTable.size(); ++i) {
    const TCommand& c = kTable[i];
    // (Whether Run is set cannot be asked here: not every build knows a
    // function's address while it compiles. A test asks.)
    if (static_cast<size_t>(c.Id) != i || c.Description.empty() ||
        (c.Key.Type != K::kNone) == c.KeyName.empty()) {
      // The Id must equal the row's index because CommandRow uses it as one. The comparison of key
      // and name is true in both bad cases: a key without a name gives true == true, a name
      // without a key gives false == false. A row with both, or with neither, passes.
      return false;
    }
    // Every menu row but the Windows menu's (built from the slots) has its
    // hot key and its text.
    if (c.Menu != M::kNone && c.Menu != M::kWindows && (c.HotKey == 0 || c.Label.empty())) {
      // MenuHelp is not asked for: the Editor Options row has none and passes. The kSelectWindow
      // row is the one under the Windows menu, and it has neither hot key nor label.
      return false;
    }
  }
  return true;
}
static_assert(rowsComplete(), "rows in CommandId order, each with its description and key name");

}  // namespace

// The span looks straight into the constant table, which lasts as long as the program, so callers
// may keep it or pointers into it. The same holds for what CommandForKey and CommandRow return.
std::span<const TCommand> CommandTable() {
  return kTable;
}

// Goes through the table from the top until a row's key takes the code. The kind must be given
// along with the code, because the same number can be a plain byte and an extended key with
// different commands. A plain 200 falls within 32 to 254 and gives the kInsertChar row; a plain
// 255 matches no row and gives nullptr.
const TCommand* CommandForKey(TKey::Kind type, uint8_t code) {
  const auto row = std::find_if(kTable.begin(), kTable.end(),
                                [type, code](const TCommand& c) { return c.Key.Matches(type, code); });
  return row == kTable.end() ? nullptr : &*row;
}

// Indexes directly without a search or a bounds test. This works because rowsComplete() has made
// sure that each row stands at the number of its Id; the id passed in must be one that has a row.
const TCommand& CommandRow(CommandId id) {
  return kTable[static_cast<size_t>(id)];
}

// Looks at the IDE as it is at the moment of the call and changes nothing, so the answer can
// differ after a window is opened or closed.
bool CanRun(const TIde& ide, const TCommand& command) {
  switch (command.Need) {
    case Needs::kNothing:
      return true;
    case Needs::kWindow:
      return ide.Current() != nullptr;
    case Needs::kFreeSlot:
      // Holds while at least one more window fits: with kMaxWindows - 1 windows open it is still
      // true, with kMaxWindows it is false.
      return ide.WindowCount < kMaxWindows;
  }
  // Reached only when Need holds a value that has no case above; such a command is refused. The
  // switch has no default, so a compiler that warns about unhandled enumerators can point here
  // when Needs grows.
  return false;
}

// The order here is fixed: test the need, end a selection the rule wants gone, note the state
// before, run, close or take back the undo step, then compare with the notes. The notes must be
// taken before Run, since nothing afterwards can tell what the text or the selection was like.
void RunCommand(TIde& ide, const TCommand& command, uint8_t key) {
  if (!CanRun(ide, command)) {
    // Callers need not ask CanRun themselves: a key whose need is not met passes without effect
    // and without a message from here.
    return;
  }
  // Remembered so that the steps after Run can tell whether the current window is still the one
  // the command started in.
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    // With no window there is no history, selection or text area to look after. Only commands
    // whose need is kNothing or kFreeSlot get here, such as Open or Exit; kWindow was refused
    // above.
    command.Run(ide, key);
    return;
  }
  // Read before the selection can be cleared just below. Read any later, a plain movement would
  // look as if there had been no selection, and the redraw at the end would be left out.
  const bool had_selection = HasSelection(*w);
  if (command.Selection == SelectionRule::kEndedByMove) {
    ClearSelection(*w);
  }
  // The comparison with this number, not the row's Undo rule, decides below whether the text
  // changed. It therefore also covers commands marked kNone that alter text, such as Replace.
  const uint64_t revision = w->Undo.Revision();
  // Needed if the change is taken back: AbandonChanges is given the flag as it stood before the
  // command, because by then the command may have set it.
  const bool was_modified = w->Modified;
  if (command.Undo != UndoRecord::kTyping && command.Undo != UndoRecord::kLeavesCursor) {
    // Ends a run of typing, so that characters typed after this command form a new step. Typing
    // "ab", pressing Home and typing "c" gives two steps. kTyping must skip this or each character
    // would be a step of its own, and kLeavesCursor skips it so that resizing the terminal in the
    // middle of a word does not split the run.
    w->Undo.CloseGroup();
  }
  if (command.Undo == UndoRecord::kNone || command.Undo == UndoRecord::kLeavesCursor) {
    // No step is opened here. A command of this sort that does change the text, as Undo and
    // Replace do, has to look after the history itself.
    command.Run(ide, key);
  } else {
    // Inside a step under way (a paste's), that step's owner decides.
    const bool outermost = !w->Undo.StepUnderWay();
    // The step is given the cursor's place before the command runs, and EndStep gets the place
    // after it. The question whether a step is under way has to be asked before this call, because
    // afterwards the answer would be yes for this command's own step.
    w->Undo.BeginStep(CursorPlace(*w),
                      command.Undo == UndoRecord::kTyping ? StepKind::kTyping : StepKind::kCommand);
    // The step is read through w directly after this call, ahead of the test for a changed window.
    // A command marked kOneStep or kTyping must therefore leave its window open; those that close
    // windows, such as Close and Exit, are marked kNone.
    command.Run(ide, key);
    // A command's change is refused whole: what it changed before it met
    // the limit (a selection it typed over, say) is taken back.
    if (outermost && w->Undo.Refused() != ChangeResult::kChanged && w->Undo.StepChanged()) {
      // The notice is copied and put back because the two calls on the next line may write a
      // notice of their own, and the user should still read why the change was refused. Taking
      // back happens only when this is the outermost step, something was refused and something had
      // already been changed. A refusal that changed nothing simply ends its step below.
      const std::string why = ide.StatusNotice;
      // AbandonChanges runs first, as the argument, and gives the place where the cursor is then
      // shown. The cursor's place after the command could lie in text that has just been taken
      // back.
      ShowCursorAt(ide, AbandonChanges(*w, was_modified), true);
      ide.StatusNotice = why;
    } else {
      // Also the way out for a step inside another one, even when its change was refused: whether
      // to take everything back is then decided where the outer step ends.
      w->Undo.EndStep(CursorPlace(*w));
    }
  }
  // The command may have closed the window or opened another.
  if (ide.Current() != w) {
    // Only the pointer is compared, and w is not used past this point if it differs. The selection
    // rules and the redraw below concern the window the command began in, so they do not apply to
    // another one.
    return;
  }
  // A selection does not outlive a change of the text it was made on, nor
  // do Find's marks.
  if (w->Undo.Revision() != revision) {
    EndSearchMarks(ide);
  }
  if (command.Selection != SelectionRule::kOwnedByCommand && w->Undo.Revision() != revision) {
    // Commands that own the selection are left out because they change text and may still want it
    // selected: after Alt-Up the moved lines can stay selected for the next Alt-Up. For the others
    // the old selection could now cover different text.
    ClearSelection(*w);
  }
  if (had_selection && !HasSelection(*w)) {
    // Takes the highlight off the screen once the selection is gone, whether it was ended before
    // the command ran, by the command or just above. Without it a plain cursor movement could
    // leave the old highlight standing.
    DrawTextArea(ide);
  }
}

// Needs no TIde, so HelpText can print the same list from the command line before the IDE starts.
// Commands reached only through a menu, such as New or Save as, have no key and are left out.
std::vector<TKeyHelp> KeyList() {
  std::vector<TKeyHelp> keys;
  for (const TCommand& c : kTable) {
    if (c.Key.Type != TKey::Kind::kNone) {
      // Only views are stored. They point at the string literals of the table, which outlive any
      // list made here.
      keys.push_back({c.KeyName, c.Description});
    }
  }
  return keys;
}

}  // namespace qide
