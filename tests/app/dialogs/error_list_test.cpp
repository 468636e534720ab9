// The list of every error (F7): what it lists, in which order, where
// Enter puts the cursor, and what it says without an error.
#include "app/dialogs/error_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "term/keys.h"

namespace qide {
namespace {

using namespace test;

// Sends key sequences to an editor holding a small program and judges the error list by what it
// leaves behind: rows on the screen, the cursor, the text, the boxes. Each test builds its own
// harness, adds a window and then calls Run. The AtWait hook is set before Run, since the screen
// has to be read while the list is still up.
const std::string kListKey = Ext(kScanF7);

const std::vector<std::string> kProgram = {
    "var n: integer;",  //
    "begin",            //
    "  first := 1;",    //
    "  n := 'x';",      //
    "  n := 2;",        //
    "  second := 3;",   //
    "end.",
};

// The rows of the list box on the screen while it waits for a key.
std::vector<std::string> ListedRows(EditorHarness& h) {
  std::vector<std::string> rows;
  for (int y = 1; y <= 25; ++y) {
    const std::string row = h.Text(1, y, 80);
    for (const char* wanted : {"3:8 ", "4:8 ", "6:9 "}) {
      if (const size_t at = row.find(wanted); at != std::string::npos) {
        // The cut at the first double space drops the padding of the box but keeps the single
        // spaces inside a message.
        rows.push_back(row.substr(at, row.find("  ", at) - at));
      }
    }
  }
  return rows;
}

TEST(ErrorList, ListsEveryErrorInTheOrderOfTheText) {
  EditorHarness h;
  h.AddWindow(kProgram, "/nonexistent/many.qps");
  std::vector<std::string> shown;
  h.AtWait = [&] {
    if (shown.empty()) {
      shown = ListedRows(h);
    }
  };
  h.Run(kListKey);
  EXPECT_EQ(shown, (std::vector<std::string>{"3:8 Unknown identifier: first", "4:8 Error in statement",
                                             "6:9 Unknown identifier: second"}));
}

TEST(ErrorList, EnterGoesToTheChosenError) {
  // The cursor goes to the start of the name, not to the listed column: second is listed at 6:9,
  // just past its end, but Enter lands on 6:3.
  const struct {
    const char* name;
    std::string keys;
    TTextPos place;
  } cases[] = {
      {"the first", kListKey + kEnter, {3, 3}},
      {"the third", kListKey + kDown + kDown + kEnter, {6, 3}},
      {"ESC leaves the cursor", kListKey + kDown + kEsc, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    const TEditWindow& w = h.AddWindow(kProgram, "/nonexistent/many.qps");
    h.Run(c.keys);
    EXPECT_EQ(CursorPlace(w), c.place);
    EXPECT_EQ(w.Lines, kProgram);
  }
}

TEST(ErrorList, TheTextIsCheckedAsItIsWhateverTheLiveCheckSettings) {
  EditorHarness h;
  h.ide->Settings.LiveCheck = false;
  const TEditWindow& w = h.AddWindow({"begin", "end."}, "/nonexistent/late.qps");
  // Typing leaves the cursor at 2:13, so landing on 2:3 proves the jump.
  h.Run(kEnd + kEnter + "  late := 1;" + kListKey + kEnter);
  EXPECT_EQ(CursorPlace(w), (TTextPos{2, 3}));
}

TEST(ErrorList, WithoutAnErrorABoxSaysSo) {
  EditorHarness h;
  const TEditWindow& w = h.AddWindow({"begin", "end."}, "/nonexistent/good.qps");
  h.Run(kDown + kListKey);
  ASSERT_FALSE(h.Prompts.empty());
  EXPECT_EQ(h.Prompts.front(), "No errors found.");
  EXPECT_EQ(CursorPlace(w), (TTextPos{2, 1}));
}

}  // namespace
}  // namespace qide
