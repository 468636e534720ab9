#include "app/editor/source_tabs.h"

#include <string_view>

#include "support/strings.h"

namespace qide {
namespace {

// A character outside every string constant: a tab becomes spaces.
void PutOutside(std::string& out, char c, uint8_t tab_spaces) {
  if (c == '\t') {
    out.append(tab_spaces, ' ');
  } else {
    out.push_back(c);
  }
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// directive -> "{$" name argument ("}" | line end): "{$syntax iplc}" makes
// the double quote the string quote for the rest of the file.
void TSourceTabs::ReadDirective(const std::string& line, size_t& i, std::string& out, uint8_t tab_spaces) {
  const size_t close = line.find('}', i);
  const size_t end = close == std::string::npos ? line.size() : close + 1;
  const size_t inner_end = close == std::string::npos ? line.size() : close;
  const std::string_view inner = TrimBlanks(std::string_view(line).substr(i + 2, inner_end - (i + 2)));
  size_t name_end = 0;
  while (name_end < inner.size() && IsNameChar(inner[name_end])) {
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
  for (; i < end; ++i) {
    PutOutside(out, line[i], tab_spaces);
  }
}

void TSourceTabs::ExpandLine(std::string& line, uint8_t tab_spaces) {
  // Most lines hold nothing that could be a tab, a string or a comment.
  if (line.find_first_of("\t'\"(/{*") == std::string::npos) {
    return;
  }
  std::string out;
  out.reserve(line.size());
  const size_t n = line.size();
  const auto next = [&line, n](size_t k) { return k + 1 < n ? line[k + 1] : '\0'; };
  size_t i = 0;
  while (i < n) {
    const char c = line[i];
    if (comment_depth_ > 0) {
      // (* ... *) and /* ... */ nest by kind; the other kind is plain text.
      const char closer = comment_opener_ == '(' ? ')' : '/';
      if (c == '*' && next(i) == closer) {
        out.append({c, closer});
        i += 2;
        if (--comment_depth_ == 0) {
          comment_opener_ = 0;
        }
      } else if (c == comment_opener_ && next(i) == '*') {
        out.append({c, '*'});
        i += 2;
        ++comment_depth_;
      } else {
        PutOutside(out, c, tab_spaces);
        ++i;
      }
      continue;
    }
    if (c == quote_) {
      // To the closing quote (a doubled one stands for a quote and the
      // string goes on), or the line's end: a string never spans lines.
      out.push_back(c);
      ++i;
      while (i < n) {
        const char s = line[i++];
        out.push_back(s);
        if (s != quote_) {
          continue;
        }
        if (i < n && line[i] == quote_) {
          out.push_back(line[i++]);
          continue;
        }
        break;
      }
      continue;
    }
    if ((c == '(' || c == '/') && next(i) == '*') {
      comment_opener_ = c;
      comment_depth_ = 1;
      out.append({c, '*'});
      i += 2;
      continue;
    }
    if (c == '/' && next(i) == '/') {
      for (; i < n; ++i) {
        PutOutside(out, line[i], tab_spaces);
      }
      break;
    }
    if (c == '{' && next(i) == '$') {
      ReadDirective(line, i, out, tab_spaces);
      continue;
    }
    PutOutside(out, c, tab_spaces);
    ++i;
  }
  line.swap(out);
}

}  // namespace qide
