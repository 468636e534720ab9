/*
 * Finds the words of a row by running the highlighter's scan over it and keeping the tokens that
 * are identifiers or numbers. Clicks and word moves both rest on RowWords, which scans the row
 * from its start at each call and keeps nothing between calls. Inside, places are 0-based offsets;
 * OffsetOf and At convert from and to the 1-based TTextPos.
 */
#include "app/editor/words.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/highlighter.h"
#include "app/language/source_words.h"
#include "compiler/chars.h"

namespace qide {
namespace {

bool IsWordToken(TokenClass token, std::string_view text) {
  switch (token) {
    case TokenNormal:
    case TokenKeyword:
      // An identifier; the other normal tokens are single characters.
      return IsIdentStart(text[0]);
    case TokenNumber:
      // A dot alone is a number to the highlighter, not to a reader.
      return text.find_first_of("0123456789") != std::string_view::npos;
    case TokenHex:
      return true;
    default:
      return false;
  }
}

std::vector<TRowWord> RowWords(std::string_view row) {
  std::vector<TRowWord> words;
  THighlightScan scan(row);
  for (;;) {
    // Taken before NextToken, which moves ScanPos to the token's end.
    const size_t start = scan.ScanPos;
    const TokenClass token = scan.NextToken();
    if (token == TokenEnd) {
      break;
    }
    if (IsWordToken(token, scan.Token)) {
      words.push_back({start, scan.ScanPos});
    }
  }
  return words;
}

size_t RowLength(const TEditWindow& w, int line) {
  return w.Line(line).size();
}

// A place's offset in its line, held to the line's end.
size_t OffsetOf(const TEditWindow& w, TTextPos p) {
  // In a line of 5 characters Pos 9 gives offset 5, and Pos 0 or less gives 0.
  return std::min(static_cast<size_t>(std::max(p.Pos - 1, 0)), RowLength(w, p.Line));
}

TTextPos At(int line, size_t offset) {
  return {line, static_cast<int>(offset) + 1};
}

}  // namespace

TRowWord WordAt(std::string_view row, size_t at) {
  for (const TRowWord& word : RowWords(row)) {
    if (at >= word.Start && at < word.End) {
      return word;
    }
    // Words come from left to right, so where two touch, the left one wins at the border.
    if (at == word.End) {
      return word;
    }
  }
  return {at, at};
}

TRowWord WordOrTextRunAt(std::string_view row, size_t at) {
  const TRowWord word = WordAt(row, at);
  if (word.Start != word.End) {
    return word;
  }
  // The name characters at the place, as help reads a word (source_words.h,
  // 1-based places).
  if (const std::optional<TWordSpan> run = WordAt(row, static_cast<int>(at) + 1)) {
    return {static_cast<size_t>(run->Start - 1), static_cast<size_t>(run->End() - 1)};
  }
  return word;
}

TTextPos WordLeftOf(const TEditWindow& w, TTextPos from) {
  // The window must have at least one line, as std::clamp needs its upper bound not below the
  // lower.
  const int line = std::clamp(from.Line, 1, static_cast<int>(w.LineCount));
  const size_t at = OffsetOf(w, {line, from.Pos});
  if (at == 0) {
    return line > 1 ? At(line - 1, RowLength(w, line - 1)) : At(1, 0);
  }
  const std::vector<TRowWord> words = RowWords(w.Line(line));
  for (auto word = words.rbegin(); word != words.rend(); ++word) {
    // Strictly before, so that a cursor on a word's start moves on: in "ab cd" Pos 5 goes to 4,
    // and 4 goes to 1.
    if (word->Start < at) {
      return At(line, word->Start);
    }
  }
  return At(line, 0);
}

TTextPos WordRightOf(const TEditWindow& w, TTextPos from) {
  const int line = std::clamp(from.Line, 1, static_cast<int>(w.LineCount));
  const size_t at = OffsetOf(w, {line, from.Pos});
  const size_t length = RowLength(w, line);
  if (at >= length) {
    // On the last line there is nowhere further to go, so the cursor stays at its end.
    if (line >= w.LineCount) {
      return At(line, length);
    }
    const std::vector<TRowWord> next = RowWords(w.Line(line + 1));
    return At(line + 1, next.empty() ? 0 : next.front().Start);
  }
  for (const TRowWord& word : RowWords(w.Line(line))) {
    // In "ab cd" Pos 1 goes to 4, and from 4 no word follows, so it goes to 6, just after the
    // text.
    if (word.Start > at) {
      return At(line, word.Start);
    }
  }
  return At(line, length);
}

}  // namespace qide
