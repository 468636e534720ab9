// qpl_classes FILE: the class of every character of a QPL source as the IDE
// colours it, one line of letters per line of FILE, the oracle the editors'
// syntax files are checked against.
//
// The IDE's highlighter cuts each row alone (app/editor/highlighter.h). The
// editors colour some things better, and the classes below say exactly where:
//   1. Comments are the compiler's: (* *) and /* */ nest by kind and span
//      lines; // starts a comment anywhere outside a string (the highlighter
//      only sees // where a token starts, and no block comment at all).
//   2. Strings are quoted with ' or " (the iplc syntax's quote, which the
//      highlighter draws as plain text); a doubled quote stands for one and
//      a string ends with its line, as in the highlighter.
//   3. A directive such as {$syntax iplc} is a class of its own (p).
//   4. A word the highlighter draws plain is a keyword (k) when the
//      compiler's tables make it a word of either syntax, and a type (t), a
//      built-in routine (r) or a predefined variable (v) when they name it
//      so (compiler/qpl_words/editor_words.h).
//   5. A "number" of dots alone (end., a record's field) is punctuation.
// Everything else is the highlighter's own class: the text between the
// comments, strings and directives of 1-3 is cut by the highlighter itself.
//
// Letters: n plain, k keyword, o operator, d number, h hex number, x char
// code, s string, c comment, p directive, t type, r routine, v variable.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/editor/highlighter.h"
#include "compiler/qpl_words/editor_words.h"

namespace {

using qide::EditorWordLists;
using qide::THighlightScan;
using qide::TokenClass;

// A block comment that goes on into the next line: its closing character
// and how deep it is nested.
struct OpenComment {
  char Opener = 0;
  char Closer = 0;
  int Depth = 0;
};

char WordClass(const EditorWordLists& words, std::string_view word) {
  const std::string_view list = qide::EditorWordClass(words, word);
  if (list == "keywords") {
    return 'k';
  }
  if (list == "types") {
    return 't';
  }
  if (list == "routines") {
    return 'r';
  }
  return list == "variables" ? 'v' : 'n';
}

char TokenLetter(const EditorWordLists& words, TokenClass token, std::string_view text) {
  switch (token) {
    case qide::TokenKeyword:
      return 'k';
    case qide::TokenNormal:
      return WordClass(words, text);
    case qide::TokenNumber:
      return text.find_first_of("0123456789") == std::string_view::npos ? 'n' : 'd';
    case qide::TokenOperator:
      return 'o';
    case qide::TokenCharCode:
      return 'x';
    case qide::TokenHex:
      return 'h';
    case qide::TokenString:
      return 's';
    case qide::TokenComment:
      return 'c';
    case qide::TokenEnd:
      break;
  }
  return '?';
}

// The highlighter's classes for a piece of a row that holds no comment,
// string or directive.
void ClassifyCode(const EditorWordLists& words, std::string_view code, std::string& out) {
  THighlightScan scan(code);
  for (TokenClass token = scan.NextToken(); token != qide::TokenEnd; token = scan.NextToken()) {
    out.append(scan.Token.size(), TokenLetter(words, token, scan.Token));
  }
}

// Moves At past the block comment's text on this line; true when it closed.
bool SkipComment(std::string_view line, size_t& at, OpenComment& open) {
  while (at < line.size()) {
    const char c = line[at];
    const char next = at + 1 < line.size() ? line[at + 1] : '\0';
    if (c == '*' && next == open.Closer) {
      at += 2;
      if (--open.Depth == 0) {
        return true;
      }
    } else if (c == open.Opener && next == '*') {
      at += 2;
      ++open.Depth;
    } else {
      ++at;
    }
  }
  return false;
}

std::string ClassifyLine(const EditorWordLists& words, std::string_view line, OpenComment& open) {
  std::string out;
  size_t at = 0;
  size_t code_start = 0;
  const auto flush_code = [&] { ClassifyCode(words, line.substr(code_start, at - code_start), out); };
  const auto mark = [&](size_t from, char letter) { out.append(at - from, letter); };
  if (open.Depth > 0) {
    SkipComment(line, at, open);
    mark(0, 'c');
    code_start = at;
  }
  while (at < line.size()) {
    const char c = line[at];
    const char next = at + 1 < line.size() ? line[at + 1] : '\0';
    const size_t from = at;
    if ((c == '(' || c == '/') && next == '*') {
      flush_code();
      open = {c, c == '(' ? ')' : '/', 1};
      at += 2;
      SkipComment(line, at, open);
      mark(from, 'c');
    } else if (c == '/' && next == '/') {
      flush_code();
      at = line.size();
      mark(from, 'c');
    } else if (c == '{' && next == '$') {
      flush_code();
      const size_t close = line.find('}', at);
      at = close == std::string_view::npos ? line.size() : close + 1;
      mark(from, 'p');
    } else if (c == '\'' || c == '"') {
      flush_code();
      ++at;
      while (at < line.size()) {
        if (line[at++] != c) {
          continue;
        }
        if (at == line.size() || line[at] != c) {
          break;
        }
        ++at;
      }
      mark(from, 's');
    } else {
      ++at;
      continue;
    }
    code_start = at;
  }
  flush_code();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qpl_classes FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "qpl_classes: cannot read " << argv[1] << "\n";
    return 1;
  }
  const EditorWordLists words = qide::EditorWords();
  OpenComment open;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    std::cout << ClassifyLine(words, line, open) << '\n';
  }
  return 0;
}
