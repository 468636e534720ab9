/*
 * Runs a scrolling pick list on scripted keys and checks its selection, window, drawing, search,
 * tagging and scroll thumb. A test adds entries, may preset Current and TopIndex, queues keys and
 * calls Open, which draws the list and reads keys until one ends it. The outcome is then read from
 * the list's fields and the screen cells. To see states in between, some tests install a status
 * callback, which the list calls before it reads a key. Entries, rows and columns count from 1,
 * and the queued keys must end the list unless the end of input or DrawOnly is being tested.
 */
#include "ui/menu_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/widget_test_kit.h"

namespace qide {
namespace {

using namespace test;

// The list's box: ten rows of 29 columns, the scroll track on column 40.
constexpr int kX1 = 10, kY1 = 3, kX2 = 40, kY2 = 14;
// The rows between the top and bottom frame lines: 14 - 3 - 1 = 10. The expected windows rest on
// it, for example the last window of 25 entries starts at 25 - 10 + 1 = 16, so changing the box
// means recomputing the tables.
constexpr int kRows = 10;

// The leading zero keeps entries 1 to 99 at seven characters, so that with a space on both sides
// they fill the nine columns the tests read.
std::string Numbered(int i) {
  return "Item " + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

void Fill(TMenuList& list, int count) {
  for (int i = 1; i <= count; ++i) {
    list.AddItem(Numbered(i), 0);
  }
}

// Returns the one row whose first inner cell has the bar colour, 0 if there is none and -1 if
// there are several. Neither of those equals a real row, so a missing bar and a leftover second
// bar both fail the comparison. It reads the tag column, which takes the tag colour when tagging
// is on, so it suits only lists without tagging.
int BarRow(const ScreenAndKeys& t, const TMenuList& list) {
  int found = 0;
  for (int y = kY1 + 1; y < kY2; ++y) {
    if (t.Attr(kX1 + 1, y) == list.BarColor) {
      found = found == 0 ? y : -1;
    }
  }
  return found;
}

struct MoveCase {
  const char* name;
  int count;
  int32_t current, top;  // before Open
  std::string keys;
  int32_t want_current, want_top;
};

TEST(MenuList, CursorKeys) {
  // Paging moves both numbers by ten and then limits them. From 20 with top 11, PgDn aims at 30
  // and 21 and ends at 25 and 16, the last full window. The cases without keys show how Open
  // repairs a preset place: 20 with top 1 gets top 20 - 10 + 1 = 11, while an entry past the end
  // or above its window resets both to 1.
  const MoveCase cases[] = {
      {"PgDn near the end keeps a full window", 25, 20, 11, kPgDn, 25, 16},
      {"PgDn from the top", 25, 1, 1, kPgDn, 11, 11},
      {"PgDn twice", 25, 1, 1, kPgDn + kPgDn, 21, 16},
      {"PgDn on a short list goes to the last", 5, 2, 1, kPgDn, 5, 1},
      {"PgDn on the last entry does nothing", 25, 25, 16, kPgDn, 25, 16},
      {"Right pages like PgDn", 25, 20, 11, kRight, 25, 16},
      {"PgUp", 25, 15, 11, kPgUp, 5, 1},
      {"PgUp from the end", 25, 25, 16, kPgUp, 15, 6},
      {"Left pages like PgUp", 25, 25, 16, kLeft, 15, 6},
      {"PgUp at the top does nothing", 25, 1, 1, kPgUp, 1, 1},
      {"End on a long list", 25, 1, 1, kEnd, 25, 16},
      {"End on a short list", 5, 1, 1, kEnd, 5, 1},
      {"Home", 25, 25, 16, kHome, 1, 1},
      {"Up inside the window", 25, 5, 1, kUp, 4, 1},
      {"Up at the window's top scrolls", 25, 11, 11, kUp, 10, 10},
      {"Up on the first entry does nothing", 25, 1, 1, kUp, 1, 1},
      {"Down inside the window", 25, 1, 1, kDown + kDown, 3, 1},
      {"Down at the window's bottom scrolls", 25, 10, 1, kDown, 11, 2},
      {"Down on the last entry does nothing", 25, 25, 16, kDown, 25, 16},
      {"the place is kept between runs", 25, 17, 12, "", 17, 12},
      {"a current entry below the window pulls it down", 25, 20, 1, "", 20, 11},
      {"a current entry past the end starts over", 25, 30, 21, "", 1, 1},
      {"a current entry above the window starts over", 25, 3, 5, "", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenAndKeys t;
    TMenuList list(t.screen, t.keyboard);
    Fill(list, c.count);
    // Set before Open, which takes them as the starting place and corrects them if they do not fit
    // the list.
    list.Current = c.current;
    list.TopIndex = c.top;
    t.Type(c.keys + kEnter);
    list.Open(kX1, kY1, kX2, kY2);
    EXPECT_EQ(list.ExitKey, 13);
    EXPECT_EQ(list.Current, c.want_current);
    EXPECT_EQ(list.TopIndex, c.want_top);
    // The bar is on the current entry's row, which shows that entry.
    const int row = kY1 + 1 + (list.Current - list.TopIndex);
    EXPECT_EQ(BarRow(t, list), row);
    // The text is checked as well as the colour, on the bar's row and on the first row, so a
    // window that moved without its entries being redrawn is caught.
    EXPECT_EQ(t.Text(kX1 + 1, row, 9), " " + Numbered(list.Current) + " ");
    EXPECT_EQ(t.Text(kX1 + 1, kY1 + 1, 9), " " + Numbered(list.TopIndex) + " ");
  }
}

TEST(MenuList, GeometryAndDrawing) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  Fill(list, 3);
  t.Type(kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  // The frame columns are not counted: 40 - 10 - 1 = 29.
  EXPECT_EQ(list.Width, 29);
  EXPECT_EQ(list.Rows, kRows);
  EXPECT_EQ(list.Left, kX1);
  EXPECT_EQ(list.Top, kY1);
  EXPECT_EQ(list.TagColumn, kX1 + 1);
  EXPECT_EQ(list.SearchX, kX1 + 2);
  // The search text has no row of its own; it is written over the bottom frame line, starting two
  // columns in from the left edge.
  EXPECT_EQ(list.SearchY, kY2);
  EXPECT_EQ(list.SearchColor, list.Box.UpperRightColor);
  EXPECT_EQ(t.Text(kX1 + 1, kY1 + 1, 29), " Item 01" + std::string(21, ' '));
  EXPECT_EQ(t.Attr(kX1 + 1, kY1 + 1), 0x1F);
  EXPECT_EQ(t.Attr(kX1 + 29, kY1 + 1), 0x1F);
  EXPECT_EQ(t.Attr(kX1 + 1, kY1 + 2), 0x71);
  // Rows past the last entry are blank in the item colour.
  EXPECT_EQ(t.Text(kX1 + 1, kY1 + 4, 29), std::string(29, ' '));
  EXPECT_EQ(t.Attr(kX1 + 1, kY1 + 4), 0x71);
  // The track on the right edge with the thumb on the first row.
  EXPECT_EQ(t.screen.CellChar(kX2, kY1 + 1), 0xB2);
  for (int y = kY1 + 2; y < kY2; ++y) {
    EXPECT_EQ(t.screen.CellChar(kX2, y), 0xB0) << y;
  }
  EXPECT_EQ(t.Attr(kX2, kY1 + 2), list.Box.DarkEdgeColor);
  // The frame.
  EXPECT_EQ(t.screen.CellChar(kX1, kY1), 0xDB);
  EXPECT_EQ(t.screen.CellChar(kX2, kY2), 0xDB);
}

// The box from column 1 to 12 leaves 10 columns. An entry gets a space on both sides before it is
// fitted, so " ab " is 4 wide and the other 6 go to the right, to the left, or 3 to each side. A
// text that is too long loses its end but keeps the leading space.
TEST(MenuList, AlignmentFitsTheTextToTheWidth) {
  const struct {
    uint8_t align;
    std::string shown;
  } cases[] = {
      {0, " ab       "},
      {1, "       ab "},
      {2, "    ab    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    ScreenAndKeys t;
    TMenuList list(t.screen, t.keyboard);
    list.AddItem("ab", 0);
    list.AddItem("a text longer than ten", 0);
    list.Align = c.align;
    t.Type(kEnter);
    list.Open(1, 1, 12, 5);
    EXPECT_EQ(t.Text(2, 2, 10), c.shown);
    EXPECT_EQ(t.Text(2, 3, 10), " a text lo");
  }
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  list.AddItem("a text longer than ten", 0);
  list.Align = 3;  // not fitted: the whole text is written
  // The scroll track would be drawn in column 12, inside the 24 columns read below, and would
  // overwrite part of the entry.
  list.ScrollBar = false;
  t.Type(kEnter);
  list.Open(1, 1, 12, 5);
  EXPECT_EQ(t.Text(2, 2, 24), " a text longer than ten ");
}

struct SearchCase {
  const char* name;
  std::vector<std::string> items;
  int32_t current;
  std::string keys;
  int32_t want_current, want_top;
};

// 25 entries, "target" the one at `at`.
std::vector<std::string> TargetAmong(int at) {
  // The other entries are "x" and a number, so the single key "t" can match only the entry in
  // question.
  std::vector<std::string> entries;
  for (int i = 1; i <= 25; ++i) {
    entries.push_back(i == at ? "target" : "x" + std::to_string(i));
  }
  return entries;
}

// Opens a list of the case's entries on the case's keys; where it ends.
void ExpectSearch(const SearchCase& c, bool prefix) {
  SCOPED_TRACE(c.name);
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  list.SearchPrefix = prefix;
  for (const auto& item : c.items) {
    list.AddItem(item, 0);
  }
  list.Current = c.current;
  // Puts a current entry beyond the tenth on the window's last row, for example 20 gives top 11.
  // The place is then valid, and a change of TopIndex comes from the search and not from Open's
  // correction.
  list.TopIndex = c.current > kRows ? c.current - kRows + 1 : 1;
  t.Type(c.keys + kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.Current, c.want_current);
  EXPECT_EQ(list.TopIndex, c.want_top);
  // An empty list has no entry row to carry the bar, so only Current and TopIndex are checked for
  // it.
  if (!c.items.empty()) {
    EXPECT_EQ(BarRow(t, list), kY1 + 1 + (list.Current - list.TopIndex));
  }
}

TEST(MenuList, IncrementalSearch) {
  const std::vector<std::string> abc = {"ABC", "XBZ", "Q"};
  std::vector<std::string> numbered;
  for (int i = 1; i <= 25; ++i) {
    numbered.push_back(Numbered(i));
  }
  const std::vector<std::string> with_target = TargetAmong(3);
  // A scan starts after the current entry, wraps round and leaves the current one out, except that
  // from the last entry it covers the whole list. Take ZZ, AB, A from entry 1: "a" moves to 2,
  // "ab" finds no other match and stays, and Backspace searches "a" again from 2 and lands on 3. A
  // match above the window becomes its first row, one below becomes its last, so entry 25 gives
  // top 16.
  const SearchCase cases[] = {
      {"starts after the current entry and matches anywhere", abc, 1, "b", 2, 1},
      {"wraps round to the start", abc, 2, "b", 1, 1},
      {"from the last entry the whole list is scanned", abc, 3, "q", 3, 1},
      {"the current entry is not scanned otherwise", abc, 1, "abc", 1, 1},
      {"no match moves nothing", abc, 2, "zz", 2, 1},
      {"letters are compared without case", {"apple", "Banana"}, 1, "BAN", 2, 1},
      {"Ctrl-A finds the next match", {"A1", "B", "A2", "A3"}, 1, "a" + kCtrlA, 4, 1},
      {"Ctrl-A wraps round", {"A1", "B", "A2", "A3"}, 1, "a" + kCtrlA + kCtrlA, 1, 1},
      {"Ctrl-A with nothing typed does not move", abc, 1, kCtrlA, 1, 1},
      {"Backspace searches again with the shorter text", {"ZZ", "AB", "A"}, 1, "ab" + kBackspace, 3, 1},
      {"Backspace over the last character does not move", abc, 1, "w" + kBackspace, 1, 1},
      {"typing extends the text", {"XA", "B", "AB"}, 1, "ab", 3, 1},
      {"Ctrl-Y starts a new text", {"XA", "B", "AB"}, 1, "a" + kCtrlY + "b", 2, 1},
      {"a cursor key starts a new text", {"XA", "B", "AB", "C"}, 1, "a" + kDown + "b", 2, 1},
      {"a match below the window scrolls it", numbered, 1, "25", 25, 16},
      {"a match above the window scrolls it up", with_target, 20, "t", 3, 3},
      {"an empty list finds nothing", {}, 1, "a", 1, 1},
  };
  for (const auto& c : cases) {
    ExpectSearch(c, false);
  }
}

TEST(MenuList, SearchByTheStartOfTheEntries) {
  // A sorted list of names: typing a name lands on the first entry it
  // starts, and stays there while the entry goes on matching.
  const std::vector<std::string> names = {"abs(longint)", "copy(string)", "copyfile",
                                          "filecopy",     "pos",          "str"};
  const std::vector<std::string> many = TargetAmong(2);
  // Here typing and Backspace scan from the first entry, not from the one after the current.
  // Typing "copyf" stays on entry 2 up to "copy" and moves to 3 with the "f"; Backspace then
  // returns to 2. Only Ctrl-A goes on from the current entry. "file" gives 4 and not 3, because
  // "copyfile" merely contains it.
  const SearchCase cases[] = {
      {"the first entry that starts with it", names, 1, "c", 2, 1},
      {"extending the text keeps a matching entry", names, 1, "copy", 2, 1},
      {"and moves to the next that starts with it", names, 1, "copyf", 3, 1},
      {"from any entry the search starts at the top", names, 5, "cop", 2, 1},
      {"text inside an entry does not match", names, 1, "file", 4, 1},
      {"Ctrl-A goes on to the next match", names, 1, "copy" + kCtrlA, 3, 1},
      {"Backspace looks again from the top", names, 6, "copyf" + kBackspace, 2, 1},
      {"no match moves nothing", names, 5, "z", 5, 1},
      {"a match above the window scrolls it up", many, 20, "t", 2, 2},
  };
  for (const auto& c : cases) {
    ExpectSearch(c, true);
  }
}

// The bottom line of the frame as it was before each key was read.
std::vector<std::string> WatchSearchLine(const std::string& keys, uint8_t style = 6) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  list.Box.FrameStyle = style;
  list.AddItem("entry", 0);
  std::vector<std::string> seen;
  // The callback runs before a key is read, so element n shows the line after n keys. The line is
  // read once more after Open, for what remains when the list is left. The 17 columns hold 15
  // characters and the two brackets.
  list.SetStatusProc([&](uint16_t, const std::string&) { seen.push_back(t.Text(kX1 + 2, kY2, 17)); });
  t.Type(keys + kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  seen.push_back(t.Text(kX1 + 2, kY2, 17));
  return seen;
}

TEST(MenuList, SearchTextShowsOnTheFrameWithItsLast15Characters) {
  const std::string edge(1, '\xDC');  // bottom edge of style 6
  auto edges = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s += edge;
    }
    return s;
  };
  // After the Backspace the text is "a" plus the 19 letters c to u, 20 characters, of which the
  // last 15 run from G to U. The element before the last is the line just before Enter was
  // handled.
  const auto seen = WatchSearchLine("ab" + kBackspace + "cdefghijklmnopqrstu");
  ASSERT_GE(seen.size(), 6u);
  EXPECT_EQ(seen[0], edges(17));
  EXPECT_EQ(seen[1], "[A]" + edges(14));
  EXPECT_EQ(seen[2], "[AB]" + edges(13));
  EXPECT_EQ(seen[3], "[A]" + edges(14));
  EXPECT_EQ(seen[seen.size() - 2], "[GHIJKLMNOPQRSTU]");
  // Leaving the list erases the display.
  EXPECT_EQ(seen.back(), edges(17));

  // A frame style with another bottom edge shows that the cells beside the search text are filled
  // with the edge of the style in use, not with a fixed character.
  const auto ascii = WatchSearchLine("x", 8);
  EXPECT_EQ(ascii[1], "[X]--------------");
}

TEST(MenuList, ExitKeysPlainAndExtended) {
  const struct {
    std::string exit_keys, exit_ext_keys, keys;
    uint8_t exit_key;
    int32_t current;
  } cases[] = {
      {"\r\x1b", "", kEsc, 27, 1},
      {"\r\x1b", "", kDown + kEnter, 13, 2},
      // A letter that ends the list is not searched for.
      {"\rc", "", "c", 'c', 1},
      // A code in the extended exit keys wins over its own meaning; the
      // result is the code alone, the same value as the plain key M.
      {"\r", "\x4D", kRight, 77, 1},
      {"\r", "\x50", kDown, 80, 1},
      {"\r", "\x3B", "\x1bOP", 59, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenAndKeys t;
    TMenuList list(t.screen, t.keyboard);
    Fill(list, 25);
    // Gives the search something to find: if "c" were searched for before the exit keys are
    // checked, Current would become 26 instead of staying 1.
    list.AddItem("c item", 0);
    list.ExitKeys = c.exit_keys;
    // The list looks here before it acts on a cursor key, the reverse of the input line, where the
    // line's own keys come first. Down as an exit key thus ends the list with Current still 1.
    list.ExitExtKeys = c.exit_ext_keys;
    t.Type(c.keys);
    list.Open(kX1, kY1, kX2, kY2);
    EXPECT_EQ(list.ExitKey, c.exit_key);
    EXPECT_EQ(list.Current, c.current);
  }
}

TEST(MenuList, StatusProcIsCalledBeforeEveryKey) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  for (const char* s : {"A", "B", "C"}) {
    list.AddItem(s, 0);
  }
  std::vector<std::pair<uint16_t, std::string>> calls;
  list.SetStatusProc([&](uint16_t n, const std::string& text) { calls.emplace_back(n, text); });
  t.Type(kDown + kDown + kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  // Comparing the whole vector also fixes the number of calls: three keys give three calls, and
  // none follows the Enter that ends the list.
  EXPECT_EQ(calls, (std::vector<std::pair<uint16_t, std::string>>{{1, "A"}, {2, "B"}, {3, "C"}}));
}

TEST(MenuList, EmptyList) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  // A place left over from a longer list. Open must bring it back to 1 even though there is no
  // entry 1, and the callback then gets number 1 with an empty text.
  list.Current = 7;
  std::vector<std::pair<uint16_t, std::string>> calls;
  list.SetStatusProc([&](uint16_t n, const std::string& text) { calls.emplace_back(n, text); });
  t.Type(kDown + kPgDn + kEnd + kTab + "a" + kEnter);
  list.AllowTag = true;
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.Current, 1);
  EXPECT_EQ(list.TopIndex, 1);
  EXPECT_EQ(list.TaggedCount, 0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), (std::pair<uint16_t, std::string>{1, ""}));
  for (int y = kY1 + 1; y < kY2; ++y) {
    EXPECT_EQ(t.Text(kX1 + 1, y, 29), std::string(29, ' ')) << y;
    EXPECT_EQ(t.screen.CellChar(kX2, y), 0xB0) << y;  // no thumb
  }
}

// A Tag of 0 is untagged, 1 is tagged and 2 is locked against the Tab key. TaggedCount counts only
// the 1s and already changes in AddItem, so it starts at 1 here.
TEST(MenuList, TaggingTogglesMarksAndCounts) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  list.AddItem("one", 0);
  list.AddItem("locked", 2);
  list.AddItem("three", 1);
  EXPECT_EQ(list.TaggedCount, 1);
  list.AllowTag = true;
  // Tag "one" (moves down), Tab on "locked" does nothing, Down, untag "three"
  // and tag it again on the last entry.
  t.Type(kTab + kTab + kDown + kTab + kTab + kEnter);
  // The count goes 1, 2, 2, 1, 2 as Tab tags "one", fails on "locked", untags "three" and tags it
  // again. A refused Tab does not move the cursor, which is why Down is needed to leave "locked".
  // On the last entry Tab has nowhere to move, so two in a row act on the same entry.
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.Item(1).Tag, 1);
  EXPECT_EQ(list.Item(2).Tag, 2);
  EXPECT_EQ(list.Item(3).Tag, 1);
  EXPECT_EQ(list.TaggedCount, 2);
  EXPECT_EQ(list.Current, 3);
  // The marks sit over the leading space, in the tag colour, the last one
  // shown at once.
  EXPECT_EQ(t.screen.CellChar(kX1 + 1, kY1 + 1), '*');
  EXPECT_EQ(t.Attr(kX1 + 1, kY1 + 1), 0x7F);
  EXPECT_EQ(t.screen.CellChar(kX1 + 1, kY1 + 2), ' ');
  EXPECT_EQ(t.Attr(kX1 + 1, kY1 + 2), 0x7F);
  EXPECT_EQ(t.screen.CellChar(kX1 + 1, kY1 + 3), '*');
}

