/*
 * Finds text by comparing bytes through UpperChar, one line at a time, so a match never spans two
 * lines. FindInLine does the matching with 0-based indexes; FindForward and TReplaceScan turn its
 * results into 1-based places. FindForward keeps nothing between calls, while TReplaceScan
 * remembers where it is: call Next, then ReplaceMatch or SkipMatch, then Next again. The lines
 * belong to the caller and are passed in at each step.
 */
#include "app/editor/search.h"

#include <algorithm>
#include <utility>

#include "app/editor/text_change.h"
#include "support/strings.h"

namespace qide {
namespace {

// There is no bounds check here: `at` + text.size() must not exceed line.size(), which the loop
// limit in FindInLine ensures.
bool SameAt(std::string_view line, size_t at, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (UpperChar(line[at + i]) != UpperChar(text[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

size_t FindInLine(std::string_view line, std::string_view text, size_t from) {
  // The length test must come before the loop: the subtraction there is unsigned and would wrap to
  // a huge limit for a text longer than the line.
  if (text.empty() || text.size() > line.size()) {
    return std::string_view::npos;
  }
  for (size_t at = from; at <= line.size() - text.size(); ++at) {
    if (SameAt(line, at, text)) {
      return at;
    }
  }
  return std::string_view::npos;
}

std::optional<TTextPos> FindForward(const std::vector<std::string>& lines, std::string_view text,
                                    TTextPos from) {
  const int count = static_cast<int>(lines.size());
  if (text.empty() || from.Line < 1 || from.Line > count) {
    return std::nullopt;
  }
  const size_t start = static_cast<size_t>(std::max(from.Pos, 1) - 1);
  const auto line_of = [&lines](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };
  if (const size_t at = FindInLine(line_of(from.Line), text, start); at != std::string_view::npos) {
    return TTextPos{from.Line, static_cast<int>(at) + 1};
  }
  // Every other line once, from the next one round to the one before.
  for (int step = 1; step < count; ++step) {
    const int n = (from.Line - 1 + step) % count + 1;
    if (const size_t at = FindInLine(line_of(n), text, 0); at != std::string_view::npos) {
      return TTextPos{n, static_cast<int>(at) + 1};
    }
  }
  // Last, the start of the line the search began in.
  if (const size_t at = FindInLine(line_of(from.Line), text, 0); at != std::string_view::npos && at < start) {
    // The match may reach past the start: "aba" in "xaba" searched from Pos 3 is found only here,
    // at Pos 2.
    return TTextPos{from.Line, static_cast<int>(at) + 1};
  }
  return std::nullopt;
}

TReplaceScan::TReplaceScan(std::string text, std::string replacement, TTextPos start, size_t max_line_length)
    : text_(std::move(text)),
      replacement_(std::move(replacement)),
      start_(start),
      max_line_length_(max_line_length),
      line_(start.Line),
      index_(static_cast<size_t>(std::max(start.Pos, 1) - 1)) {}

// A match leaves line_ and index_ alone, so a second call without a replace or skip between gives
// the same match again.
std::optional<TTextPos> TReplaceScan::Next(const std::vector<std::string>& lines) {
  const int count = static_cast<int>(lines.size());
  if (text_.empty() || start_.Line < 1 || start_.Line > count) {
    done_ = true;
  }
  while (!done_) {
    // Back on the first line, only what lies before the start is left.
    const bool last_line = wrapped_ && line_ == start_.Line;
    const size_t at = FindInLine(lines[static_cast<size_t>(line_ - 1)], text_, index_);
    if (at != std::string_view::npos && (!last_line || at < static_cast<size_t>(start_.Pos - 1))) {
      match_ = {line_, static_cast<int>(at) + 1};
      return match_;
    }
    if (last_line) {
      done_ = true;
      break;
    }
    index_ = 0;
    if (++line_ > count) {
      line_ = 1;
      wrapped_ = true;
    }
  }
  return std::nullopt;
}

// Subtracting first cannot wrap, as the match lies inside the line. A line of 250 with 3 bytes
// replaced by 8 comes to 255, which a limit of 254 refuses.
bool TReplaceScan::MatchFits(const std::vector<std::string>& lines) const {
  const std::string& line = lines[static_cast<size_t>(match_.Line - 1)];
  return line.size() - text_.size() + replacement_.size() <= max_line_length_;
}

bool TReplaceScan::ReplaceMatch(std::vector<std::string>& lines) {
  if (!MatchFits(lines)) {
    ++TooLong;
    SkipMatch();
    return false;
  }
  // A replacement equal to the text it replaces gives kUnchanged, which counts as made, so the
  // walk still moves on.
  return ReplaceMatch([&lines](TTextRange match, std::string_view replacement) {
    return ReplaceRange(lines, match, replacement) != ChangeResult::kLineTooLong;
  });
}

bool TReplaceScan::ReplaceMatch(const TReplaceFn& replace) {
  const size_t at = static_cast<size_t>(match_.Pos - 1);
  const TTextRange match{match_, {match_.Line, match_.Pos + static_cast<int>(text_.size())}};
  if (!replace(match, replacement_)) {
    ++TooLong;
    SkipMatch();
    return false;
  }
  index_ = at + replacement_.size();
  // Before the start, on the line the walk began in: the text that is left
  // to search moved with the replacement.
  // A match that reached over the start ends the walk where it ends.
  if (wrapped_ && match_.Line == start_.Line) {
    // With the start at Pos 10, "ab" replaced by "abcd" before it moves the start to 12. With the
    // start at Pos 5, "abc" at Pos 4 replaced by nothing would give 2, so index_ + 1 = 4 is taken
    // and nothing is left to search.
    start_.Pos = std::max(start_.Pos + static_cast<int>(replacement_.size()) - static_cast<int>(text_.size()),
                          static_cast<int>(index_) + 1);
  }
  ++Replaced;
  return true;
}

void TReplaceScan::SkipMatch() {
  // The 1-based Pos, used as a 0-based index, is already one byte further. Overlapping matches are
  // therefore found: "aa" in "aaa" at Pos 1, then at Pos 2.
  index_ = static_cast<size_t>(match_.Pos);
}

}  // namespace qide
