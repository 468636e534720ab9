#include "app/dialogs/error_list.h"

#include <algorithm>
#include <vector>

#include "app/dialogs/message_box.h"
#include "app/editor/editor_commands.h"
#include "app/language/live_check.h"
#include "term/keys.h"
#include "ui/menu_list.h"

namespace qide {
namespace {

constexpr int kListWidth = 70;  // at most; narrower screens get less
constexpr int kListTop = 3;     // below the window's title
constexpr int kListMargin = 2;  // columns left free on either side
constexpr int kRowsBelow = 3;   // the window's bottom line and the status line stay free

struct TBox {
  int X1, Y1, X2, Y2;
};

// Centred, as wide as the screen allows, as tall as the errors (or the screen).
TBox ListBox(const TOutput& s, int rows) {
  const int width = std::max(std::min(kListWidth, s.ScreenCols - 2 * kListMargin), 4);
  const int x1 = (s.ScreenCols - width) / 2 + 1;
  const int bottom = std::max(std::min(kListTop + rows + 1, s.ScreenRows - kRowsBelow), kListTop + 2);
  return {x1, kListTop, x1 + width - 1, bottom};
}

}  // namespace

void ListErrors(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return;
  }
  CheckCurrentIfStale(ide);
  const std::vector<TShownError> errors = CheckedErrors(*w);
  if (errors.empty()) {
    ShowMessage(ide.Screen, ide.Keyboard, MsgInfo,
                w->Check.ErrorCode != 0 ? "The error lies outside this window's text." : "No errors found.");
    return;
  }
  TMenuList list(ide.Screen, ide.Keyboard);
  list.Box.Title = " Errors ";
  for (const TShownError& e : errors) {
    list.AddItem(*e.Message, 0);
  }
  const int rows = static_cast<int>(errors.size());
  const TScreenLayer layer(ide.Screen.Layers, [&ide, &list, rows] {
    const TBox moved = ListBox(ide.Screen, rows);
    list.MoveTo(moved.X1, moved.Y1, moved.X2, moved.Y2);
  });
  const TBox b = ListBox(ide.Screen, rows);
  list.Open(b.X1, b.Y1, b.X2, b.Y2);
  list.Box.Close();
  if (list.ExitKey == kKeyEnter && list.Current >= 1 && list.Current <= rows) {
    const TErrorSpan& at = errors[static_cast<size_t>(list.Current - 1)].Span;
    ShowCursorAt(ide, {at.Line, at.Start}, false);
  }
}

}  // namespace qide
