#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "term/input.h"
#include "term/output.h"

// The state the whole IDE shares for a run: the screen and keyboard, the
// settings, the window table, the cut buffer. One object, handed to every
// command.
namespace qide {

inline constexpr int kMaxWindows = 10;
inline constexpr int kMaxCutLines = 200;
inline constexpr size_t kMaxRunData = 100;
inline constexpr size_t kMaxCodePage = 20;
inline constexpr size_t kMaxRootPath = 160;
inline constexpr size_t kMaxUserName = 35;
inline constexpr size_t kMaxPassword = 20;

// Read once from "qide.ini" at start; the defaults are those of a missing file.
struct TIdeSettings {
  std::string CodePage;            // upper-cased; decides the UTF-8 translation
  uint8_t TabSpaces = 2;           // spaces a tab stands for
  bool AutoIndent = true;          // Enter indents like the current line
  bool SyntaxHighlight = true;     // text rows in syntax colours
  bool LiveCheck = true;           // the text is checked while the user types
  std::string RootPath = "/";      // directory of the board program, ends in a separator
  std::string UserName = "Guest";  // passed to the board program
  std::string Password = "Tulip";  // passed to the board program
  uint8_t SynNormal = 30;          // colours of the highlighter's token classes
  uint8_t SynKeyword = 31;
  uint8_t SynNumber = 19;
  uint8_t SynComment = 23;
  uint8_t SynHex = 28;
  uint8_t SynCharStr = 27;
  uint8_t SynSelect = 48;  // the selected text, over the token colours
  uint8_t SynSearch = 96;  // the other matches on view of the text Find found
  bool Osc52 = true;       // copy and cut also set the terminal's clipboard
};

// The screen and the keyboard outlive the IDE object: it puts its layer on
// the screen (the bottom one, under every menu and dialog: the desktop or
// the current window, and the status line) and makes every widget's key
// reading follow a change of the terminal's size.
class TIde {
 public:
  TIde(TOutput& screen, TInput& keyboard);
  ~TIde();
  TIde(const TIde&) = delete;
  TIde& operator=(const TIde&) = delete;

  TOutput& Screen;
  TInput& Keyboard;
  TIdeSettings Settings;

  std::string StartDir;  // current directory at start, with "/" appended
  // Where the start directories of recovery copies are noted, so that they
  // are offered wherever the IDE starts (recovery_copies.h); empty: nowhere.
  std::string RecoveryIndex;
  std::string FileArgument;  // the first command-line argument

  // Slots 1..kMaxWindows; open windows always occupy 1..WindowCount.
  std::array<std::unique_ptr<TEditWindow>, kMaxWindows + 1> Windows;
  uint8_t WindowCount = 0;
  uint8_t CurWindow = 0;  // 0 when no window is open

  std::vector<std::string> CutBuffer;  // lines removed with Ctrl-K, at most kMaxCutLines
  bool CutPasted = false;              // the buffer was pasted since the last cut
  uint16_t CutCount() const { return static_cast<uint16_t>(CutBuffer.size()); }

  // The IDE's clipboard, shared by every window: what Ctrl-C or Ctrl-X took
  // last, or the lines Ctrl-K collected. Whole lines (lines joined by '\n')
  // go in above the current line, as Ctrl-U puts them.
  struct TClipboard {
    std::string Text;
    bool WholeLines = false;
  };
  TClipboard Clipboard;

  std::string RunData;  // last optional data given to Run, at most kMaxRunData

  std::string LastFind;     // the text Find and Replace looked for last
  std::string LastReplace;  // what Replace put in last

  // How long the keyboard must stay quiet after a change before the text is
  // checked; well above the gaps between the keys of a typist or a held key.
  // Tests that replay keys in bursts shorten it so that each pause checks at once.
  int LiveCheckPauseMs = 300;

  bool Overwrite = false;      // Insert toggles it: a typed character replaces the one at the cursor
  bool QuitRequested = false;  // Alt-X or File/Exit: the main loop ends
  bool Exiting = false;        // the way out has begun; nothing starts it again
  std::string StatusShown;     // the middle of the status line as last drawn
  // Why the last key changed nothing (a limit of the text, say): the status
  // line says so until the next key.
  std::string StatusNotice;

  // Gives the terminal back: destroys the keyboard, then the screen. Set by
  // the program entry, which owns both; IdeExit calls it.
  std::function<void()> ReleaseTerminal;

  // The size the terminal has now, asked when it changed size: what the
  // screen's terminal reports (tests give sizes of their own).
  std::function<TTerminalSize()> TerminalSize;

  // The current window, or nullptr.
  TEditWindow* Current() const {
    return CurWindow >= 1 && CurWindow <= kMaxWindows ? Windows[CurWindow].get() : nullptr;
  }

 private:
  TScreenLayer base_layer_;
};

}  // namespace qide
