#include "app/editor/source_tabs.h"

#include <string_view>

#include "compiler/chars.h"
#include "support/strings.h"

namespace qide {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Where the next character that may open a string, a comment or a
// directive stands, from `from`; the line's size when there is none.
size_t NextOpener(std::string_view line, size_t from, char quote) {
  const char openers[] = {quote, '(', '/', '{', '\0'};
  const size_t at = line.find_first_of(openers, from);
  return at == std::string_view::npos ? line.size() : at;
}

}  // namespace

// directive -> "{$" name argument ("}" | line end): "{$syntax iplc}" makes
// the double quote the string quote for the rest of the file. Returns
// where the directive ends.
size_t TSourceTabs::ReadDirective(std::string_view line, size_t i) {
  const size_t close = line.find('}', i);
  const size_t inner_end = close == std::string_view::npos ? line.size() : close;
  const std::string_view inner = TrimBlanks(line.substr(i + 2, inner_end - (i + 2)));
  size_t name_end = 0;
  while (name_end < inner.size() && IsIdentChar(inner[name_end])) {
    ++name_end;
  }
  if (inner.substr(0, name_end) == "syntax") {
    std::string argument(TrimBlanks(inner.substr(name_end)));
    for (char& c : argument) {
      c = LowerChar(c);
    }
    if (argument == "pascal") {
      quote_ = '\'';
    } else if (argument == "iplc") {
      quote_ = '"';
    }
  }
  return close == std::string_view::npos ? line.size() : close + 1;
}

// Cuts the line into pieces inside and outside string constants, in order,
// and carries the comment and syntax state on.
template <typename Piece>
void TSourceTabs::Scan(std::string_view line, Piece&& piece) {
  const size_t n = line.size();
  const auto at = [line, n](size_t k) { return k < n ? line[k] : '\0'; };
  size_t i = 0;
  while (i < n) {
    if (comment_depth_ > 0) {
      // (* ... *) and /* ... */ nest by kind; the other kind is plain text.
      const char closer = comment_opener_ == '(' ? ')' : '/';
      const char marks[] = {'*', comment_opener_, '\0'};
      size_t k = line.find_first_of(marks, i);
      for (; k != std::string_view::npos; k = line.find_first_of(marks, k + 1)) {
        if ((line[k] == '*' && at(k + 1) == closer) || (line[k] == comment_opener_ && at(k + 1) == '*')) {
          break;
        }
      }
      if (k == std::string_view::npos) {
        piece(line.substr(i), false);
        return;
      }
      comment_depth_ += line[k] == '*' ? -1 : 1;
      if (comment_depth_ == 0) {
        comment_opener_ = 0;
      }
      piece(line.substr(i, k + 2 - i), false);
      i = k + 2;
      continue;
    }
    const size_t k = NextOpener(line, i, quote_);
    if (k > i) {
      piece(line.substr(i, k - i), false);
      i = k;
      continue;
    }
    const char c = line[i];
    if (c == quote_) {
      // To the closing quote (a doubled one stands for a quote and the
      // string goes on), or the line's end: a string never spans lines.
      size_t end = i + 1;
      for (;;) {
        end = line.find(quote_, end);
        if (end == std::string_view::npos) {
          end = n;
          break;
        }
        if (at(end + 1) != quote_) {
          ++end;
          break;
        }
        end += 2;
      }
      piece(line.substr(i, end - i), true);
      i = end;
    } else if ((c == '(' || c == '/') && at(i + 1) == '*') {
      comment_opener_ = c;
      comment_depth_ = 1;
      piece(line.substr(i, 2), false);
      i += 2;
    } else if (c == '/' && at(i + 1) == '/') {
      piece(line.substr(i), false);
      return;
    } else if (c == '{' && at(i + 1) == '$') {
      const size_t end = ReadDirective(line, i);
      piece(line.substr(i, end - i), false);
      i = end;
    } else {
      piece(line.substr(i, 1), false);
      ++i;
    }
  }
}

void TSourceTabs::ExpandLine(std::string& line, uint8_t tab_spaces) {
  // Most lines have no tab: only the state is followed.
  if (line.find('\t') == std::string::npos) {
    Scan(line, [](std::string_view, bool) {});
    return;
  }
  std::string out;
  out.reserve(line.size() + size_t{tab_spaces} * 4);
  Scan(line, [&out, tab_spaces](std::string_view text, bool in_string) {
    if (in_string) {
      out += text;
      return;
    }
    for (const char c : text) {
      if (c == '\t') {
        out.append(tab_spaces, ' ');
      } else {
        out.push_back(c);
      }
    }
  });
  line.swap(out);
}

}  // namespace qide
