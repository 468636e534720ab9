/*
 * Scripts keys into a TMenuForm and checks what Execute returns, the form's state afterwards, the
 * bound variables and the screen cells. A test builds a ScreenAndKeys, creates a form on its
 * screen and keyboard, adds actions or fields, queues keys with Type and then calls Execute, which
 * takes keys from that queue. Fields are bound to local variables by address, so an edit shows up
 * in the variable itself. Keys have to be queued before Execute, because running out of them
 * counts as Esc and returns 27.
 */
#include "ui/menu_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// The blank that starts every label puts the hot-key letter at x + 1, and the attribute checks in
// MenuBarKeys depend on that.
struct BarEntry {
  char key;
  const char* label;
  int x;
};
// The order here fixes the field numbers used by the cases, counted from 1: 'F' is 1 and 'H' is 6.
// The columns rise in the same order, so on this bar Right and Down lead to the same neighbour.
constexpr BarEntry kBar[] = {{'F', " File ", 4}, {'E', " Edit ", 16},    {'S', " Search ", 28},
                             {'R', " Run ", 43}, {'O', " Options ", 58}, {'H', " Help ", 72}};

// Each action is exactly as wide as its label, so no fill follows the text. The help text comes
// out as "About File " for the first entry, since the label brings its own blank.
void AddBar(TMenuForm& form) {
  for (const auto& e : kBar) {
    form.AddAction(e.key, e.label, e.x, 2, static_cast<uint8_t>(std::strlen(e.label)),
                   std::string("About") + e.label);
  }
}

// One run of the bar: the settings made before Execute, the keys, and then the expected state.
struct BarCase {
  const char* name;
  uint16_t current;
  bool exit_at_top, exit_at_bottom;
  // Extended keys are listed by their scan code, so "\x50" stands for Down, the same 80 that
  // Execute returns for it. Plain exit keys are listed as the character itself.
  std::string exit_ext_keys, exit_keys, keys;
  // Either the chosen action's key in upper case, or the code of the key that left the form: 27
  // for Esc, 9 for Tab, 72 for Up, 80 for Down.
  uint8_t result;
  uint16_t want_current;
  // In this table only the extended exit key sets by_key. The plain exit key Tab returns 9 and
  // leaves all three flags false.
  bool by_key, at_top, at_bottom;
};

