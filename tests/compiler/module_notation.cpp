/*
 * Turns the hand-written notation for modules into bytes, and prints bytes in a like form for
 * failure messages. ParseModuleNotation runs a recursive-descent parser over the text: Parse calls
 * Items, Items skips blanks and comments and calls Item for one element at a time, and Item calls
 * Items again for the inside of an L( group. These methods share one position that moves forward
 * through the text. A failure sets the error message and returns false, and the callers pass that
 * false up to the top.
 */
#include "module_notation.h"

#include <cctype>
#include <cstdio>
#include <utility>

namespace qide::testing {

namespace {

// The module bytes by name, copied from the table of the module format.
struct NamedByte {
  std::string_view Name;
  uint8_t Value;
};
// 0x0A has no name: the values go from 0x09 to 0x0B. Names must match exactly, case included, and
// are looked up last, after the other word forms.
constexpr NamedByte kNamedBytes[] = {
    {"BlockStart", 0x00}, {"BlockEnd", 0x01},   {"VarDecl", 0x02},         {"NumStart", 0x03},
    {"NumEnd", 0x04},     {"Assign", 0x05},     {"ParenOpen", 0x06},       {"ParenClose", 0x07},
    {"VarRef", 0x08},     {"Literal", 0x09},    {"RoutineDecl", 0x0B},     {"Call", 0x0C},
    {"ArgEnd", 0x0D},     {"ForLoop", 0x0E},    {"ForTo", 0x0F},           {"ForDownto", 0x10},
    {"TrueConst", 0x11},  {"FalseConst", 0x12}, {"RelEqual", 0x13},        {"RelNotEqual", 0x14},
    {"RelGreater", 0x15}, {"RelLess", 0x16},    {"RelGreaterEqual", 0x17}, {"RelLessEqual", 0x18},
    {"Concat", 0x19},     {"FuncResult", 0x1A}, {"IfStmt", 0x1B},          {"ElseBranch", 0x1C},
    {"WhileLoop", 0x1D},  {"RepeatLoop", 0x1E}, {"NotOp", 0x1F},           {"AndOp", 0x20},
    {"OrOp", 0x21},       {"CharIndex", 0x22},  {"ArrayMark", 0x23},       {"StrLenMark", 0x24},
    {"ScalarMark", 0x25}, {"HaltStmt", 0x26},   {"CaseStmt", 0x27},        {"LabelRange", 0x28},
    {"RecordMark", 0x29}, {"BreakStmt", 0x2A},  {"ContinueStmt", 0x2B},    {"UsesList", 0x2C},
    {"ExitStmt", 0x2D},
};

class NotationParser {
 public:
  explicit NotationParser(std::string_view text) : text_(text) {}

  bool Parse(std::vector<uint8_t>& out) {
    if (!Items(out)) {
      return false;
    }
    // Items also stops at a ')', and at the outermost level there is no group for it to close.
    if (pos_ < text_.size()) {
      return Fail("unmatched ')'");
    }
    return true;
  }
  const std::string& Error() const { return error_; }

