#include "app/dialogs/message_box.h"

#include <algorithm>
#include <functional>

#include "ui/menu_box.h"
#include "ui/menu_input.h"
#include "ui/widget_io.h"

namespace qide {

namespace {

constexpr int kTop = 10;
constexpr int kBottom = 15;
constexpr int kTextRow = 12;
constexpr int kButtonRow = 14;
constexpr uint8_t kTextColor = 0x70;
constexpr uint8_t kButtonColor = 0x71;
constexpr uint8_t kChosenColor = 0x1F;
constexpr uint8_t kMessageFrameStyle = 6;  // the block frame of the dialogs

void DrawButtons(TOutput& Screen, int buttons_x, bool yes) {
  Screen.DrawText(buttons_x, kButtonRow, kButtonColor, " YES ");
  Screen.DrawText(buttons_x + 5, kButtonRow, kButtonColor, " NO ");
  if (yes) {
    Screen.DrawText(buttons_x, kButtonRow, kChosenColor, " YES ");
  } else {
    Screen.DrawText(buttons_x + 5, kButtonRow, kChosenColor, " NO ");
  }
}

// The answer; `yes` is the selection, which the box's layer shows too.
bool AskYesNo(TInput& Keyboard, bool& yes, const std::function<void()>& show) {
  for (;;) {
    show();
    const WidgetKey key = ReadTypedKey(Keyboard);
    if (key.ended()) {
      return false;
    }
    if (key.extended()) {
      if (key.code == kScanLeft) {
        yes = true;
      }
      if (key.code == kScanRight) {
        yes = false;
      }
      continue;
    }
    switch (UpperKey(key.code)) {
      case kKeySpace:
        yes = !yes;
        break;
      case kKeyEnter:
        return yes;
      case 'Y':
        return true;
      case 'N':
        return false;
      default:
        break;  // Esc included: the question must be answered
    }
  }
}

// The column a box of `width` columns starts at to stand in the middle.
int CentredLeft(const TOutput& Screen, int width) {
  return (Screen.ScreenCols - width) / 2;
}

}  // namespace

bool ShowMessage(TOutput& Screen, TInput& Keyboard, MsgKind Kind, const std::string& Text) {
  const int len = static_cast<int>(Text.size());
  TMenuBox box(Screen);
  box.FrameStyle = kMessageFrameStyle;
  box.Title = " Info ";
  box.Raised = true;
  bool yes = true;
  int buttons_x = 0;
  // Centred on the screen as it is, also after it changed size.
  const auto draw = [&] {
    const int x = CentredLeft(Screen, len + 2);
    box.Reopen(x, kTop, x + len + 3, kBottom);
    Screen.DrawText(x + 2, kTextRow, kTextColor, Text);
    if (Kind == MsgKind::kYesNo) {
      buttons_x = x + 2 + (len - 9) / 2;
      DrawButtons(Screen, buttons_x, yes);
    } else {
      Screen.DrawText(x + 2 + (len - 4) / 2, kButtonRow, kChosenColor, " OK ");
    }
  };
  draw();
  const TScreenLayer layer(Screen.Layers, draw);

  bool answer = true;
  if (Kind == MsgKind::kYesNo) {
    answer = AskYesNo(Keyboard, yes, [&] { DrawButtons(Screen, buttons_x, yes); });
  } else {
    // An extended key is taken whole, so its code is not left behind to
    // arrive as a typed character in whatever reads next; a paste is no
    // answer. Of the mouse only a press counts: the release of the click
    // that led here, or a drag, must not close the box before it was seen.
    for (;;) {
      const WidgetKey key = ReadTypedKey(Keyboard);
      if (!key.extended() || key.code != kScanMouse || Keyboard.Mouse.Type == TMouseEvent::Kind::kPress ||
          Keyboard.Mouse.Type == TMouseEvent::Kind::kDoubleClick) {
        break;
      }
    }
  }
  box.Close();
  return answer;
}

std::optional<std::string> AskForText(TOutput& Screen, TInput& Keyboard, const std::string& Title,
                                      const std::string& Label, const std::string& Default, int FieldWidth,
                                      int MaxLength) {
  const int w = std::max(static_cast<int>(Label.size()), FieldWidth);
  TMenuBox box(Screen);
  box.Title = " " + Title + " ";
  TMenuInput input(Screen, Keyboard);
  input.ExitKeys = {static_cast<char>(kKeyEnter), static_cast<char>(kKeyEscape)};
  // The text offered (the one looked for last, say) goes when the user
  // types a new one, and stays to be edited when the first key is another.
  input.FirstKeyReplaces = true;
  int x = 0;
  const auto draw = [&] {
    x = CentredLeft(Screen, w - 2);
    box.Reopen(x, kTop, x + w + 3, kBottom);
    Screen.DrawText(x + 2, kTextRow, kTextColor, Label);
  };
  draw();
  // After a change of the screen's size the box is centred again, and the
  // field goes with it (drawn there by the edit's own layer).
  const TScreenLayer layer(Screen.Layers, [&] {
    draw();
    input.MoveField(x + 2, kTextRow + 1);
  });
  std::string text =
      input.GetString(x + 2, kTextRow + 1, FieldWidth, MaxLength, TMenuInput::kModeText, Default);
  box.Close();
  if (input.ExitKey == kKeyEscape) {
    return std::nullopt;
  }
  return text;
}

std::string InputBox(TOutput& Screen, TInput& Keyboard, const std::string& Title, const std::string& Label,
                     const std::string& Default, int FieldWidth, int MaxLength) {
  return AskForText(Screen, Keyboard, Title, Label, Default, FieldWidth, MaxLength).value_or(std::string());
}

}  // namespace qide