// Where a case ends in Enter, the returned key proves which entry was current: from entry 3, Right
// and Enter give 'R' and leave Current at 4. The paste case works the same way: the pasted "o" and
// line break neither pick Options nor press Enter, so the real Enter after the paste still returns
// 'E'.
TEST(MenuForm, MenuBarKeys) {
  const BarCase cases[] = {
      {"Right on the last entry stays", 6, false, false, "", "", kRight + kEnter, 'H', 6, false, false,
       false},
      {"Left on the first entry stays", 1, false, false, "", "", kLeft + kEnter, 'F', 1, false, false, false},
      {"Right to the neighbour", 3, false, false, "", "", kRight + kEnter, 'R', 4, false, false, false},
      {"Left to the neighbour", 3, false, false, "", "", kLeft + kEnter, 'E', 2, false, false, false},
      {"Up on the first entry leaves when asked to", 1, true, false, "", "", kUp, 72, 1, false, true, false},
      {"Up on the first entry otherwise stays", 1, false, false, "", "", kUp + kEnter, 'F', 1, false, false,
       false},
      {"Down moves in field order", 1, false, false, "", "", kDown + kEnter, 'E', 2, false, false, false},
      {"Up moves in field order", 4, false, false, "", "", kUp + kEnter, 'S', 3, false, false, false},
      {"Down on the last entry leaves when asked to", 6, false, true, "", "", kDown, 80, 6, false, false,
       true},
      {"Down on the last entry otherwise stays", 6, false, false, "", "", kDown + kEnter, 'H', 6, false,
       false, false},
      {"an extended exit key wins over moving", 2, false, false, "\x50", "", kDown, 80, 2, true, false,
       false},
      {"a lower-case hot key", 1, false, false, "", "", "o", 'O', 5, false, false, false},
      {"an upper-case hot key", 1, false, false, "", "", "S", 'S', 3, false, false, false},
      {"Esc", 3, false, false, "", "", kEsc, 27, 3, false, false, false},
      {"a plain exit key", 2, false, false, "", "\t", kTab, 9, 2, false, false, false},
      {"unknown keys are ignored", 2, false, false, "", "", "x" + kPgDn + kEnter, 'E', 2, false, false,
       false},
      {"the end of input counts as Esc", 2, false, false, "", "", "", 27, 2, false, false, false},
      {"a pasted hot key or line break chooses nothing", 2, false, false, "", "",
       kPasteStart + "o\n" + kPasteEnd + kEnter, 'E', 2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new screen and key queue per case keeps unread keys and drawn cells of one case away from
    // the next.
    ScreenAndKeys t;
    TMenuForm form(t.screen, t.keyboard);
    AddBar(form);
    form.Current = c.current;
    form.ExitAtTop = c.exit_at_top;
    form.ExitAtBottom = c.exit_at_bottom;
    form.ExitExtKeys = c.exit_ext_keys;
    form.ExitKeys = c.exit_keys;
    t.Type(c.keys);
    EXPECT_EQ(form.Execute(), c.result);
    EXPECT_EQ(form.Current, c.want_current);
    EXPECT_EQ(form.ExitedByKey, c.by_key);
    EXPECT_EQ(form.ExitedAtTop, c.at_top);
    EXPECT_EQ(form.ExitedAtBottom, c.at_bottom);
    // No label stays highlighted; the hot-key letters stand out.
    for (const auto& e : kBar) {
      // The high digit of an attribute is the background and the low digit the foreground: 0x70 is
      // black on grey and 0x7F bright white on the same grey. The three cells checked are the
      // blank before the hot-key letter, the letter, and the one after it.
      EXPECT_EQ(t.Attr(e.x, 2), 0x70) << e.label;
      EXPECT_EQ(t.Attr(e.x + 1, 2), 0x7F) << e.label;
      EXPECT_EQ(t.Attr(e.x + 2, 2), 0x70) << e.label;
      EXPECT_EQ(t.Text(e.x, 2, static_cast<int>(std::strlen(e.label))), e.label);
    }
  }
}

// The highlight of the current label exists only while Execute runs, so it has to be sampled from
// inside the run. The help line stays on the screen after the return and is checked then.
TEST(MenuForm, CurrentLabelAndHelpLine) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  AddBar(form);
  // Items counts from 0 while Current and Item() count from 1, so this is the help of the field
  // that Current = 2 selects.
  form.Items[1]->Help = "|14Edit |07the text";
  form.Current = 2;
  std::vector<Cell> label_while_running;
  // The end of input comes while the form waits for a key.
  t.keyboard.OnInputEnded = [&] {
    label_while_running = {{t.screen.CellChar(16, 2), t.Attr(16, 2)},
                           {t.screen.CellChar(17, 2), t.Attr(17, 2)}};
  };
  // With nothing queued, the first wait for a key meets the end of input and triggers the
  // callback.
  t.Type("");
  form.Execute();
  // An ASSERT, because the vector stays empty if the callback never ran and the lines below index
  // into it.
  ASSERT_EQ(label_while_running.size(), 2u);
  EXPECT_EQ(label_while_running[0], (Cell{' ', 0x1B}));
  EXPECT_EQ(label_while_running[1], (Cell{'E', 0x1F}));
  // The codes |14 and |07 take no cells. "Edit " fills columns 5 to 9 in colour 14 (0x0E), and
  // "the text" starts at column 10 in 0x07.
  EXPECT_EQ(t.Text(5, 25, 13), "Edit the text");
  EXPECT_EQ(t.Attr(5, 25), 0x0E);
  EXPECT_EQ(t.Attr(10, 25), 0x07);
  // Filled to the help width.
  EXPECT_EQ(t.Text(18, 25, 62), std::string(62, ' '));
  // Column 79 is the last of 75 help cells counted from column 5: 13 of text and 62 of fill.
  EXPECT_EQ(t.Attr(79, 25), 0x07);
}

