// Text pasted into the editor in bracketed-paste markers arrives as typed,
// except that Enter adds no indentation: pasted lines bring their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/editor_harness.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// Every row runs in a fresh editor with AutoIndent on: the window is filled, the keys are fed in,
// and the text and cursor are compared with the row. Keys between kPasteStart and kPasteEnd are a
// paste, and the same bytes without the markers are the typed contrast. Lines and columns count
// from 1, so the cursor after a lone "c" is at x 2.
struct PasteCase {
  const char* name;
  std::vector<std::string> lines;
  std::string keys;
  std::vector<std::string> expect;
  int line;  // where the cursor ends
  int x;
};

TEST(Paste, PastedLinesKeepTheirOwnIndentation) {
  // In the typed row, Enter after "  a" brings 2 spaces and 4 more are typed, so "b" stands behind
  // 6. In the split row the cursor is after "  foo"; the break drops the space before "bar", and
  // the pasted "  z" gives "  zbar".
  const PasteCase cases[] = {
      {"a pasted indented block keeps its indentation as pasted",
       {"x"},
       kEnd + kPasteStart + "\r  a\r    b\rc" + kPasteEnd,
       {"x", "  a", "    b", "c"},
       4,
       2},
      {"typed, the same keys are indented like the line above as well",
       {"x"},
       kEnd + "\r  a\r    b\rc",
       {"x", "  a", "      b", "      c"},
       4,
       8},
      {"line feeds and CR LF pairs are one line break each",
       {"x"},
       kEnd + kPasteStart + "\n  a\r\n  b" + kPasteEnd,
       {"x", "  a", "  b"},
       3,
       4},
      {"a paste inside an indented line starts the rest in column 1",
       {"  foo bar"},
       Times(kRight, 5) + kPasteStart + "\r  z" + kPasteEnd,
       {"  foo", "  zbar"},
       2,
       4},
      {"Enter typed after a paste indents again",
       {"x"},
       kEnd + kPasteStart + "\r  a" + kPasteEnd + kEnter,
       {"x", "  a", "  "},
       3,
       3},
      {"control bytes in a paste edit nothing",
       {"keep", "this"},
       kPasteStart + "\x0b\x19\x15\x08\x7f" + "ab" + kPasteEnd,
       {"abkeep", "this"},
       1,
       3},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.ide->Settings.AutoIndent = true;
    h.AddWindow(c.lines);
    h.Run(c.keys);
    EXPECT_EQ(h.W().Lines, c.expect);
    EXPECT_EQ(h.W().CurLine, c.line);
    EXPECT_EQ(h.W().CurX, c.x);
  }
}

}  // namespace
}  // namespace qide