// With AllowTag left off, Tab falls through to the exit keys and ends the list without moving the
// cursor or tagging anything.
TEST(MenuList, TagKeyIsAPlainKeyWhenTaggingIsOff) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  Fill(list, 3);
  list.ExitKeys = "\t";
  t.Type(kTab);
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.ExitKey, 9);
  EXPECT_EQ(list.Current, 1);
}

TEST(MenuList, ThumbIsRedrawnOnlyWhenItsRowChanges) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  Fill(list, 100);
  // Before each key the thumb's cell is marked; a redraw would overwrite it.
  std::vector<uint8_t> before_key;
  list.SetStatusProc([&](uint16_t, const std::string&) {
    // ThumbRow is 0 while no thumb is shown, and there is then no cell to read or mark. The cell
    // is read before it is overwritten, so each value tells what happened since the previous mark.
    if (list.ThumbRow > 0) {
      before_key.push_back(t.screen.CellChar(kX2, list.ThumbRow));
      t.screen.DrawText(kX2, list.ThumbRow, 0x07, "#");
    }
  });
  // Entries 1..9 keep the thumb on the first row (P = Current * 10 / 100 is
  // 0); entry 10 moves it to the second.
  std::string keys;
  for (int i = 0; i < 9; ++i) {
    keys += kDown;
  }
  t.Type(keys + kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  // Nine Downs and the Enter make ten reads. Element 0 is the thumb as Open drew it, elements 1 to
  // 8 still hold the mark for entries 2 to 9, and element 9 is the thumb on its new row for entry
  // 10.
  ASSERT_EQ(before_key.size(), 10u);
  EXPECT_EQ(before_key[0], 0xB2);
  for (int i = 1; i < 9; ++i) {
    EXPECT_EQ(before_key[static_cast<std::size_t>(i)], '#') << i;
  }
  EXPECT_EQ(before_key[9], 0xB2);
  EXPECT_EQ(list.ThumbRow, kY1 + 2);
  EXPECT_EQ(t.screen.CellChar(kX2, kY1 + 1), 0xB0);  // the track is back where the thumb was
}

