#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/text_pos.h"

// Finding text in a document: ASCII letters match whatever their case, every
// other byte only itself. A search goes forward from a place and wraps at
// the end of the document to its first line, and on up to where it began.
namespace qide {

// The first index at or after `from` where `text` starts in `line`; npos
// when there is none (an empty text is never found).
size_t FindInLine(std::string_view line, std::string_view text, size_t from);

// The first match at or after `from` in the order of the text, wrapping at
// the end; a match that starts before `from` on its line is found last.
std::optional<TTextPos> FindForward(const std::vector<std::string>& lines, std::string_view text,
                                    TTextPos from);

// Replace's walk: once around the document from `start`, match by match,
// each one either replaced or skipped; it ends where it began. A match is
// never looked for inside text that was put in, so a replacement that holds
// the text cannot make the walk go on for ever.
class TReplaceScan {
 public:
  TReplaceScan(std::string text, std::string replacement, TTextPos start, size_t max_line_length);

  // The next match, or nothing once the walk is back at its start.
  std::optional<TTextPos> Next(const std::vector<std::string>& lines);
  // Whether the match Next found can be replaced without its line growing
  // longer than max_line_length.
  bool MatchFits(const std::vector<std::string>& lines) const;
  // Puts the replacement in the place of the match Next found and goes on
  // after it. A line that would then be longer than max_line_length is left
  // as it is and the walk goes on after the match's first byte: false.
  bool ReplaceMatch(std::vector<std::string>& lines);
  // The same, the replacement made by `replace` (the match's range and the
  // text to put there): the walk goes on after it only when it says it
  // was made.
  using TReplaceFn = std::function<bool(TTextRange match, std::string_view replacement)>;
  bool ReplaceMatch(const TReplaceFn& replace);
  // Leaves the match and goes on after its first byte.
  void SkipMatch();

  int Replaced = 0;  // matches replaced
  int TooLong = 0;   // matches left because their line would have been too long

 private:
  std::string text_;
  std::string replacement_;
  TTextPos start_;
  size_t max_line_length_;
  int line_;      // the line being searched
  size_t index_;  // where the search goes on in it, 0-based
  bool wrapped_ = false;
  bool done_ = false;
  TTextPos match_;
};

}  // namespace qide
