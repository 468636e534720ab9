#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Tabs in a source file as it is loaded. A tab in a string constant is part
// of the text the program prints, so it is kept (and drawn by its picture,
// as other control bytes are); every other tab, in the code, in a comment
// or in a directive, becomes spaces. Telling the two apart takes the
// language's string and comment forms across the whole file: block comments
// run over several lines and the "syntax" directive changes the quote.
namespace qide {

class TSourceTabs {
 public:
  // Replaces the tabs of `line` outside string constants by `tab_spaces`
  // spaces each, and carries the comment and syntax state to the next line.
  void ExpandLine(std::string& line, uint8_t tab_spaces);

 private:
  template <typename Piece>
  void Scan(std::string_view line, Piece&& piece);
  // Takes in the directive at line[i] ("{$"), a change of syntax included;
  // where it ends.
  size_t ReadDirective(std::string_view line, size_t i);

  char quote_ = '\'';        // apostrophe in the pascal syntax, double quote in the iplc one
  char comment_opener_ = 0;  // '(' or '/' for the block comment being read, 0 outside one
  int comment_depth_ = 0;    // comments nest by kind
};

}  // namespace qide