// The row is Current * 10 / count in whole numbers, limited to 9, plus 1. Entry 13 of 25 gives 130
// / 25 = 5, so row 6, and entry 2 of 3 gives 20 / 3 = 6, so row 7. The last entry would give 10
// and needs the limit to stay on the track.
TEST(MenuList, ThumbPositions) {
  const struct {
    int count;
    int32_t current;
    int row;  // thumb row inside the list, 1-based
  } cases[] = {{100, 1, 1}, {100, 50, 6}, {100, 99, 10}, {100, 100, 10}, {25, 13, 6}, {3, 3, 10}, {3, 2, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.current);
    ScreenAndKeys t;
    TMenuList list(t.screen, t.keyboard);
    Fill(list, c.count);
    list.Current = c.current;
    // Starts the window at the current entry, which keeps the preset place valid for any count.
    // The thumb follows Current, not TopIndex.
    list.TopIndex = c.current;
    t.Type(kEnter);
    list.Open(kX1, kY1, kX2, kY2);
    EXPECT_EQ(list.ThumbRow, kY1 + c.row);
    EXPECT_EQ(t.screen.CellChar(kX2, kY1 + c.row), 0xB2);
  }
}

TEST(MenuList, ReopeningShowsTheThumbAgainOverTheNewTrack) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  Fill(list, 30);
  // Holds the keys of both runs: Down and Enter end the first Open, the second Enter ends the
  // other.
  t.Type(kDown + kEnter + kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  const int row = list.ThumbRow;
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.ThumbRow, row);
  // The second Open draws a new track over the old thumb. The thumb must be drawn again although
  // its row is the same, so the rule of redrawing only on a change cannot carry over from one Open
  // to the next.
  EXPECT_EQ(t.screen.CellChar(kX2, row), 0xB2);
}

