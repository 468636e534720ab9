// The moves over words and to either end of the text.
#include <string>

#include "app/editor/editing.h"
#include "app/editor/editor_commands.h"
#include "app/editor/highlighter.h"

namespace qide {
namespace {

// Positions count from 1, and one outside the line counts as no word character, so an empty line
// needs no case of its own.
bool wordAt(const std::string& line, int pos) {
  return pos >= 1 && pos <= static_cast<int>(line.size()) &&
         IsWordChar(static_cast<uint8_t>(line[static_cast<size_t>(pos - 1)]));
}

}  // namespace

void CursorWordLeft(TIde& ide) {
  const TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const std::string& line = w->Line(w->CurLine);
  int pos = std::min(w->Pos(), static_cast<int>(line.size()) + 1);
  if (pos == 1) {
    if (w->CurLine > 1) {
      ShowCursorAt(ide, {w->CurLine - 1, static_cast<int>(w->Line(w->CurLine - 1).size()) + 1}, false);
    }
    return;
  }
  // Blanks and punctuation go first, then the word itself: in "foo  bar" from position 6 this loop
  // stops at 4 and the next one at 1.
  while (pos > 1 && !wordAt(line, pos - 1)) {
    --pos;
  }
  while (pos > 1 && wordAt(line, pos - 1)) {
    --pos;
  }
  ShowCursorAt(ide, {w->CurLine, pos}, false);
}

void CursorWordRight(TIde& ide) {
  const TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const std::string& line = w->Line(w->CurLine);
  const int end = static_cast<int>(line.size()) + 1;
  int pos = w->Pos();
  // Also true for a cursor standing past the line's end. On the last line it stays where it is.
  if (pos >= end) {
    if (w->CurLine < w->LineCount) {
      ShowCursorAt(ide, {w->CurLine + 1, 1}, false);
    }
    return;
  }
  // The other way round from the move left: in "foo  bar" from position 2 the word ends at 4 and
  // the next begins at 6. After the last word the cursor lands at the line's end.
  while (pos < end && wordAt(line, pos)) {
    ++pos;
  }
  while (pos < end && !wordAt(line, pos)) {
    ++pos;
  }
  ShowCursorAt(ide, {w->CurLine, pos}, false);
}

void CursorTextStart(TIde& ide) {
  if (ide.Current()) {
    ShowCursorAt(ide, {1, 1}, false);
  }
}

void CursorTextEnd(TIde& ide) {
  if (const TEditWindow* w = ide.Current()) {
    ShowCursorAt(ide, {w->LineCount, static_cast<int>(w->Line(w->LineCount).size()) + 1}, false);
  }
}

}  // namespace qide
