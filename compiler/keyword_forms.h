#pragma once

// What help shows for a keyword of QPL: the statement or declaration it
// belongs to, written out in both syntaxes. The forms are spelt from the
// compiler's own token tables and syntax rules, so they say "do" and "then"
// exactly where the parsers require them and use each syntax's own symbols;
// the IDE's help and the language server show the same texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qide {

// One statement or declaration a keyword belongs to.
struct KeywordTopic {
  std::string Title;  // "for statement"
  // Its forms in each syntax: one entry per form, a form of several lines
  // holding line feeds (the lines of a block indented by two spaces).
  std::vector<std::string> Pascal;
  std::vector<std::string> Iplc;
  std::string Note;  // one sentence more, or empty
};

struct KeywordHelp {
  std::string Word;     // lower case
  bool Pascal = false;  // a word of the pascal syntax
  bool Iplc = false;    // a word of the iplc syntax
  // The topics, the one the word starts first ("else": the if statement,
  // then the case statement).
  std::vector<KeywordTopic> Topics;
};

// The help on a word the parsers match as a keyword or a type name in
// either syntax, compared in any ASCII case; nothing for any other word.
std::optional<KeywordHelp> DescribeKeyword(std::string_view Word);

}  // namespace qide
