#include "app/dialogs/main_menu.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/window_commands.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/menu_box.h"
#include "ui/menu_form.h"

namespace qide {
namespace {

constexpr uint8_t kBarTopColor = 0x0F;
constexpr uint8_t kBarColor = 0x71;
constexpr uint8_t kBarBottomColor = 0x08;
constexpr int kBarTopRow = 1;
constexpr int kBarRow = 2;
constexpr int kBarBottomRow = 3;
constexpr int kBarRowsSaved = 4;  // the bar and the row the menus' boxes start on
constexpr int kFirstEntryRow = 5;
constexpr uint8_t kWindowNameWidth = 34;
constexpr int kMenuCount = 6;

// The help of the highlighted entry, in the middle of the status line.
constexpr int kHelpX = 16;
constexpr uint8_t kHelpWidth = 52;
constexpr uint8_t kHelpColor = 0x71;

// Code page 437 characters of the bar and the tab.
constexpr uint8_t kLowerHalf = 220;
constexpr uint8_t kLeftHalf = 221;
constexpr uint8_t kRightHalf = 222;
constexpr uint8_t kUpperHalf = 223;
constexpr uint8_t kMediumShade = 177;
constexpr uint8_t kDarkShade = 178;
constexpr uint8_t kSingleHorizontal = 196;
constexpr uint8_t kSingleTopRight = 191;
constexpr uint8_t kSingleBottomLeft = 192;
// Of the tab's first row: the cells before its fill, and those of its third
// row that are not the title's underline.
constexpr int kTabRow1Fixed = 9;
constexpr int kTabRow3Fixed = 4;
constexpr int kTabExtraWidth = 6;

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

// Where each menu is drawn; its entries are the command table's rows of the
// menu, the Windows menu's the ten window slots. The box holds the entries:
// it is one column wider than them on each side and ends on the row below
// the last. Entries wider than Width widen the box to the right, and when
// that would take it or its shadow past the screen's edge it moves left by
// as much as it grew.
struct PullDown {
  int TabX;
  std::string_view Title;
  int X1, Y1;  // the box's top left corner
  int EntryX;
  uint8_t Width;  // of the entries, at the least
};

// Indexed by MenuId - 1.
constexpr std::array<PullDown, kMenuCount> kPullDowns = {{
    {2, "File", 3, 4, 4, 16},
    {14, "Edit", 15, 4, 16, 14},
    {26, "Compile", 27, 4, 28, 14},
    {41, "Options", 42, 4, 43, 18},
    {56, "Windows", 37, 4, 38, 39},
    {70, "Help", 61, 4, 62, 16},
}};
constexpr int kShadowWidth = 2;
// A row's key stands at its right end, one column in, at least this far
// from the label.
constexpr int kKeyGap = 2;
constexpr int kKeyMargin = 1;

const PullDown& pullDownOf(MenuId menu) {
  return kPullDowns[static_cast<size_t>(menu) - 1];
}

MenuId menuLeftOf(MenuId menu) {
  return menu == MenuId::kFile ? MenuId::kHelp : static_cast<MenuId>(static_cast<int>(menu) - 1);
}
MenuId menuRightOf(MenuId menu) {
  return menu == MenuId::kHelp ? MenuId::kFile : static_cast<MenuId>(static_cast<int>(menu) + 1);
}

// The key as a menu row shows it: "C+F" for Ctrl-F, "A+X" for Alt-X, a
// function key as it is named.
std::string menuKeyText(std::string_view key_name) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kShortForms = {{
      {"Ctrl-", "C+"},
      {"Alt-", "A+"},
      {"Shift-", "S+"},
  }};
  for (const auto& [long_form, short_form] : kShortForms) {
    if (key_name.starts_with(long_form)) {
      return std::string(short_form) + std::string(key_name.substr(long_form.size()));
    }
  }
  return std::string(key_name);
}

// The narrowest entry width that shows the label and, for a row with a key,
// the key after it.
int rowWidth(const TCommand& c) {
  const int label = static_cast<int>(c.Label.size());
  if (c.KeyName.empty()) {
    return label;
  }
  return label + kKeyGap + static_cast<int>(menuKeyText(c.KeyName).size()) + kKeyMargin;
}

char windowHotKey(int slot) {
  return static_cast<char>('0' + slot % 10);
}

void drawBar(TOutput& s) {
  const size_t cols = s.ScreenCols;
  s.DrawText(1, kBarTopRow, kBarTopColor, std::string(cols, static_cast<char>(kLowerHalf)));
  s.DrawText(1, kBarRow, kBarColor, std::string(cols, ' '));
  s.DrawText(1, kBarBottomRow, kBarBottomColor, std::string(cols, static_cast<char>(kUpperHalf)));
}

std::string repeated(uint8_t c, int n) {
  return n > 0 ? std::string(static_cast<size_t>(n), static_cast<char>(c)) : std::string();
}

std::string ch(uint8_t c) {
  return std::string(1, static_cast<char>(c));
}

// The chosen row, with the key to run it with: the window's key for a
// Windows entry.
struct Choice {
  const TCommand* Command = nullptr;
  uint8_t Key = 0;
};

class MenuRun {
 public:
  explicit MenuRun(TIde& ide) : ide_(ide), form_(ide.Screen, ide.Keyboard) {
    form_.HelpX = kHelpX;
    form_.HelpColor = kHelpColor;
    FollowScreen();
  }

