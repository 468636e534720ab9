/*
 * Drives the colour picker and the letter-flag editor of TMenuForm with scripted keys on a test
 * screen. Keys are queued with Type before the call, and running out of them ends the widget, so a
 * script may stop without a closing key. The tables check the result and that the screen comes
 * back as it was. The drawing tests need the widget while it is still shown, so they copy cells in
 * OnInputEnded, which must be set before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/menu_form.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

struct PickCase {
  const char* name;
  uint8_t start;
  std::string keys;
  uint8_t result;
};

TEST(PickColor, MovesInsideTheGridAndAnswers) {
  // Twenty steps are more than the 16 foregrounds or 8 backgrounds, so these runs reach the edge
  // from any start and show that the selection stops there without wrapping.
  std::string many_left, many_right, many_up, many_down;
  for (int i = 0; i < 20; ++i) {
    many_left += kLeft;
    many_right += kRight;
    many_up += kUp;
    many_down += kDown;
  }
  const PickCase cases[] = {
      {"the blink bit is dropped on Enter", 0x9E, kEnter, 0x1E},
      {"Esc gives the colour back as it was", 0x9E, kRight + kEsc, 0x9E},
      {"the end of input is Esc", 0x9E, kRight, 0x9E},
      {"Left and Up stop at 0", 0x00, kLeft + kUp + kEnter, 0x00},
      {"Right stops at 15 and Down at 7", 0x7F, kRight + kDown + kEnter, 0x7F},
      {"moving", 0x10, kDown + kRight + kEnter, 0x21},
      {"far left and up", 0x5A, many_left + many_up + kEnter, 0x00},
      {"far right and down", 0x12, many_right + many_down + kEnter, 0x7F},
      {"other keys do nothing", 0x34, "x" + kHome + kPgDn + kEnter, 0x34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    t.FillPattern();
    // The snapshot is taken before the picker draws; the image must match it again whether Enter,
    // Esc or the end of input closed the picker.
    const auto before = t.Image();
    TMenuForm form(t.screen, t.keyboard);
    t.Type(c.keys);
    EXPECT_EQ(form.PickColor(c.start), c.result);
    EXPECT_EQ(t.Image(), before);
  }
}

TEST(PickColor, DrawsTheGridTheSampleAndTheSelectionFrame) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  std::vector<Cell> image;
  t.keyboard.OnInputEnded = [&] { image = t.Image(); };
  // Background 1, foreground 14, then one step right: foreground 15.
  t.Type(kRight);
  form.PickColor(0x9E);
  // Stops the test if the callback never ran, because at() would then index an empty vector.
  ASSERT_FALSE(image.empty());
  // Columns and rows count from 1 and the image is stored row by row, 80 cells to a row: (30, 7)
  // is index 6 * 80 + 29 = 509.
  auto at = [&](int x, int y) { return image[static_cast<std::size_t>((y - 1) * 80 + x - 1)]; };
  EXPECT_EQ(at(30, 7), (Cell{0xDB, 0x7F}));
  EXPECT_EQ(at(51, 18).ch, 0xDB);
  std::string title;
  for (int x = 34; x < 48; ++x) {
    title.push_back(static_cast<char>(at(x, 7).ch));
  }
  EXPECT_EQ(title, " Select color ");
  // Rows are backgrounds, columns foregrounds.
  EXPECT_EQ(at(33, 9), (Cell{0xFE, 0x00}));
  // A colour sits at column 33 + foreground, row 9 + background: 0x37 is at 33 + 7 = 40 and 9 + 3
  // = 12.
  EXPECT_EQ(at(40, 12), (Cell{0xFE, 0x37}));
  EXPECT_EQ(at(44, 16), (Cell{0xFE, 0x7B}));
  EXPECT_EQ(at(31, 8), (Cell{' ', 0x7F}));
  std::string sample;
  for (int x = 37; x < 45; ++x) {
    sample.push_back(static_cast<char>(at(x, 18).ch));
  }
  EXPECT_EQ(sample, " Sample ");
  // The sample follows the selection: foreground 15 after the step right, and no blink bit from
  // 0x9E.
  EXPECT_EQ(at(37, 18).attr, 0x1F);
  // The frame around foreground 15 on background 1: columns 46..50, rows 9..11.
  EXPECT_EQ(at(46, 9), (Cell{0xDB, 0x0F}));
  EXPECT_EQ(at(47, 9), (Cell{0xDF, 0x7F}));
  EXPECT_EQ(at(50, 9), (Cell{0xDC, 0x78}));
  EXPECT_EQ(at(46, 10), (Cell{0xDB, 0x0F}));
  EXPECT_EQ(at(47, 10), (Cell{' ', 0x7F}));
  // The selected colour itself is the middle of the frame: 33 + 15 = 48 and 9 + 1 = 10.
  EXPECT_EQ(at(48, 10), (Cell{0xFE, 0x1F}));
  EXPECT_EQ(at(50, 10), (Cell{0xDB, 0x78}));
  EXPECT_EQ(at(46, 11), (Cell{0xDF, 0x7F}));
  EXPECT_EQ(at(47, 11), (Cell{0xDC, 0x78}));
  EXPECT_EQ(at(50, 11), (Cell{0xDB, 0x78}));
}

TEST(FlagsText, OneCharacterPerLetter) {
  EXPECT_EQ(TMenuForm::FlagsText(0), std::string(26, '-'));
  // Bit n stands for the nth letter and lands at string index n - 1, so bits 1 and 3 give A at
  // index 0 and C at index 2.
  EXPECT_EQ(TMenuForm::FlagsText((1u << 1) | (1u << 3)), "A-C" + std::string(23, '-'));
  EXPECT_EQ(TMenuForm::FlagsText(1u << 26), std::string(25, '-') + "Z");
  // Bits 0 and 27..31 are no letters.
  EXPECT_EQ(TMenuForm::FlagsText(0xF8000001u), std::string(26, '-'));
  EXPECT_EQ(TMenuForm::FlagsText(0xFFFFFFFFu), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

struct FlagsCase {
  const char* name;
  uint32_t start;
  std::string keys;
  uint32_t result;
  bool changed;
};

TEST(EditFlags, LettersToggleTheirBits) {
  const FlagsCase cases[] = {
      {"lower case", 0, "a" + kEsc, 1u << 1, true},
      {"upper case", 0, "C" + kEsc, 1u << 3, true},
      {"twice is off again", 0, "aA" + kEsc, 0, true},
      {"Z", 0, "z" + kEsc, 1u << 26, true},
      {"bits outside the letters stay", 0x80000001u, "b" + kEsc, 0x80000005u, true},
      // Up arrives as 0 and 72, the code of H: it must not toggle H.
      {"extended keys are ignored", 0, kUp + "\x1bOP" + kEsc, 0, false},
      {"other keys are ignored", 0, "1!" + kEnter + kEsc, 0, false},
      {"the end of input leaves", 0, "d", 1u << 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    t.FillPattern();
    const auto before = t.Image();
    TMenuForm form(t.screen, t.keyboard);
    uint32_t flags = c.start;
    t.Type(c.keys);
    form.EditFlags(flags);
    EXPECT_EQ(flags, c.result);
    // Changed records that a letter was toggled, not that the value differs: "aA" ends at the
    // starting 0 and still sets it.
    EXPECT_EQ(form.Changed, c.changed);
    EXPECT_EQ(t.Image(), before);
  }
}

TEST(EditFlags, ShowsTheLettersAndTheHint) {
  ScreenAndKeys t;
  TMenuForm form(t.screen, t.keyboard);
  uint32_t flags = 0;
  std::string letters, hint;
  uint8_t letters_attr = 0, hint_attr = 0, corner = 0;
  t.keyboard.OnInputEnded = [&] {
    letters = t.Text(28, 12, 26);
    hint = t.Text(28, 13, 26);
    letters_attr = t.Attr(28, 12);
    hint_attr = t.Attr(28, 13);
    corner = t.screen.CellChar(25, 11);
  };
  t.Type("bx");
  form.EditFlags(flags);
  // b is the 2nd letter and x the 24th, so they show at indexes 1 and 23 of the 26 characters.
  EXPECT_EQ(letters, "-B---------------------X--");
  EXPECT_EQ(hint, "A-Z to toggle, ESC to Quit");
  EXPECT_EQ(letters_attr, 0x70);
  EXPECT_EQ(hint_attr, 0x71);
  EXPECT_EQ(corner, 0xDB);
}

}  // namespace
}  // namespace qide