TEST(MenuForm, HelpProcReplacesTheHelpLine) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  AddBar(form);
  int calls = 0;
  form.HelpProc = [&] { ++calls; };
  t.Type(kRight + kRight + kEnter);
  EXPECT_EQ(form.Execute(), 'S');
  // One call for the field that is current at the start and one after each of the two moves.
  EXPECT_EQ(calls, 3);
  // The callback draws nothing, so blank cells show that the form did not write its own help text
  // either.
  EXPECT_EQ(t.Text(5, 25, 10), std::string(10, ' '));
  form.HelpWidth = 0;
  // Both callbacks count into the same variable, so it has to start from zero again for the second
  // form.
  calls = 0;
  ScreenAndKeys u;
  TMenuForm quiet(u.screen, u.keyboard);
  AddBar(quiet);
  quiet.HelpWidth = 0;
  quiet.HelpProc = [&] { ++calls; };
  u.Type(kRight + kEnter);
  quiet.Execute();
  // A help width of 0 silences the callback too, both at the start and after the move.
  EXPECT_EQ(calls, 0);
}

// The letter is searched for without regard to case, from the left, and only within the action's
// width.
TEST(MenuForm, HotKeyLetterIsTheFirstOfItsKindInTheLabel) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  form.AddAction('A', "Save as", 10, 4, 10, "");
  form.AddAction('Q', "Quit", 10, 5, 10, "");
  form.AddAction('B', "Lazy but cut", 10, 6, 3, "");  // the B lies past the width
  form.Current = 2;
  t.Type(kEsc);
  form.Execute();
  EXPECT_EQ(t.Text(10, 4, 10), "Save as   ");
  // 'A' matches the "a" of "Save" at column 11. The second "a", at column 15, keeps the normal
  // colour.
  EXPECT_EQ(t.Attr(11, 4), 0x7F);
  EXPECT_EQ(t.Attr(10, 4), 0x70);
  EXPECT_EQ(t.Attr(15, 4), 0x70);
  EXPECT_EQ(t.Text(10, 6, 4), "Laz ");
  EXPECT_EQ(t.Attr(12, 6), 0x70);
  // An uncut label would have its "b" at column 15. The cell keeps 0x07, so neither text nor
  // hot-key colour is written past the width of 3.
  EXPECT_EQ(t.Attr(15, 6), 0x07);
}

// The field number to start from, the move, and the key of the field on which the following Enter
// lands.
struct RowCase {
  uint16_t from;
  std::string key;
  uint8_t result;
};

// Only fields on the same row count, and only those at a strictly different column. From B at 30,
// Right skips C in the same column and reaches E at 50. When two fields are equally near, the
// lower number wins, so Left from E gives B. D is alone on row 6 and stays where it is.
TEST(MenuForm, LeftAndRightGoToTheNearestFieldOnTheRow) {
  const RowCase cases[] = {
      {1, kRight, 'B'},  // 2 and 3 share a column: the first in order
      {2, kRight, 'E'}, {3, kRight, 'E'}, {3, kLeft, 'A'},  {5, kLeft, 'B'},  // the first in order again
      {5, kRight, 'E'},  // a field at column 80 or beyond is never reached
      {6, kLeft, 'E'},  {4, kLeft, 'D'},  {4, kRight, 'D'}, {1, kLeft, 'A'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << (c.key == kLeft ? " left" : " right"));
    // The screen is 100 columns wide so that F at column 85 lies on it. That F is not reached is
    // therefore the form's own limit and not the edge of the screen.
    ScreenAndKeys t(100, 25);
    TMenuForm form(t.screen, t.keyboard);
    form.AddAction('A', "A", 10, 5, 1, "");
    form.AddAction('B', "B", 30, 5, 1, "");
    form.AddAction('C', "C", 30, 5, 1, "");
    form.AddAction('D', "D", 20, 6, 1, "");
    form.AddAction('E', "E", 50, 5, 1, "");
    form.AddAction('F', "F", 85, 5, 1, "");
    form.Current = c.from;
    t.Type(c.key + kEnter);
    EXPECT_EQ(form.Execute(), c.result);
  }
}

