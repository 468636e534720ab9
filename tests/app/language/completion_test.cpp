// Completion: one match completes at once, several open a list whose Enter
// replaces the whole word, ESC leaves it; the names are the built-ins, the
// keywords and the program's own names in scope at the cursor.
#include "app/language/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/editor_harness.h"
#include "app/language/live_check.h"
#include "term/keys.h"

namespace qide {
namespace {

using test::EditorHarness;

const std::string kCtrlN = "\x0e";

// Keeps the order CompletionsFor returned, so the comparisons below check the order of the names
// as well as which ones were found.
std::vector<std::string> Names(const std::vector<TCompletion>& found) {
  std::vector<std::string> names;
  names.reserve(found.size());
  for (const TCompletion& c : found) {
    names.push_back(c.Name);
  }
  return names;
}

// Positions count from 1 and a cursor may stand one past the last character: "  clrs" has six
// characters, so 7 is just after the word, and the completed "  clrscr" leaves the cursor at 9. In
// the clrXYZ case the cursor at 6 makes "clr" the prefix, yet the XYZ behind it is replaced too.
TEST(Completion, ByTheKeys) {
  const struct {
    const char* name;
    std::string line;
    std::string keys;  // after Ctrl-N
    std::string after;
    int pos;
    int pos_after;
  } cases[] = {
      {"one match completes at once", "  clrs", "", "  clrscr", 7, 9},
      {"in any letter case", "  CLRS", "", "  clrscr", 7, 9},
      {"several: Enter takes the highlighted one", "  clr", "\r", "  clreol", 6, 9},
      {"several: the list's search", "  clr", "s\r", "  clrscr", 6, 9},
      {"Enter replaces the whole word", "  clrXYZ := 1", test::Ext(kScanDown) + "\r", "  clrscr := 1", 6, 9},
      {"ESC leaves the word", "  clr", "\x1b", "  clr", 6, 6},
      {"no match, no change", "  zzzq", "", "  zzzq", 7, 7},
      {"after a number there is no name", "  12", "", "  12", 5, 5},
      {"a keyword", "  repe", "", "  repeat", 7, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each case, so that the Modified flag and the undo steps of one case can't
    // reach the next.
    EditorHarness h;
    h.AddWindow({c.line}, "/nonexistent/c.qps");
    ShowCursorAt(*h.ide, {1, c.pos}, true);
    h.Feed(kCtrlN + c.keys);
    EXPECT_EQ(h.W().Line(1), c.after);
    EXPECT_EQ(h.W().Pos(), c.pos_after);
    // ESC and a prefix without a match must leave the window unmodified, not just put the same
    // text back.
    EXPECT_EQ(h.W().Modified, c.after != c.line);
    // A completion is undone in one step, as typing.
    h.Feed(test::kCtrlZ);
    // Where nothing was completed, this shows that Ctrl-Z found no step to undo.
    EXPECT_EQ(h.W().Line(1), c.line);
  }
}

TEST(Completion, TheProgramsOwnNamesInScope) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow(
      {
          "type point = record px: integer; py: integer; end;",
          "procedure greet(who: string);",
          "var greeting: string;",
          "begin greeting := who; end;",
          "var grid: point;",
          "begin",
          "  gr",
          "end.",
      },
      "/nonexistent/own.qps");
  // No Ctrl-N is pressed in this test, so the check that collects the program's names has to be
  // run by hand first.
  RunLiveCheck(h.ide.operator*());
  const struct {
    const char* name;
    std::string prefix;
    TTextPos at;
    bool fields;
    std::vector<std::string> names;
  } cases[] = {
      {"in the routine's body its locals", "gree", {4, 8}, false, {"greet", "greeting"}},
      {"outside it only the routine", "gree", {7, 5}, false, {"greet"}},
      {"before a declaration not that name", "gri", {4, 8}, false, {}},
      {"the built-ins beside them", "gr", {7, 5}, false, {"graphics", "greet", "grid"}},
      {"a parameter in its routine", "wh", {4, 8}, false, {"wherex", "wherey", "while", "who"}},
      {"after a dot the fields", "p", {7, 5}, true, {"px", "py"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(CompletionsFor(w, c.prefix, c.at, c.fields)), c.names);
  }
  const std::vector<TCompletion> shown = CompletionsFor(w, "gree", {4, 8}, false);
  // Stops the test before the indexing below could run past the end of a shorter list.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Shown, "greet(string)");
  EXPECT_EQ(shown[1].Shown, "greeting: string");
  EXPECT_EQ(CompletionsFor(w, "whil", {4, 8}, false)[0].Shown, "while (keyword)");
}

// A USES module's variables complete only in a program that uses it.
TEST(Completion, ModuleVariablesOnlyWhereTheModuleIsUsed) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> names;
  } cases[] = {
      {"no uses", {"var i: integer;", "begin", "  i := cfgchate", "end."}, {}},
      {"another module", {"uses user;", "var i: integer;", "begin", "  i := cfgchate", "end."}, {}},
      {"uses cfg", {"uses cfg;", "var i: integer;", "begin", "  i := cfgchate", "end."}, {"cfgchatend"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(c.lines, "/nonexistent/uses.qps");
    RunLiveCheck(*h.ide);
    const int line = static_cast<int>(c.lines.size()) - 1;
    EXPECT_EQ(Names(CompletionsFor(w, "cfgchate", {line, 16}, false)), c.names);
  }
}

TEST(Completion, TheNamesOfTheTextAsItIs) {
  // Ctrl-N checks a changed text first, so a name declared a moment ago
  // completes.
  EditorHarness h;
  h.AddWindow({"var", "begin", "  coun", "end."}, "/nonexistent/now.qps");
  // This check sees the text before counter is declared, so its names alone could not complete
  // "coun".
  RunLiveCheck(*h.ide);
  ShowCursorAt(*h.ide, {1, 4}, true);
  h.Feed(" counter: integer;");
  ShowCursorAt(*h.ide, {3, 7}, true);
  h.Feed(kCtrlN);
  EXPECT_EQ(h.W().Line(3), "  counter");
}

}  // namespace
}  // namespace qide
