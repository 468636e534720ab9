// Text pasted into the editor in bracketed-paste markers arrives as typed,
// except that Enter adds no indentation: pasted lines bring their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/editor_harness.h"
#include "app/main_loop.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// Feeds strings of keys to an editor window and compares the text, cursor, undo state and status
// line with what a table of cases expects. A new EditorHarness is made for each case, so no undo
// history or message carries over to the next one. Within a case the order of the Feed calls
// matters: Ctrl-Z, Ctrl-R or a plain key is fed after the edit it is to undo, redo or follow. The
// refusal tests also compare the whole text with the one they began with, so a half-made change
// fails them.
struct PasteCase {
  const char* name;
  std::vector<std::string> lines;
  std::string keys;
  std::vector<std::string> expect;
  int line;  // where the cursor ends
  int x;
};

TEST(Paste, PastedLinesKeepTheirOwnIndentation) {
  // The first two cases feed the same keys, with and without the paste markers. Typed, the Enter
  // after "  a" brings 2 spaces and 4 more are typed, so b stands behind 6; the next Enter copies
  // those 6, and the cursor ends after c in column 8. Pasted, c starts its line and the cursor
  // ends in column 2.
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
    // The typed case and the Enter after a paste need automatic indentation; with it off they
    // would not differ from the pasted text.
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

namespace qide {
namespace {

using namespace test;
using Lines = std::vector<std::string>;

std::string Pasted(const std::string& text) {
  return kPasteStart + text + kPasteEnd;
}

TEST(Paste, OnePasteIsOneUndoStep) {
  const Lines program = {"begin", "  x := 1;", "end."};
  std::string many;
  for (int i = 0; i < 2900; ++i) {
    many += "  writeln('line');\r";
  }
  const struct {
    const char* name;
    std::string text;
    size_t lines_after;
  } cases[] = {
      {"three lines after End, Enter", "\r  a := 1;\r  b := 2;\r  c := 3;", 6},
      {"2900 lines", many, 2903},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(program);
    h.Feed(kDown + kEnd + Pasted(c.text));
    EXPECT_EQ(w.Lines.size(), c.lines_after);
    // LineCount is held apart from Lines, so the two must agree after a paste of many lines.
    EXPECT_EQ(w.LineCount, c.lines_after);
    h.Feed(kCtrlZ);
    EXPECT_EQ(w.Lines, program);
    EXPECT_FALSE(w.Modified);
    EXPECT_EQ(CursorPlace(w), (TTextPos{2, 10}));
    // A single Ctrl-Z must have emptied the history. If the paste were recorded line by line, the
    // text would come back in part and more steps would remain.
    EXPECT_FALSE(w.Undo.CanUndo());
    h.Feed(kCtrlR);
    EXPECT_EQ(w.Lines.size(), c.lines_after);
  }
}

TEST(Paste, TypingAfterAPasteIsAStepOfItsOwn) {
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"x"});
  // The paste must close its undo step: the first Ctrl-Z takes back "cd" alone, the second takes
  // "ab".
  h.Feed(kEnd + Pasted("ab") + "cd");
  EXPECT_EQ(w.Lines, Lines{"xabcd"});
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, Lines{"xab"});
  h.Feed(kCtrlZ);
  EXPECT_EQ(w.Lines, Lines{"x"});
}