// Holds a variable for each type the cases bind. The starting value 'a' of ch is what the emptied
// character field has to keep.
struct Values {
  std::string text;
  bool yes = false;
  uint8_t byte = 0;
  uint16_t word = 0;
  int32_t number = 0;
  char ch = 'a';
  uint32_t flags = 0;
};

struct KindCase {
  const char* name;
  uint8_t kind;
  // A function and not a ready FieldRef, because each case gets its own Values inside the loop and
  // the reference has to point into that one.
  std::function<FieldRef(Values&)> ref;
  // Runs after AddField, since it changes limits and choices on an item that does not exist
  // before.
  std::function<void(Values&, FormItem&)> setup;
  std::string keys;
  std::function<void(const Values&, const ScreenAndKeys&)> check;
};

constexpr int kFieldX = 20, kFieldY = 5;

// The default of 12 is the width given to AddField. Passing 13 also reads the first cell beyond
// the field, which shows whether text ran over.
std::string Shown(const ScreenAndKeys& t, int n = 12) {
  return t.Text(kFieldX, kFieldY, n);
}
// s may have at most 12 characters: the subtraction is unsigned, so a longer one would wrap to a
// huge fill length.
std::string Filled(const std::string& s) {
  return s + std::string(12 - s.size(), ' ');
}

