/*
 * Checks the editor's text search and its replace walk on plain vectors of lines, with no window
 * or screen. FindInLine works with zero-based byte offsets in one line; FindForward adds one-based
 * line and column positions and the wrap past the last line. The replace tests go through RunWalk,
 * which takes a TReplaceScan from match to match until none is left and hands the edited lines and
 * counters back in a Walk.
 */
#include "app/editor/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qide {
namespace {

using Lines = std::vector<std::string>;
constexpr size_t kNotFound = std::string_view::npos;

TEST(FindInLine, CaseOfAsciiLettersOnly) {
  const std::string long_line = std::string(250, ' ') + "Ends";  // 254 bytes
  const struct {
    const char* name;
    std::string line, text;
    size_t from, found;
  } cases[] = {
      {"same case", "begin end", "end", 0, 6},
      {"other case", "BEGIN End", "end", 0, 6},
      {"mixed in the text", "writeln(x)", "WriteLn", 0, 0},
      {"from a later place", "end; end", "end", 1, 5},
      {"from the match itself", "end; end", "end", 5, 5},
      {"from beyond the end", "end", "end", 4, kNotFound},
      {"not there", "begin", "end", 0, kNotFound},
      {"longer than the line", "en", "end", 0, kNotFound},
      {"an empty text is never found", "end", "", 0, kNotFound},
      {"digits and signs are themselves", "a:=1", ":=1", 0, 1},
      {"bytes above 127 are not folded", "\x84rger", "\x8erger", 0, kNotFound},
      {"bytes above 127 match themselves", "x\x84y", "\x84Y", 0, 1},
      {"at the very end of a full line", long_line, "ENDS", 0, 250},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindInLine(c.line, c.text, c.from), c.found) << c.name;
  }
}

