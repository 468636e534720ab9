// The text-change layer on its own: ranges replaced by texts, the limits
// refused whole, and every edit taken back and made again exactly.
#include "app/editor/text_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/undo.h"

namespace qide {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// TTextPos and not in the unnamed one below. A failed comparison then prints a place as 2:4.
inline void PrintTo(const TTextPos& place, std::ostream* os) {
  *os << place.Line << ":" << place.Pos;
}

namespace {

using Lines = std::vector<std::string>;

TEST(TextChange, RangesReplacedAndTakenBack) {
  // Lines and positions count from 1, and a line's end is one past its last character: 6 for
  // "begin", 10 for "  x := 1;".
  const Lines start = {"begin", "  x := 1;", "end."};
  // A range includes its start and excludes its end. In "over three lines by two", {1, 3} to {3,
  // 2} leaves "be" in front and "nd." behind, and "X\nY" between them gives "beX" and "Ynd.", with
  // the end behind the Y at {2, 2}.
  const struct {
    const char* name;
    TTextRange range;
    const char* text;
    Lines expect;
    TTextPos end;  // where the text put in ends
  } cases[] = {
      {"insert in a line", {{2, 3}, {2, 3}}, "y", {"begin", "  yx := 1;", "end."}, {2, 4}},
      {"insert at the end of a line", {{1, 6}, {1, 6}}, " ok", {"begin ok", "  x := 1;", "end."}, {1, 9}},
      {"delete in a line", {{2, 1}, {2, 3}}, "", {"begin", "x := 1;", "end."}, {2, 1}},
      {"a line break splits a line", {{2, 5}, {2, 5}}, "\n", {"begin", "  x ", ":= 1;", "end."}, {3, 1}},
      {"lines put in above a line",
       {{2, 1}, {2, 1}},
       "a\nb\n",
       {"begin", "a", "b", "  x := 1;", "end."},
       {4, 1}},
      {"a line break removed joins two lines", {{1, 6}, {2, 1}}, "", {"begin  x := 1;", "end."}, {1, 6}},
      {"a whole line removed", {{2, 1}, {3, 1}}, "", {"begin", "end."}, {2, 1}},
      {"over three lines by two", {{1, 3}, {3, 2}}, "X\nY", {"beX", "Ynd."}, {2, 2}},
      {"everything by nothing", {{1, 1}, {3, 5}}, "", {""}, {1, 1}},
      {"a range given end first", {{2, 5}, {2, 3}}, "", {"begin", "  := 1;", "end."}, {2, 3}},
      {"a place past the end of a line is its end",
       {{1, 40}, {1, 40}},
       "!",
       {"begin!", "  x := 1;", "end."},
       {1, 7}},
      {"a line past the last is the last", {{9, 1}, {9, 1}}, "x", {"begin", "  x := 1;", "xend."}, {3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines = start;
    TTextEdit edit;
    ASSERT_EQ(ReplaceRange(lines, c.range, c.text, &edit), ChangeResult::kChanged);
    EXPECT_EQ(lines, c.expect);
    // The end is counted from edit.Start and not from c.range, because the edit holds the range
    // put in order and cut to the text: {1, 40} has become {1, 6}, and "!" from there ends at {1,
    // 7}.
    EXPECT_EQ(EndOfText(edit.Start, edit.Inserted), c.end);
    EXPECT_EQ(TextOfRange(lines, {edit.Start, c.end}), c.text);
    UndoEdit(edit, lines);
    EXPECT_EQ(lines, start);
    RedoEdit(edit, lines);
    EXPECT_EQ(lines, c.expect);
  }
}

TEST(TextChange, TextOfARange) {
  const Lines lines = {"one", "two", "three"};
  EXPECT_EQ(TextOfRange(lines, {{1, 2}, {1, 4}}), "ne");
  EXPECT_EQ(TextOfRange(lines, {{1, 4}, {2, 1}}), "\n");
  EXPECT_EQ(TextOfRange(lines, {{1, 1}, {3, 6}}), "one\ntwo\nthree");
  EXPECT_EQ(TextOfRange(lines, {{2, 2}, {2, 2}}), "");
}

TEST(TextChange, TheLimitsAreRefusedWholeAndNothingChanges) {
  // 254 characters is the longest line, and 10000 lines the largest text, that the cases below
  // accept.
  const std::string full(254, 'a');
  const Lines many(10000, "x");
  const struct {
    const char* name;
    Lines lines;
    TTextRange range;
    std::string text;
    ChangeResult result;
  } cases[] = {
      {"a character on a full line", {full}, {{1, 1}, {1, 1}}, "b", ChangeResult::kLineTooLong},
      {"two characters where one fits", {full.substr(1)}, {{1, 1}, {1, 1}}, "bc", ChangeResult::kLineTooLong},
      {"one character where one fits", {full.substr(1)}, {{1, 1}, {1, 1}}, "b", ChangeResult::kChanged},
      {"a join that would pass the limit",
       {full.substr(100), std::string(101, 'b')},
       {{1, 155}, {2, 1}},
       "",
       ChangeResult::kLineTooLong},
      {"a long line in the middle of a text put in",
       {"a", "b"},
       {{1, 2}, {1, 2}},
       "\n" + std::string(255, 'c') + "\n",
       ChangeResult::kLineTooLong},
      {"the last piece with the rest of its line",
       {"ab"},
       {{1, 2}, {1, 2}},
       "\n" + full,
       ChangeResult::kLineTooLong},
      {"a line break in a full text", many, {{5, 1}, {5, 1}}, "\n", ChangeResult::kTooManyLines},
      {"a replacement that keeps the count", many, {{5, 1}, {6, 1}}, "y\n", ChangeResult::kChanged},
      {"the same text again", {"same"}, {{1, 1}, {1, 5}}, "same", ChangeResult::kUnchanged},
      {"nothing put in place of nothing", {"x"}, {{1, 2}, {1, 2}}, "", ChangeResult::kUnchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines = c.lines;
    TUndoHistory history;
    // No step has been begun here, so a change has to become a step of its own.
    EXPECT_EQ(ChangeText(lines, history, c.range, c.text), c.result);
    if (c.result == ChangeResult::kChanged) {
      EXPECT_NE(lines, c.lines);
      EXPECT_EQ(history.StepCount(), 1u);
      continue;
    }
    // A refusal and a change that alters nothing must both leave no step and no new revision; a
    // new history starts at revision 0.
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(history.StepCount(), 0u);
    EXPECT_EQ(history.Revision(), 0u);
  }
}

}  // namespace
}  // namespace qide
