/*
 * Runs the box on a test screen with scripted keys. The keyboard's hook copies the picture while
 * the box is up, and the test reads texts, colours and frame from that copy, then compares the
 * closed screen with the one before. A second case checks which key is left in the queue.
 */
#include "app/dialogs/about_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

TEST(AboutBox, ItsTextsUntilAKeyThenTheScreenAsBefore) {
  ScreenAndKeys t;
  t.FillPattern();
  const auto before = t.Image();
  ScreenAndKeys* kit = &t;
  std::vector<Cell> shown;
  t.keyboard.OnInputEnded = [&] {
    // The first picture is kept, so a later call of the hook cannot replace it.
    if (shown.empty()) {
      shown = kit->Image();
    }
  };
  t.Type("");
  AboutBox(t.screen, t.keyboard);
  ASSERT_FALSE(shown.empty());
  // Coordinates count from 1, cells from 0: (21, 8) is 7 * 80 + 20 = 580.
  auto row = [&](int y) {
    std::string s;
    for (int x = 21; x < 61; ++x) {
      s.push_back(static_cast<char>(shown[static_cast<size_t>(y - 1) * 80 + static_cast<size_t>(x - 1)].ch));
    }
    return s;
  };
  auto attr = [&](int y) { return shown[static_cast<size_t>(y - 1) * 80 + 20].attr; };
  const std::string rule(40, static_cast<char>(196));
  EXPECT_EQ(row(8), std::string(18, ' ') + "QIDE" + std::string(18, ' '));
  EXPECT_EQ(attr(8), 0x1F);
  EXPECT_EQ(row(9), rule);
  EXPECT_EQ(attr(9), 0x70);
  EXPECT_EQ(row(14), "      Version 2.0.0 (QPL v11247C)       ");
  EXPECT_EQ(attr(14), 0x71);
  EXPECT_EQ(row(17), rule);
  EXPECT_EQ(row(18), std::string(13, ' ') + "(PRESS A KEY)" + std::string(14, ' '));
  EXPECT_EQ(attr(18), 0x1F);
  // The frame: (19, 7) to (62, 19).
  EXPECT_EQ(shown[6 * 80 + 18].ch, 0xDB);
  EXPECT_EQ(shown[18 * 80 + 61].ch, 0xDB);
  EXPECT_EQ(t.Image(), before);
}

TEST(AboutBox, AnExtendedKeyIsTakenWhole) {
  ScreenAndKeys t;
  t.Type(kRight + "q");
  AboutBox(t.screen, t.keyboard);
  EXPECT_EQ(t.keyboard.NextKey(), 'q');
}

}  // namespace
}  // namespace qide