// Each case binds one field of one kind, runs a script and checks both the stored value and the
// drawn cells, since the two can differ: a password stores "abcd" but shows stars. A number is
// clamped to Min and Max first and only then stored in its type. With Max 1000 in a byte field,
// 300 passes the clamp and is stored as 300 - 256 = 44.
TEST(MenuForm, FieldKinds) {
  auto text = [](Values& v) { return FieldRef(&v.text); };
  auto none = [](Values&, FormItem&) {};
  // The inner lambda captures s by value because the argument is a temporary that is gone by the
  // time setup runs.
  auto with_text = [](const std::string& s) { return [s](Values& v, FormItem&) { v.text = s; }; };
  const std::string edit = kEnter;  // Enter edits the current field
  const std::string done = kEnter;  // Enter ends a line edit
  const std::string leave = kEsc;   // Esc leaves the form
  const KindCase cases[] = {
      {"text", 1, text, with_text("abc"), edit + kCtrlY + "xyz" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_EQ(v.text, "xyz");
         EXPECT_EQ(Shown(t), Filled("xyz"));
         EXPECT_EQ(t.Attr(kFieldX, kFieldY), 0x71);
         // Column kFieldX + 11 is the last cell of the field, so the fill has the same colour as
         // the text.
         EXPECT_EQ(t.Attr(kFieldX + 11, kFieldY), 0x71);
       }},
      {"text through its hot key", 1, text, with_text("abc"), "v" + kBackspace + done + leave,
       [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.text, "ab"); }},
      {"text longer than the field is cut when shown", 1, text, with_text("a text of fifteen"), leave,
       [](const Values&, const ScreenAndKeys& t) { EXPECT_EQ(Shown(t, 13), "a text of fi "); }},
      {"yes/no toggles on Enter", 2, [](Values& v) { return FieldRef(&v.yes); }, none, edit + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_TRUE(v.yes);
         EXPECT_EQ(Shown(t), Filled("Yes"));
       }},
      {"yes/no toggles on its hot key", 2, [](Values& v) { return FieldRef(&v.yes); }, none, "vV" + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // "v" turns the value on and "V" turns it off again, so the hot key works in either case.
         EXPECT_FALSE(v.yes);
         EXPECT_EQ(Shown(t), Filled("No"));
       }},
      {"byte number clamped to Max", 3, [](Values& v) { return FieldRef(&v.byte); },
       [](Values& v, FormItem& f) {
         v.byte = 5;
         f.Min = 1;
         f.Max = 200;
       },
       edit + kCtrlY + "250" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // 250 would fit in a byte, so getting 200 shows that Max is the limit here and not the
         // type.
         EXPECT_EQ(v.byte, 200);
         EXPECT_EQ(Shown(t), Filled("200"));
       }},
      {"byte number keeps the low byte of a wider range", 3, [](Values& v) { return FieldRef(&v.byte); },
       [](Values&, FormItem& f) { f.Max = 1000; }, edit + kCtrlY + "300" + done + leave,
       [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.byte, 300 - 256); }},
      {"word number", 4, [](Values& v) { return FieldRef(&v.word); },
       [](Values&, FormItem& f) { f.Max = 65535; }, edit + kCtrlY + "70000" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // Without the clamp, the low 16 bits of 70000 would have been stored, which is 4464.
         EXPECT_EQ(v.word, 65535);
         EXPECT_EQ(Shown(t), Filled("65535"));
       }},
      {"long number", 5, [](Values& v) { return FieldRef(&v.number); },
       [](Values&, FormItem& f) {
         f.Min = -100;
         f.Max = 100;
       },
       edit + "-5" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // The default 0 followed by "-5" is not a number: 0.
         EXPECT_EQ(v.number, 0);
         EXPECT_EQ(Shown(t), Filled("0"));
       }},
      {"long number, negative", 5, [](Values& v) { return FieldRef(&v.number); },
       [](Values&, FormItem& f) {
         f.Min = -100;
         f.Max = 100;
       },
       edit + kCtrlY + "-5" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_EQ(v.number, -5);
         EXPECT_EQ(Shown(t), Filled("-5"));
       }},
      {"choice steps to the next word", 6, [](Values& v) { return FieldRef(&v.byte); },
       [](Values& v, FormItem& f) {
         v.byte = 1;
         f.Min = 1;
         f.MaxLength = 3;
         f.Choices = "one two three";
       },
       edit + edit + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // With Min 1 and MaxLength 3 the value runs over the three words of Choices: 1, 2, 3. Two
         // presses of Enter go from "one" to "three".
         EXPECT_EQ(v.byte, 3);
         EXPECT_EQ(Shown(t), Filled("three"));
       }},
      {"choice wraps back to Min", 6, [](Values& v) { return FieldRef(&v.byte); },
       [](Values& v, FormItem& f) {
         v.byte = 1;
         f.Min = 1;
         f.MaxLength = 3;
         f.Choices = "one two three";
       },
       edit + edit + edit + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // The third press goes from 3 back to Min instead of stopping at the last word.
         EXPECT_EQ(v.byte, 1);
         EXPECT_EQ(Shown(t), Filled("one"));
       }},
      {"path gets its slash", 7, text, with_text("/tmp"), edit + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // The slash is added on accepting the line, even though nothing was typed.
         EXPECT_EQ(v.text, "/tmp/");
         EXPECT_EQ(Shown(t), Filled("/tmp/"));
       }},
      {"an empty path becomes the root", 7, text, with_text("/x"), edit + kCtrlY + done + leave,
       [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.text, "/"); }},
      {"a path ending in a backslash keeps it", 7, text, with_text("C:\\bbs\\"), edit + done + leave,
       [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.text, "C:\\bbs\\"); }},
      {"character", 8, [](Values& v) { return FieldRef(&v.ch); }, none,
       edit + kBackspace + "z" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // Backspace has to remove the old 'a' first, or the line would still begin with it.
         EXPECT_EQ(v.ch, 'z');
         EXPECT_EQ(t.screen.CellChar(kFieldX, kFieldY), 'z');
       }},
      {"an emptied character keeps its value", 8, [](Values& v) { return FieldRef(&v.ch); }, none,
       edit + kBackspace + done + leave, [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.ch, 'a'); }},
      {"character takes the first one typed", 8, [](Values& v) { return FieldRef(&v.ch); }, none,
       edit + kCtrlY + "xy" + done + leave,
       [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.ch, 'x'); }},
      {"colour through the picker", 9, [](Values& v) { return FieldRef(&v.byte); },
       [](Values& v, FormItem&) { v.byte = 0x17; }, edit + kRight + kDown + kEnter + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // Right raises the foreground digit from 7 to 8 and Down the background digit from 1 to
         // 2, so 0x17 becomes 0x28.
         EXPECT_EQ(v.byte, 0x28);
         EXPECT_EQ(t.Text(kFieldX, kFieldY, 8), " Sample ");
         EXPECT_EQ(t.Attr(kFieldX, kFieldY), 0x28);
       }},
      {"colour picker left with Esc", 9, [](Values& v) { return FieldRef(&v.byte); },
       [](Values& v, FormItem&) { v.byte = 0x17; }, edit + kRight + kEsc + kEsc,
       [](const Values& v, const ScreenAndKeys&) { EXPECT_EQ(v.byte, 0x17); }},
      {"flags through the editor", 10, [](Values& v) { return FieldRef(&v.flags); }, none,
       edit + "ac" + kEsc + kEsc,
       [](const Values& v, const ScreenAndKeys& t) {
         // Bit 0 is not used by a letter: "a" sets bit 1 and "c" sets bit 3. The first Esc closes
         // the editor, the second one the form.
         EXPECT_EQ(v.flags, (1u << 1) | (1u << 3));
         // One cell per letter, 26 in all, so this kind draws past the width of 12 given to
         // AddField.
         EXPECT_EQ(t.Text(kFieldX, kFieldY, 26), "A-C-----------------------");
       }},
      {"date", 11, text, none, edit + "010299" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_EQ(v.text, "01/02/99");
         EXPECT_EQ(Shown(t), Filled("01/02/99"));
       }},
      {"password shows stars", 12, text, with_text("abc"), edit + "d" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // The edit starts with the cursor behind the old text, so "d" is appended.
         EXPECT_EQ(v.text, "abcd");
         EXPECT_EQ(Shown(t), Filled("****"));
       }},
      {"pipe text is drawn with its colours", 13, text, with_text("|14Hi"), edit + "!" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // The variable keeps the colour code. Only the drawn text drops it, and the fill behind
         // "Hi!" takes the code's colour as well.
         EXPECT_EQ(v.text, "|14Hi!");
         EXPECT_EQ(Shown(t), Filled("Hi!"));
         EXPECT_EQ(t.Attr(kFieldX, kFieldY), 0x0E);
         EXPECT_EQ(t.Attr(kFieldX + 11, kFieldY), 0x0E);
       }},
      {"upper-case text", 14, text, none, edit + "abc" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_EQ(v.text, "ABC");
         EXPECT_EQ(Shown(t), Filled("ABC"));
       }},
      {"bit flips only its own bit", 15, [](Values& v) { return FieldRef(&v.number); },
       [](Values& v, FormItem& f) {
         v.number = 1;
         f.Max = 4;
       },
       edit + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // For this kind Max is the mask of the bit: 1 with mask 4 flipped gives 5, and the bit
         // that was already set stays set.
         EXPECT_EQ(v.number, 5);
         EXPECT_EQ(Shown(t), Filled("Yes"));
       }},
      {"bit shows No when clear", 15, [](Values& v) { return FieldRef(&v.number); },
       [](Values& v, FormItem& f) {
         v.number = 5;
         f.Max = 4;
       },
       edit + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_EQ(v.number, 1);
         EXPECT_EQ(Shown(t), Filled("No"));
       }},
      {"an unknown kind shows and does nothing", 16, text, with_text("abc"), edit + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         EXPECT_EQ(v.text, "abc");
         EXPECT_EQ(Shown(t), std::string(12, ' '));
       }},
      {"a reference of the wrong type is not used", 1, [](Values& v) { return FieldRef(&v.yes); }, none,
       edit + "x" + done + leave,
       [](const Values& v, const ScreenAndKeys& t) {
         // Kind 1 edits a string but the reference points at a bool, so the typed "x" changes
         // nothing and the value cells stay blank.
         EXPECT_FALSE(v.yes);
         EXPECT_EQ(Shown(t), std::string(12, ' '));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    TMenuForm form(t.screen, t.keyboard);
    Values v;
    // An ASSERT, because Item(1) below needs the field to have been added.
    ASSERT_TRUE(
        form.AddField('V', "Value", 5, kFieldY, kFieldX, kFieldY, 10, 12, 20, c.kind, c.ref(v), "help"));
    c.setup(v, form.Item(1));
    t.Type(c.keys);
    // A value field never ends the form with its own key, so every case here ends with 27.
    EXPECT_EQ(form.Execute(), 27);
    c.check(v, t);
  }
}

