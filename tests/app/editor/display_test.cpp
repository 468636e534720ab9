// The highlighter's tokens and the window's drawing: frame, title, scroll
// track, plain and coloured rows.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "app/editor/display.h"
#include "app/editor/editor_harness.h"
#include "app/editor/highlighter.h"
#include "app/language/live_check.h"
#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;
using Tokens = std::vector<std::pair<std::string, TokenClass>>;

// Token holds the text of the token whose class NextToken() has just returned, so the two are
// paired before the next call. TokenEnd is not stored, which is why an empty line gives an empty
// list.
Tokens Scan(const std::string& text) {
  THighlightScan scan(text);
  Tokens tokens;
  for (TokenClass t = scan.NextToken(); t != TokenEnd; t = scan.NextToken()) {
    tokens.emplace_back(scan.Token, t);
  }
  return tokens;
}

const std::string kSample = "x := $FF + #13; // note";

// Blanks come out as tokens of their own, so the token texts put end to end give the row back
// without a gap. The drawing needs that to give each cell a colour.
TEST(Highlighter, SampleRowTokens) {
  EXPECT_EQ(Scan(kSample), (Tokens{{"x", TokenNormal},
                                   {" ", TokenNormal},
                                   {":=", TokenOperator},
                                   {" ", TokenNormal},
                                   {"$FF", TokenHex},
                                   {" ", TokenNormal},
                                   {"+", TokenOperator},
                                   {" ", TokenNormal},
                                   {"#13", TokenCharCode},
                                   {";", TokenNormal},
                                   {" ", TokenNormal},
                                   {"// note", TokenComment}}));
}

