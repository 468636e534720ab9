// Keys every editor user presses without thinking: Insert's overwrite mode,
// Ctrl-Q, and the line inputs' offered text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/editor/editor_harness.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

const std::string kInsert = "\x1b[2~";

TEST(Overwrite, InsertTogglesItAndTypingReplaces) {
  const struct {
    const char* name;
    std::string keys;
    std::string line;
    int pos;
  } cases[] = {
      {"typing over", kInsert + "XY", "XYcdef", 3},
      {"at the end of the line it adds", kInsert + kEnd + "XY", "abcdefXY", 9},
      {"over the last character and on", kInsert + kEnd + kLeft + "XYZ", "abcdeXYZ", 9},
      {"Insert again: inserting", kInsert + "X" + kInsert + "Y", "XYbcdef", 3},
      {"Backspace still deletes", kInsert + kRight + kBackspace, "bcdef", 1},
      {"a paste is put in, not typed over", kInsert + kPasteStart + "XY" + kPasteEnd, "XYabcdef", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.AddWindow({"abcdef"});
    h.Run(c.keys);
    EXPECT_EQ(h.W().Lines, std::vector<std::string>{c.line});
    EXPECT_EQ(h.W().Pos(), c.pos);
  }
}

TEST(Overwrite, TheStatusLineSaysSoAndUndoTakesTheTypingBack) {
  EditorHarness h;
  h.AddWindow({"abcdef"});
  h.Feed(kInsert);
  EXPECT_NE(h.Text(1, 25, 80).find("Overwrite"), std::string::npos) << h.Text(1, 25, 80);
  h.Feed("XYZ");
  EXPECT_NE(h.Text(1, 25, 80).find("Overwrite  Modified"), std::string::npos) << h.Text(1, 25, 80);
  h.Feed(kCtrlZ);
  EXPECT_EQ(h.W().Lines, std::vector<std::string>{"abcdef"});
  h.Feed(kInsert);
  EXPECT_EQ(h.Text(1, 25, 80).find("Overwrite"), std::string::npos) << h.Text(1, 25, 80);
}

TEST(EverydayKeys, CtrlQQuitsAsAltXDoes) {
  EditorHarness h;
  h.AddWindow({"abc"});
  EXPECT_FALSE(h.Run("\x11"));
  EXPECT_TRUE(h.ide->QuitRequested);
}

// Find offers the text looked for last; typing replaces it, as it does in
// Replace's first box (the case: "needle", then "foo").
TEST(EverydayKeys, TheOfferedTextGoesAtTheFirstTypedKey) {
  EditorHarness h;
  h.AddWindow({"a needle", "foo", "needlefoo"});
  h.Run(kCtrlF + "needle" + kEnter + kCtrlF + "foo" + kEnter);
  EXPECT_EQ(h.ide->LastFind, "foo");
  EXPECT_EQ(CursorPlace(h.W()), (TTextPos{2, 1}));
}

}  // namespace
}  // namespace qide
