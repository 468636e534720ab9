#include "app/dialogs/main_menu.h"

#include <unistd.h>

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "app/desktop.h"
#include "app/dialogs/about_box.h"
#include "app/dialogs/compile_run.h"
#include "app/dialogs/message_box.h"
#include "app/editor/file_save.h"
#include "support/files.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/menu_box.h"
#include "ui/menu_form.h"

namespace qide {
namespace {

constexpr uint8_t kBarTopColor = 0x0F;
constexpr uint8_t kBarColor = 0x71;
constexpr uint8_t kBarBottomColor = 0x08;
constexpr uint8_t kLowerHalf = 220;
constexpr uint8_t kUpperHalf = 223;
constexpr int kBarRow = 2;
constexpr int kFirstEntryRow = 5;
constexpr uint8_t kWindowNameWidth = 34;

// What an entry does once chosen.
enum class MenuCommand : uint8_t {
  kBackToBar,  // an entry without a command of its own yet
  kNew,
  kOpen,
  kClose,
  kSave,
  kSaveAs,
  kSaveAll,
  kExit,
  kRun,
  kCompile,
  kEditorOptions,
  kWindow,
  kAbout,
};

struct MenuEntry {
  char HotKey;
  std::string_view Label;
  std::string_view Help;
  MenuCommand Command;
};

struct BarEntry {
  char HotKey;
  std::string_view Label;
  int X;
  uint8_t Width;
  std::string_view Help;
};

constexpr std::array<BarEntry, kMenuCount> kBar = {{
    {'F', " File ", 4, 6, "File related options"},
    {'E', " Edit ", 16, 6, "File editing options"},
    {'C', " Compile ", 28, 9, "QPL Compiler options"},
    {'O', " Options ", 43, 9, "QIDE editor options"},
    {'W', " Windows ", 58, 9, "Listing of currently opened windows"},
    {'H', " Help ", 72, 6, "QIDE help options"},
}};

constexpr std::array<MenuEntry, 7> kFileEntries = {{
    {'N', "  New", "Create a new file", MenuCommand::kNew},
    {'O', "  Open...    F3", "Open a new editor file/window", MenuCommand::kOpen},
    {'C', "  Close      F4", "Close current file/window", MenuCommand::kClose},
    {'S', "  Save       F2", "Save current file/window", MenuCommand::kSave},
    {'A', "  Save as...  ", "Save/rename current file/window", MenuCommand::kSaveAs},
    {'L', "  Save all  ", "Save all opened files", MenuCommand::kSaveAll},
    {'X', "  Exit      A+X", "Exit QIDE", MenuCommand::kExit},
}};
constexpr std::array<MenuEntry, 2> kEditEntries = {{
    {'F', "  Find  ", "Search for text", MenuCommand::kBackToBar},
    {'R', "  Replace  ", "Search and replace text", MenuCommand::kBackToBar},
}};
constexpr std::array<MenuEntry, 2> kCompileEntries = {{
    {'R', "  Run      F8 ", "Compile and then execute QPL program", MenuCommand::kRun},
    {'C', "  Compile  F9 ", "Compile current file into Qorvan executable", MenuCommand::kCompile},
}};
constexpr std::array<MenuEntry, 1> kOptionsEntries = {{
    {'E', "  Editor Options  ", "", MenuCommand::kEditorOptions},
}};
constexpr std::array<MenuEntry, 4> kHelpEntries = {{
    {'A', "  About  ", "About", MenuCommand::kAbout},
    {'I', "  Index  ", "Open help at the main index", MenuCommand::kBackToBar},
    {'U', "  Under Cursor  ", "Search help for keyword under the cursor", MenuCommand::kBackToBar},
    {'H', "  Help on Help  ", "Help on using the help system", MenuCommand::kBackToBar},
}};

struct PullDown {
  int TabX;
  std::string_view Title;
  int X1, Y1, X2, Y2;  // the box
  int EntryX;
  uint8_t Width;
  std::span<const MenuEntry> Entries;  // empty for Windows: built from the table
};

// Indexed by state - 1.
const std::array<PullDown, kMenuCount> kPullDowns = {{
    {2, "File", 3, 4, 20, 12, 4, 16, kFileEntries},
    {14, "Edit", 15, 4, 30, 7, 16, 14, kEditEntries},
    {26, "Compile", 27, 4, 42, 7, 28, 14, kCompileEntries},
    {41, "Options", 42, 4, 61, 6, 43, 18, kOptionsEntries},
    {56, "Windows", 37, 4, 77, 15, 38, 39, {}},
    {70, "Help", 61, 4, 78, 9, 62, 16, kHelpEntries},
}};

char windowHotKey(int slot) {
  return static_cast<char>('0' + slot % 10);
}

void drawBar(TOutput& s) {
  const size_t cols = s.ScreenCols;
  s.DrawText(1, 1, kBarTopColor, std::string(cols, static_cast<char>(kLowerHalf)));
  s.DrawText(1, kBarRow, kBarColor, std::string(cols, ' '));
  s.DrawText(1, 3, kBarBottomColor, std::string(cols, static_cast<char>(kUpperHalf)));
}

std::string repeated(uint8_t c, int n) {
  return n > 0 ? std::string(static_cast<size_t>(n), static_cast<char>(c)) : std::string();
}

std::string ch(uint8_t c) {
  return std::string(1, static_cast<char>(c));
}

// The chosen command and, for a window, its slot; or what the menu does next.
struct Choice {
  MenuCommand Command = MenuCommand::kBackToBar;
  int Slot = 0;
};

class MenuRun {
 public:
  explicit MenuRun(TIde& ide) : ide_(ide), form_(ide.Screen, ide.Keyboard) {
    form_.HelpX = 16;
    form_.HelpY = ide.Screen.ScreenRows;
    form_.HelpWidth = 52;
    form_.HelpColor = 0x71;
  }