// The cases fix where a token ends. A doubled quote stays inside its string, and a string without
// a closing quote takes the rest of the line. A run of operator characters is taken whole: in
// "+//x" the slashes belong to the operator and x is plain text, while in "a//b" they start a
// comment. A number takes every digit and point it meets, so "3.14.15" is one token.
TEST(Highlighter, TokenRules) {
  const struct {
    const char* text;
    Tokens tokens;
  } cases[] = {
      {"begin", {{"begin", TokenKeyword}}},
      {"Begin", {{"Begin", TokenKeyword}}},
      {"BEGIN", {{"BEGIN", TokenKeyword}}},
      {"begin2", {{"begin2", TokenNormal}}},
      {"_begin", {{"_begin", TokenNormal}}},
      {"'It''s'", {{"'It''s'", TokenString}}},
      {"'abc def", {{"'abc def", TokenString}}},
      {"'a'b", {{"'a'", TokenString}, {"b", TokenNormal}}},
      {"''", {{"''", TokenString}}},
      {"3.14.15", {{"3.14.15", TokenNumber}}},
      {".5", {{".5", TokenNumber}}},
      {"12ab", {{"12", TokenNumber}, {"ab", TokenNormal}}},
      {"a/b", {{"a", TokenNormal}, {"/", TokenOperator}, {"b", TokenNormal}}},
      {"a//b", {{"a", TokenNormal}, {"//b", TokenComment}}},
      {"+//x", {{"+//", TokenOperator}, {"x", TokenNormal}}},
      {"$1fG", {{"$1f", TokenHex}, {"G", TokenNormal}}},
      {"#", {{"#", TokenCharCode}}},
      {"#1.2x", {{"#1.2", TokenCharCode}, {"x", TokenNormal}}},
      {"(a<>b)",
       {{"(", TokenNormal},
        {"a", TokenNormal},
        {"<", TokenNormal},
        {">", TokenNormal},
        {"b", TokenNormal},
        {")", TokenNormal}}},
      {"\"q\"", {{"\"", TokenNormal}, {"q", TokenNormal}, {"\"", TokenNormal}}},
      {"{ x }",
       {{"{", TokenNormal}, {" ", TokenNormal}, {"x", TokenNormal}, {" ", TokenNormal}, {"}", TokenNormal}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
  }
  // A zero byte inside a line is a character like any other, not its end.
  EXPECT_EQ(Scan(std::string("a\0b", 3)).size(), 3u);
}

TEST(Highlighter, EveryKeywordInAnyCase) {
  for (std::string_view word : KeywordTable) {
    std::string lower;
    for (char c : word) {
      // Holds only while the table's words are all capital letters: 'B' (66) becomes 'b' (98), but
      // a digit or an underscore would turn into some other character.
      lower += static_cast<char>(c - 'A' + 'a');
    }
    EXPECT_TRUE(IsKeyword(word)) << word;
    EXPECT_TRUE(IsKeyword(lower)) << lower;
  }
  // Near misses: a keyword with a letter added must not match by its beginning, and the empty
  // string must not match at all.
  for (const char* word : {"PROGRAM", "WRITELN", "BEGINS", "PROCEDURES", "", "X"}) {
    EXPECT_FALSE(IsKeyword(word)) << word;
  }
}

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() : h(80, 25) {}
  EditorHarness h;
};

// Operators share the keyword colour and character codes have the one for strings, so the colours
// are fewer than the token classes. Text starts at column 2 of row 2, inside the frame, which puts
// character i of the sample in column 2 + i.
TEST_F(DisplayTest, SampleRowColoursPerCell) {
  h.AddWindow({kSample});
  const TIdeSettings& s = h.ide->Settings;
  // x, blank, :=, blank, $FF, blank, +, blank, #13, ;, blank, // note
  const std::vector<uint8_t> expected = {s.SynNormal,  s.SynNormal,  s.SynKeyword, s.SynKeyword, s.SynNormal,
                                         s.SynHex,     s.SynHex,     s.SynHex,     s.SynNormal,  s.SynKeyword,
                                         s.SynNormal,  s.SynCharStr, s.SynCharStr, s.SynCharStr, s.SynNormal,
                                         s.SynNormal,  s.SynComment, s.SynComment, s.SynComment, s.SynComment,
                                         s.SynComment, s.SynComment, s.SynComment};
  // An ASSERT, as the loop below uses one index for both and would compare the wrong cells if the
  // lengths differed.
  ASSERT_EQ(expected.size(), kSample.size());
  EXPECT_EQ(h.Text(2, 2, 23), kSample);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.screen.CellAttr(2 + static_cast<int>(i), 2), expected[i]) << "column " << 2 + i;
  }
  // The rest of the row is erased in the colour last set; the scroll track
  // cell is put back.
  EXPECT_EQ(h.Text(25, 2, 55), std::string(55, ' '));
  EXPECT_EQ(h.screen.CellAttr(79, 2), s.SynComment);
  EXPECT_EQ(h.screen.CellChar(80, 3), kScrollTrackChar);
  EXPECT_EQ(h.screen.CellAttr(80, 3), kWindowFrameAttr);
}

TEST_F(DisplayTest, TheColoursComeFromTheSettings) {
  h.ide->Settings.SynHex = 0x4E;
  h.ide->Settings.SynComment = 0x2A;
  h.AddWindow({kSample});
  // Column 7 is the "$" at index 5 of the sample, and column 18 the first slash of the comment at
  // index 16.
  EXPECT_EQ(h.screen.CellAttr(7, 2), 0x4E);
  EXPECT_EQ(h.screen.CellAttr(18, 2), 0x2A);
}

TEST_F(DisplayTest, HorizontalScrollStartsWithTheEleventhCharacter) {
  h.AddWindow({"'str' begin 0123456789 end"});
  // Index 10 is the "n" of "begin", so that letter lands in column 2 and the first digit, index
  // 12, in column 4. To colour the "n" as a keyword the drawing has to know the token from its
  // start, which is off the screen.
  h.W().HScroll = 10;
  // HScroll was set directly and not by a key, so the test must ask for the drawing itself.
  DrawTextArea(*h.ide);
  // The string and the keyword are cut in the middle; the colours stay theirs.
  EXPECT_EQ(h.Text(2, 2, 17), "n 0123456789 end ");
  EXPECT_EQ(h.screen.CellAttr(2, 2), h.ide->Settings.SynKeyword);
  EXPECT_EQ(h.screen.CellAttr(4, 2), h.ide->Settings.SynNumber);
}

