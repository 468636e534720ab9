/*
 * Changes text around the cursor of the current window, by word or by line. A command works out
 * one range and its replacement, passes them to ChangeWindowText, and only if that succeeds puts
 * cursor and selection in place and redraws. At a line's edge the word deletions hand over to
 * BackspaceKey and DeleteChar instead. Lines and positions count from 1, and a range ends just
 * before its End position.
 */
#include "app/editor/line_commands.h"

#include <algorithm>
#include <string>

#include "app/editor/display.h"
#include "app/editor/editing.h"
#include "app/editor/selection.h"
#include "app/editor/text_change.h"
#include "app/editor/words.h"

namespace qide {
namespace {

int lengthOf(const TEditWindow& w, int line) {
  return static_cast<int>(w.Line(line).size());
}

// The place after the last character: 6 for a line of five characters, 1 for an empty line.
TTextPos lineEnd(const TEditWindow& w, int line) {
  return {line, lengthOf(w, line) + 1};
}

// The cursor's place held to its line's end (a cursor past it stands there).
TTextPos heldCursor(const TEditWindow& w) {
  return {w.CurLine, std::min(w.Pos(), lengthOf(w, w.CurLine) + 1)};
}

// The lines a line move takes: those the selection touches (a selection
// that ends at the start of a line leaves that line out), or the cursor's.
struct LineSpan {
  int First;
  int Last;
};
LineSpan movedLines(const TEditWindow& w) {
  if (!HasSelection(w)) {
    return {w.CurLine, w.CurLine};
  }
  const TTextRange r = SelectionRange(w);
  const int last = r.End.Pos == 1 && r.End.Line > r.Start.Line ? r.End.Line - 1 : r.End.Line;
  return {r.Start.Line, last};
}

std::string linesText(const TEditWindow& w, int first, int last) {
  return TextOfRange(w.Lines, {{first, 1}, lineEnd(w, last)});
}

// Moves the lines by `by` (-1 or 1), the line they pass over going to the
// other side of them.
void moveLines(TIde& ide, int by) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const LineSpan span = movedLines(*w);
  // The first line moved up gives 0 and the last one moved down gives LineCount + 1; both end the
  // move below with nothing changed.
  const int other = by < 0 ? span.First - 1 : span.Last + 1;
  if (other < 1 || other > w->LineCount) {
    return;
  }
  const std::string block = linesText(*w, span.First, span.Last);
  const std::string passed = w->Line(other);
  const int first = std::min(span.First, other);
  const int last = std::max(span.Last, other);
  const std::string text = by < 0 ? block + "\n" + passed : passed + "\n" + block;
  const TTextPos cursor = heldCursor(*w);
  const std::optional<TTextPos> anchor = w->SelAnchor;
  if (!ChangeWindowText(ide, *w, {{first, 1}, lineEnd(*w, last)}, text)) {
    return;
  }
  if (anchor) {
    w->SelAnchor = TTextPos{anchor->Line + by, anchor->Pos};
  }
  MoveCursorTo(ide, {cursor.Line + by, cursor.Pos});
  DrawTextArea(ide);
}

}  // namespace

void DeleteWordLeft(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const TTextPos cursor = heldCursor(*w);
  if (cursor.Pos == 1) {
    BackspaceKey(ide);
    return;
  }
  const TTextPos start = WordLeftOf(*w, cursor);
  if (ChangeWindowText(ide, *w, {start, cursor}, "")) {
    MoveCursorTo(ide, start);
    DrawTextArea(ide);
  }
}

void DeleteWordRight(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const TTextPos cursor = heldCursor(*w);
  if (cursor.Pos > lengthOf(*w, cursor.Line)) {
    // A cursor standing past the line's end is brought back to it first, so that DeleteChar starts
    // from there.
    MoveCursorTo(ide, cursor);
    DeleteChar(ide);
    return;
  }
  const TTextPos end = WordRightOf(*w, cursor);
  if (ChangeWindowText(ide, *w, {cursor, end}, "")) {
    MoveCursorTo(ide, cursor);
    DrawTextArea(ide);
  }
}

void MoveLinesUp(TIde& ide) {
  moveLines(ide, -1);
}

void MoveLinesDown(TIde& ide) {
  moveLines(ide, 1);
}

void DuplicateLineOrSelection(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  if (HasSelection(*w)) {
    const TTextRange r = SelectionRange(*w);
    const TTextPos anchor = *w->SelAnchor;
    const TTextPos cursor = CursorPlace(*w);
    // An empty range at the selection's end makes this an insertion. Nothing before that point
    // shifts, so the saved anchor and cursor still fit, whichever of them comes first.
    if (ChangeWindowText(ide, *w, {r.End, r.End}, TextOfRange(w->Lines, r))) {
      w->SelAnchor = anchor;
      MoveCursorTo(ide, cursor);
      DrawTextArea(ide);
    }
    return;
  }
  const TTextPos cursor = heldCursor(*w);
  const TTextPos end = lineEnd(*w, cursor.Line);
  // Inserting at the end of the line, with the line break in front, works for the last line too:
  // "ab" becomes "ab", break, "ab".
  if (ChangeWindowText(ide, *w, {end, end}, "\n" + w->Line(cursor.Line))) {
    MoveCursorTo(ide, {cursor.Line + 1, cursor.Pos});
    DrawTextArea(ide);
  }
}

}  // namespace qide
