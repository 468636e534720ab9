#include "app/dialogs/message_box.h"

#include <algorithm>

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

bool AskYesNo(TOutput& Screen, TInput& Keyboard, int buttons_x) {
  bool yes = true;
  for (;;) {
    Screen.DrawText(buttons_x, kButtonRow, kButtonColor, " YES ");
    Screen.DrawText(buttons_x + 5, kButtonRow, kButtonColor, " NO ");
    if (yes) {
      Screen.DrawText(buttons_x, kButtonRow, kChosenColor, " YES ");
    } else {
      Screen.DrawText(buttons_x + 5, kButtonRow, kChosenColor, " NO ");
    }
    const WidgetKey key = ReadWidgetKey(Keyboard);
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

}  // namespace

bool ShowMessage(TOutput& Screen, TInput& Keyboard, MsgKind Kind, const std::string& Text) {
  const int len = static_cast<int>(Text.size());
  TMenuBox box(Screen);
  box.FrameStyle = kMessageFrameStyle;
  box.Title = " Info ";
  box.Raised = true;
  const int x = (Screen.ScreenCols - (len + 2)) / 2;
  box.Open(x, kTop, x + len + 3, kBottom);
  Screen.DrawText(x + 2, kTextRow, kTextColor, Text);

  bool answer = true;
  if (Kind == MsgKind::kYesNo) {
    answer = AskYesNo(Screen, Keyboard, x + 2 + (len - 9) / 2);
  } else {
    Screen.DrawText(x + 2 + (len - 4) / 2, kButtonRow, kChosenColor, " OK ");
    // An extended key is taken whole, so its code is not left behind to
    // arrive as a typed character in whatever reads next.
    ReadWidgetKey(Keyboard);
  }
  box.Close();
  return answer;
}

std::optional<std::string> AskForText(TOutput& Screen, TInput& Keyboard, const std::string& Title,
                                      const std::string& Label, const std::string& Default, int FieldWidth,
                                      int MaxLength) {
  const int w = std::max(static_cast<int>(Label.size()), FieldWidth);
  const int x = (Screen.ScreenCols - w + 2) / 2;
  TMenuBox box(Screen);
  box.Title = " " + Title + " ";
  TMenuInput input(Screen, Keyboard);
  input.ExitKeys = {static_cast<char>(kKeyEnter), static_cast<char>(kKeyEscape)};
  box.Open(x, kTop, x + w + 3, kBottom);
  Screen.DrawText(x + 2, kTextRow, kTextColor, Label);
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