TEST_F(DisplayTest, RowsEndAtColumnColsMinusOne) {
  h.AddWindow({std::string(200, 'w')});
  // Columns 2 to 79 are 78 cells; column 80 belongs to the scroll track, which a longer line must
  // not paint over.
  EXPECT_EQ(h.Text(2, 2, 78), std::string(78, 'w'));
  EXPECT_EQ(h.screen.CellChar(80, 2), kScrollTrackChar);
}

TEST_F(DisplayTest, PlainRowsArePaddedInTheNormalColour) {
  h.ide->Settings.SyntaxHighlight = false;
  h.AddWindow({kSample, std::string(100, 'p')});
  EXPECT_EQ(h.Text(2, 2, 78), kSample + std::string(78 - kSample.size(), ' '));
  for (int x = 2; x <= 79; ++x) {
    ASSERT_EQ(h.screen.CellAttr(x, 2), h.ide->Settings.SynNormal) << x;
  }
  EXPECT_EQ(h.Text(2, 3, 78), std::string(78, 'p'));
  EXPECT_EQ(h.screen.CellChar(80, 3), kScrollTrackChar);
  h.W().HScroll = 90;
  DrawTextArea(*h.ide);
  EXPECT_EQ(h.Text(2, 3, 78), std::string(10, 'p') + std::string(68, ' '));
  EXPECT_EQ(h.Text(2, 2, 78), std::string(78, ' '));
}

