// Reading names out of a line: the word help explains, the word completion
// extends, and the calls whose argument lists hold the cursor.
#include "app/language/source_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qide {
namespace {

std::string Shown(std::string_view line, const std::optional<TWordSpan>& span) {
  return span ? std::string(span->In(line)) : std::string("(none)");
}

TEST(SourceWords, TheWordAtOrJustBeforeTheCursor) {
  const struct {
    std::string line;
    int pos;
    std::string word;
  } cases[] = {
      {"  x := copy(s, 1, 2);", 8, "copy"},    // on its first letter
      {"  x := copy(s, 1, 2);", 10, "copy"},   // inside it
      {"  x := copy(s, 1, 2);", 12, "copy"},   // on the "(" just after it
      {"  x := copy(s, 1, 2);", 7, "(none)"},  // a blank after ":=" and a blank before
      {"writeln", 8, "writeln"},               // just past the end of the line
      {"a_b2 c", 3, "a_b2"},                   // "_" and digits belong to it
      {"", 1, "(none)"},
      {"x := 12;", 6, "12"},  // a number is a word too; help says nothing is known of it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " at " + std::to_string(c.pos));
    EXPECT_EQ(Shown(c.line, WordAt(c.line, c.pos)), c.word);
  }
}

TEST(SourceWords, TheNameBeingTyped) {
  const struct {
    std::string line;
    int pos;
    std::string name;
  } cases[] = {
      {"  wri", 6, "wri"}, {"  writeln", 5, "wr"},  // only what stands before the cursor
      {"x := ", 6, ""},    {"p.na", 5, "na"},      {"x := 12", 8, "(none)"}, {"x := a1", 8, "a1"},
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " at " + std::to_string(c.pos));
    EXPECT_EQ(Shown(c.line, NameBefore(c.line, c.pos)), c.name);
  }
}

TEST(SourceWords, TheCallsAroundTheCursor) {
  const struct {
    std::string line;
    int pos;
    std::vector<std::string> calls;  // innermost first
  } cases[] = {
      {"x := copy(s, 1, 2);", 11, {"copy"}},
      {"x := copy(s, 1, 2);", 10, {}},  // on the "(": not yet inside
      {"x := copy(s, 1, 2);", 19, {}},  // after the ")"
      {"writeln(copy(s, 1", 18, {"copy", "writeln"}},
      {"writeln(upper(s), ", 19, {"writeln"}},  // upper is closed again
      {"writeln((a + b", 15, {"writeln"}},      // a bracket of an expression has no name
      {"writeln('a(b', ", 16, {"writeln"}},     // a "(" in a string is text
      {"writeln(\"x)\", ", 15, {"writeln"}},    // in either syntax's quotes
      {"writeln('abc", 12, {"writeln"}},        // a string still open is an argument being typed
      {"// copy(", 9, {}},                      // a comment
      {"x (* copy( *) := y(", 20, {"y"}},
      {"x := f (* a( *", 15, {}},  // the cursor stands in a comment
      {"gotoxy (1, ", 12, {"gotoxy"}},
      {"x := 3(", 8, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " at " + std::to_string(c.pos));
    std::vector<std::string> calls;
    for (const TWordSpan& s : CallsAround(c.line, c.pos)) {
      calls.emplace_back(s.In(c.line));
    }
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
}  // namespace qide