TEST(FindForward, FromTheCursorRoundTheEnd) {
  const Lines doc = {"x := 1;", "y := x;", "", "writeln(X)"};
  const struct {
    const char* name;
    std::string text;
    TTextPos from;
    std::optional<TTextPos> found;
  } cases[] = {
      {"at the cursor", "x", {1, 1}, TTextPos{1, 1}},
      {"after the cursor on its line", "x", {2, 2}, TTextPos{2, 6}},
      {"on a later line", ":=", {1, 4}, TTextPos{2, 3}},
      {"any case", "WRITELN", {1, 1}, TTextPos{4, 1}},
      {"past the end wraps to the first line", "x :=", {2, 1}, TTextPos{1, 1}},
      {"the cursor's own line, before it, comes last", "y", {2, 2}, TTextPos{2, 1}},
      {"from after the end of a line", "x", {4, 11}, TTextPos{1, 1}},
      {"from an empty line", "w", {3, 1}, TTextPos{4, 1}},
      {"not found anywhere", "begin", {2, 3}, std::nullopt},
      {"an empty text", "", {1, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindForward(doc, c.text, c.from), c.found) << c.name;
  }
}

TEST(FindForward, OneLineAndLongLines) {
  const std::string full = std::string(200, '.') + "needle" + std::string(48, '.');  // 254 bytes
  EXPECT_EQ(FindForward({full}, "NEEDLE", {1, 1}), (TTextPos{1, 201}));
  EXPECT_EQ(FindForward({full}, "needle", {1, 202}), (TTextPos{1, 201}));  // wrapped round its own line
  EXPECT_EQ(FindForward({"ab ab"}, "ab", {1, 2}), (TTextPos{1, 4}));
  EXPECT_EQ(FindForward({"ab"}, "ab", {1, 2}), (TTextPos{1, 1}));
}

// Runs a replace walk; `answer` decides each match (true: replace). Every
// match visited is listed.
struct Walk {
  std::vector<TTextPos> visited;
  Lines lines;
  int replaced = 0;
  int too_long = 0;
};
// The lines come in by value and are edited during the walk. Each match gets either ReplaceMatch
// or SkipMatch before Next is called again. The answer receives the count of matches so far,
// starting at 1, because a match is recorded before it is asked about.
template <typename Answer>
Walk RunWalk(Lines lines, std::string text, std::string with, TTextPos start, Answer answer,
             size_t max_length = 254) {
  Walk walk;
  TReplaceScan scan(std::move(text), std::move(with), start, max_length);
  while (const auto match = scan.Next(lines)) {
    walk.visited.push_back(*match);
    if (walk.visited.size() > 1000) {
      break;  // a walk that never ends fails below
    }
    if (answer(walk.visited.size())) {
      scan.ReplaceMatch(lines);
    } else {
      scan.SkipMatch();
    }
  }
  walk.lines = std::move(lines);
  walk.replaced = scan.Replaced;
  walk.too_long = scan.TooLong;
  return walk;
}
bool All(size_t) {
  return true;
}

TEST(ReplaceScan, OnceRoundFromTheStart) {
  const Walk walk = RunWalk({"a b a", "b", "A"}, "a", "x", {1, 2}, All);
  EXPECT_EQ(walk.visited, (std::vector<TTextPos>{{1, 5}, {3, 1}, {1, 1}}));
  EXPECT_EQ(walk.lines, (Lines{"x b x", "b", "x"}));
  EXPECT_EQ(walk.replaced, 3);
  EXPECT_EQ(walk.too_long, 0);
}

// The scan must go on behind the inserted text: aa becomes aaa, the next match is at column 3, and
// the result is aaaa. Going on inside the insertion would replace the same place again.
TEST(ReplaceScan, AReplacementHoldingTheTextReplacesEachMatchOnce) {
  const Walk walk = RunWalk({"aa", "a"}, "a", "aa", {1, 1}, All);
  EXPECT_EQ(walk.lines, (Lines{"aaaa", "aa"}));
  EXPECT_EQ(walk.replaced, 3);
}

TEST(ReplaceScan, SkippedMatchesStayAndTheWalkGoesOn) {
  // No, yes, no: only the second is replaced; a skip moves one byte on, so
  // an overlapping match is offered next.
  const Walk walk = RunWalk({"aaa", "aa"}, "aa", "b", {1, 1}, [](size_t n) { return n == 2; });
  EXPECT_EQ(walk.visited, (std::vector<TTextPos>{{1, 1}, {1, 2}, {2, 1}}));
  EXPECT_EQ(walk.lines, (Lines{"ab", "aa"}));
  EXPECT_EQ(walk.replaced, 1);
}

TEST(ReplaceScan, LinesThatWouldGrowTooLongAreLeftAndCounted) {
  const std::string near_full = std::string(250, '.') + "ab";  // 252 bytes
  const Walk walk = RunWalk({near_full, "ab", "ab ab"}, "AB", "abcde", {1, 1}, All);
  EXPECT_EQ(walk.lines, (Lines{near_full, "abcde", "abcde abcde"}));
  EXPECT_EQ(walk.replaced, 3);
  EXPECT_EQ(walk.too_long, 1);
  // Exactly at the limit is allowed.
  const Walk fits = RunWalk({near_full}, "ab", "abcd", {1, 1}, All, 254);
  EXPECT_EQ(fits.replaced, 1);
  EXPECT_EQ(fits.lines[0].size(), 254u);
}

TEST(ReplaceScan, TheStartLineIsFinishedAfterTheWrap) {
  // Starting in the middle of line 1: its end first, then the other lines,
  // then its beginning, where a shorter or longer replacement moves the end
  // of the walk with it.
  const Walk shorter = RunWalk({"xx y xx", "xx"}, "xx", "z", {1, 4}, All);
  EXPECT_EQ(shorter.visited, (std::vector<TTextPos>{{1, 6}, {2, 1}, {1, 1}}));
  EXPECT_EQ(shorter.lines, (Lines{"z y z", "z"}));
  // The matches lie at column 5 and, once the line has grown by two, at column 9; then the wrap
  // reaches column 1.
  const Walk longer = RunWalk({"x y x x"}, "x", "xyz", {1, 3}, All);
  EXPECT_EQ(longer.lines, (Lines{"xyz y xyz xyz"}));
  EXPECT_EQ(longer.replaced, 3);
}

// From column 3 only cdef is left, so abcd is found after the wrap. It covers columns 1 to 4 and
// with them the start, and removing it finishes the walk.
TEST(ReplaceScan, AMatchReachingOverTheStartEndsTheWalk) {
  const Walk walk = RunWalk({"abcdef"}, "abcd", "", {1, 3}, All);
  EXPECT_EQ(walk.visited, (std::vector<TTextPos>{{1, 1}}));
  EXPECT_EQ(walk.lines, (Lines{"ef"}));
}

TEST(ReplaceScan, NothingToFind) {
  EXPECT_TRUE(RunWalk({"abc"}, "x", "y", {1, 1}, All).visited.empty());
  EXPECT_TRUE(RunWalk({"abc"}, "", "y", {1, 1}, All).visited.empty());
  EXPECT_TRUE(RunWalk({""}, "a", "y", {1, 1}, All).visited.empty());
}

}  // namespace
}  // namespace qide
