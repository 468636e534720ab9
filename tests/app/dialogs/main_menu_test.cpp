#include "app/dialogs/main_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/dialogs/ide_fixture.h"
#include "app/main_loop.h"
#include "support/strings.h"
#include "term/keys.h"

namespace qide {
namespace {

using namespace test;

// x is the column of the tab's left edge, and the title's first letter comes three columns later.
// File has 2 + 3 = 5, the same cell as its hot key on the plain bar.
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
      std::string title = tab.title;
      // The title stands in the same cells on the plain bar, so the 221 at the tab's edge is what
      // tells a raised tab from a title at rest.
      if (CellIn(image, tab.x, 2).ch == 221 &&
          TextIn(image, tab.x + 3, 2, static_cast<int>(title.size())) == title) {
        return title;
      }
    }
    // The leftmost tab starts at column 2, so this corner can hold the bar's 220 with a menu open
    // as well; the tabs have to be tried first.
    return CellIn(image, 1, 1).ch == 220 ? "bar" : "none";
  }

  // Runs the menu on the keys; the menu (or bar) shown when the keys ran out.
  std::string MenuAfter(const std::string& keys) {
    t.Type(keys);
    MainMenu(ide);
    return waits.empty() ? "none" : OpenMenu(waits.front());
  }
};