TEST(MenuList, DrawOnlySetsUpWithoutDrawingEntriesOrReadingKeys) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  Fill(list, 5);
  list.DrawOnly = true;
  list.NoFrame = true;
  t.Type("x");
  list.Open(kX1, kY1, kX2, kY2);
  // The key is still waiting, which shows that Open returned without reading the keyboard.
  EXPECT_EQ(t.keyboard.NextKey(), 'x');
  EXPECT_EQ(list.Rows, kRows);
  EXPECT_EQ(t.screen.CellChar(kX1, kY1), ' ');  // no frame
  EXPECT_EQ(t.screen.CellChar(kX1 + 2, kY1 + 1), ' ');
  EXPECT_EQ(t.screen.CellChar(kX2, kY1 + 1), 0xB0);
  // Changed between Open and DrawAll to show that the colour is taken when the entries are drawn.
  // DrawAll also puts the thumb on the track that Open left bare.
  list.BarColor = 0x70;
  list.DrawAll();
  EXPECT_EQ(t.Text(kX1 + 1, kY1 + 1, 9), " Item 01 ");
  EXPECT_EQ(t.Attr(kX1 + 1, kY1 + 1), 0x70);
  EXPECT_EQ(t.screen.CellChar(kX2, kY1 + 1), 0xB2);
}

