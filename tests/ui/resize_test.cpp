// Every widget when the terminal changes size while it runs: once the keys
// have run out, the screen looks as it would had the widget run at the new
// size from the start with the same keys, and after the widget the screen
// under it shows what is there at the new size, nothing of the old layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/menu_box.h"
#include "ui/menu_form.h"
#include "ui/menu_input.h"
#include "ui/menu_list.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// What the screen shows: every cell and the cursor.
struct Picture {
  std::vector<Cell> cells;
  int cursor_col = 0;
  int cursor_row = 0;
  bool operator==(const Picture&) const = default;
};

Picture Take(const ScreenAndKeys& t) {
  return {t.Image(), t.screen.CursorCol, t.screen.CursorRow};
}

// The rows of a picture of `cols` columns, for a failure's report.
std::string Shown(const Picture& p, int cols) {
  return ShownRows(p.cells, cols) + "cursor " + std::to_string(p.cursor_col) + "," +
         std::to_string(p.cursor_row) + "\n";
}

using Open = std::function<void(ScreenAndKeys&)>;

struct Run {
  Picture waiting;  // when the keys had run out, the widget still open
  Picture after;    // once it returned
  Picture under;    // the screen under it at that size, drawn anew
};

// Runs the widget on a screen of `start` columns and rows over a pattern
// that its own layer draws again at every size; each kResized among the
// keys takes the next of `sizes`.
Run RunWidget(TTerminalSize start, std::vector<TTerminalSize> sizes, const std::string& keys,
              const Open& open) {
  ScreenAndKeys t(start.Cols, start.Rows);
  t.Sizes.assign(sizes.begin(), sizes.end());
  const TScreenLayer pattern(t.screen.Layers, [&t] { t.FillPattern(); });
  t.FillPattern();
  Run run;
  t.keyboard.OnInputEnded = [&] {
    if (run.waiting.cells.empty()) {
      run.waiting = Take(t);
    }
  };
  t.Type(keys);
  open(t);
  run.after = Take(t);
  t.FillPattern();
  run.under = Take(t);
  return run;
}

struct WidgetCase {
  const char* name;
  std::string keys;  // with a kResized for each change of size
  Open open;
  bool closes = true;  // puts back what it covered (a line input leaves its field)
};

constexpr TTerminalSize k80x25{80, 25};

// The changes of size each case is run through: growing, shrinking, to a
// tiny terminal and back, beyond the largest screen, and several in a row.
const std::vector<std::vector<TTerminalSize>> kSizeRuns = {
    {{120, 40}}, {{40, 12}}, {{20, 6}}, {{200, 80}}, {{40, 12}, {160, 60}, {100, 30}},
};

void ExpectLikeOpenedThere(const WidgetCase& c) {
  for (const auto& sizes : kSizeRuns) {
    const TTerminalSize last = SizeAfter(sizes);
    SCOPED_TRACE(std::string(c.name) + " ending at " + std::to_string(last.Cols) + "x" +
                 std::to_string(last.Rows));
    // The same number of changes as sizes.
    const Run resized = RunWidget(k80x25, sizes, WithResizes(c.keys, sizes.size()), c.open);
    const Run fresh = RunWidget(last, {}, WithoutResizes(c.keys), c.open);
    ASSERT_FALSE(resized.waiting.cells.empty());
    EXPECT_EQ(resized.waiting, fresh.waiting) << "resized:\n"
                                              << Shown(resized.waiting, last.Cols) << "opened there:\n"
                                              << Shown(fresh.waiting, last.Cols);
    // Closing put back the screen as it is at the new size.
    if (c.closes) {
      EXPECT_EQ(resized.after.cells, resized.under.cells) << Shown(resized.after, last.Cols);
    }
  }
}

TEST(WidgetsAfterAResize, AFramedBox) {
  // A box with no loop of its own: its owner's layer opens it again.
  ExpectLikeOpenedThere({"a box", kResized, [](ScreenAndKeys& t) {
                           TMenuBox box(t.screen);
                           box.Title = " Box ";
                           const auto draw = [&] { box.Reopen(10, 4, 50, 14); };
                           draw();
                           const TScreenLayer layer(t.screen.Layers, draw);
                           ReadWidgetKey(t.keyboard);
                           ReadWidgetKey(t.keyboard);
                           box.Close();
                         }});
}

