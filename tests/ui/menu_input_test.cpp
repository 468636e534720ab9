/*
 * Runs TMenuInput's line editor on scripted keys and checks the text or number it returns, the key
 * that ended the edit, the Changed flag, the cursor and the cells drawn. A test queues keys with
 * Type and then calls GetString or GetNumber, which reads them until an exit key or the end of
 * input. Exit keys, colours and the fill character are set on the object before the call, while
 * ExitKey and Changed are read after it. Table cases each get their own screen and input object,
 * so no setting carries over.
 */
#include "ui/menu_input.h"

#include <gtest/gtest.h>

#include <string>

#include "term/keys.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

constexpr int kX = 10;
constexpr int kY = 5;
// The default fill character, kept as a string so that expected cells can be put together by
// adding: "abcde" in a field ten wide is followed by five of them.
const std::string kPad = "\xB0";

// One edit from its default text to its result.
struct EditCase {
  const char* name;
  std::string initial;
  int width, max_length;
  // As the cases show, 0 takes digits and minus, 1 takes text, 2 turns letters to upper case and 3
  // is a date. 7 is an unknown mode.
  uint8_t mode;
  std::string keys;
  std::string result;
  uint8_t exit_key;
  // Left empty where the drawn cells are not checked.
  std::string field;  // the field's cells afterwards
  int cursor;         // cursor column afterwards, 0 = not checked
};