  // Until a row is chosen (returned) or the menu is left without one
  // (nothing returned). `open_name` is the file that New or Open chose.
  std::optional<Choice> Run(std::string& open_name) {
    MenuId menu = MenuId::kNone;  // the bar
    for (;;) {
      prepare(menu);
      if (menu == MenuId::kNone) {
        const uint8_t key = runBar();
        if (form_.ExitedByKey) {
          menu = static_cast<MenuId>(form_.Current);
        } else if (form_.ExitedAtTop) {
          // Up on the first title: the bar stays as it is.
        } else if (key == kKeyEscape) {
          return std::nullopt;
        } else {
          menu = menuOfHotKey(key, menu);
        }
        continue;
      }
      const uint8_t key = runPullDown(menu);
      if (form_.ClickedOutside) {
        // A click on another title opens its menu; anywhere else closes.
        if (const MenuId clicked = barEntryAt(ide_.Keyboard.Mouse.Col, ide_.Keyboard.Mouse.Row);
            clicked != MenuId::kNone) {
          menu = clicked;
          continue;
        }
        return std::nullopt;
      }
      if (form_.ExitedByKey) {
        menu = key == kScanLeft ? menuLeftOf(menu) : menuRightOf(menu);
        continue;
      }
      if (form_.ExitedAtTop) {
        menu = MenuId::kNone;
        continue;
      }
      if (key == kKeyEscape) {
        return std::nullopt;
      }
      const Choice choice = choiceOf(menu, key);
      if (!choice.Command || choice.Command->Flow == MenuFlow::kBackToBar) {
        menu = MenuId::kNone;
        continue;
      }
      if (choice.Command->Id == CommandId::kSelectWindow) {
        // An unassigned slot keeps the Windows menu open.
        const int slot = choice.Key - kScanAlt1 + 1;
        if (ide_.Windows[static_cast<size_t>(slot)]) {
          return choice;
        }
        continue;
      }
      if (!choice.Command->ChooseFile) {
        return choice;
      }
      // New and Open ask while the bar is still shown.
      if (!CanRun(ide_, *choice.Command)) {
        return std::nullopt;
      }
      switch (choice.Command->ChooseFile(ide_, open_name)) {
        case FileChoice::kChosen:
          return choice;
        case FileChoice::kMenuAgain:
          break;
        case FileChoice::kLeave:
          return std::nullopt;
      }
    }
  }

  void prepare(MenuId menu) {
    form_.Clear();
    form_.ExitAtTop = true;
    form_.ClickOutsideExits = true;
    form_.Current = 1;
    if (menu == MenuId::kNone) {
      form_.ExitExtKeys = std::string(1, static_cast<char>(kScanDown));
    } else {
      form_.ExitExtKeys = {static_cast<char>(kScanLeft), static_cast<char>(kScanRight)};
    }
  }

