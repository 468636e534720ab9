// The reader's part of the error model and the status reports: messages,
// only the first error counting, the line and column of a position, the
// progress reports and their throttle, and the nesting limit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/source_reader.h"
#include "compiler_fixture.h"

namespace qide::testing {
namespace {

using StatusTest = ReaderTest;

// ---- errors

TEST_F(StatusTest, ErrorMessagesWithTheirTexts) {
  struct Case {
    int n;
    const char* text;
    const char* message;
  };
  // Codes 2, 5 and 8 work the given text into the message. The last three rows pass a text too but
  // expect an empty string, so a number without a message does not fall back to its text.
  const Case cases[] = {
      {1, "", "Unexpected end of file"},
      {2, "x.qps", "File not found: x.qps"},
      {3, "", "Too many include files: Max 10"},
      {5, "begin", "Expected: begin"},
      {8, "abc", "Identifier too long: abc (Max 30)"},
      {10, "", "Too many variables: Max 2500"},
      {12, "", "Too many vars in statement: Max 20"},
      {14, "", "Syntax error "},
      {16, "", "String too long: Max 255 characters"},
      {17, "", "Too many parameters: Max 12"},
      {22, "", "Too many dimensions in array: Max 3"},
      {30, "", "Too many vars in one case statement: Max 20"},
      {31, "", "Too many fields in record: Max 40"},
      {32, "", "Structure too large: Max 65535 bytes"},
      {33, "", "Too many const vars: Max 100"},
      {24, "x", ""},
      {26, "x", ""},
      {99, "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SourceReader::ErrorMessage(c.n, c.text), c.message) << c.n;
  }
}

TEST_F(StatusTest, OnlyTheFirstErrorCounts) {
  Open("ab\ncd");
  reader->ReadChar();
  reader->ReportError(13);
  // This is a copy, not a reference, so the comparison below still sees the first error's place if
  // a later call changes Status.
  const CompileStatus first = reader->Status;
  reader->ReadChar();
  reader->ReadChar();
  reader->ReportError(6, "other");
  EXPECT_EQ(reader->Status.ErrorCode, 13);
  EXPECT_EQ(reader->Status.ErrorText, "Type mismatch");
  EXPECT_EQ(reader->Status.ErrorLine, first.ErrorLine);
  EXPECT_EQ(reader->Status.ErrorColumn, first.ErrorColumn);
  EXPECT_EQ(reader->Ch, 0);  // reading stops once an error is recorded
}

TEST_F(StatusTest, ErrorPositionRules) {
  struct Case {
    const char* name;
    const char* source;
    int consumed;  // characters read before the error
    int line;
    int column;
  };
  // The place is that of the next character to read. After two characters of "abc" it is column 3,
  // but after both characters of "ab" nothing follows, and the column stays on the last one, 2
  // instead of 3.
  const Case cases[] = {
      {"first character", "abc", 0, 1, 1},
      {"third character", "abc", 2, 1, 3},
      {"on a line feed: after its line", "ab\ncd", 2, 1, 3},
      {"start of the next line", "ab\ncd", 3, 2, 1},
      {"line feed of an empty line", "ab\n\ncd", 3, 2, 1},
      {"tabs and carriage returns take no column", "\ta\r\n\tb", 5, 2, 1},
      {"past the end of the file", "ab", 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first recorded error sticks and stops reading, so a reader shared between rows would
    // keep the first row's place.
    SourceReader e(nullptr);
    ASSERT_FALSE(e.OpenSource(dir.Write("pos.qps", c.source)));
    for (int i = 0; i < c.consumed; ++i) {
      e.ReadChar();
    }
    e.ReportError(7);
    EXPECT_EQ(e.Status.ErrorLine, c.line);
    EXPECT_EQ(e.Status.ErrorColumn, c.column);
  }
}

// ---- status reports

// The progress percentages reported while Position takes the given values,
// worked out from the throttle rule one character at a time.
std::vector<int> ExpectedPercents(const std::vector<int>& positions, int size) {
  std::vector<int> percents;
  int last = 0;
  for (int position : positions) {
    // The division drops the fraction and size must not be 0. For size 7 the positions 2 to 8 give
    // 28, 42, 57, 71, 85, 100 and 114. From 100 on the step no longer matters: size 1 reports 200
    // twice.
    const int percent = position * 100 / size;
    if (percent >= 100 || percent >= last + 10) {
      percents.push_back(percent);
      last = percent;
    }
  }
  return percents;
}

TEST_F(StatusTest, ProgressIsThrottledToTenPercentSteps) {
  for (int size : {1, 7, 37, 999, 1000, 12345}) {
    SCOPED_TRACE(size);
    std::vector<CompileStatus> got;
    // The callback gets a reference, so the status is copied to keep it as it was at that moment.
    // The vector is declared before the reader and thus outlives the callback that refers to it.
    SourceReader e([&got](CompileStatus& s) { got.push_back(s); });
    ASSERT_FALSE(e.OpenSource(dir.Write("p.qps", std::string(static_cast<size_t>(size), 'x'))));
    for (int i = 0; i < size; ++i) {
      e.ReadChar();
    }
    std::vector<int> percents;
    for (const CompileStatus& s : got) {
      if (s.Mode == kStatusProgress) {
        percents.push_back(s.Percent);
      }
    }
    // Opening reads one character to look for "library", then steps back.
    std::vector<int> positions{2};
    for (int p = 2; p <= size + 1; ++p) {
      positions.push_back(p);
    }
    EXPECT_EQ(percents, ExpectedPercents(positions, size));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().Mode, kStatusMainOpened);
    // The last read ends at size + 1, which is at least 100 percent and so passes the throttle
    // whatever was reported before.
    EXPECT_EQ(got.back().Position, size + 1);
    EXPECT_EQ(got.back().FileSize, size);
  }
}

TEST_F(StatusTest, ThousandByteFileReportsAboutEveryHundredBytes) {
  Open(std::string(1000, 'x'));
  for (int i = 0; i < 1000; ++i) {
    reader->ReadChar();
  }
  // Closing sends one more progress report, the final 1000 in the list below, after the 1001 left
  // by reading the last character.
  reader->CloseSource();
  std::vector<int> positions;
  for (const CompileStatus& s : reports) {
    if (s.Mode == kStatusProgress) {
      positions.push_back(s.Position);
    }
  }
  EXPECT_EQ(positions, (std::vector<int>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1001, 1000}));
}

// ---- nesting limit

TEST_F(StatusTest, NestingLimit) {
  for (int i = 0; i < kMaxNesting; ++i) {
    ASSERT_TRUE(reader->EnterNesting());
  }
  EXPECT_FALSE(reader->EnterNesting());
  EXPECT_EQ(ErrorText(), "Syntax error Nesting too deep: Max 256");
  // One leave for each enter, the refused one included, brings the depth back to 0.
  for (int i = 0; i <= kMaxNesting; ++i) {
    reader->LeaveNesting();
  }
  EXPECT_EQ(reader->NestDepth, 0);
}

}  // namespace
}  // namespace qide::testing
