/*
 * Replaces a range of a document's lines by a text, and makes or takes back such an edit later.
 * ReplaceRange clamps the range, measures the lines that would result and only then lets splice
 * touch them, so a refusal needs no repair. RedoEdit and UndoEdit work out the range again from
 * the edit's own texts with EndOfText and call splice directly, so the lines must be just as they
 * were when the edit was made or as it left them. Lines and positions count from 1, and a range's
 * end is not part of it.
 */
#include "app/editor/text_change.h"

#include <algorithm>
#include <iterator>

namespace qide {
namespace {

int lineCount(const std::vector<std::string>& lines) {
  return static_cast<int>(lines.size());
}

TTextPos clampPos(const std::vector<std::string>& lines, TTextPos pos) {
  // An empty vector is treated as one empty line. Without this the clamp below would get an upper
  // bound of 0 under its lower bound of 1, which std::clamp does not allow.
  if (lines.empty()) {
    return {1, 1};
  }
  const int line = std::clamp(pos.Line, 1, lineCount(lines));
  const int length = static_cast<int>(lines[static_cast<size_t>(line - 1)].size());
  return {line, std::clamp(pos.Pos, 1, length + 1)};
}

// The pieces of `text` between its line breaks: one more than it has breaks.
std::vector<std::string_view> pieces(std::string_view text) {
  // The pieces are views into `text` and there is at least one: "" gives one empty piece, "a\n"
  // gives "a" and "".
  std::vector<std::string_view> out;
  for (;;) {
    const size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) {
      return out;
    }
    text.remove_prefix(nl + 1);
  }
}

// The replacement without any check: the range is inside the text.
void splice(std::vector<std::string>& lines, TTextRange range, std::string_view text) {
  if (lines.empty()) {
    lines.emplace_back();
  }
  const std::vector<std::string_view> parts = pieces(text);
  std::string& first = lines[static_cast<size_t>(range.Start.Line - 1)];
  const std::string& last = lines[static_cast<size_t>(range.End.Line - 1)];
  // The tail is copied before the first line is cut, since both may be the same line.
  std::string tail = last.substr(static_cast<size_t>(range.End.Pos - 1));
  first.resize(static_cast<size_t>(range.Start.Pos - 1));
  first += parts.front();
  const auto after_first = lines.begin() + range.Start.Line;
  const int gone = range.End.Line - range.Start.Line;
  const int added = static_cast<int>(parts.size()) - 1;
  // Lines that are only changed are assigned in place; the rest of the text
  // moves only when the number of lines changes.
  const int common = std::min(gone, added);
  for (int i = 0; i < common; ++i) {
    *(after_first + i) = std::string(parts[static_cast<size_t>(i) + 1]);
  }
  if (added > gone) {
    std::vector<std::string> more;
    more.reserve(static_cast<size_t>(added - gone));
    for (int i = common; i < added; ++i) {
      more.emplace_back(parts[static_cast<size_t>(i) + 1]);
    }
    // One insert moves the lines below once, however many lines are added.
    lines.insert(after_first + common, std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
  } else {
    lines.erase(after_first + common, after_first + gone);
  }
  // Looked up again by index, because the insert or erase above may have made `first` and the
  // iterators invalid. When nothing was added this is the first line itself, and the tail goes
  // back on it.
  std::string& end_line = lines[static_cast<size_t>(range.Start.Line - 1) + static_cast<size_t>(added)];
  end_line += tail;
}

}  // namespace

TTextPos EndOfText(TTextPos start, std::string_view text) {
  const size_t last_break = text.rfind('\n');
  if (last_break == std::string_view::npos) {
    return {start.Line, start.Pos + static_cast<int>(text.size())};
  }
  const int breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return {start.Line + breaks, static_cast<int>(text.size() - last_break)};
}

TTextRange ClampRange(const std::vector<std::string>& lines, TTextRange range) {
  return OrderedRange(clampPos(lines, range.Start), clampPos(lines, range.End));
}

std::string TextOfRange(const std::vector<std::string>& lines, TTextRange range) {
  if (lines.empty()) {
    return std::string();
  }
  range = ClampRange(lines, range);
  const auto line = [&lines](int n) -> const std::string& { return lines[static_cast<size_t>(n - 1)]; };
  const size_t from = static_cast<size_t>(range.Start.Pos - 1);
  if (range.Start.Line == range.End.Line) {
    return line(range.Start.Line).substr(from, static_cast<size_t>(range.End.Pos - range.Start.Pos));
  }
  std::string text = line(range.Start.Line).substr(from);
  for (int n = range.Start.Line + 1; n < range.End.Line; ++n) {
    text += '\n';
    text += line(n);
  }
  text += '\n';
  text.append(line(range.End.Line), 0, static_cast<size_t>(range.End.Pos - 1));
  return text;
}

ChangeResult ReplaceRange(std::vector<std::string>& lines, TTextRange range, std::string_view text,
                          TTextEdit* made) {
  range = ClampRange(lines, range);
  const std::vector<std::string_view> parts = pieces(text);
  const int new_count = (lines.empty() ? 1 : lineCount(lines)) - (range.End.Line - range.Start.Line) +
                        static_cast<int>(parts.size()) - 1;
  if (new_count > kMaxLines) {
    return ChangeResult::kTooManyLines;
  }
  const auto length = [&lines](int n) {
    return lines.empty() ? size_t{0} : lines[static_cast<size_t>(n - 1)].size();
  };
  const size_t head = static_cast<size_t>(range.Start.Pos - 1);
  const size_t tail = length(range.End.Line) - static_cast<size_t>(range.End.Pos - 1);
  // A text without breaks joins head and tail on one line, so 100 + 60 + 100 is refused; otherwise
  // the tail follows the last piece and is measured there.
  const size_t first = head + parts.front().size() + (parts.size() == 1 ? tail : 0);
  bool too_long = first > kMaxLineLength;
  if (parts.size() > 1) {
    too_long = too_long || parts.back().size() + tail > kMaxLineLength;
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
      too_long = too_long || parts[i].size() > kMaxLineLength;
    }
  }
  if (too_long) {
    return ChangeResult::kLineTooLong;
  }
  std::string removed = TextOfRange(lines, range);
  // An empty vector goes on even for an empty text, so that splice gives it its one line.
  if (removed == text && !lines.empty()) {
    return ChangeResult::kUnchanged;
  }
  splice(lines, range, text);
  if (made != nullptr) {
    *made = TTextEdit{range.Start, std::move(removed), std::string(text)};
  }
  return ChangeResult::kChanged;
}

void RedoEdit(const TTextEdit& edit, std::vector<std::string>& lines) {
  splice(lines, {edit.Start, EndOfText(edit.Start, edit.Removed)}, edit.Inserted);
}

void UndoEdit(const TTextEdit& edit, std::vector<std::string>& lines) {
  splice(lines, {edit.Start, EndOfText(edit.Start, edit.Inserted)}, edit.Removed);
}

}  // namespace qide
