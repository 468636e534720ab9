/*
 * Offers the last mouse event to the text first. What the text leaves goes on only if it is a left
 * press, to the status line on the bottom row or else to the current window's frame.
 */
#include "app/mouse_commands.h"

#include "app/desktop.h"
#include "app/dialogs/find_replace.h"
#include "app/dialogs/main_menu.h"
#include "app/editor/editing.h"
#include "app/editor/mouse_editing.h"
#include "term/mouse.h"

namespace qide {
namespace {

constexpr int kFirstTrackRow = 2;

void clickOnFrame(TIde& ide, TEditWindow& w, int col, int row) {
  const TOutput& s = ide.Screen;
  // On a 25-row screen the track is rows 2 to 23; a press on the thumb's own row does nothing.
  if (col == s.ScreenCols && row >= kFirstTrackRow && row <= s.ScreenRows - 2) {
    if (row < w.ThumbRow) {
      PageUp(ide);
    } else if (row > w.ThumbRow) {
      PageDown(ide);
    }
    return;
  }
  // Measured from the field's text for the present place, so the clickable width grows and shrinks
  // with it.
  const int field_width = static_cast<int>(PositionField(w.CurLine, w.Pos()).size());
  if (row == s.ScreenRows - 1 && col >= kPositionColumn && col < kPositionColumn + field_width) {
    GoToLine(ide);
  }
}

}  // namespace

void MouseCommand(TIde& ide) {
  // A copy: a dialog opened from here reads keys, and with them events.
  const TMouseEvent event = ide.Keyboard.Mouse;
  if (MouseInText(ide, event)) {
    return;
  }
  if (event.Type != TMouseEvent::Kind::kPress || event.Button != TMouseEvent::kLeft) {
    return;
  }
  const TOutput& s = ide.Screen;
  if (event.Row == s.ScreenRows) {
    if (event.Col > s.ScreenCols - static_cast<int>(kMenuKeyText.size())) {
      MainMenu(ide);
    }
    return;
  }
  if (TEditWindow* w = ide.Current()) {
    clickOnFrame(ide, *w, event.Col, event.Row);
  }
}

}  // namespace qide
