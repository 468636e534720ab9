/*
 * Drives ShowMessage and InputBox with scripted input and checks both what they return and what
 * they draw. A test queues its keys with Type and then calls the box, which runs until a key
 * answers it or the keys run out. The boxes put the old screen back before they return, so a
 * picture of an open box can only be taken in OnInputEnded, which has to be set before the call.
 * Tests that call FillPattern compare the whole screen before and after to prove that nothing of
 * the box stays behind.
 */
#include "app/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// The length matters: the expected columns follow from it. Thirty characters plus two columns on
// either side make a box 34 wide, columns 24 to 57, with the text starting at column 26.
const std::string kThirty = "A message of thirty characters";  // 30 bytes

TEST(ShowMessage, InfoBoxGeometryOnAnEightyColumnScreen) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  std::vector<Cell> image;
  t.keyboard.OnInputEnded = [&] { image = t.Image(); };
  // No keys at all: the input ends while the box waits, which fires the hook, and an information
  // box then still returns true.
  t.Type("");
  EXPECT_TRUE(ShowMessage(t.screen, t.keyboard, MsgInfo, kThirty));
  ASSERT_FALSE(image.empty());
  // Takes 1-based screen coordinates, as the expectations below do, and turns them into an index
  // into the row-by-row image: (24, 10) is cell 9 * 80 + 23 = 743.
  auto at = [&](int x, int y) { return image[static_cast<std::size_t>((y - 1) * 80 + x - 1)]; };
  auto text = [&](int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s.push_back(static_cast<char>(at(x + i, y).ch));
    }
    return s;
  };
  // Columns 24 to 57, rows 10 to 15, style 6 frame.
  EXPECT_EQ(at(24, 10).ch, 0xDB);
  EXPECT_EQ(at(57, 10).ch, 0xDC);
  EXPECT_EQ(at(24, 15).ch, 0xDF);
  EXPECT_EQ(at(57, 15).ch, 0xDB);
  EXPECT_EQ(at(23, 12), before[11 * 80 + 22]);  // left of the box: untouched
  // Title and button are centred on the box, whose middle lies between columns 40 and 41: six
  // characters from 38 to 43 here, four from 39 to 42 for the button.
  EXPECT_EQ(text(38, 10, 6), " Info ");
  EXPECT_EQ(text(26, 12, 30), kThirty);
  EXPECT_EQ(at(26, 12).attr, 0x70);
  EXPECT_EQ(text(39, 14, 4), " OK ");
  EXPECT_EQ(at(39, 14).attr, 0x1F);
  EXPECT_EQ(at(38, 14), (Cell{' ', 0x7F}));
  EXPECT_EQ(t.Image(), before);
}

TEST(ShowMessage, AnyKeyAnswersAnInfoBoxAndAnExtendedKeyIsTakenWhole) {
  ScreenAndKeys t;
  t.Type(kDown + "x");
  EXPECT_TRUE(ShowMessage(t.screen, t.keyboard, MsgInfo, "Saved."));
  // The Down key's code is not left behind to be read as a letter.
  EXPECT_EQ(t.keyboard.NextKey(), 'x');
}

// The release of the click that opened the box, or a drag, leaves it open;
// a click answers it as a key does.
TEST(ShowMessage, OfTheMouseOnlyAPressAnswersAnInfoBox) {
  ScreenAndKeys t;
  // Three mouse reports in SGR form: a final m is a release, a final M a press, and 32 added to
  // the button marks a drag. None of them may close the box, so the x has to do it and nothing is
  // left to read.
  t.Type("\x1b[<0;5;5m\x1b[<32;6;5M\x1b[<0;6;5m" + std::string("x"));
  EXPECT_TRUE(ShowMessage(t.screen, t.keyboard, MsgInfo, "Saved."));
  EXPECT_EQ(t.keyboard.NextKey(), 0) << "the x answered the box";
  ScreenAndKeys c;
  // The same button pressed, with a final M. It closes the box at once, so the x is still waiting
  // afterwards.
  c.Type("\x1b[<0;5;5Mx");
  EXPECT_TRUE(ShowMessage(c.screen, c.keyboard, MsgInfo, "Saved."));
  EXPECT_EQ(c.keyboard.NextKey(), 'x');
}

