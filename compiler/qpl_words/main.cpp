// qpl_words FORMAT TEMPLATE OUTPUT: fills an editor's syntax template with the
// compiler's words. Each placeholder @QPL_KEYWORDS@, @QPL_TYPES@,
// @QPL_ROUTINES@ and @QPL_VARIABLES@ becomes that list, written as FORMAT,
// or as the format its name gives after a colon (@QPL_TYPES:vimregex@):
//   words     begin end for          (vim's syntax keywords)
//   elisp     "begin" "end" "for"    (the items of a Lisp list)
//   regex     begin|end|for          (an alternation, for a TextMate grammar)
//   vimregex  begin\|end\|for        (an alternation in vim's patterns)
// The build runs it, so the generated files live only in the build tree.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qpl_words/editor_words.h"

namespace {

using qide::EditorWordLists;

struct Placeholder {
  std::string_view Name;  // without the closing @
  std::vector<std::string> EditorWordLists::*List;
};

constexpr Placeholder kPlaceholders[] = {
    {"@QPL_KEYWORDS", &EditorWordLists::Keywords},
    {"@QPL_TYPES", &EditorWordLists::Types},
    {"@QPL_ROUTINES", &EditorWordLists::Routines},
    {"@QPL_VARIABLES", &EditorWordLists::Variables},
};

bool Join(const std::vector<std::string>& words, std::string_view format, std::string& out) {
  std::string_view before;
  std::string_view after;
  std::string_view between;
  if (format == "words") {
    between = " ";
  } else if (format == "elisp") {
    before = "\"";
    after = "\"";
    between = " ";
  } else if (format == "regex") {
    between = "|";
  } else if (format == "vimregex") {
    between = "\\|";
  } else {
    return false;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    out.append(i == 0 ? std::string_view() : between).append(before).append(words[i]).append(after);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: qpl_words words|elisp|regex TEMPLATE OUTPUT\n";
    return 2;
  }
  const std::string_view format = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "qpl_words: cannot read " << argv[2] << "\n";
    return 1;
  }
  std::stringstream read;
  read << in.rdbuf();
  std::string text = read.str();

  const EditorWordLists lists = qide::EditorWords();
  for (const Placeholder& p : kPlaceholders) {
    for (size_t at = text.find(p.Name); at != std::string::npos; at = text.find(p.Name, at)) {
      // @NAME@, or @NAME:FORMAT@ for a format of its own.
      const size_t after = at + p.Name.size();
      const size_t close = text.find('@', after);
      if (close == std::string::npos || (close != after && text[after] != ':')) {
        break;
      }
      const std::string_view own =
          close == after ? format : std::string_view(text).substr(after + 1, close - after - 1);
      std::string joined;
      if (!Join(lists.*p.List, own, joined)) {
        std::cerr << "qpl_words: unknown format " << own << "\n";
        return 2;
      }
      text.replace(at, close + 1 - at, joined);
      at += joined.size();
    }
  }
  if (text.find("@QPL_") != std::string::npos) {
    std::cerr << "qpl_words: " << argv[2] << " holds an unknown @QPL_...@ placeholder\n";
    return 1;
  }

  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "qpl_words: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