  // The help line stays on the status line, wherever the screen's size
  // puts that, and within its middle: on a narrow screen the vertical line
  // and "ESC/Menu" after it stay.
  void FollowScreen() {
    form_.HelpY = ide_.Screen.ScreenRows;
    form_.HelpWidth = static_cast<uint8_t>(std::min<int>(kHelpWidth, StatusTextWidth(ide_.Screen)));
  }

  static void AddBarEntries(TMenuForm& form) {
    for (const BarEntry& e : kBar) {
      form.AddAction(e.HotKey, std::string(e.Label), e.X, kBarRow, e.Width, std::string(e.Help));
    }
  }

 private:
  uint8_t runBar() {
    AddBarEntries(form_);
    return form_.Execute();
  }

  static MenuId barEntryAt(int x, int y) {
    for (size_t i = 0; i < kBar.size(); ++i) {
      if (y == kBarRow && x >= kBar[i].X && x < kBar[i].X + kBar[i].Width) {
        return static_cast<MenuId>(i + 1);
      }
    }
    return MenuId::kNone;
  }

  static MenuId menuOfHotKey(uint8_t key, MenuId otherwise) {
    for (size_t i = 0; i < kBar.size(); ++i) {
      if (static_cast<uint8_t>(kBar[i].HotKey) == key) {
        return static_cast<MenuId>(i + 1);
      }
    }
    return otherwise;
  }

  uint8_t runPullDown(MenuId menu) {
    const PullDown& p = pullDownOf(menu);
    TOutput& s = ide_.Screen;
    int width = p.Width;
    int rows = 0;
    if (menu == MenuId::kWindows) {
      rows = kMaxWindows;
    } else {
      for (const TCommand& c : CommandTable()) {
        if (c.Menu == menu) {
          width = std::max(width, rowWidth(c));
          ++rows;
        }
      }
    }
    const int grown = width - p.Width;
    const int shift = std::clamp(p.X1 + width + 1 + kShadowWidth - s.ScreenCols, 0, grown);
    const int x1 = p.X1 - shift;
    const int entry_x = p.EntryX - shift;
    ScreenSnapshot tab;
    TMenuBox box(s);
    const auto draw = [&] {
      DrawMenuTab(s, p.TabX, std::string(p.Title), tab);
      box.Reopen(x1, p.Y1, x1 + width + 1, kFirstEntryRow + rows);
    };
    draw();
    // The entries are drawn over it by the form's own layer.
    const TScreenLayer layer(s.Layers, draw);
    const auto entry_width = static_cast<uint8_t>(width);
    int row = kFirstEntryRow;
    if (menu == MenuId::kWindows) {
      for (int slot = 1; slot <= kMaxWindows; ++slot) {
        const TEditWindow* w = ide_.Windows[static_cast<size_t>(slot)].get();
        form_.AddAction(windowHotKey(slot), WindowEntryLabel(ide_, slot), entry_x, row++, entry_width,
                        w ? KeepEndWithMark(w->FileName, form_.HelpWidth) : std::string("Window not opened"));
      }
    } else {
      for (const TCommand& c : CommandTable()) {
        if (c.Menu == menu) {
          form_.AddAction(c.HotKey, MenuRowText(c, width), entry_x, row++, entry_width,
                          std::string(c.MenuHelp));
        }
      }
    }
    const uint8_t key = form_.Execute();
    box.Close();
    s.RestoreRegion(tab);
    return key;
  }

  static Choice choiceOf(MenuId menu, uint8_t key) {
    if (menu == MenuId::kWindows) {
      for (int slot = 1; slot <= kMaxWindows; ++slot) {
        if (static_cast<uint8_t>(windowHotKey(slot)) == key) {
          return {&CommandRow(CommandId::kSelectWindow), WindowKey(slot)};
        }
      }
      return {};
    }
    for (const TCommand& c : CommandTable()) {
      if (c.Menu == menu && static_cast<uint8_t>(c.HotKey) == key) {
        return {&c, 0};
      }
    }
    return {};
  }

  TIde& ide_;
  TMenuForm form_;
};

}  // namespace

