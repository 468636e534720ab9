// The Content-Length framing: whole and split messages, and every way a
// stream can be wrong.

#include "compiler/qpls/framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qide::qpls {
namespace {

// What came out of a reader over a whole stream: the message bodies in order, and one text for
// each complaint about the framing.
struct Drained {
  std::vector<std::string> bodies;
  std::vector<std::string> problems;
};

// Feeds `stream` in pieces of `step` bytes and takes every body out.
Drained Drain(MessageReader& reader, std::string_view stream, size_t step) {
  // `step` must be above 0 or the loop would not advance. The last piece may be shorter: 23 bytes
  // in steps of 3 make seven full pieces and one of 2.
  Drained drained;
  for (size_t at = 0; at < stream.size(); at += step) {
    reader.Feed(stream.substr(at, step));
    // One piece can complete several messages, so the reader is emptied before the next piece is
    // fed.
    while (std::optional<std::string> body = reader.Next(drained.problems)) {
      drained.bodies.push_back(*body);
    }
  }
  return drained;
}

// `problems` is only a count; the wording of the complaints is not compared here.
struct FramingCase {
  const char* name;
  std::string stream;
  std::vector<std::string> bodies;
  size_t problems;
};

TEST(FramingTest, StreamsGiveTheirBodies) {
  // After a header block without a usable length the reader cannot know where a body ends, so it
  // goes on looking for the next header. In the row with only X-Content-Length, the "{}" is
  // therefore passed over as a stray line and "[]" is the first body. A stray line costs no
  // problem of its own while its block still has a valid length.
  const FramingCase cases[] = {
      {"one message", "Content-Length: 2\r\n\r\n{}", {"{}"}, 0},
      {"two in a row", "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]", {"{}", "[1]"}, 0},
      {"other headers",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}",
       {"{}"},
       0},
      {"name in any case, blanks around the number", "content-LENGTH:   2 \r\n\r\n{}", {"{}"}, 0},
      {"bare line feeds", "Content-Length: 2\n\n{}", {"{}"}, 0},
      {"blank lines between messages", "\r\n\r\nContent-Length: 2\r\n\r\n{}\r\n", {"{}"}, 0},
      {"empty body", "Content-Length: 0\r\n\r\n", {""}, 0},
      {"body holds header-like bytes",
       FrameMessage("Content-Length: 5\r\n\r\n"),
       {"Content-Length: 5\r\n\r\n"},
       0},
      {"no length: skipped, the next one found",
       "Content-Type: x\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {"{}"},
       1},
      {"a length that is no number", "Content-Length: 2x\r\n\r\nContent-Length: 2\r\n\r\n{}", {"{}"}, 1},
      {"a negative length", "Content-Length: -2\r\n\r\nContent-Length: 2\r\n\r\n{}", {"{}"}, 1},
      {"a length of too many digits",
       "Content-Length: 99999999999999999999999\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {"{}"},
       1},
      {"garbage on a line before the header", "xx{}\r\nContent-Length: 2\r\n\r\n{}", {"{}"}, 0},
      // Only a header named Content-Length gives the length.
      {"another header that ends in the name, after",
       "Content-Length: 2\r\nX-Content-Length: 3\r\n\r\n{}Content-Length: 2\r\n\r\n[]",
       {"{}", "[]"},
       0},
      {"another header that ends in the name, before",
       "X-Content-Length: 3\r\nContent-Length: 2\r\n\r\n{}",
       {"{}"},
       0},
      {"only another header that ends in the name",
       "X-Content-Length: 3\r\n\r\n{}\r\nContent-Length: 2\r\n\r\n[]",
       {"[]"},
       1},
      {"a longer name that starts with it", "Content-Lengthy: 3\r\nContent-Length: 2\r\n\r\n{}", {"{}"}, 0},
  };
  for (const FramingCase& c : cases) {
    // Single bytes split each line end and number, and steps of three cut at uneven places. The
    // result must match that of the stream fed whole.
    for (const size_t step : {c.stream.size(), size_t{1}, size_t{3}}) {
      // A reader keeps unfinished bytes between calls, so each run needs a new one.
      MessageReader reader;
      const Drained drained = Drain(reader, c.stream, step);
      EXPECT_EQ(drained.bodies, c.bodies) << c.name << " in pieces of " << step;
      EXPECT_EQ(drained.problems.size(), c.problems) << c.name << " in pieces of " << step;
    }
  }
}

TEST(FramingTest, ABodyOverTheLimitIsDroppedAsItComes) {
  constexpr size_t kLimit = 100;
  MessageReader reader(kLimit);
  // One byte over the limit, fed in pieces of 7, so the body has to be skipped across many calls.
  // The "{}" behind it shows that skipping stops at exactly the right byte.
  const std::string big(kLimit + 1, 'x');
  const Drained drained = Drain(
      reader, "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big + FrameMessage("{}"), 7);
  EXPECT_EQ(drained.bodies, std::vector<std::string>{"{}"});
  ASSERT_EQ(drained.problems.size(), 1u);
  EXPECT_NE(drained.problems[0].find("101 bytes"), std::string::npos) << drained.problems[0];
  EXPECT_FALSE(reader.Pending());
}

TEST(FramingTest, AHugeLengthWithoutItsBytesHoldsNothing) {
  MessageReader reader;
  std::vector<std::string> problems;
  // Only 7 bytes of the announced body arrive. The problem is reported as soon as the header is
  // read, without waiting for the rest.
  reader.Feed("Content-Length: 999999999999\r\n\r\n{\"a\":1}");
  EXPECT_FALSE(reader.Next(problems));
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_TRUE(reader.Pending()) << "still skipping the announced bytes";
}

TEST(FramingTest, HeaderBytesWithoutAnEndAreDropped) {
  MessageReader reader;
  // No line end occurs within three times the header limit, so the bytes must be dropped before
  // any header is complete.
  const std::string endless(3 * kMaxHeaderBytes, 'h');
  const Drained drained = Drain(reader, endless + "\r\nContent-Length: 2\r\n\r\n{}", 4096);
  EXPECT_EQ(drained.bodies, std::vector<std::string>{"{}"});
  // Only a lower bound, as the number of complaints may depend on how often the limit is reached.
  EXPECT_GE(drained.problems.size(), 1u);
}

TEST(FramingTest, AnIncompleteMessageIsPending) {
  MessageReader reader;
  std::vector<std::string> problems;
  // The body is announced with 10 bytes: 4 arrive here and the other 6 with the second Feed.
  reader.Feed("Content-Length: 10\r\n\r\n{\"a\"");
  EXPECT_FALSE(reader.Next(problems));
  EXPECT_TRUE(reader.Pending());
  reader.Feed(":1234}");
  EXPECT_EQ(reader.Next(problems), "{\"a\":1234}");
  EXPECT_FALSE(reader.Pending());
  EXPECT_TRUE(problems.empty());
}

TEST(FramingTest, FrameMessageCountsBytes) {
  // The accented letter takes two bytes, so the length is 10 although the text has 9 characters.
  EXPECT_EQ(FrameMessage("{\"s\":\"\xC3\xA9\"}"), "Content-Length: 10\r\n\r\n{\"s\":\"\xC3\xA9\"}");
}

}  // namespace
}  // namespace qide::qpls