TEST(MenuForm, ChangedAccumulatesUntilClear) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  std::string text = "same";
  form.AddField('T', "Text", 5, 6, 20, 6, 10, 8, 8, TMenuForm::kText, &text, "");
  // Esc | edit to "samex", Esc | Esc || Esc | edit back to the same text, Esc.
  t.Type(kEsc + "T" + "x" + kEnter + kEsc + kEsc + kEsc + "T" + "x" + kBackspace + kEnter + kEsc);
  // The five runs share one queue. Each takes the keys up to and including its own Esc, so the
  // number and order of Execute calls have to match the script above.
  form.Execute();
  EXPECT_FALSE(form.Changed);
  form.Execute();
  EXPECT_TRUE(form.Changed);
  EXPECT_EQ(text, "samex");
  form.Execute();
  // This run edits nothing, yet the flag is still set: Execute does not reset it, Clear does.
  EXPECT_TRUE(form.Changed);
  form.Clear();
  EXPECT_FALSE(form.Changed);
  EXPECT_EQ(form.Count, 0);
  EXPECT_EQ(form.Current, 1);
  // The edit before Clear does not count for the next form.
  form.AddField('T', "Text", 5, 6, 20, 6, 10, 8, 8, TMenuForm::kText, &text, "");
  form.Execute();
  EXPECT_FALSE(form.Changed);
  form.Execute();
  // The "x" was deleted again before Enter, so the accepted text equals the old one and does not
  // count as a change.
  EXPECT_FALSE(form.Changed);
  EXPECT_EQ(text, "samex");
}

