// Reading a message body: what is refused before a tree is built, and the
// long document texts decoded apart from the rest, to the same strings.

#include "compiler/qpls/message.h"

#include <gtest/gtest.h>

#include <string>

namespace qide::qpls {
namespace {

// Feeds whole message bodies to ParseMessage and checks both outcomes: a parsed tree, or no value
// and a reason in problem. Bodies on either side of the limits show where refusal starts. Long
// texts placed at params.textDocument.text must give the tree Json::parse gives, or be refused
// when malformed.
std::string Nested(size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// raw_text goes between the quotes unescaped, so a caller writes the JSON escapes itself and can
// also break the string on purpose.
std::string TextMessage(std::string_view raw_text) {
  return R"({"params":{"textDocument":{"uri":"file:///a.qps","text":")" + std::string(raw_text) + R"("}}})";
}

struct LimitCase {
  const char* name;
  std::string body;
  bool taken;
};

TEST(MessageTest, LimitsRefuseBeforeParsing) {
  std::string many_values = "[0";
  // With the leading 0 this makes 262,145 numbers in one flat array, so nesting plays no part in
  // the refusal.
  for (int i = 0; i < (1 << 18); ++i) {
    many_values += ",0";
  }
  many_values += "]";
  std::string members = "{";
  // 131,072 members and the closing one; repeating the key must not make them count as one.
  for (int i = 0; i < (1 << 17); ++i) {
    members += R"("a":0,)";
  }
  members += R"("b":1})";
  const LimitCase cases[] = {
      {"64 levels", Nested(64), true},
      {"65 levels", Nested(65), false},
      {"objects 65 deep", std::string(64, '[') + "{}" + std::string(64, ']'), false},
      {"a million levels", std::string(1 << 20, '['), false},
      {"brackets in a string count for nothing", R"(["[[[[)" + std::string(100, '[') + R"("])", true},
      {"a quarter million values", many_values, false},
      {"a hundred thousand members", members, false},
      {"a long string is one value", "[\"" + std::string(1 << 20, 'x') + "\"]", true},
  };
  for (const LimitCase& c : cases) {
    std::string problem;
    EXPECT_EQ(ParseMessage(c.body, problem).has_value(), c.taken) << c.name << ": " << problem;
    // A refusal has to give a reason, and a body that is taken has to leave problem empty.
    EXPECT_EQ(problem.empty(), c.taken) << c.name;
  }
}

TEST(MessageTest, LongTextsDecodeAsTheParserWould) {
  const std::string run(5000, 'a');
  const std::string raws[] = {
      run,
      run + R"(\"quoted\" \\ \/ \b\f\n\r\t)",
      run + R"(\u00e9\u2500\ud83d\ude00\u0000)",
      run + "\xC3\xA9\xE2\x94\x80",
      R"(\n)" + run + R"(\n)",
  };
  for (const std::string& raw : raws) {
    const std::string body = TextMessage(raw);
    std::string problem;
    const std::optional<Json> parsed = ParseMessage(body, problem);
    ASSERT_TRUE(parsed) << problem;
    EXPECT_EQ(*parsed, Json::parse(body)) << raw.substr(5000);
  }
}

TEST(MessageTest, BadLongTextsAreStillNoJson) {
  const std::string run(5000, 'a');
  const std::string raws[] = {
      run + R"(\x)", run + R"(\u12)", run + R"(\udc00)", run + R"(\ud800x)", run + "\x01", run + "\\",
  };
  for (const std::string& raw : raws) {
    std::string problem;
    EXPECT_FALSE(ParseMessage(TextMessage(raw), problem)) << raw.substr(5000);
    EXPECT_FALSE(problem.empty());
  }
}

TEST(MessageTest, RawBytesAreKeptInATextOnly) {
  std::string problem;
  const std::optional<Json> text = ParseMessage(TextMessage("x := '\xC4\xC4\xB3';"), problem);
  ASSERT_TRUE(text) << problem;
  EXPECT_EQ((*text)["params"]["textDocument"]["text"].get<std::string>(), "x := '\xC4\xC4\xB3';");
  // The byte accepted inside the document text makes the body unreadable when it stands in a
  // method or a uri.
  EXPECT_FALSE(ParseMessage(R"({"method":"x)"
                            "\xB3"
                            R"("})",
                            problem));
  EXPECT_FALSE(ParseMessage(R"({"text":"a","uri":")"
                            "\xB3"
                            R"("})",
                            problem));
}

}  // namespace
}  // namespace qide::qpls