  // Until a command is chosen (returned) or the menu is left without one
  // (nothing returned). `open_name` is the file that New or Open chose.
  std::optional<Choice> Run(std::string& open_name) {
    MenuState state = MenuState::kBar;
    for (;;) {
      prepare(state);
      if (state == MenuState::kBar) {
        const uint8_t key = runBar();
        if (form_.ExitedByKey) {
          state = static_cast<MenuState>(form_.Current);
        } else if (form_.ExitedAtTop) {
          // Up on the first title: the bar stays as it is.
        } else if (key == kKeyEscape) {
          return std::nullopt;
        } else {
          state = menuOfHotKey(key, state);
        }
        continue;
      }
      const int menu = static_cast<int>(state);
      const uint8_t key = runPullDown(menu);
      if (form_.ExitedByKey) {
        const int next =
            key == kScanLeft ? (menu == 1 ? kMenuCount : menu - 1) : (menu == kMenuCount ? 1 : menu + 1);
        state = static_cast<MenuState>(next);
        continue;
      }
      if (form_.ExitedAtTop) {
        state = MenuState::kBar;
        continue;
      }
      if (key == kKeyEscape) {
        return std::nullopt;
      }
      const Choice choice = commandOf(menu, key);
      switch (choice.Command) {
        case MenuCommand::kBackToBar:
          state = MenuState::kBar;
          break;
        case MenuCommand::kWindow:
          // An unassigned slot keeps the Windows menu open.
          if (ide_.Windows[choice.Slot]) {
            return choice;
          }
          break;
        case MenuCommand::kOpen:
          if (ide_.WindowCount >= kMaxWindows) {
            return std::nullopt;
          }
          if (chooseFile(open_name)) {
            return choice;
          }
          break;  // cancelled: the File menu again
        case MenuCommand::kNew:
          if (ide_.WindowCount >= kMaxWindows) {
            return std::nullopt;
          }
          open_name = CreateNewFile(ide_);
          if (open_name.empty()) {
            return std::nullopt;
          }
          return choice;
        default:
          return choice;
      }
    }
  }

 private:
  void prepare(MenuState state) {
    form_.Clear();
    form_.ExitAtTop = true;
    form_.Current = 1;
    if (state == MenuState::kBar) {
      form_.ExitExtKeys = std::string(1, static_cast<char>(kScanDown));
    } else {
      form_.ExitExtKeys = {static_cast<char>(kScanLeft), static_cast<char>(kScanRight)};
    }
  }

