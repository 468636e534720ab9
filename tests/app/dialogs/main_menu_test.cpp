#include "app/dialogs/main_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs/ide_fixture.h"
#include "app/main_loop.h"
#include "support/strings.h"
#include "term/keys.h"

namespace qide {
namespace {

using namespace test;

struct Tab {
  int x;
  const char* title;
};
// Where each pulled-down menu shows its raised tab.
constexpr Tab kTabs[] = {{2, "File"},     {14, "Edit"},    {26, "Compile"},
                         {41, "Options"}, {56, "Windows"}, {70, "Help"}};

class MenuTest : public IdeFixture {
 protected:
  // The menu that a picture shows pulled down, or "bar".
  std::string OpenMenu(const std::vector<Cell>& image) const {
    for (const Tab& tab : kTabs) {
      const std::string title = tab.title;
      if (CellIn(image, tab.x, 2).ch == 221 &&
          TextIn(image, tab.x + 3, 2, static_cast<int>(title.size())) == title)
        return title;
    }
    return CellIn(image, 1, 1).ch == 220 ? "bar" : "none";
  }

  // Runs the menu on the keys; the menu (or bar) shown when the keys ran out.
  std::string MenuAfter(const std::string& keys) {
    t.Type(keys);
    MainMenu(ide);
    return waits.empty() ? "none" : OpenMenu(waits.front());
  }
};

TEST_F(MenuTest, MovingBetweenTheBarAndTheMenus) {
  const struct {
    const char* name;
    std::string keys;
    const char* shown;
  } cases[] = {
      {"the bar first", "", "bar"},
      {"a hot key opens its menu", "F", "File"},
      {"lower case too", "c", "Compile"},
      {"Down opens the highlighted title", kDown, "File"},
      {"Right then Down", kRight + kRight + kDown, "Compile"},
      {"Enter on a title", kRight + kEnter, "Edit"},
      {"Left on File opens Help", "F" + kLeft, "Help"},
      {"Right on Help opens File", "H" + kRight, "File"},
      {"Right on File opens Edit", "F" + kRight, "Edit"},
      {"Left twice from Compile", "C" + kLeft + kLeft, "File"},
      {"Up on the first entry of File", "F" + kUp, "bar"},
      {"Up on the first entry of Windows", "W" + kUp, "bar"},
      {"Up on the first entry of Help", "H" + kUp, "bar"},
      {"Up after Down and Up", "F" + kDown + kUp + kUp, "bar"},
      {"Up on the first title does nothing", kUp, "bar"},
      {"Find", "EF", "bar"},
      {"Replace", "ER", "bar"},
      {"Index", "HI", "bar"},
      {"Under Cursor", "HU", "bar"},
      {"Help on Help", "HH", "bar"},
      {"a key naming no entry is ignored", "FZ", "File"},
      {"an unassigned window keeps the Windows menu", "W3", "Windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys keys;
    TIde menu_ide(keys.screen, keys.keyboard);
    std::string shown = "none";
    keys.keyboard.OnInputEnded = [&] {
      if (shown == "none") shown = OpenMenu(keys.Image());
    };
    keys.Type(c.keys);
    EXPECT_FALSE(MainMenu(menu_ide));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MenuTest, TheBarWithTheHelpOfItsTitleOnTheStatusLine) {
  t.FillPattern();
  const auto before = t.Image();
  t.Type("");
  EXPECT_FALSE(MainMenu(ide));
  ASSERT_EQ(waits.size(), 1u);
  const auto& bar = waits[0];
  for (int x = 1; x <= 80; ++x) {
    ASSERT_EQ(CellIn(bar, x, 1), (Cell{220, 0x0F})) << x;
    ASSERT_EQ(CellIn(bar, x, 3), (Cell{223, 0x08})) << x;
  }
  EXPECT_EQ(TextIn(bar, 1, 2, 80), "   " + std::string(" File ") + std::string(6, ' ') + " Edit " +
                                       std::string(6, ' ') + " Compile " + std::string(6, ' ') + " Options " +
                                       std::string(6, ' ') + " Windows " + std::string(5, ' ') + " Help    ");
  EXPECT_EQ(CellIn(bar, 1, 2).attr, 0x71);
  EXPECT_EQ(CellIn(bar, 4, 2).attr, 0x1B);   // the highlighted title
  EXPECT_EQ(CellIn(bar, 5, 2).attr, 0x1F);   // its hot key
  EXPECT_EQ(CellIn(bar, 17, 2).attr, 0x7F);  // the hot key of another
  EXPECT_EQ(CellIn(bar, 16, 2).attr, 0x70);
  EXPECT_EQ(TextIn(bar, 16, 25, 52), PadRight("File related options", 52, ' '));
  EXPECT_EQ(CellIn(bar, 16, 25).attr, 0x71);
  // Row 4 is kept for the menus' boxes; leaving puts all four rows back and
  // draws the status line.
  const auto after = t.Image();
  for (int i = 0; i < 4 * 80; ++i)
    ASSERT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(t.Text(1, 25, 13), " QIDE v2.0.0 ");
}

TEST_F(MenuTest, EveryMenuHasItsEntriesAndHelpTexts) {
  const struct {
    std::string keys;
    int x, first_row;
    std::vector<std::string> labels;
    const char* first_help;
  } cases[] = {
      {"F",
       4,
       5,
       {"  New", "  Open...    F3", "  Close      F4", "  Save       F2", "  Save as...  ", "  Save all  ",
        "  Exit      A+X"},
       "Create a new file"},
      {"E", 16, 5, {"  Find  ", "  Replace  "}, "Search for text"},
      {"C", 28, 5, {"  Run      F8 ", "  Compile  F9 "}, "Compile and then execute QPL program"},
      {"O", 43, 5, {"  Editor Options  "}, ""},
      {"H", 62, 5, {"  About  ", "  Index  ", "  Under Cursor  ", "  Help on Help  "}, "About"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenAndKeys keys;
    TIde menu_ide(keys.screen, keys.keyboard);
    std::vector<Cell> image;
    keys.keyboard.OnInputEnded = [&] {
      if (image.empty()) image = keys.Image();
    };
    keys.Type(c.keys);
    MainMenu(menu_ide);
    ASSERT_FALSE(image.empty());
    const int width = c.keys == "F" ? 16 : c.keys == "O" ? 18 : c.keys == "H" ? 16 : 14;
    for (size_t i = 0; i < c.labels.size(); ++i)
      EXPECT_EQ(TextIn(image, c.x, c.first_row + static_cast<int>(i), width),
                PadRight(c.labels[i], width, ' '));
    EXPECT_EQ(TextIn(image, 16, 25, 52), PadRight(c.first_help, 52, ' '));
  }
}

TEST_F(MenuTest, TheRaisedTab) {
  t.FillPattern();
  const auto before = t.Image();
  ScreenSnapshot tab;
  DrawMenuTab(t.screen, 26, "Compile", tab);  // 13 columns wide
  const std::string row1 = std::string(13, static_cast<char>(220));
  EXPECT_EQ(t.Text(26, 1, 13), row1);
  EXPECT_EQ(t.Text(26, 2, 13), "\xDD\xB2 Compile \xB0\xDE");
  EXPECT_EQ(t.Text(26, 3, 13), "\xDF\xB2 \xC0\xC4\xC4\xC4\xC4\xC4\xBF \xB1\xDF");
  const uint8_t row1_attrs[] = {0x08, 0x0F, 0x0B, 0x0B, 0x03, 0x03, 0x09, 0x03, 0x09, 0x09, 0x09, 0x09, 0x08};
  const uint8_t row2_attrs[] = {0x08, 0x19, 0x19, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x10, 0x08};
  const uint8_t row3_attrs[] = {0x08, 0x01, 0x11, 0x1B, 0x13, 0x13, 0x18, 0x18, 0x18, 0x10, 0x10, 0x10, 0x08};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(t.Attr(26 + i, 1), row1_attrs[i]) << "row 1, cell " << i;
    EXPECT_EQ(t.Attr(26 + i, 2), row2_attrs[i]) << "row 2, cell " << i;
    EXPECT_EQ(t.Attr(26 + i, 3), row3_attrs[i]) << "row 3, cell " << i;
  }
  EXPECT_EQ(t.screen.CellChar(39, 2), CellIn(before, 39, 2).ch);  // one column more is saved than drawn
  t.screen.RestoreRegion(tab);
  EXPECT_EQ(t.Image(), before);
}

TEST_F(MenuTest, EscDownDownEnterRunsOpenWhileTheBarIsShown) {
  ide.Commands.MainMenu = MainMenu;
  std::vector<std::string> masks;
  uint8_t bar_cell = 0;
  ide.Commands.OpenFileDialog = [&](TIde&, const std::string& mask, std::string& d, std::string& name) {
    masks.push_back(mask);
    EXPECT_EQ(d, ide.StartDir);
    bar_cell = t.screen.CellChar(1, 1);
    d = "/somewhere/";
    name = "chosen.qps";
    return true;
  };
  // ESC as the main loop reads it, then the menu's keys.
  t.Type(kDown + kDown + kEnter);
  ASSERT_TRUE(HandleKey(ide, kKeyEscape));
  EXPECT_EQ(masks, std::vector<std::string>{"*.qps"});
  EXPECT_EQ(bar_cell, 220);
  EXPECT_EQ(opened, std::vector<std::string>{"/somewhere/chosen.qps"});
  EXPECT_EQ(ide.CurWindow, 1);
  EXPECT_NE(t.screen.CellChar(1, 1), 220);  // the bar is gone
}

TEST_F(MenuTest, ACancelledOpenOpensTheFileMenuAgain) {
  int dialogs = 0;
  ide.Commands.OpenFileDialog = [&](TIde&, const std::string&, std::string&, std::string&) {
    ++dialogs;
    return false;
  };
  t.Type("FO");
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_EQ(dialogs, 1);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(OpenMenu(waits.front()), "File");
  EXPECT_TRUE(opened.empty());
}

TEST_F(MenuTest, OpenAndNewDoNothingWithTenWindows) {
  for (int i = 1; i <= kMaxWindows; ++i)
    AddWindow("w" + std::to_string(i));
  bool asked = false;
  ide.Commands.OpenFileDialog = [&](TIde&, const std::string&, std::string&, std::string&) {
    return asked = true;
  };
  t.Type("FOFN");
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(waits.empty());  // no dialog waited for a key
}

TEST_F(MenuTest, ExitIsTheOnlyCommandThatQuits) {
  ide.Commands.MainMenu = MainMenu;
  t.Type("FX");
  EXPECT_FALSE(HandleKey(ide, kKeyEscape));
}

TEST_F(MenuTest, FileCommandsCallTheWindowCommands) {
  AddWindow(dir.File("a.qps"));
  AddWindow(dir.File("b.qps"));
  ide.CurWindow = 1;
  int closes = 0;
  uint8_t row1_at_close = 0;
  ide.Commands.CloseWindow = [&](TIde&) {
    ++closes;
    row1_at_close = t.screen.CellChar(1, 1);
  };
  t.screen.DrawText(1, 1, 7, "x");
  t.Type("FS" + std::string("FA") + "FL" + "FC");
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(MainMenu(ide));
  ASSERT_EQ(saves.size(), 4u);
  EXPECT_EQ(saves[0].slot, 1);  // Save: no question, no name prompt
  EXPECT_FALSE(saves[0].ask_if_changed);
  EXPECT_FALSE(saves[0].ask_name);
  EXPECT_TRUE(saves[1].ask_name);  // Save as
  EXPECT_FALSE(saves[1].ask_if_changed);
  EXPECT_EQ(saves[2].slot, 1);  // Save all: every window, changed or not
  EXPECT_EQ(saves[3].slot, 2);
  EXPECT_FALSE(saves[3].ask_if_changed);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(row1_at_close, 'x');  // the command runs once the rows are back
}

TEST_F(MenuTest, CompileRunOptionsAndAbout) {
  int compiles = 0;
  int runs = 0;
  ide.Commands.CompileCurrent = [&](TIde&) {
    ++compiles;
    return true;
  };
  ide.Commands.RunCurrent = [&](TIde&) { ++runs; };
  t.Type("CCCROEHA");
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(MainMenu(ide));
  EXPECT_EQ(compiles, 1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(opened, std::vector<std::string>{ide.StartDir + "qide.ini"});
  EXPECT_FALSE(MainMenu(ide));  // About, waiting for its key when the input ends
  ASSERT_FALSE(waits.empty());
  EXPECT_TRUE(Shows(waits.front(), "(PRESS A KEY)"));
}

TEST_F(MenuTest, TheWindowsMenuListsTheSlots) {
  AddWindow("/home/u/first.qps");
  AddWindow("/home/u/second.qps");
  const std::string bar(1, static_cast<char>(179));
  EXPECT_EQ(WindowEntryLabel(ide, 1), " 1 " + bar + " " + PadRight("/home/u/first.qps", 34, ' '));
  EXPECT_EQ(WindowEntryLabel(ide, 3), " 3 " + bar + " Unassigned");
  EXPECT_EQ(WindowEntryLabel(ide, 10), " 0 " + bar + " Unassigned");
  EXPECT_EQ(WindowEntryLabel(ide, 1).size(), 39u);

  t.Type("W" + kDown + kDown);  // on slot 3
  EXPECT_FALSE(MainMenu(ide));
  ASSERT_FALSE(waits.empty());
  const auto& menu = waits.front();
  EXPECT_EQ(TextIn(menu, 38, 5, 39), WindowEntryLabel(ide, 1));
  EXPECT_EQ(TextIn(menu, 38, 14, 39), PadRight(WindowEntryLabel(ide, 10), 39, ' '));
  EXPECT_EQ(TextIn(menu, 16, 25, 52), PadRight("Window not opened", 52, ' '));
}

TEST_F(MenuTest, ChoosingAWindowMakesItCurrent) {
  AddWindow("/home/u/first.qps");
  AddWindow("/home/u/second.qps");
  // Slot 5 is empty: the menu stays and takes the next choice.
  t.Type("W51");
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_EQ(ide.CurWindow, 1);
  EXPECT_EQ(drawn, std::vector<int>{1});
}

class NewFileTest : public MenuTest {
 protected:
  // File/New with a name typed over the default.
  void New(const std::string& name, const std::string& answer = "") {
    t.Type("FN" + kCtrlY + name + kEnter + answer);
    EXPECT_FALSE(MainMenu(ide));
  }
};

TEST_F(NewFileTest, CreatesTheFileWithItsFirstLineAndOpensIt) {
  New(dir.File("fresh"));
  const std::string file = dir.File("fresh.qps");
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "// New QPL Program\n");
  EXPECT_EQ(opened, std::vector<std::string>{file});
}

TEST_F(NewFileTest, AnExistingFileIsOverwrittenOnlyOnYes) {
  const std::string file = dir.Write("old.qps", "precious\n");
  New(file, "N");
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "precious\n");
  EXPECT_TRUE(opened.empty());

  waits.clear();
  ScreenAndKeys again;
  TIde second(again.screen, again.keyboard);
  second.Commands.OpenWindow = ide.Commands.OpenWindow;
  std::vector<Cell> question;
  again.keyboard.OnInputEnded = [&] {
    if (question.empty()) question = again.Image();
  };
  again.Type("FN" + kCtrlY + file + kEnter);
  EXPECT_FALSE(MainMenu(second));
  EXPECT_TRUE(Shows(question, file + " exists.  Overwrite?"));
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "precious\n");  // the box answered No

  ScreenAndKeys yes;
  TIde third(yes.screen, yes.keyboard);
  third.Commands.OpenWindow = ide.Commands.OpenWindow;
  yes.Type("FN" + kCtrlY + file + kEnter + "Y");
  EXPECT_FALSE(MainMenu(third));
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "// New QPL Program\n");
  EXPECT_EQ(opened, std::vector<std::string>{file});
}

TEST_F(NewFileTest, AnEmptyNameOrEscCreatesNothing) {
  New("");
  EXPECT_TRUE(opened.empty());
  ScreenAndKeys esc;
  TIde second(esc.screen, esc.keyboard);
  second.Commands.OpenWindow = ide.Commands.OpenWindow;
  esc.Type("FN" + kEsc);
  EXPECT_FALSE(MainMenu(second));
  EXPECT_TRUE(opened.empty());
}

TEST_F(NewFileTest, ARelativeNameIsTheCurrentDirectorysFile) {
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  New("rel");
  ASSERT_EQ(chdir(here.c_str()), 0);
  const std::string file = std::filesystem::canonical(dir.Path()).string() + "/rel.qps";
  EXPECT_EQ(opened, std::vector<std::string>{file});
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "// New QPL Program\n");
}

TEST_F(NewFileTest, AFileThatCannotBeCreatedIsReported) {
  std::vector<Cell> box;
  t.keyboard.OnInputEnded = [&] {
    if (box.empty()) box = t.Image();
  };
  const std::string name = dir.File("no/such/dir/x.qps");
  t.Type("FN" + kCtrlY + name + kEnter);
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_TRUE(Shows(box, name + " could not be created."));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace qide