// AddItem returns false once the list is full and leaves Count at the limit. Clear also resets
// TaggedCount; otherwise the tagged entry added afterwards would not bring it to exactly 1.
TEST(MenuList, EntriesBeyondTenThousandAreRefused) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  int added = 0;
  for (int i = 1; i <= 20000; ++i) {
    added += list.AddItem("file" + std::to_string(i), 0) ? 1 : 0;
  }
  EXPECT_EQ(added, TMenuList::kMaxListItems);
  EXPECT_EQ(list.Count, TMenuList::kMaxListItems);
  t.Type(kEnd + kEnter);
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.Current, TMenuList::kMaxListItems);
  EXPECT_EQ(list.TopIndex, TMenuList::kMaxListItems - kRows + 1);
  list.Clear();
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.TaggedCount, 0);
  EXPECT_TRUE(list.AddItem("again", 1));
  EXPECT_EQ(list.TaggedCount, 1);
}

TEST(MenuList, ListsPartlyOffASmallScreenAreClipped) {
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {{30, 8, 60, 20}, {-5, -5, 10, 6}, {5, 5, 6, 6}, {5, 5, 3, 2}, {50, 50, 70, 70}};
  // On a screen of 40 by 12 the boxes stick out at the right and bottom or at the left and top,
  // have no inner cells, have their corners swapped, or lie wholly outside. The keys must work the
  // same in all of them; Home comes last, so Current ends at 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    ScreenAndKeys t(40, 12);
    t.FillPattern();
    const auto before = t.Image();
    TMenuList list(t.screen, t.keyboard);
    Fill(list, 40);
    std::string keys = kDown;
    // The std::string around the literal is needed because a braced list in a range-for must have
    // elements of one type.
    for (const std::string& more : {kPgDn, std::string("item 3"), kEnd, kUp, kHome, kEnter}) {
      keys += more;
    }
    t.Type(keys);
    list.Open(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(list.ExitKey, 13);
    EXPECT_EQ(list.Current, 1);
    list.Box.Close();
    // Closing the box puts back what it covered, so a difference left in the image is a write that
    // landed outside the saved area.
    EXPECT_EQ(t.Image(), before);
  }
}

TEST(MenuList, EndOfInputEndsTheListAsEsc) {
  ScreenAndKeys t;
  TMenuList list(t.screen, t.keyboard);
  Fill(list, 5);
  int hook_calls = 0;
  t.keyboard.OnInputEnded = [&] { ++hook_calls; };
  // No Enter follows, so the list runs out of keys while a search text is on display. It must then
  // end by itself with 27, as the input line does, after calling the hook.
  t.Type(kDown + "it");
  list.Open(kX1, kY1, kX2, kY2);
  EXPECT_EQ(list.ExitKey, 27);
  EXPECT_GE(hook_calls, 1);
  // The search display is erased on the way out.
  EXPECT_EQ(t.screen.CellChar(kX1 + 2, kY2), 0xDC);
}

}  // namespace
}  // namespace qide