TEST(ShowMessage, APasteDoesNotAnswerAnInfoBox) {
  ScreenAndKeys t;
  // The pasted line break must not act as Enter, nor the letters as keys. Had the paste answered
  // the box, the x would still be unread.
  t.Type(kPasteStart + "ab\n" + kPasteEnd + "xy");
  EXPECT_TRUE(ShowMessage(t.screen, t.keyboard, MsgInfo, "Saved."));
  EXPECT_EQ(t.keyboard.NextKey(), 'y');  // the typed x answered it
}

struct YesNoCase {
  const char* name;
  std::string keys;
  bool answer;
};

// YES is selected at first. Space moves to the other button just as Right does, so one Space
// before Enter gives No and two give Yes again. When the input ends, the answer is No even with
// YES still selected, so a closed terminal never confirms anything.
TEST(ShowMessage, YesNoKeys) {
  const YesNoCase cases[] = {
      {"Enter takes the preselected YES", kEnter, true},
      {"Esc is ignored", kEsc + kEnter, true},
      {"N answers no", "N", false},
      {"n answers no", "n", false},
      {"y answers yes", "y", true},
      {"Right then Enter", kRight + kEnter, false},
      {"Right, Left, Enter", kRight + kLeft + kEnter, true},
      {"Space then Enter", " " + kEnter, false},
      {"Space twice then Enter", "  " + kEnter, true},
      {"other keys are ignored", "x" + kUp + "1" + kEnter, true},
      {"Esc at the end is ignored too and the box answers No", kEsc, false},
      {"the end of input answers No", "", false},
      {"a pasted y is no answer", kPasteStart + "y" + kPasteEnd + "n", false},
      {"nor is a pasted line break", kPasteStart + "x\n" + kPasteEnd + "n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen and keyboard for each case, so keys that one box left unread cannot answer
    // the next.
    ScreenAndKeys t;
    t.FillPattern();
    const auto before = t.Image();
    t.Type(c.keys);
    EXPECT_EQ(ShowMessage(t.screen, t.keyboard, MsgYesNo, kThirty), c.answer);
    EXPECT_EQ(t.Image(), before);
  }
}

TEST(ShowMessage, YesNoButtons) {
  ScreenAndKeys t;
  std::vector<std::pair<std::string, uint8_t>> seen;
  // Runs after Right has been handled and while the box is still open, so it sees the moved
  // selection: NO now has 0x1F, the colour the lone OK button has in an information box.
  t.keyboard.OnInputEnded = [&] {
    seen = {{t.Text(36, 14, 5), t.Attr(36, 14)}, {t.Text(41, 14, 4), t.Attr(41, 14)}};
  };
  t.Type(kRight);
  EXPECT_FALSE(ShowMessage(t.screen, t.keyboard, MsgYesNo, kThirty));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<std::string, uint8_t>{" YES ", 0x71}));
  EXPECT_EQ(seen[1], (std::pair<std::string, uint8_t>{" NO ", 0x1F}));
}

TEST(ShowMessage, TextWiderThanTheScreenIsClipped) {
  ScreenAndKeys t(40, 25);
  t.FillPattern();
  const auto before = t.Image();
  t.Type("y");
  // Seventy characters cannot fit on forty columns. The box must still take its answer and restore
  // each cell, which would fail if it drew or saved outside the screen.
  EXPECT_TRUE(ShowMessage(t.screen, t.keyboard, MsgYesNo, std::string(70, 'w')));
  EXPECT_EQ(t.Image(), before);
}