void DrawMenuTab(TOutput& Screen, int X, const std::string& Title, ScreenSnapshot& tab) {
  const int len = static_cast<int>(Title.size());
  const int c = len + kTabExtraWidth;
  Screen.SaveRegion(X, kBarTopRow, X + c, kBarBottomRow, tab);
  const std::string low = ch(kLowerHalf);
  const std::string row1 = low + "|15" + low + "|11" + low + low + "|03" + low + low + "|09" + low + "|03" +
                           low + "|09" + repeated(kLowerHalf, c - kTabRow1Fixed) + "|08" + low;
  const std::string row2 = ch(kLeftHalf) + "|09|17" + ch(kDarkShade) + " |15" + Title + " |00" +
                           ch(kLightShade) + "|16|08" + ch(kRightHalf);
  const std::string row3 = ch(kUpperHalf) + "|01" + ch(kDarkShade) + "|17 |11" + ch(kSingleBottomLeft) +
                           "|03" + ch(kSingleHorizontal) + ch(kSingleHorizontal) + "|08" +
                           repeated(kSingleHorizontal, len - kTabRow3Fixed) + "|00" + ch(kSingleTopRight) +
                           " " + ch(kMediumShade) + "|16|08" + ch(kUpperHalf);
  Screen.DrawPipeText(X, kBarTopRow, kBarBottomColor, c, row1);
  Screen.DrawPipeText(X, kBarRow, kBarBottomColor, c, row2);
  Screen.DrawPipeText(X, kBarBottomRow, kBarBottomColor, c, row3);
}

std::string MenuRowText(const TCommand& command, int width) {
  std::string text(command.Label);
  if (!command.KeyName.empty()) {
    const std::string key = menuKeyText(command.KeyName);
    const int key_at = width - kKeyMargin - static_cast<int>(key.size());
    text.resize(static_cast<size_t>(std::max(key_at, static_cast<int>(text.size()) + kKeyGap)), ' ');
    text += key;
  }
  text.resize(std::max(text.size(), static_cast<size_t>(std::max(width, 0))), ' ');
  return text;
}

std::string WindowEntryLabel(const TIde& ide, int slot) {
  std::string label = std::string(" ") + windowHotKey(slot) + " " + ch(kVerticalLine) + " ";
  const TEditWindow* w =
      slot >= 1 && slot <= kMaxWindows ? ide.Windows[static_cast<size_t>(slot)].get() : nullptr;
  // The end of a long name tells the windows apart: it loses its start.
  return label + (w ? PadRight(KeepEndWithMark(w->FileName, kWindowNameWidth), kWindowNameWidth, ' ')
                    : std::string("Unassigned"));
}

namespace {

// The bar's titles as the form leaves them when no title is highlighted.
void drawBarTitles(TIde& ide) {
  TMenuForm titles(ide.Screen, ide.Keyboard);
  MenuRun::AddBarEntries(titles);
  for (uint16_t i = 1; i <= titles.Count; ++i) {
    titles.DrawLabel(i);
  }
}

}  // namespace

bool MainMenu(TIde& ide) {
  TOutput& s = ide.Screen;
  ScreenSnapshot rows;
  s.SaveRegion(1, 1, s.ScreenCols, kBarRowsSaved, rows);
  drawBar(s);
  std::string open_name;
  std::optional<Choice> choice;
  {
    MenuRun menu(ide);
    // At another screen size the bar spans the new width, over the IDE as
    // it is drawn at that size, which is what leaving the menu puts back.
    const TScreenLayer layer(s.Layers, [&] {
      s.SaveRegion(1, 1, s.ScreenCols, kBarRowsSaved, rows);
      drawBar(s);
      drawBarTitles(ide);
      menu.FollowScreen();
    });
    choice = menu.Run(open_name);
  }
  s.RestoreRegion(rows);
  if (choice && choice->Command->ChooseFile) {
    OpenFile(ide, open_name);
  } else if (choice) {
    RunCommand(ide, *choice->Command, choice->Key);
  }
  DrawStatusLine(ide);
  return ide.QuitRequested;
}

}  // namespace qide