// A hot key visits its fields in order: value fields are edited on the way and an action ends the
// run. So "a" first opens field 3, which takes "xyz", and then field 4 returns 'A' without a
// second key press.
TEST(MenuForm, SeveralFieldsWithTheSameHotKeyAreEditedInTurn) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  bool first = false, second = false;
  std::string text;
  form.AddField('T', "One", 5, 5, 20, 5, 10, 5, 5, TMenuForm::kYesNo, &first, "");
  form.AddField('T', "Two", 5, 6, 20, 6, 10, 5, 5, TMenuForm::kYesNo, &second, "");
  form.AddField('A', "Text", 5, 7, 20, 7, 10, 8, 8, TMenuForm::kText, &text, "");
  form.AddAction('A', "Apply", 5, 8, 10, "");
  // "t" toggles both; "a" edits the text and then returns the action's key.
  t.Type("t" + std::string("a") + "xyz" + kEnter);
  EXPECT_EQ(form.Execute(), 'A');
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(text, "xyz");
  EXPECT_EQ(form.Current, 4);
  // The cell next to the hot-key letter is back in the normal colour, so the chosen action is not
  // left highlighted.
  EXPECT_EQ(t.Attr(6, 8), 0x70);
}

TEST(MenuForm, NoMoreThanFiftyFields) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  // All fifty may share a key and a place, since only their number matters here.
  for (int i = 0; i < TMenuForm::kMaxFields; ++i) {
    ASSERT_TRUE(form.AddAction('A', "a", 1, 1, 1, ""));
  }
  std::string text;
  EXPECT_FALSE(form.AddAction('B', "b", 1, 2, 1, ""));
  EXPECT_FALSE(form.AddField('C', "c", 1, 3, 5, 3, 1, 4, 4, TMenuForm::kText, &text, ""));
  EXPECT_EQ(form.Count, TMenuForm::kMaxFields);
  t.Type("b" + kEnd + kEsc);
  // Had the refused action been stored, "b" would have returned 'B' instead of 27.
  EXPECT_EQ(form.Execute(), 27);
}