struct InputCase {
  const char* name;
  std::string initial, keys, result;
};

// The first key decides what happens to the default: a typed character or a paste replaces it, a
// movement or editing key keeps it. In "ab", Left, "c", the a replaces x, b follows it, and c
// lands between them: "acb". Esc and the end of input both return an empty string, whatever was
// typed.
TEST(InputBox, EnterEscAndTheEndOfInput) {
  const InputCase cases[] = {
      {"Enter takes the default", "name.qps", kEnter, "name.qps"},
      // The case: Find "needle", then typing "foo" looks for "foo".
      {"typing replaces the default", "needle", "foo" + kEnter, "foo"},
      {"a paste replaces it too", "needle", kPasteStart + "foo" + kPasteEnd + kEnter, "foo"},
      {"a movement key first: typing adds to it", "x", kEnd + "abc" + kEnter, "xabc"},
      {"Home first: typing goes in front", "x", kHome + "ab" + kEnter, "abx"},
      {"Backspace first edits it", "needle", kBackspace + "s" + kEnter, "needls"},
      {"only the first key replaces", "x", "ab" + kLeft + "c" + kEnter, "acb"},
      {"an empty default is typed into", "", "abc" + kEnter, "abc"},
      {"Esc gives nothing even over a default", "name.qps", "abc" + kEsc, ""},
      {"Esc before Enter", "", "abc" + kEsc + kEnter, ""},
      {"the end of input gives nothing", "name.qps", "abc", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    t.FillPattern();
    const auto before = t.Image();
    t.Type(c.keys);
    EXPECT_EQ(InputBox(t.screen, t.keyboard, "Save as", "File name:", c.initial, 20, 60), c.result);
    EXPECT_EQ(t.Image(), before);
  }
}

TEST(InputBox, Geometry) {
  ScreenAndKeys t;
  std::vector<std::string> rows;
  std::vector<uint8_t> attrs;
  t.keyboard.OnInputEnded = [&] {
    // Column 33 is two to the right of the frame's left edge at 31, where both label and field
    // begin. Column 36 is the first cell after "abc".
    rows = {t.Text(31, 10, 24), t.Text(33, 12, 10), t.Text(33, 13, 20)};
    attrs = {t.Attr(33, 12), t.Attr(33, 13), t.Attr(36, 13)};
  };
  t.Type("");
  // Width 20 from the field; x = (80 - 20 + 2) / 2 = 31; the box spans 31..54.
  InputBox(t.screen, t.keyboard, "Save as", "File name:", "abc", 20, 60);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 1), "\xDB");
  EXPECT_EQ(rows[0].substr(23, 1), "\xDC");
  EXPECT_NE(rows[0].find(" Save as "), std::string::npos);
  EXPECT_EQ(rows[1], "File name:");
  // The rest of the field is filled up to its width: 3 characters and 17 fill characters make 20.
  EXPECT_EQ(rows[2], "abc" + std::string(17, '\xB0'));
  // The offered text stands out as the text the first key replaces.
  EXPECT_EQ(attrs, (std::vector<uint8_t>{0x70, 0x71, 0x17}));
}

TEST(InputBox, ALabelWiderThanTheFieldWidensTheBox) {
  ScreenAndKeys t;
  std::string top;
  t.keyboard.OnInputEnded = [&] { top = t.Text(1, 10, 80); };
  t.Type("");
  InputBox(t.screen, t.keyboard, "T", std::string(30, 'L'), "", 10, 10);
  // W = 30, x = (80 - 30 + 2) / 2 = 26; the frame runs from 26 to 59.
  EXPECT_EQ(top[25], '\xDB');
  // String index 58 is column 59, which is 26 + 30 + 3. The next check makes sure that the frame
  // does not begin before column 26.
  EXPECT_EQ(top[58], '\xDC');
  EXPECT_NE(top[24], '\xDB');
}

}  // namespace
}  // namespace qide
