#include "ui/widget_io.h"

#include <algorithm>

namespace qide {

WidgetKey ReadWidgetKey(TInput& Keyboard) {
  for (;;) {
    const uint8_t key = Keyboard.NextKey();
    if (key != 0) {
      return {WidgetKey::Kind::Plain, key, Keyboard.KeyPasted};
    }
    // A closed keyboard still hands out what it had queued, so a 0 is only
    // the end when the code that should follow it is missing too; reads on a
    // closed keyboard return at once.
    const uint8_t code = Keyboard.NextKey();
    if (code == 0) {
      return {WidgetKey::Kind::Ended, kKeyEscape};
    }
    switch (code) {
      case kScanResized:
        // No widget ends on it: each one is drawn again by its layer.
        if (Keyboard.OnResized) {
          Keyboard.OnResized();
        }
        continue;
      case kScanWheelUp:
        return {WidgetKey::Kind::Extended, kScanUp};
      case kScanWheelDown:
        return {WidgetKey::Kind::Extended, kScanDown};
      default:
        return {WidgetKey::Kind::Extended, code, Keyboard.KeyPasted};
    }
  }
}

WidgetKey ReadTypedKey(TInput& Keyboard) {
  for (;;) {
    const WidgetKey key = ReadWidgetKey(Keyboard);
    if (!key.pasted) {
      return key;
    }
  }
}

bool KeyIn(const std::string& Keys, uint8_t Key) {
  return Keys.find(static_cast<char>(Key)) != std::string::npos;
}

void DrawClipped(TOutput& Screen, int X, int Y, uint8_t Attr, std::string_view Text, int ClipLeft,
                 int ClipRight) {
  if (Y < 1 || Y > Screen.ScreenRows || Text.empty()) {
    return;
  }
  const int64_t first = std::max<int64_t>({X, ClipLeft, 1});
  const int64_t last = std::min<int64_t>(
      {int64_t{X} + static_cast<int64_t>(Text.size()) - 1, ClipRight, int64_t{Screen.ScreenCols}});
  if (first > last) {
    return;
  }
  Screen.DrawText(
      static_cast<int>(first), Y, Attr,
      Text.substr(static_cast<std::size_t>(first - X), static_cast<std::size_t>(last - first + 1)));
}

}  // namespace qide