// A default longer than the field shows its end, with the cursor one cell behind the field:
// "abcdef" in four cells shows "cdef" and the cursor is at kX + 4. Four times Left brings it to
// "c" at kX, and a fifth scrolls to "bcde". Typing scrolls differently and keeps a free cell for
// the cursor, so "abcdefg" ends as "efg" and one fill. In date mode the slash follows the second
// digit, but a default of "12" gets it only when the next digit is typed, giving "12/3".
TEST(MenuInput, GetStringEditing) {
  const EditCase cases[] = {
      {"default longer than the field shows its end", "abcdef", 4, 20, 1, kEnter, "abcdef", 13, "cdef",
       kX + 4},
      {"a sixth character past MaxLength 5 is ignored", "", 10, 5, 1, "abcdef" + kEnter, "abcde", 13,
       "abcde" + kPad + kPad + kPad + kPad + kPad, kX + 5},
      {"number mode takes digits and minus anywhere", "", 8, 8, 0, "1-2a3 x" + kEnter, "1-23", 13, "", 0},
      {"upper-case mode", "", 8, 8, 2, "abC1\xE4" + kEnter, "ABC1\xE4", 13, "", 0},
      {"date mode puts the slashes in", "", 8, 8, 3, "12252021" + kEnter, "12/25/20", 13, "12/25/20", kX + 8},
      {"date mode takes digits only", "", 8, 8, 3, "1a2-" + kEnter, "12/", 13, "", 0},
      {"date mode after a slash typed over", "12", 8, 8, 3, "3" + kEnter, "12/3", 13, "", 0},
      {"an unknown mode takes no printable key", "ab", 8, 8, 7, "cd" + kEnter, "ab", 13, "", 0},
      {"Home then a character inserts in front", "abc", 8, 20, 1, kHome + "X" + kEnter, "Xabc", 13, "",
       kX + 1},
      {"Left twice then insert", "abc", 8, 20, 1, kLeft + kLeft + "X" + kEnter, "aXbc", 13, "", kX + 2},
      {"Right stops at the end", "abc", 8, 20, 1, kHome + kRight + kRight + kRight + kRight + "X" + kEnter,
       "abcX", 13, "", 0},
      {"Del at the end does nothing", "abc", 8, 20, 1, kDel + kEnter, "abc", 13, "", 0},
      {"Del under the cursor", "abc", 8, 20, 1, kHome + kDel + kEnter, "bc", 13,
       "bc" + kPad + kPad + kPad + kPad + kPad + kPad, kX},
      {"Backspace at the start does nothing", "abc", 8, 20, 1, kHome + kBackspace + kEnter, "abc", 13, "", 0},
      {"Backspace in the middle", "abcd", 8, 20, 1, kLeft + kBackspace + kEnter, "abd", 13,
       "abd" + kPad + kPad + kPad + kPad + kPad, kX + 2},
      {"Ctrl-Y empties the text", "abc", 8, 20, 1, kCtrlY + "z" + kEnter, "z", 13, "", kX + 1},
      {"Esc is not an exit key by default", "ab", 8, 20, 1, kEsc + kEnter, "ab", 13, "", 0},
      {"End after Home", "abcdef", 4, 20, 1, kHome + kEnd + kEnter, "abcdef", 13, "cdef", kX + 4},
      {"Home scrolls back to the start", "abcdef", 4, 20, 1, kHome + kEnter, "abcdef", 13, "abcd", kX},
      {"typing past the field scrolls it", "", 4, 10, 1, "abcdefg" + kEnter, "abcdefg", 13, "efg" + kPad,
       kX + 3},
      {"MaxLength equal to the width never scrolls", "", 3, 3, 1, "abcd" + kEnter, "abc", 13, "abc", kX + 3},
      {"Left at the first column scrolls left", "abcdef", 4, 20, 1,
       kLeft + kLeft + kLeft + kLeft + kLeft + kEnter, "abcdef", 13, "bcde", kX},
      {"Backspace at the first column scrolls left", "abcdef", 4, 20, 1,
       kLeft + kLeft + kLeft + kLeft + kBackspace + kEnter, "acdef", 13, "cdef", kX},
      {"the input ending is reported as Esc", "ab", 8, 20, 1, "c", "abc", 27, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    TMenuInput input(t.screen, t.keyboard);
    t.Type(c.keys);
    const std::string result = input.GetString(kX, kY, c.width, c.max_length, c.mode, c.initial);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(input.ExitKey, c.exit_key);
    // Changed depends on the two texts alone, so the expected value can be worked out from the
    // case and needs no column in the table.
    EXPECT_EQ(input.Changed, c.result != c.initial);
    if (!c.field.empty()) {
      EXPECT_EQ(t.Text(kX, kY, c.width), c.field);
    }
    if (c.cursor != 0) {
      EXPECT_EQ(t.screen.CursorCol, c.cursor);
    }
    EXPECT_EQ(t.screen.CursorRow, kY);
  }
}

// The marker is typed where the jump ended, so the returned text itself shows the cursor position,
// whatever the field has scrolled to.
struct WordCase {
  const char* name;
  std::string text;
  std::string keys;    // keys before the marker "|" is typed
  std::string result;  // the text with the marker where the cursor was
};

// A paste is text: its first line goes into the field, its line break and
// all after it are dropped until the user types again, and no pasted key
// ends the edit, whatever the exit keys are.
TEST(MenuInput, APasteTypesItsFirstLineAndRunsNothing) {
  const struct {
    const char* name;
    uint8_t mode;
    std::string keys;
    std::string result;
  } cases[] = {
      {"the line break and the rest are dropped", 1,
       kPasteStart + "sysop\nGARBAGE" + kPasteEnd + "!" + kEnter, "sysop!"},
      {"CR LF is one line break", 1, kPasteStart + "ab\r\ncd" + kPasteEnd + kEnter, "ab"},
      {"a paste that starts with a line break types nothing", 1, kPasteStart + "\nabc" + kPasteEnd + kEnter,
       ""},
      {"a pasted Tab is a blank and ends nothing", 1, kPasteStart + "a\tb" + kPasteEnd + kEnter, "a b"},
      {"the mode's filter applies", 0, kPasteStart + "12a-3" + kPasteEnd + kEnter, "12-3"},
      {"a second paste after typing is taken again", 1,
       kPasteStart + "a\nb" + kPasteEnd + "-" + kPasteStart + "c" + kPasteEnd + kEnter, "a-c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    TMenuInput input(t.screen, t.keyboard);
    // Tab is an exit key here so that a pasted Tab would end the edit if it were treated like a
    // typed one.
    input.ExitKeys = "\r\t";
    t.Type(c.keys);
    // In the first case the paste gives "sysop", its line break drops "GARBAGE", and the typed "!"
    // is taken again, which makes "sysop!".
    EXPECT_EQ(input.GetString(kX, kY, 20, 40, c.mode, ""), c.result);
    EXPECT_EQ(input.ExitKey, kKeyEnter);
    // Each script ends in a typed Enter, so the edit has to end through that key and not by
    // running out of input.
    EXPECT_FALSE(input.InputEnded());
  }
}

// Left goes back over blanks and then to the start of the word before them. Right lands one past
// the next blank to the right of the cursor, which is why it stops inside a run of three: in "one
// two" the next blank is at offset 3 and the cursor goes to 4. With no further blank it goes to
// the end.
TEST(MenuInput, WordJumps) {
  const WordCase cases[] = {
      {"left from the end to the start of the last word", "one two", kCtrlLeft, "one |two"},
      {"left over two spaces", "one  two", kCtrlLeft, "one  |two"},
      {"left twice over two spaces", "one  two", kCtrlLeft + kCtrlLeft, "|one  two"},
      {"left from inside a word", "hello world", kLeft + kLeft + kCtrlLeft, "hello |world"},
      {"left from the start of a word", "ab cd", kLeft + kLeft + kCtrlLeft, "|ab cd"},
      {"left at the start stays", "ab", kHome + kCtrlLeft, "|ab"},
      {"left from a space run", "ab   cd", kLeft + kLeft + kLeft + kCtrlLeft, "|ab   cd"},
      // The walk stops at the first position, which is the space here.
      {"left with a leading space", " ab", kCtrlLeft, "| ab"},
      {"right to the next word", "one two", kHome + kCtrlRight, "one |two"},
      {"right over three spaces lands on the second", "one   two", kHome + kCtrlRight, "one |  two"},
      {"right from a space", "a  b", kHome + kRight + kCtrlRight, "a  |b"},
      {"right in the last word goes to the end", "one two", kHome + kCtrlRight + kCtrlRight, "one two|"},
      {"right at the end stays", "ab", kCtrlRight, "ab|"},
      {"right scrolls a narrow field", "aaaa bbbb cccc", kHome + kCtrlRight + kCtrlRight, "aaaa bbbb |cccc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    TMenuInput input(t.screen, t.keyboard);
    t.Type(c.keys + "|" + kEnter);
    // The field is six cells wide, narrower than most of the texts, so the jumps also have to work
    // while it is scrolled.
    EXPECT_EQ(input.GetString(kX, kY, 6, 40, TMenuInput::kModeText, c.text), c.result);
  }
}

TEST(MenuInput, WordRightKeepsTheCursorInsideAScrolledField) {
  ScreenAndKeys t;
  TMenuInput input(t.screen, t.keyboard);
  t.Type(kHome + kCtrlRight + kCtrlRight + kEnter);
  input.GetString(kX, kY, 6, 40, TMenuInput::kModeText, "aaaa bbbb cccc");
  // Two words on, the cursor is on "c" at column 6 of the field, which shows "bbb c".
  EXPECT_EQ(t.Text(kX, kY, 6), "bbbb c");
  // The cursor is at offset 10 of the text and the field starts at offset 5, which leaves 10 - 5 =
  // 5 cells from kX.
  EXPECT_EQ(t.screen.CursorCol, kX + 5);
}

TEST(MenuInput, ColoursOfTextAndFill) {
  ScreenAndKeys t;
  TMenuInput input(t.screen, t.keyboard);
  input.TextColor = 0x4E;
  input.PadColor = 0x21;
  input.PadChar = '.';
  t.Type(kEnter);
  input.GetString(kX, kY, 6, 20, TMenuInput::kModeText, "ab");
  EXPECT_EQ(t.Text(kX, kY, 6), "ab....");
  EXPECT_EQ(t.Attr(kX, kY), 0x4E);
  EXPECT_EQ(t.Attr(kX + 1, kY), 0x4E);
  // "ab" takes the first two cells, so the fill colour starts at kX + 2 and ends at kX + 5, the
  // last of the six cells.
  EXPECT_EQ(t.Attr(kX + 2, kY), 0x21);
  EXPECT_EQ(t.Attr(kX + 5, kY), 0x21);
  EXPECT_NE(t.Attr(kX + 6, kY), 0x21);
  // The screen's current colour is left at the text colour after the edit.
  EXPECT_EQ(t.screen.ColorAttr, 0x4E);
}

// Both kinds of exit key come back through ExitKey: the character for a plain key, such as 9 for
// Tab, and the scan code for an extended one, such as 80 for Down. With only Tab listed, Enter
// neither ends the edit nor adds anything, so "a\rb\t" gives "ab". The sequence "\x1bOP" is F1,
// whose scan code is 59 (0x3B).
TEST(MenuInput, ExitKeysPlainAndExtended) {
  const struct {
    std::string exit_keys, exit_ext_keys, keys;
    uint8_t exit_key;
    std::string result;
  } cases[] = {
      {"\r\x1b", "", "ab" + kEsc, 27, "ab"},
      {"\r\x1b", "", "a" + kEsc + kEnter, 27, "a"},
      {"\t", "", "a\rb\t", 9, "ab"},
      {"\r", "\x48\x50", "a" + kDown, 80, "a"},
      // Keys the line itself uses are never exit keys.
      {"\r", "\x4B", kLeft + "x" + kEnter, 13, "x"},
      {"\r", "\x3B", "\x1bOP", 59, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenAndKeys t;
    TMenuInput input(t.screen, t.keyboard);
    input.ExitKeys = c.exit_keys;
    input.ExitExtKeys = c.exit_ext_keys;
    t.Type(c.keys);
    EXPECT_EQ(input.GetString(kX, kY, 8, 20, TMenuInput::kModeText, ""), c.result);
    EXPECT_EQ(input.ExitKey, c.exit_key);
  }
}

TEST(MenuInput, ChangedComparesTheResultWithTheDefault) {
  ScreenAndKeys t;
  TMenuInput input(t.screen, t.keyboard);
  // The text differs from the default for a moment, but only the final result counts.
  t.Type("x" + kBackspace + kEnter);
  EXPECT_EQ(input.GetString(kX, kY, 8, 20, TMenuInput::kModeText, "ab"), "ab");
  EXPECT_FALSE(input.Changed);
}

// Text that is not a number counts as 0 and is then clamped, so "51-" gives the minimum of 1. A
// number too large for 32 bits ends at the maximum instead of wrapping. When min is above max, max
// wins: 5 and 3 give 3.
TEST(MenuInput, GetNumberClamps) {
  const struct {
    int32_t min, max, initial;
    std::string keys;
    int32_t result;
  } cases[] = {
      {1, 10, 5, kCtrlY + kEnter, 1},
      {1, 10, 5, kCtrlY + "99" + kEnter, 10},
      {1, 10, 5, kEnter, 5},
      {1, 10, 5, "1-" + kEnter, 1},  // "51-" is not a number
      {-10, 10, 0, kCtrlY + "-7" + kEnter, -7},
      {-10, 10, 0, kCtrlY + "-70" + kEnter, -10},
      {0, 2147483647, 0, kCtrlY + "99999999999" + kEnter, 2147483647},
      {5, 3, 0, kEnter, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenAndKeys t;
    TMenuInput input(t.screen, t.keyboard);
    t.Type(c.keys);
    // Twelve characters leave room for the eleven digits of the overflow case, so it is the
    // conversion that limits the value and not the line length.
    EXPECT_EQ(input.GetNumber(kX, kY, 12, 12, c.min, c.max, c.initial), c.result);
  }
}

TEST(MenuInput, DefaultLongerThanMaxLengthIsCut) {
  ScreenAndKeys t;
  TMenuInput input(t.screen, t.keyboard);
  t.Type(kEnter);
  EXPECT_EQ(input.GetString(kX, kY, 8, 3, TMenuInput::kModeText, "abcdef"), "abc");
  // Nothing was typed, but "abc" differs from the full default "abcdef", so the cut alone counts
  // as a change.
  EXPECT_TRUE(input.Changed);
}

// The places cover a field running over the right edge, one starting left of column 1, rows below
// and above the screen, and widths of 0, 1 and 300. The editing itself must not depend on any of
// that.
TEST(MenuInput, FieldsPartlyOffTheScreenOrTooNarrowStayInside) {
  const struct {
    int x, y, width;
  } cases[] = {{75, 5, 10}, {-3, 5, 8}, {10, 30, 8}, {10, 0, 8}, {10, 5, 0}, {10, 5, 1}, {10, 5, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " width " << c.width);
    ScreenAndKeys t;
    // With a pattern on the screen, a stray write shows up as a difference, even one that writes
    // blanks.
    t.FillPattern();
    const auto before = t.Image();
    TMenuInput input(t.screen, t.keyboard);
    t.Type("abcdefghijklmnop" + kHome + kCtrlRight + kEnd + kBackspace + kEnter);
    // The same text is expected for every place: "x" and sixteen typed letters, less the "p" that
    // Backspace removes after End.
    EXPECT_EQ(input.GetString(c.x, c.y, c.width, 40, TMenuInput::kModeText, "x"), "xabcdefghijklmno");
    const auto after = t.Image();
    // Nothing changes outside the field's row and columns.
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) {
        // A width of 0 is counted as one cell, so a single cell at the field's place may change
        // even then.
        const bool in_field = y == c.y && x >= c.x && x < c.x + std::max(c.width, 1);
        if (!in_field) {
          // The image is stored row by row, 80 cells each, so column 1 of row 2 is at index 80. An
          // ASSERT ends the test at the first wrong cell instead of reporting up to 2000 of them.
          ASSERT_EQ(after[(y - 1) * 80 + x - 1], before[(y - 1) * 80 + x - 1]) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace qide