  uint8_t runBar() {
    for (const BarEntry& e : kBar) {
      form_.AddAction(e.HotKey, std::string(e.Label), e.X, kBarRow, e.Width, std::string(e.Help));
    }
    return form_.Execute();
  }

  static MenuState menuOfHotKey(uint8_t key, MenuState otherwise) {
    for (size_t i = 0; i < kBar.size(); ++i) {
      if (static_cast<uint8_t>(kBar[i].HotKey) == key) {
        return static_cast<MenuState>(i + 1);
      }
    }
    return otherwise;
  }

  uint8_t runPullDown(int menu) {
    const PullDown& p = kPullDowns[static_cast<size_t>(menu - 1)];
    TOutput& s = ide_.Screen;
    ScreenSnapshot tab;
    DrawMenuTab(s, p.TabX, std::string(p.Title), tab);
    TMenuBox box(s);
    box.Open(p.X1, p.Y1, p.X2, p.Y2);
    if (static_cast<MenuState>(menu) == MenuState::kWindows) {
      for (int slot = 1; slot <= kMaxWindows; ++slot) {
        const TEditWindow* w = ide_.Windows[slot].get();
        form_.AddAction(windowHotKey(slot), WindowEntryLabel(ide_, slot), p.EntryX, kFirstEntryRow + slot - 1,
                        p.Width, w ? w->FileName : std::string("Window not opened"));
      }
    } else {
      int row = kFirstEntryRow;
      for (const MenuEntry& e : p.Entries) {
        form_.AddAction(e.HotKey, std::string(e.Label), p.EntryX, row++, p.Width, std::string(e.Help));
      }
    }
    const uint8_t key = form_.Execute();
    box.Close();
    s.RestoreRegion(tab);
    return key;
  }

  static Choice commandOf(int menu, uint8_t key) {
    if (static_cast<MenuState>(menu) == MenuState::kWindows) {
      for (int slot = 1; slot <= kMaxWindows; ++slot) {
        if (static_cast<uint8_t>(windowHotKey(slot)) == key) {
          return {MenuCommand::kWindow, slot};
        }
      }
      return {};
    }
    for (const MenuEntry& e : kPullDowns[static_cast<size_t>(menu - 1)].Entries) {
      if (static_cast<uint8_t>(e.HotKey) == key) {
        return {e.Command, 0};
      }
    }
    return {};
  }

  bool chooseFile(std::string& name) {
    const auto& dialog = ide_.Commands.OpenFileDialog;
    if (!dialog) {
      return false;
    }
    std::string dir = ide_.StartDir;
    std::string file;
    if (!dialog(ide_, "*.qps", dir, file)) {
      return false;
    }
    name = dir + file;
    return true;
  }

  TIde& ide_;
  TMenuForm form_;
};

void openAndShow(TIde& ide, const std::string& name) {
  if (ide.WindowCount < kMaxWindows && ide.Commands.OpenWindow) {
    ide.Commands.OpenWindow(ide, name);
  }
  RedrawCurrent(ide);
}

void save(TIde& ide, int slot, bool ask_name) {
  if (ide.Windows[static_cast<size_t>(slot)] && ide.Commands.SaveWindow) {
    ide.Commands.SaveWindow(ide, slot, false, ask_name);
  }
}

// Runs a chosen command once the bar is gone; true for Exit.
bool runCommand(TIde& ide, const Choice& choice, const std::string& open_name) {
  TIdeCommands& c = ide.Commands;
  switch (choice.Command) {
    case MenuCommand::kNew:
    case MenuCommand::kOpen:
      openAndShow(ide, open_name);
      break;
    case MenuCommand::kClose:
      if (ide.WindowCount > 0 && c.CloseWindow) {
        c.CloseWindow(ide);
      }
      break;
    case MenuCommand::kSave:
    case MenuCommand::kSaveAs:
      if (ide.WindowCount > 0) {
        save(ide, ide.CurWindow, choice.Command == MenuCommand::kSaveAs);
      }
      break;
    case MenuCommand::kSaveAll:
      for (int slot = 1; slot <= kMaxWindows; ++slot) {
        save(ide, slot, false);
      }
      break;
    case MenuCommand::kExit:
      return true;
    case MenuCommand::kRun:
      if (c.RunCurrent) {
        c.RunCurrent(ide);
      }
      break;
    case MenuCommand::kCompile:
      if (c.CompileCurrent) {
        c.CompileCurrent(ide);
      }
      break;
    case MenuCommand::kEditorOptions:
      // The settings file is edited as text; it is read again at the next start.
      if (ide.WindowCount < kMaxWindows) {
        openAndShow(ide, ide.StartDir + "qide.ini");
      }
      break;
    case MenuCommand::kWindow:
      ide.CurWindow = static_cast<uint8_t>(choice.Slot);
      if (c.DrawEditWindow) {
        c.DrawEditWindow(ide, choice.Slot);
      }
      break;
    case MenuCommand::kAbout:
      AboutBox(ide.Screen, ide.Keyboard);
      break;
    case MenuCommand::kBackToBar:
      break;
  }
  return false;
}

// A name without a directory is taken in the current directory, so that
// the window keeps naming this file wherever the open dialog moves later.
std::string absoluteName(const std::string& name) {
  if (name.empty() || name.front() == '/') {
    return name;
  }
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) {
    return name;
  }
  dir.resize(dir.find('\0'));
  return WithSlash(dir) + name;
}

bool writeNewFile(const std::string& name) {
  std::string reason;
  return SaveTextFile(name, {std::string(kNewFileLine)}, reason);
}

}  // namespace

