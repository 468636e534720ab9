// Help on the word under the cursor (built-ins, the program's own names,
// across an include too, keywords, anything else), the index with its
// search and its insert, and Help on Help's key list.
#include "app/language/help_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/editor/editor_harness.h"
#include "app/language/live_check.h"
#include "support/scratch_dir.h"
#include "term/keys.h"

namespace qide {
namespace {

using test::EditorHarness;

// The tests below name places in this text by line and position, both from 1, so moving a word
// here moves their expectations too. For example, "function " takes nine places, which puts the
// declaration of twice at 3:10.
const std::vector<std::string> kProgram = {
    "uses user",
    "include inc.qps",
    "function twice(n: integer): integer;",
    "var loc: byte;",
    "begin loc := 1; twice := n * 2 end;",
    "var count: integer;",
    "begin",
    "  count := twice(shared) + half(2);",
    "  writeln(username + copy('ab', 1, 1));",
    "  for count := 1 to 2 do writeln(progname);",
    "end.",
};
constexpr std::string_view kInclude =
    "var shared: integer;\n"
    "function half(n: integer): integer;\n"
    "begin half := n end;\n";

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("inc.qps", kInclude);
    w_ = &h_.AddWindow(kProgram, dir_.File("prog.qps"));
    RunLiveCheck(*h_.ide);
    // A program that fails its check would make every later expectation misleading. A fatal
    // failure in SetUp keeps the test body from running, and the compiler's message tells why.
    ASSERT_EQ(w_->Check.ErrorCode, 0) << w_->Check.Message;
  }
  // Whether some row of the screen holds the text.
  bool Shows(const std::string& text) {
    // Each row is searched by itself, so a text that the box breaks over two rows is not found.
    for (int y = 1; y <= 25; ++y) {
      if (h_.Text(1, y, 80).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  void PutCursor(int line, int pos) { ShowCursorAt(*h_.ide, {line, pos}, true); }

  // Declared before the editor, so the directory is made first and outlives the window whose path
  // points into it.
  qide::testing::ScratchDir dir_;
  EditorHarness h_;
  // Borrowed from h_, which holds the window; it is set anew in SetUp for each test.
  TEditWindow* w_ = nullptr;
};

TEST_F(HelpTest, UnderCursorOnEveryKindOfWord) {
  const std::string include = dir_.File("inc.qps");
  const struct {
    std::string word;
    TTextPos at;
    std::vector<std::string> lines;
    // Stays false for built-ins, for unknown words and also for names from the include: their page
    // tells the place, but the jump is only for declarations in this window's text.
    bool goes = false;
    TTextPos to{};
  } cases[] = {
      {"copy",
       {9, 22},
       {"copy(string, longint, longint): string", "Built-in function, identifier number 12"}},
      {"writeln", {9, 3}, {"writeln(string)", "Built-in procedure, identifier number 1"}},
      {"progname", {10, 34}, {"progname: string", "Predefined variable, identifier number 572"}},
      {"username",
       {9, 11},
       {"username: string (uses USER)", "Variable of the USES module USER, its number 2 there",
        "This program names the module: identifier number 598."}},
      {"twice", {8, 12}, {"function twice(integer): integer, declared at prog.qps:3:10"}, true, {3, 10}},
      {"n", {5, 27}, {"parameter n: integer of twice, declared at prog.qps:3:16"}, true, {3, 16}},
      // Out of its routine a local is still found, by its declaration.
      {"loc", {8, 3}, {"variable loc: byte, declared at prog.qps:4:5"}, true, {4, 5}},
      {"Count", {8, 3}, {"variable count: integer, declared at prog.qps:6:5"}, true, {6, 5}},
      {"shared",
       {8, 19},
       {"variable shared: integer, declared at inc.qps:1:5", "In the include file " + include + "."}},
      {"half",
       {8, 29},
       {"function half(integer): integer, declared at inc.qps:2:10", "In the include file " + include + "."}},
      {"headlin", {8, 3}, {"Nothing is known about \"headlin\"."}},
      {"12", {8, 3}, {"Nothing is known about \"12\"."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const TWordHelp help = WordHelp(*w_, c.word, c.at);
    EXPECT_EQ(help.Page.Lines, c.lines);
    EXPECT_EQ(help.GoesTo, c.goes);
    // The target is compared only when there is one to go to.
    if (c.goes) {
      EXPECT_EQ(help.GoTo, c.to);
    }
  }
}

// A word of one syntax only, such as then, gets a note saying so and a blank line before the
// statement it belongs to. Only the beginning of each page is compared, so text further down may
// change without breaking this test.
TEST_F(HelpTest, UnderCursorOnKeywordsShowsBothSyntaxes) {
  const struct {
    std::string word;
    std::vector<std::string> first_lines;
  } cases[] = {
      {"for",
       {"for statement:", "pascal: for variable := first to last do statement",
        "        for variable := first downto last do statement",
        "iplc:   for variable = first to last statement",
        "        for variable = first downto last statement"}},
      {"then",
       {"A word of the pascal syntax only.", "", "if statement:", "pascal: if condition then statement"}},
      {"switch",
       {"A word of the iplc syntax only.", "", "case statement:", "pascal: case selector of",
        "          value, value: statement"}},
      {"Integer",
       {"type integer:", "pascal: var name: integer", "iplc:   @ integer name", "A value of 2 bytes."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const TWordHelp help = WordHelp(*w_, c.word, {8, 3});
    // Fatal, because the range built below would run past the end of a shorter page.
    ASSERT_GE(help.Page.Lines.size(), c.first_lines.size());
    EXPECT_EQ(
        std::vector<std::string>(help.Page.Lines.begin(),
                                 help.Page.Lines.begin() + static_cast<std::ptrdiff_t>(c.first_lines.size())),
        c.first_lines);
    EXPECT_FALSE(help.GoesTo);
  }
}

TEST_F(HelpTest, F1ShowsTheBoxAndEnterGoesToTheDeclaration) {
  PutCursor(8, 14);  // in "twice"
  h_.Feed(test::Ext(kScanF1) + "\r");
  EXPECT_EQ((TTextPos{w_->CurLine, w_->Pos()}), (TTextPos{3, 10}));
  EXPECT_FALSE(w_->Modified);
  // On the declaration itself the box is the same.
  bool shown = false;
  // The screen is looked at from AtWait, while the box is open. The flag keeps an earlier
  // sighting, so a later wait without the box cannot undo it.
  h_.AtWait = [&] { shown = shown || Shows("function twice(integer): integer, declared at prog.qps:3:10"); };
  EXPECT_TRUE(h_.Run(test::Ext(kScanF1)));
  EXPECT_TRUE(shown);
}

// The counterpart of the jump above: with nowhere in this window to go, Enter only closes the box
// and the cursor stays where it was.
TEST_F(HelpTest, F1OnABuiltInAndOnANameOfAnIncludeMovesNothing) {
  const struct {
    TTextPos at;
    std::vector<std::string> shown;
  } cases[] = {
      {{9, 22}, {"copy(string, longint, longint): string", "Built-in function, identifier number 12"}},
      {{8, 19}, {"variable shared: integer, declared at inc.qps:1:5", "In the include file"}},
  };
  for (const auto& c : cases) {
    // Nothing calls RunLiveCheck for this new window, so the names are known only because F1
    // checks the text itself.
    EditorHarness h;
    h.AddWindow(kProgram, dir_.File("prog.qps"));
    ShowCursorAt(*h.ide, c.at, true);
    h.Feed(test::Ext(kScanF1) + "\r");
    EXPECT_EQ((TTextPos{h.W().CurLine, h.W().Pos()}), c.at);
    std::vector<std::string> screen;
    h.AtWait = [&] {
      for (int y = 1; y <= 25; ++y) {
        screen.push_back(h.Text(1, y, 80));
      }
    };
    EXPECT_TRUE(h.Run(test::Ext(kScanF1)));
    // For the include only the start of the sentence is sought, as the rest of it is the path of
    // the scratch directory, whose length varies.
    for (const std::string& text : c.shown) {
      EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&text](const std::string& row) {
        return row.find(text) != std::string::npos;
      })) << text;
    }
  }
}

TEST_F(HelpTest, F1ChecksAChangedTextFirst) {
  // A name declared since the last check is known at once.
  PutCursor(6, 20);
  h_.Feed(" extra: byte;");
  EXPECT_EQ(w_->Line(6), "var count: integer; extra: byte;");
  // WordHelp by itself answers from the last check, so the new name is still unknown here;
  // pressing F1 is what makes the second call find it.
  const TWordHelp before = WordHelp(*w_, "extra", {8, 3});
  EXPECT_EQ(before.Page.Lines, (std::vector<std::string>{"Nothing is known about \"extra\"."}));
  PutCursor(6, 22);
  EXPECT_TRUE(h_.Run(test::Ext(kScanF1)));
  EXPECT_EQ(WordHelp(*w_, "extra", {8, 3}).Page.Lines,
            (std::vector<std::string>{"variable extra: byte, declared at prog.qps:6:21"}));
}

TEST(HelpUnderCursor, NoWordAtTheCursor) {
  EditorHarness h;
  h.AddWindow({"x := 1"}, "/nonexistent/p.qps");
  // Position 3 is on the ":" and the blank is at 2. One place further left the cursor would stand
  // just after x, which counts as being on that word.
  ShowCursorAt(*h.ide, {1, 3}, true);  // between the blank and ":="
  bool shown = false;
  h.AtWait = [&] {
    for (int y = 1; y <= 25; ++y) {
      shown = shown || h.Text(1, y, 80).find("There is no word at the cursor.") != std::string::npos;
    }
  };
  EXPECT_TRUE(h.Run(test::Ext(kScanF1)));
  EXPECT_TRUE(shown);
}

TEST(HelpIndex, EveryBuiltInAndKeywordSortedByName) {
  const std::vector<TIndexEntry> entries = HelpIndexEntries();
  // The index is the three tables put together, so an entry left out or added twice shows in the
  // count.
  EXPECT_EQ(entries.size(), BuiltinRoutines().size() + BuiltinVariables().size() + LanguageKeywords().size());
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const TIndexEntry& a, const TIndexEntry& b) { return a.Name < b.Name; }));
  const auto entry = [&entries](std::string_view name) {
    const auto it =
        std::find_if(entries.begin(), entries.end(), [name](const TIndexEntry& e) { return e.Name == name; });
    // A missing name gives an empty entry, so the comparison fails with a readable message instead
    // of reading past the end.
    return it == entries.end() ? TIndexEntry{} : *it;
  };
  // The index belongs to no program, so username has only its number inside the module here. The
  // number 598 appears in WordHelp, where the program's uses line is known.
  const struct {
    std::string name, shown, detail;
  } cases[] = {
      {"copy", "copy(string, longint, longint): string", "Built-in function, identifier number 12"},
      {"clrscr", "clrscr", "Built-in procedure, identifier number 2"},
      {"wherex", "wherex: byte", "Built-in function, identifier number 5"},
      {"ioresult", "ioresult: longint", "Predefined variable, identifier number 569"},
      {"username", "username: string (uses USER)", "Variable of the USES module USER, its number 2 there"},
      {"for", "for (keyword)", "for statement"},
      {"then", "then (keyword, pascal)", "if statement, in the pascal syntax"},
      {"func", "func (keyword, iplc)", "function declaration, in the iplc syntax"},
      {"integer", "integer (type)", "type integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TIndexEntry e = entry(c.name);
    EXPECT_EQ(e.Shown, c.shown);
    EXPECT_EQ(e.Detail, c.detail);
  }
}

TEST(HelpIndex, TypingFindsANameAndEnterInsertsIt) {
  EditorHarness h;
  h.AddWindow({"x := "}, "/nonexistent/p.qps");
  ShowCursorAt(*h.ide, {1, 6}, true);
  // The menu bar, Help, Index, then the search: "copy" lands on copy, not
  // on an entry that only holds the letters (filecopy).
  h.Feed(
      "\x1b"
      "HI"
      "copy"
      "\r");
  EXPECT_EQ(h.W().Line(1), "x := copy");
  EXPECT_EQ(h.W().Pos(), 10);
  EXPECT_TRUE(h.W().Modified);
  h.Feed(test::kCtrlZ);  // one step, as typing
  EXPECT_EQ(h.W().Line(1), "x := ");
  // Undoing the only change brings the window back to unmodified, not just to its old text.
  EXPECT_FALSE(h.W().Modified);
  // Redo also puts the cursor back behind copy, which is why the next insert lands directly after
  // it and gives copystr2int.
  h.Feed(test::kCtrlR);
  EXPECT_EQ(h.W().Line(1), "x := copy");

  h.Feed(
      "\x1b"
      "HI"
      "str2"
      "\r");  // the first entry that starts with it
  EXPECT_EQ(h.W().Line(1), "x := copystr2int");
  h.Feed(
      "\x1b"
      "HI"
      "wr"
      "\x1b");  // ESC closes and inserts nothing
  EXPECT_EQ(h.W().Line(1), "x := copystr2int");
}

TEST(HelpIndex, WithoutAWindowTheIndexOnlyShows) {
  EditorHarness h;
  bool shown = false;
  h.AtWait = [&] {
    shown = shown || h.Text(1, 25, 80).find("Built-in function, identifier number 12") != std::string::npos;
  };
  EXPECT_TRUE(
      h.Run("\x1b"
            "HI"
            "copy"));
  EXPECT_TRUE(shown);  // the status line tells the highlighted entry's number
  EXPECT_EQ(h.ide->WindowCount, 0);
}

// Blanks collapsed: the text as it reads, wherever lines were broken.
std::string Flowed(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The blank added to each line keeps words apart where a line was broken, and the test below
    // lets a run of blanks shrink to one: {"a  b", "c"} becomes "a b c ". The last blank stays, so
    // a text sought this way matches only at the end of a word.
    for (const char c : line + " ") {
      if (c != ' ' || (!text.empty() && text.back() != ' ')) {
        text += c;
      }
    }
  }
  return text;
}

TEST(HelpOnHelp, ListsEveryKeyOfTheCommandTable) {
  // The narrow width forces more line breaks, so the wrapping is tried as well as the content.
  for (const int width : {74, 40}) {
    SCOPED_TRACE(width);
    const std::vector<std::string> lines = HelpOnHelpLines(width);
    for (const std::string& line : lines) {
      EXPECT_LE(static_cast<int>(line.size()), width) << line;
    }
    const std::string text = Flowed(lines);
    for (const TKeyHelp& k : KeyList()) {
      EXPECT_NE(text.find(Flowed({std::string(k.Key) + " " + std::string(k.Does)})), std::string::npos)
          << k.Key;
    }
  }
}

TEST(HelpOnHelp, TheListFromTheHelpMenu) {
  EditorHarness h;
  bool shown = false;
  h.AtWait = [&] {
    for (int y = 1; y <= 25; ++y) {
      // One sighting on any row during any wait is enough.
      shown = shown || h.Text(1, y, 80).find(" Help on Help ") != std::string::npos;
    }
  };
  EXPECT_TRUE(
      h.Run("\x1b"
            "HH"));
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace qide