TEST(Paste, APastePastALimitChangesNothingAndSaysWhy) {
  const std::string closing = std::string(299, 'a') + "}";
  // The cases go past a limit at different points. In the first, "x := 1;" would fit but the line
  // after it has 300 bytes, so the good line must not go in either. In the second, 250 + 5 = 255
  // bytes is one too many. In the third, 2 line breaks added to 9999 lines make 10001.
  const struct {
    const char* name;
    Lines lines;
    std::string text;
    const char* why;
  } cases[] = {
      {"a 300-byte line",
       {"begin", "end."},
       "x := 1;\r" + closing,
       "Line length cannot be more than 254 chars"},
      {"a line that the rest of the line makes too long",
       {std::string(250, 'b')},
       "12345",
       "Line length cannot be more than 254 chars"},
      {"lines past 10000", Lines(9999, "x"), "a\rb\rc", "File cannot be more than 10000 lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(c.lines);
    h.Feed(Pasted(c.text));
    EXPECT_EQ(w.Lines, c.lines);
    EXPECT_EQ(w.LineCount, c.lines.size());
    EXPECT_FALSE(w.Modified);
    EXPECT_FALSE(w.Undo.CanUndo());
    EXPECT_EQ(CursorPlace(w), (TTextPos{1, 1}));
    EXPECT_EQ(h.StatusMiddle(), c.why);
    // The next key clears the message and types again.
    h.Feed("z");
    // "Modified" shows that the z went in, as there is room for one more character at 1:1 in all
    // three texts.
    EXPECT_EQ(h.StatusMiddle(), "Modified");
  }
}

TEST(Paste, TheWholePasteIsTakenBeforeTheNextKeyIsAwaited) {
  // So the check while typing can start its pause right after a paste.
  EditorHarness h;
  TEditWindow& w = h.AddWindow({"x"});
  h.Send(Pasted(" + foo"));
  // One HandleKey call, given just the first key, has to read on to the end of the paste by
  // itself.
  HandleKey(*h.ide, h.keyboard->NextKey());
  EXPECT_EQ(w.Lines, Lines{" + foox"});
  EXPECT_FALSE(h.keyboard->WaitInput(0));  // the closing marker is read too
}

TEST(RefusedKeys, AKeyThatWouldPassALimitSaysWhyOnTheStatusLine) {
  // The sums behind the refusals: 254 + 1 bytes, 253 + 2 for a Tab, 200 + 60 for either way of
  // joining the lines, and 10000 + 1 lines.
  const struct {
    const char* name;
    Lines lines;
    std::string keys;
    const char* why;
  } cases[] = {
      {"typing on a 254-byte line",
       {std::string(254, 'a')},
       "x",
       "Line length cannot be more than 254 chars"},
      {"Tab near the limit", {std::string(253, 'a')}, kTab, "Line length cannot be more than 254 chars"},
      {"Delete joining too much",
       {std::string(200, 'a'), std::string(60, 'b')},
       kEnd + kDel,
       "Line length cannot be more than 254 chars"},
      {"Backspace joining too much",
       {std::string(200, 'a'), std::string(60, 'b')},
       kDown + kBackspace,
       "Line length cannot be more than 254 chars"},
      {"Enter in a 10000-line document", Lines(10000, "x"), kEnter, "File cannot be more than 10000 lines"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(c.lines);
    h.Feed(c.keys);
    EXPECT_EQ(w.Lines, c.lines);
    EXPECT_FALSE(w.Modified);
    EXPECT_EQ(h.StatusMiddle(), c.why);
    h.Feed(kHome);
    // Home changes nothing, so the message gives way to an empty field and not to "Modified".
    EXPECT_EQ(h.StatusMiddle(), "");
  }
}

TEST(UnchangedText, ACommandThatChangesNoByteLeavesTheWindowAsItWas) {
  // Backspace on the empty last line leaves that line in place and does not join it to "ab".
  // Replace finds "ab" in the text and puts the same letters back, which must not count as a
  // change.
  const struct {
    const char* name;
    Lines lines;
    std::string keys;
  } cases[] = {
      {"Backspace at 1:1", {"abc", "d"}, kBackspace},
      {"Delete at the end of the last line", {"abc"}, kEnd + kDel},
      {"Ctrl-Y on an only empty line", {""}, "\x19"},
      {"Backspace on an empty last line", {"ab", ""}, kDown + kBackspace},
      {"a paste of nothing", {"ab"}, Pasted("")},
      {"Replace by the same text", {"ab ab"}, kCtrlE + "ab" + kEnter + "ab" + kEnter + "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    TEditWindow& w = h.AddWindow(c.lines);
    h.Run(c.keys);
    EXPECT_EQ(w.Lines, c.lines);
    EXPECT_FALSE(w.Modified);
    EXPECT_FALSE(w.Undo.CanUndo());
    // The revision must still be 0 as well; an empty undo list alone is not enough.
    EXPECT_EQ(w.Undo.Revision(), 0u);
  }
}

}  // namespace
}  // namespace qide
