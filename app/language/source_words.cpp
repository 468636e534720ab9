#include "app/language/source_words.h"

#include <algorithm>

#include "compiler/chars.h"

namespace qide {
namespace {

// The place just past the comment that starts at index `i` (0-based) with
// `open` and ends with `close`; comments of one kind nest, the other kind
// is plain text inside. npos when it runs past the end of the line.
size_t CommentEnd(std::string_view line, size_t i, std::string_view open, std::string_view close) {
  int depth = 0;
  while (i < line.size()) {
    if (line.substr(i, 2) == open) {
      ++depth;
      i += 2;
    } else if (line.substr(i, 2) == close) {
      --depth;
      i += 2;
      if (depth == 0) {
        return i;
      }
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<TWordSpan> WordAt(std::string_view line, int pos) {
  const int size = static_cast<int>(line.size());
  int at = pos;
  if (at < 1 || at > size || !IsIdentChar(line[static_cast<size_t>(at - 1)])) {
    at = pos - 1;  // just before the cursor
  }
  if (at < 1 || at > size || !IsIdentChar(line[static_cast<size_t>(at - 1)])) {
    return std::nullopt;
  }
  int first = at;
  while (first > 1 && IsIdentChar(line[static_cast<size_t>(first - 2)])) {
    --first;
  }
  int last = at;
  while (last < size && IsIdentChar(line[static_cast<size_t>(last)])) {
    ++last;
  }
  return TWordSpan{first, last - first + 1};
}

std::optional<TWordSpan> NameBefore(std::string_view line, int pos) {
  const int end = std::clamp(pos, 1, static_cast<int>(line.size()) + 1);
  int first = end;
  while (first > 1 && IsIdentChar(line[static_cast<size_t>(first - 2)])) {
    --first;
  }
  if (first < end && IsDigit(line[static_cast<size_t>(first - 1)])) {
    return std::nullopt;
  }
  return TWordSpan{first, end - first};
}

std::vector<TWordSpan> CallsAround(std::string_view line, int pos) {
  // One entry per "(" still open: the name before it, or none.
  std::vector<std::optional<TWordSpan>> open;
  const size_t stop = static_cast<size_t>(std::clamp(pos - 1, 0, static_cast<int>(line.size())));
  size_t i = 0;
  while (i < stop) {
    const char c = line[i];
    if (c == '\'' || c == '"') {
      const size_t close = line.find(c, i + 1);
      i = close == std::string_view::npos ? line.size() : close + 1;
      continue;  // a string open at the cursor is an argument being typed
    }
    const std::string_view pair = line.substr(i, 2);
    if (pair == "//") {
      return {};  // the rest of the line is a comment
    }
    if (pair == "(*" || pair == "/*") {
      i = CommentEnd(line, i, pair, pair == "(*" ? "*)" : "*/");
      if (i == std::string_view::npos || i > stop) {
        return {};  // the cursor stands in the comment
      }
      continue;
    }
    if (c == '(') {
      size_t end = i;
      while (end > 0 && line[end - 1] == ' ') {
        --end;
      }
      size_t first = end;
      while (first > 0 && IsIdentChar(line[first - 1])) {
        --first;
      }
      if (first < end && !IsDigit(line[first])) {
        open.emplace_back(TWordSpan{static_cast<int>(first) + 1, static_cast<int>(end - first)});
      } else {
        open.emplace_back(std::nullopt);
      }
    } else if (c == ')' && !open.empty()) {
      open.pop_back();
    }
    ++i;
  }
  std::vector<TWordSpan> calls;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (*it) {
      calls.push_back(**it);
    }
  }
  return calls;
}

}  // namespace qide