TEST(MenuForm, AFormWithoutFieldsOrCurrentFieldIgnoresEnter) {
  {
    ScreenAndKeys t;
    TMenuForm form(t.screen, t.keyboard);
    t.Type(kEnter + kDown + kUp + kLeft + kRight + "x" + kEsc);
    EXPECT_EQ(form.Execute(), 27);
  }
  {
    ScreenAndKeys t;
    TMenuForm form(t.screen, t.keyboard);
    AddBar(form);
    // Fields count from 1, so 0 means that none is current. The first Enter and Left do nothing,
    // Down goes to field 1, and the second Enter returns 'F'.
    form.Current = 0;
    t.Type(kEnter + kLeft + kDown + kEnter);
    EXPECT_EQ(form.Execute(), 'F');
  }
}

TEST(MenuForm, InputEndingDuringAnEditKeepsTheOldValue) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  std::string text = "abc";
  int32_t number = 7;
  form.AddField('T', "Text", 5, 5, 20, 5, 10, 8, 8, TMenuForm::kText, &text, "");
  form.AddField('N', "Number", 5, 6, 20, 6, 10, 8, 8, TMenuForm::kLongNumber, &number, "");
  form.Item(2).Max = 100;
  // Enter opens the edit, "zz" is typed, and the input ends before a second Enter could accept it.
  t.Type(kEnter + "zz");
  EXPECT_EQ(form.Execute(), 27);
  EXPECT_EQ(text, "abc");

  ScreenAndKeys u;
  TMenuForm numbers(u.screen, u.keyboard);
  numbers.AddField('N', "Number", 5, 6, 20, 6, 10, 8, 8, TMenuForm::kLongNumber, &number, "");
  numbers.Item(1).Max = 100;
  // 12 lies within Max, so only the missing Enter keeps it from replacing the 7.
  u.Type("n" + kCtrlY + "12");
  EXPECT_EQ(numbers.Execute(), 27);
  EXPECT_EQ(number, 7);
}

TEST(MenuForm, EditColoursGoToTheInput) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  std::string text = "ab";
  form.AddField('T', "Text", 5, 5, 20, 5, 10, 6, 6, TMenuForm::kText, &text, "");
  form.EditColor = 0x4E;
  form.EditPadColor = 0x21;
  std::vector<uint8_t> attrs;
  // Column 20 holds the "a" of the text. Column 23 lies behind "ab" but inside the six cells of
  // the field, so it shows the fill colour.
  t.keyboard.OnInputEnded = [&] { attrs = {t.Attr(20, 5), t.Attr(23, 5)}; };
  // Enter opens the edit and empties the queue, so the callback runs while the input line is still
  // on the screen.
  t.Type(kEnter);
  form.Execute();
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x4E, 0x21}));
}

}  // namespace
}  // namespace qide