// The cursor goes as far as column Cols - 1; the character under it there
// is drawn, coloured or plain.
TEST(Display, TheCharacterUnderTheCursorInTheLastColumnIsDrawn) {
  std::string digits;
  for (int i = 0; i < 89; ++i) {
    // The character at position n, counted from 1, is the last digit of n, so a drawing that is
    // off by one column shows a different digit.
    digits += static_cast<char>('0' + (i + 1) % 10);
  }
  for (const auto& [cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
    for (const bool highlight : {true, false}) {
      SCOPED_TRACE(testing::Message() << cols << " x " << rows << (highlight ? " coloured" : " plain"));
      EditorHarness h(cols, rows);
      h.ide->Settings.SyntaxHighlight = highlight;
      // 179 characters, more than either screen is wide, so the end of the line does not stop the
      // cursor before the last column.
      const std::string line = digits + " " + digits;
      TEditWindow& w = h.AddWindow({line});
      std::string keys;
      // The cursor starts in text column 1, so cols - 3 steps bring it to cols - 2. At 80 columns
      // that is text column 78 in screen column 79, over index 77 of the line.
      for (int i = 0; i < cols - 3; ++i) {
        keys += kRight;
      }
      h.Run(keys);
      ASSERT_EQ(w.CurX + w.HScroll, cols - 2);
      EXPECT_EQ(h.screen.CursorCol, cols - 1);
      EXPECT_EQ(h.screen.CellChar(cols - 1, 2), static_cast<uint8_t>(line[static_cast<size_t>(cols - 3)]));
    }
  }
}

// A name too long for the frame's top line keeps its end, marked "...",
// so that the title still fits between the corners.
TEST(Display, ATitleTooLongForTheFrameLosesTheStartOfTheName) {
  // The title is the name with 6 more characters around it for window 1, and 80 columns leave 78
  // between the corners, so a name may have 72. This directory part has 52 characters and the file
  // name 26, 78 in all: "..." and the last 69 make 72 again, hence substr(9).
  const std::string dirs = "a-rather-long-directory-name/and-another-nested-one/";
  const struct {
    int cols;
    std::string name;
    std::string title;
  } cases[] = {
      {80, dirs + "program-with-long-name.qps",
       " ..." + (dirs + "program-with-long-name.qps").substr(9) + " [1] "},
      {80, std::string(72, 'n'), " " + std::string(72, 'n') + " [1] "},  // just fits
      {80, std::string(73, 'n'), " ..." + std::string(69, 'n') + " [1] "},
      {120, dirs + "program-with-long-name.qps", " " + dirs + "program-with-long-name.qps [1] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(c.cols, 25);
    h.AddWindow({"x"}, c.name);
    ASSERT_LE(static_cast<int>(c.title.size()), c.cols - 2);
    // Centres the title between the corners, an odd cell going to the right. The 84 characters on
    // 120 columns start at 2 + (118 - 84) / 2 = 19, and a title of 78 on 80 columns starts at 2,
    // right beside the corner.
    const int start = 2 + (c.cols - 2 - static_cast<int>(c.title.size())) / 2;
    EXPECT_EQ(h.Text(start, 1, static_cast<int>(c.title.size())), c.title);
    EXPECT_EQ(h.screen.CellChar(1, 1), 0xC9);
    EXPECT_EQ(h.screen.CellChar(c.cols, 1), 0xBB);
  }
}

// The error mark goes as far as the text does: into column Cols - 1.
TEST(Display, AnErrorMarkInTheLastColumnIsDrawn) {
  for (const int cols : {80, 120}) {
    SCOPED_TRACE(cols);
    EditorHarness h(cols, 25);
    const std::string line(200, 'x');
    TEditWindow& w = h.AddWindow({line});
    w.Check.Marked = true;
    // The mark counts columns in the text, from 1, and the text starts in screen column 2, so cols
    // - 2 falls in screen column cols - 1.
    w.Check.Mark = {1, cols - 2};
    DrawTextArea(*h.ide);
    EXPECT_EQ(h.screen.CellAttr(cols - 1, 2), kErrorMarkAttr);
    EXPECT_EQ(h.screen.CellChar(cols - 1, 2), 'x');
    EXPECT_EQ(h.screen.CellChar(cols, 2), kScrollTrackChar);
  }
}

TEST_F(DisplayTest, FrameTitleAndTrack) {
  h.AddWindow({"a"});
  h.AddWindow({"b"});
  h.AddWindow({"c"}, "/src/test.qps");
  const std::string title = " /src/test.qps [3] ";
  EXPECT_EQ(WindowTitle(h.W(), 3, 78), title);
  // The title has 19 characters, so it starts in column 2 + (78 - 19) / 2 = 31. The number in
  // brackets is the place of the window, here the third one added.
  const int start = 1 + 1 + (78 - static_cast<int>(title.size())) / 2;
  EXPECT_EQ(h.Text(start, 1, static_cast<int>(title.size())), title);
  EXPECT_EQ(h.screen.CellAttr(start, 1), kWindowTitleAttr);
  EXPECT_EQ(h.screen.CellChar(1, 1), 0xC9);  // double-line corner
  EXPECT_EQ(h.screen.CellChar(1, 24), 0xC8);
  EXPECT_EQ(h.screen.CellAttr(1, 24), kWindowFrameAttr);
  // The track fills the right edge between the frame's top row 1 and its bottom row 24.
  for (int y = 2; y <= 23; ++y) {
    ASSERT_EQ(h.screen.CellChar(80, y), kScrollTrackChar) << y;
  }
  // Rows past the last line are empty.
  EXPECT_EQ(h.Text(2, 3, 77), std::string(77, ' '));
  EXPECT_EQ(h.screen.CellAttr(2, 3), h.ide->Settings.SynNormal);
}

TEST_F(DisplayTest, AltDigitDrawsThatWindow) {
  h.AddWindow({"first window"}, "/a.qps");
  h.AddWindow({"second window"}, "/b.qps");
  h.Feed(Alt(1));
  EXPECT_EQ(h.ide->CurWindow, 1);
  EXPECT_EQ(h.Text(2, 2, 12), "first window");
  EXPECT_NE(h.Text(1, 1, 80).find(" /a.qps [1] "), std::string::npos);
  h.Feed(Alt(3));  // no third window
  EXPECT_EQ(h.ide->CurWindow, 1);
}

// The rows and columns of the cursor placements (ESC [ row ; col H) in
// what was sent.
std::vector<std::pair<int, int>> CursorPlacements(const std::string& sent) {
  std::vector<std::pair<int, int>> places;
  // The search goes on one byte after each hit, whether or not that sequence was a placement, so
  // none is passed over.
  for (size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
    size_t p = at + 2;
    // Reads digits from p and leaves p behind them. It returns false when there are none, so a
    // sequence without numbers is not taken for a placement.
    auto number = [&](int& n) {
      const size_t start = p;
      n = 0;
      while (p < sent.size() && sent[p] >= '0' && sent[p] <= '9') {
        n = n * 10 + (sent[p++] - '0');
      }
      return p > start;
    };
    int row = 0, col = 0;
    // The order of the tests matters: each reads on from where the last one left p, and the length
    // is checked before a byte is read. "ESC [ 7 ; 12 H" gives row 7 and column 12, while "ESC [ 2
    // J" fails at the J, where a semicolon is wanted.
    if (number(row) && p < sent.size() && sent[p++] == ';' && number(col) && p < sent.size() &&
        sent[p] == 'H') {
      places.emplace_back(row, col);
    }
  }
  return places;
}

// The bytes the screen sends, captured in a memory file.
class CapturedScreen : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so fd_ must stay above h, which is given the
  // descriptor.
  CapturedScreen() : fd_(memfd_create("screen", MFD_CLOEXEC)), h(80, 25, true, fd_) {}
  ~CapturedScreen() override { close(fd_); }

  // Returns what was written since the last call. The screen writes through the same descriptor
  // and so shares its file position: the seek leaves that at the end, where the next write
  // belongs, and pread() fetches the older bytes without moving it.
  std::string Sent() {
    const off_t end = lseek(fd_, 0, SEEK_END);
    std::string out(static_cast<size_t>(end - mark_), '\0');
    // After a short read the result is empty, so the tests' check that something was sent fails
    // instead of judging half the bytes.
    if (pread(fd_, out.data(), out.size(), mark_) != static_cast<ssize_t>(out.size())) {
      out.clear();
    }
    mark_ = end;
    return out;
  }

  int fd_;
  off_t mark_ = 0;
  EditorHarness h;
};

TEST_F(CapturedScreen, TypingSendsOnlyTheRowThePositionAndTheThumb) {
  std::vector<std::string> lines(40, "  begin x := x + 1; // count");
  h.AddWindow(lines);
  // The first change puts "Modified" on the status line; the next one has
  // nothing to say there.
  h.Feed(Times(kDown, 5) + kEnd + "p");
  Sent();
  h.Feed("q");
  const std::string sent = Sent();
  ASSERT_FALSE(sent.empty());
  // Every cursor placement is on the typed row (screen row 7), on the
  // frame's bottom row (the position field) or in the track column.
  int placements = 0;
  for (const auto& [row, col] : CursorPlacements(sent)) {
    EXPECT_TRUE(row == 7 || row == 24 || col == 80) << "row " << row << " col " << col;
    ++placements;
  }
  // Without any placement the loop above would have checked nothing and still passed.
  EXPECT_GT(placements, 0);
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
}

TEST_F(CapturedScreen, ControlBytesInTheTextDoNotReachTheTerminal) {
  h.ide->Settings.SyntaxHighlight = true;
  // The string is put together from pieces because a hex escape takes in all the hex digits after
  // it: "\x07b" would be one character and not a bell and a "b". The same goes for the "c" after
  // "\x0a".
  h.AddWindow({std::string("a\x1b]0;pwned\x07") + "b\x1b[2J\x08\x0d\x0a" + "c"});
  h.Feed("");
  const std::string sent = Sent();
  ASSERT_NE(sent.find('c'), std::string::npos);
  EXPECT_EQ(sent.find("\x1b]0;pwned"), std::string::npos);
  EXPECT_EQ(sent.find("\x1b[2Jc"), std::string::npos);
  EXPECT_EQ(sent.find('\x07'), std::string::npos);
  // The image keeps the bytes, each in its own cell.
  EXPECT_EQ(h.screen.CellChar(3, 2), 0x1B);
  EXPECT_EQ(h.screen.CellChar(12, 2), 0x07);
  EXPECT_EQ(h.screen.CellChar(21, 2), 'c');
  // Nothing moved to the next row.
  EXPECT_EQ(h.Text(2, 3, 20), std::string(20, ' '));
}

}  // namespace
}  // namespace qide