// The titles form a ring with File and Help as neighbours, and Up on a menu's first entry leads
// back to the bar. "C" and two Lefts go from Compile over Edit to File.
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
      {"Find without a window leaves the menu", "EF", "none"},
      {"Replace without a window leaves the menu", "ER", "none"},
      {"Index leaves the menu for its list", "HI", "none"},
      {"Under Cursor without a window leaves the menu", "HU", "none"},
      {"Help on Help leaves the menu for its list", "HH", "none"},
      {"a key naming no entry is ignored", "FZ", "File"},
      {"an unassigned window keeps the Windows menu", "W3", "Windows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys keys;
    TIde menu_ide(keys.screen, keys.keyboard);
    std::string shown = "none";
    keys.keyboard.OnInputEnded = [&] {
      // The first picture with a bar or menu is kept. A wait showing neither leaves "none" in
      // place, so a case expecting "none" passes only if no wait showed a bar or menu.
      if (shown == "none") {
        shown = OpenMenu(keys.Image());
      }
    };
    keys.Type(c.keys);
    EXPECT_FALSE(MainMenu(menu_ide));
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MenuTest, TheBarWithTheHelpOfItsTitleOnTheStatusLine) {
  // On a patterned background a cell that is not put back shows up in the comparison at the end.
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
  // Blanks, padded titles and gaps add up to 80 cells. The F of File lands on column 5 and the E
  // of Edit on 17, where the attribute checks below look.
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
  for (int i = 0; i < 4 * 80; ++i) {
    ASSERT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(t.Text(1, 25, 13), " QIDE v2.0.0 ");
}

// Each row shows the key that runs its command without the menu, at its
// right end; a menu wider than its rows were grows to the right, or to the
// left where the screen's edge would cut its shadow.
TEST_F(MenuTest, EveryMenuHasItsEntriesAndHelpTexts) {
  const struct {
    std::string keys;
    int x, width;
    std::vector<std::string> labels;
    const char* first_help;
  } cases[] = {
      {"F",
       4,
       16,
       {"  New", "  Open...    F3", "  Close      F4", "  Save       F2", "  Save as...", "  Save all",
        "  Exit      A+X"},
       "Create a new file"},
      {"E",
       16,
       18,
       {"  Find        C+F", "  Find again  C+L", "  Replace     C+E", "  Undo        C+Z",
        "  Redo        C+R", "  Cut         C+X", "  Copy        C+C", "  Paste       C+V",
        "  Select All  C+A", "  Go to line  C+G", "  Complete    C+N"},
       "Search for text"},
      {"C", 28, 14, {"  Run      F8", "  Compile  F9"}, "Compile and then execute QPL program"},
      {"O", 43, 18, {"  Editor Options"}, ""},
      {"H", 59, 19, {"  About", "  Index", "  Under Cursor  F1", "  Help on Help"}, "About"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenAndKeys keys;
    TIde menu_ide(keys.screen, keys.keyboard);
    std::vector<Cell> image;
    keys.keyboard.OnInputEnded = [&] {
      if (image.empty()) {
        image = keys.Image();
      }
    };
    keys.Type(c.keys);
    MainMenu(menu_ide);
    ASSERT_FALSE(image.empty());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(TextIn(image, c.x, 5 + static_cast<int>(i), c.width), PadRight(c.labels[i], c.width, ' '));
    }
    EXPECT_EQ(TextIn(image, 16, 25, 52), PadRight(c.first_help, 52, ' '));
    // The box holds every row: its bottom line is just below the last, its
    // right side just after the rows, and its shadow stays on the screen.
    const int bottom = 5 + static_cast<int>(c.labels.size());
    EXPECT_EQ(CellIn(image, c.x - 1, bottom).ch, 0xDF);
    EXPECT_EQ(CellIn(image, c.x - 1, bottom - 1).ch, 0xDB);
    EXPECT_EQ(CellIn(image, c.x + c.width, 5).ch, 0xDB);
    EXPECT_LE(c.x + c.width + 2, 80);
  }
}

// Every row of the table that has a key shows it in its menu, once.
TEST(MenuRows, EveryRowWithAKeyShowsItOnce) {
  for (const TCommand& c : CommandTable()) {
    if (c.Menu == MenuId::kNone || c.Menu == MenuId::kWindows || c.KeyName.empty()) {
      continue;
    }
    SCOPED_TRACE(c.Description);
    std::string key(c.KeyName);
    if (key.starts_with("Ctrl-")) {
      key = "C+" + key.substr(5);
    } else if (key.starts_with("Alt-")) {
      key = "A+" + key.substr(4);
    }
    const std::string row = MenuRowText(c, 18);
    const size_t at = row.find(key);
    ASSERT_NE(at, std::string::npos) << row;
    EXPECT_EQ(row.find(key, at + 1), std::string::npos) << row;
  }
}

TEST_F(MenuTest, TheRaisedTab) {
  t.FillPattern();
  const auto before = t.Image();
  ScreenSnapshot tab;
  // The width is the title and three cells on either side: 7 + 6 = 13, columns 26 to 38.
  DrawMenuTab(t.screen, 26, "Compile", tab);  // 13 columns wide
  const std::string row1 = std::string(13, static_cast<char>(220));
  EXPECT_EQ(t.Text(26, 1, 13), row1);
  // The blank after \xB2 is a drawn cell and also ends the hex escape, which would otherwise take
  // in the C of the title as a digit.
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

// The first Down opens File from the bar, the second moves from New to Open and Enter runs it; the
// last Enter takes the file written here. The ESC is passed to HandleKey directly and so is not
// among the typed keys.
TEST_F(MenuTest, EscDownDownEnterRunsOpenWhileTheBarIsShown) {
  const std::string file = dir.Write("chosen.qps", "x := 1;\n");
  // ESC as the main loop reads it, then the menu's keys and the dialog's
  // Enter on its first file.
  t.Type(kDown + kDown + kEnter + kEnter);
  ASSERT_TRUE(HandleKey(ide, kKeyEscape));
  ASSERT_EQ(ide.WindowCount, 1);
  EXPECT_EQ(ide.Windows[1]->FileName, file);
  EXPECT_EQ(ide.Windows[1]->Lines, std::vector<std::string>{"x := 1;"});
  EXPECT_EQ(ide.CurWindow, 1);
  EXPECT_NE(t.Text(1, 1, 80).find(" " + file + " [1] "), std::string::npos);  // the window, not the bar
}

TEST_F(MenuTest, TheOpenDialogRunsOverTheBar) {
  dir.Write("a.qps", "a\n");
  t.Type("FO");
  EXPECT_FALSE(MainMenu(ide));
  ASSERT_FALSE(waits.empty());
  EXPECT_TRUE(Shows(waits.front(), " Open a file "));
  EXPECT_EQ(CellIn(waits.front(), 1, 1).ch, 220);  // the bar's top row
}

TEST_F(MenuTest, ACancelledOpenOpensTheFileMenuAgain) {
  t.Type("FO");  // the dialog is left as by ESC when the input ends
  EXPECT_FALSE(MainMenu(ide));
  // Exactly two pictures: the dialog, then the File menu. A return to the bar instead would make
  // OpenMenu answer "bar" for the second.
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_TRUE(Shows(waits[0], " Open a file "));
  EXPECT_EQ(OpenMenu(waits[1]), "File");
  EXPECT_EQ(ide.WindowCount, 0);
}

TEST_F(MenuTest, OpenAndNewDoNothingWithTenWindows) {
  for (int i = 1; i <= kMaxWindows; ++i) {
    AddWindow("w" + std::to_string(i));
  }
  t.Type("FOFN");
  // Unlike after a cancelled dialog, the File menu does not come back: the first call ends at once
  // and leaves "FN" for the second.
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_EQ(ide.WindowCount, kMaxWindows);
  EXPECT_TRUE(waits.empty());  // no dialog waited for a key
}

TEST_F(MenuTest, ExitIsTheOnlyCommandThatQuits) {
  t.Type("FX");
  // False from HandleKey goes with the request to quit; a menu command that keeps the IDE running
  // gives true, as Open does above.
  EXPECT_FALSE(HandleKey(ide, kKeyEscape));
  EXPECT_TRUE(ide.QuitRequested);
}

TEST_F(MenuTest, SaveSaveAsSaveAllAndClose) {
  const std::string a = dir.Write("a.qps", "old a\n");
  const std::string b = dir.Write("b.qps", "old b\n");
  AddWindow(a, {"new a"}).Modified = true;
  AddWindow(b, {"new b"}).Modified = true;
  // AddWindow made the second window current, and Save, Save as and Close act on the current one.
  ide.CurWindow = 1;
  const std::string renamed = dir.File("renamed.qps");
  // These are the keys of four runs. Ctrl-Y clears the offered name, since typing would be added
  // to it. The std::string is needed because C++ cannot add two string literals.
  t.Type("FS" + std::string("FA") + kCtrlY + renamed + kEnter + "FL" + "FC");

  EXPECT_FALSE(MainMenu(ide));  // Save: the current window, no questions
  EXPECT_EQ(qide::testing::ScratchDir::Read(a), "new a\n");
  EXPECT_EQ(qide::testing::ScratchDir::Read(b), "old b\n");
  EXPECT_FALSE(ide.Windows[1]->Modified);

  EXPECT_FALSE(MainMenu(ide));  // Save as, under the name typed
  EXPECT_EQ(ide.Windows[1]->FileName, renamed);
  EXPECT_EQ(qide::testing::ScratchDir::Read(renamed), "new a\n");

  EXPECT_FALSE(MainMenu(ide));  // Save all, changed or not
  EXPECT_EQ(qide::testing::ScratchDir::Read(b), "new b\n");
  EXPECT_FALSE(ide.Windows[2]->Modified);

  EXPECT_FALSE(MainMenu(ide));  // Close: nothing left to ask about
  ASSERT_EQ(ide.WindowCount, 1);
  // Closing slot 1 moves the window of slot 2 down into it, so the slots keep no gap.
  EXPECT_EQ(ide.Windows[1]->FileName, b);
  EXPECT_TRUE(waits.empty());
}

TEST_F(MenuTest, CompileOptionsAndAbout) {
  const std::string program = dir.Write("prog.qps", "begin end.\n");
  // StartDir is this scratch directory, so Editor Options opens the qide.ini written here as the
  // second window.
  dir.Write("qide.ini", "[General]\n");
  AddWindow(program, {"begin end."});
  // Compile waits for a key at its end, so a space follows it.
  t.Type("CC" + std::string(" ") + "OE" + "HA");
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_TRUE(std::filesystem::exists(dir.File("prog.qpx")));
  EXPECT_FALSE(MainMenu(ide));
  ASSERT_EQ(ide.WindowCount, 2);
  EXPECT_EQ(ide.Windows[2]->FileName, ide.StartDir + "qide.ini");
  EXPECT_FALSE(MainMenu(ide));  // About, waiting for its key when the input ends
  ASSERT_FALSE(waits.empty());
  EXPECT_TRUE(Shows(waits.front(), "(PRESS A KEY)"));
}

TEST_F(MenuTest, TheEditMenuRunsFindAndUndo) {
  AddWindow(dir.File("e.qps"), {"alpha", "beta", "gamma"});
  t.Type("EF" + std::string("gam") + kEnter + "EU");
  EXPECT_FALSE(MainMenu(ide));  // Find
  EXPECT_EQ(ide.Windows[1]->CurLine, 3);
  EXPECT_EQ(ide.LastFind, "gam");
  EXPECT_FALSE(MainMenu(ide));  // Undo: nothing to undo yet, nothing happens
  EXPECT_EQ(ide.Windows[1]->Lines, (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

// A label has 3 cells for the number, one for the bar, a blank and 34 for the name, 39 together.
// Slot 10 is shown as 0, which keeps the number to one digit. The label of an empty slot is not
// padded, so the test pads it before comparing it with the row.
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

// A name too long for the entry, or for the help on the status line, keeps
// its end, which tells the windows apart, and loses its start.
TEST_F(MenuTest, ALongNameInTheWindowsMenuKeepsItsEnd) {
  const std::string dir = "/home/u/a-rather-long-directory-name/and-another-nested-one/";
  AddWindow(dir + "first.qps");
  const std::string bar(1, static_cast<char>(179));
  EXPECT_EQ(WindowEntryLabel(ide, 1), " 1 " + bar + " ..." + (dir + "first.qps").substr(38));
  EXPECT_EQ(WindowEntryLabel(ide, 1).size(), 39u);
  t.Type("W");
  EXPECT_FALSE(MainMenu(ide));
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(TextIn(waits.front(), 16, 25, 52), "..." + (dir + "first.qps").substr(20));
}

TEST_F(MenuTest, ChoosingAWindowMakesItCurrent) {
  AddWindow("/home/u/first.qps");
  AddWindow("/home/u/second.qps");
  // Slot 5 is empty: the menu stays and takes the next choice.
  t.Type("W51");
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_EQ(ide.CurWindow, 1);
  EXPECT_NE(t.Text(1, 1, 80).find(" /home/u/first.qps [1] "), std::string::npos);
}

// Adds File/New runs to the menu tests. New works on the fixture's IDE; tests that run File/New
// more than once build further IDEs, so Opened takes the IDE as a parameter.
class NewFileTest : public MenuTest {
 protected:
  // File/New with a name typed over the default.
  void New(const std::string& name, const std::string& answer = "") {
    // Ctrl-Y wipes the default before the name is typed. The answer is for the overwrite question;
    // without one the input ends after Enter.
    t.Type("FN" + kCtrlY + name + kEnter + answer);
    EXPECT_FALSE(MainMenu(ide));
  }
  // The files of the open windows.
  static std::vector<std::string> Opened(const TIde& i) {
    std::vector<std::string> names;
    for (int slot = 1; slot <= i.WindowCount; ++slot) {
      names.push_back(i.Windows[static_cast<size_t>(slot)]->FileName);
    }
    return names;
  }
};

TEST_F(NewFileTest, CreatesTheFileWithItsFirstLineAndOpensIt) {
  New(dir.File("fresh"));
  const std::string file = dir.File("fresh.qps");
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "// New QPL Program\n");
  EXPECT_EQ(Opened(ide), std::vector<std::string>{file});
  EXPECT_EQ(ide.Windows[1]->Lines, std::vector<std::string>{"// New QPL Program"});
}

// Three answers on the same file: N, the end of the input, and Y. The first two must leave it as
// it was, so Y has to come last: it replaces the content the others check.
TEST_F(NewFileTest, AnExistingFileIsOverwrittenOnlyOnYes) {
  const std::string file = dir.Write("old.qps", "precious\n");
  New(file, "N");
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "precious\n");
  EXPECT_TRUE(Opened(ide).empty());

  waits.clear();
  ScreenAndKeys again;
  TIde second(again.screen, again.keyboard);
  std::vector<Cell> question;
  again.keyboard.OnInputEnded = [&] {
    if (question.empty()) {
      question = again.Image();
    }
  };
  again.Type("FN" + kCtrlY + file + kEnter);
  EXPECT_FALSE(MainMenu(second));
  EXPECT_TRUE(Shows(question, file + " exists.  Overwrite?"));
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "precious\n");  // the box answered No

  ScreenAndKeys yes;
  TIde third(yes.screen, yes.keyboard);
  yes.Type("FN" + kCtrlY + file + kEnter + "Y");
  EXPECT_FALSE(MainMenu(third));
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "// New QPL Program\n");
  EXPECT_EQ(Opened(third), std::vector<std::string>{file});
}

TEST_F(NewFileTest, AnEmptyNameOrEscCreatesNothing) {
  // This run clears the name and presses Enter; the one below leaves the default in place and
  // presses Esc, so a cancelled default must not create a file either.
  New("");
  EXPECT_TRUE(Opened(ide).empty());
  ScreenAndKeys esc;
  TIde second(esc.screen, esc.keyboard);
  esc.Type("FN" + kEsc);
  EXPECT_FALSE(MainMenu(second));
  EXPECT_TRUE(Opened(second).empty());
}

TEST_F(NewFileTest, ARelativeNameIsTheCurrentDirectorysFile) {
  // The current directory belongs to the whole process, so it is put back before the results are
  // checked. New uses EXPECT, which does not leave the test, so the second chdir is reached even
  // if New fails.
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  New("rel");
  ASSERT_EQ(chdir(here.c_str()), 0);
  // The system reports the working directory with symbolic links resolved, so the scratch path has
  // to be made canonical before the comparison.
  const std::string file = std::filesystem::canonical(dir.Path()).string() + "/rel.qps";
  EXPECT_EQ(Opened(ide), std::vector<std::string>{file});
  EXPECT_EQ(qide::testing::ScratchDir::Read(file), "// New QPL Program\n");
}

TEST_F(NewFileTest, AFileThatCannotBeCreatedIsReported) {
  std::vector<Cell> box;
  // This takes the place of the fixture's callback, so waits stays empty here and box holds the
  // first picture.
  t.keyboard.OnInputEnded = [&] {
    if (box.empty()) {
      box = t.Image();
    }
  };
  const std::string name = dir.File("no/such/dir/x.qps");
  t.Type("FN" + kCtrlY + name + kEnter);
  EXPECT_FALSE(MainMenu(ide));
  EXPECT_TRUE(Shows(box, name + " could not be created."));
  EXPECT_TRUE(Opened(ide).empty());
}

}  // namespace
}  // namespace qide