 private:
  // Items up to the end of the text or a ')' (left unread).
  bool Items(std::vector<uint8_t>& out) {
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] == ')') {
        return true;
      }
      if (!Item(out)) {
        return false;
      }
    }
  }

  // Expects pos_ on a character that is not a blank, a comment or a ')'; Items sees to that.
  bool Item(std::vector<uint8_t>& out) {
    const char c = text_[pos_];
    if (c == '\'') {
      if (pos_ + 2 >= text_.size() || text_[pos_ + 2] != '\'') {
        return Fail("bad character");
      }
      out.push_back(static_cast<uint8_t>(text_[pos_ + 1]));
      pos_ += 3;
      return true;
    }
    if (c == '"') {
      std::string s;
      if (!Quoted(s)) {
        return false;
      }
      out.insert(out.end(), s.begin(), s.end());
      return true;
    }
    const std::string word = Word();
    if (word.empty()) {
      return Fail("unexpected character");
    }
    // The quote must follow the word directly, without a space. t"5" gives 01 35, and num"5" gives
    // 03 09 01 35 04.
    if (word == "t" || word == "num") {
      std::string s;
      if (pos_ >= text_.size() || text_[pos_] != '"' || !Quoted(s)) {
        return Fail("text expected after " + word);
      }
      if (s.size() > 255) {
        return Fail("text too long");
      }
      if (word == "num") {
        out.insert(out.end(), {0x03, 0x09});
      }
      out.push_back(static_cast<uint8_t>(s.size()));
      out.insert(out.end(), s.begin(), s.end());
      if (word == "num") {
        out.push_back(0x04);
      }
      return true;
    }
    // The group is gathered in a vector of its own because its length goes in front of it. The
    // count leaves out the length word itself, so L( BlockEnd ) gives 01 00 01; a nested group
    // counts with its own length word.
    if (word == "L" && pos_ < text_.size() && text_[pos_] == '(') {
      ++pos_;
      std::vector<uint8_t> inner;
      if (!Items(inner)) {
        return false;
      }
      if (pos_ >= text_.size()) {
        return Fail("missing ')'");
      }
      ++pos_;
      if (inner.size() > 0xFFFF) {
        return Fail("group too long");
      }
      PushWord(out, static_cast<uint32_t>(inner.size()));
      out.insert(out.end(), inner.begin(), inner.end());
      return true;
    }
    // w597 gives 55 02, since 597 is 0x0255. A lone w goes on to the name table and is refused
    // there.
    if (word.size() > 1 && word[0] == 'w' && AllDigits(word.substr(1))) {
      const unsigned long value = std::stoul(word.substr(1));
      if (value > 0xFFFF) {
        return Fail("word too large: " + word);
      }
      PushWord(out, static_cast<uint32_t>(value));
      return true;
    }
    if (word.size() == 2 && std::isxdigit(static_cast<unsigned char>(word[0])) &&
        std::isxdigit(static_cast<unsigned char>(word[1]))) {
      out.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
      return true;
    }
    for (const NamedByte& b : kNamedBytes) {
      if (b.Name == word) {
        out.push_back(b.Value);
        return true;
      }
    }
    return Fail("unknown word: " + word);
  }

  bool Quoted(std::string& s) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      s += text_[pos_++];
    }
    if (pos_ >= text_.size()) {
      return Fail("unclosed text");
    }
    ++pos_;
    return true;
  }

  // Returns an empty string without moving when the current character cannot be part of a word;
  // Item reports that as an unexpected character.
  std::string Word() {
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
      ++pos_;
    }
    return std::string(text_.substr(start, pos_ - start));
  }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      // Comments are skipped only between items, so a # inside quotes stays part of the text.
      if (text_[pos_] == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') {
          ++pos_;
        }
      } else if (std::isspace(static_cast<unsigned char>(text_[pos_]))) {
        ++pos_;
      } else {
        return;
      }
    }
  }

  static bool AllDigits(const std::string& s) {
    for (const char c : s) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        return false;
      }
    }
    return !s.empty();
  }

  // Callers make sure that w fits 16 bits; the casts would drop anything higher.
  static void PushWord(std::vector<uint8_t>& out, uint32_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }

  // Finds the line by counting newlines before pos_, so a missing ')' is reported on the line
  // where the text ends. The result is false so that callers can return it directly.
  bool Fail(const std::string& what) {
    size_t line = 1;
    for (size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      line += text_[i] == '\n' ? 1 : 0;
    }
    error_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  // A view, so the text must outlive the parser.
  std::string_view text_;
  size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// After a failure the result still holds the bytes of the outermost items finished before it, so
// callers have to look at error. It may be null; success clears it.
std::vector<uint8_t> ParseModuleNotation(std::string_view text, std::string* error) {
  NotationParser parser(text);
  std::vector<uint8_t> out;
  const bool ok = parser.Parse(out);
  if (error != nullptr) {
    *error = ok ? std::string() : parser.Error();
  }
  return out;
}

// Thirteen bytes: the twelve characters of the signature and the end byte.
std::vector<uint8_t> ModuleHeader() {
  const std::string_view signature = "[QPX 11247C]";
  std::vector<uint8_t> header(signature.begin(), signature.end());
  header.push_back(0x1A);
  return header;
}

std::string DescribeBytes(const std::vector<uint8_t>& bytes) {
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    char buf[8];
    // Space, the quote, control bytes and values from 127 up are printed in hex, so a quote comes
    // out as 27.
    if (b > 32 && b < 127 && b != '\'') {
      std::snprintf(buf, sizeof buf, "'%c'", b);
    } else {
      std::snprintf(buf, sizeof buf, "%02X", b);
    }
    s += buf;
    s += (i + 1) % 16 == 0 ? '\n' : ' ';
  }
  return s;
}

}  // namespace qide::testing