void DrawMenuTab(TOutput& Screen, int X, const std::string& Title, ScreenSnapshot& tab) {
  const int len = static_cast<int>(Title.size());
  const int c = len + 6;
  Screen.SaveRegion(X, 1, X + c, 3, tab);
  const std::string row1 = ch(220) + "|15" + ch(220) + "|11" + ch(220) + ch(220) + "|03" + ch(220) + ch(220) +
                           "|09" + ch(220) + "|03" + ch(220) + "|09" + repeated(220, c - 9) + "|08" + ch(220);
  const std::string row2 =
      ch(221) + "|09|17" + ch(178) + " |15" + Title + " |00" + ch(176) + "|16|08" + ch(222);
  const std::string row3 = ch(223) + "|01" + ch(178) + "|17 |11" + ch(192) + "|03" + ch(196) + ch(196) +
                           "|08" + repeated(196, len - 4) + "|00" + ch(191) + " " + ch(177) + "|16|08" +
                           ch(223);
  Screen.DrawPipeText(X, 1, kBarBottomColor, c, row1);
  Screen.DrawPipeText(X, 2, kBarBottomColor, c, row2);
  Screen.DrawPipeText(X, 3, kBarBottomColor, c, row3);
}

std::string WindowEntryLabel(const TIde& ide, int slot) {
  std::string label = std::string(" ") + windowHotKey(slot) + " " + ch(kVerticalLine) + " ";
  const TEditWindow* w =
      slot >= 1 && slot <= kMaxWindows ? ide.Windows[static_cast<size_t>(slot)].get() : nullptr;
  return label + (w ? PadRight(w->FileName, kWindowNameWidth, ' ') : std::string("Unassigned"));
}

std::string CreateNewFile(TIde& ide) {
  TOutput& s = ide.Screen;
  std::string name = InputBox(s, ide.Keyboard, "New QPL Program", "File Name:", "new.qps", 50, 255);
  if (name.empty()) {
    return std::string();
  }
  if (name.find('.') == std::string::npos) {
    name += ".qps";
  }
  if (NameExists(name) && !ShowMessage(s, ide.Keyboard, MsgYesNo, name + " exists.  Overwrite?")) {
    return std::string();
  }
  std::string path = absoluteName(name);
  if (!writeNewFile(path)) {
    ShowMessage(s, ide.Keyboard, MsgInfo, name + " could not be created.");
    return std::string();
  }
  return path;
}

bool MainMenu(TIde& ide) {
  TOutput& s = ide.Screen;
  ScreenSnapshot rows;
  s.SaveRegion(1, 1, s.ScreenCols, 4, rows);
  drawBar(s);
  std::string open_name;
  std::optional<Choice> choice;
  {
    MenuRun menu(ide);
    choice = menu.Run(open_name);
  }
  s.RestoreRegion(rows);
  const bool quit = choice && runCommand(ide, *choice, open_name);
  DrawStatusLine(ide);
  return quit;
}

}  // namespace qide