// A framed list of 30 entries at (10, 3)-(40, 14) whose status routine
// writes over its bottom edge.
void OpenList(ScreenAndKeys& t) {
  TMenuList list(t.screen, t.keyboard);
  list.Box.Title = " List ";
  list.AllowTag = true;
  for (int i = 1; i <= 30; ++i) {
    list.AddItem("Entry " + std::to_string(i), 0);
  }
  list.SetStatusProc([&t](uint16_t current, const std::string& text) {
    t.screen.DrawText(12, 14, 0x1E, "at " + std::to_string(current) + ": " + text + " ");
  });
  list.Open(10, 3, 40, 14);
  list.Box.Close();
}

TEST(WidgetsAfterAResize, APickList) {
  const WidgetCase cases[] = {
      {"the bar moved", kDown + kDown + kResized + kDown, OpenList},
      {"paged and tagged", kPgDn + kTab + kResized + kTab, OpenList},
      {"a search typed on both sides", "2" + kResized + "5", OpenList},
      {"a search typed before", "2" + kResized, OpenList},
  };
  for (const WidgetCase& c : cases) {
    ExpectLikeOpenedThere(c);
  }
}

// A list its owner keeps centred: moved by the owner's layer, drawn by its own.
TEST(WidgetsAfterAResize, APickListItsOwnerMoves) {
  ExpectLikeOpenedThere({"centred", kDown + kResized + kDown, [](ScreenAndKeys& t) {
                           TMenuList list(t.screen, t.keyboard);
                           for (int i = 1; i <= 40; ++i) {
                             list.AddItem("Entry " + std::to_string(i), 0);
                           }
                           const auto place = [&t] {
                             const int x1 = t.screen.ScreenCols / 2 - 10;
                             return std::array<int, 4>{x1, 2, x1 + 20, std::max(t.screen.ScreenRows - 3, 4)};
                           };
                           const TScreenLayer layer(t.screen.Layers, [&] {
                             const auto p = place();
                             list.MoveTo(p[0], p[1], p[2], p[3]);
                           });
                           const auto p = place();
                           list.Open(p[0], p[1], p[2], p[3]);
                           list.Box.Close();
                         }});
}

void OpenInput(ScreenAndKeys& t, int x) {
  TMenuInput input(t.screen, t.keyboard);
  input.GetString(x, 8, 12, 40, TMenuInput::kModeText, "a default text");
}

TEST(WidgetsAfterAResize, ALineInput) {
  const WidgetCase cases[] = {
      {"typed on both sides", "xy" + kResized + "z", [](ScreenAndKeys& t) { OpenInput(t, 10); }, false},
      {"the cursor moved left", kHome + kRight + kRight + kResized + "q",
       [](ScreenAndKeys& t) { OpenInput(t, 10); }, false},
      {"a field partly off a small screen", "ab" + kResized, [](ScreenAndKeys& t) { OpenInput(t, 15); },
       false},
  };
  for (const WidgetCase& c : cases) {
    ExpectLikeOpenedThere(c);
  }
}

// A form of a text, a yes/no, a number and a colour field with a help line
// on row 24.
void OpenForm(ScreenAndKeys& t) {
  std::string text = "some text";
  bool yes = true;
  uint8_t number = 7;
  uint8_t color = 0x1E;
  uint32_t flags = 0x6;
  TMenuForm form(t.screen, t.keyboard);
  form.HelpY = 24;
  form.AddField('T', "Text", 5, 4, 20, 4, 10, 20, 40, TMenuForm::kText, &text, "the text");
  form.AddField('Y', "Yes or no", 5, 5, 20, 5, 10, 5, 0, TMenuForm::kYesNo, &yes, "|14yes|07 or no");
  form.AddField('N', "Number", 5, 6, 20, 6, 10, 5, 3, TMenuForm::kByteNumber, &number, "a number");
  form.Item(3).Max = 200;
  form.AddField('C', "Colour", 5, 7, 20, 7, 10, 8, 0, TMenuForm::kColor, &color, "a colour");
  form.AddField('F', "Flags", 5, 8, 20, 8, 10, 26, 0, TMenuForm::kFlags, &flags, "the flags");
  form.Execute();
}

TEST(WidgetsAfterAResize, AForm) {
  const WidgetCase cases[] = {
      {"a field chosen", kDown + kDown + kResized + kUp, OpenForm, false},
      {"a text being edited", std::string(kEnter) + "ab" + kResized + "c", OpenForm, false},
      {"a toggle", "Y" + kResized + kDown, OpenForm, false},
      {"the colour picker", "C" + kRight + kResized + kDown, OpenForm, false},
      // (A flag toggled before the change would show in the form's value
      // too, which the editor changes in place.)
      {"the flag editor", "F" + kResized + "c", OpenForm, false},
  };
  for (const WidgetCase& c : cases) {
    ExpectLikeOpenedThere(c);
  }
}

}  // namespace
}  // namespace qide
