// Drawing and key-reading steps shared by the widgets: writes that keep to
// the visible screen, and one key read that tells a real key from the end of
// input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/strings.h"
#include "term/input.h"
#include "term/keys.h"
#include "term/output.h"

namespace qide {

// Key codes the widgets need beyond term/keys.h.
inline constexpr uint8_t kKeyCtrlA = 1;
inline constexpr uint8_t kKeySpace = 32;

struct WidgetKey {
  enum class Kind : uint8_t { Plain, Extended, Ended };
  Kind kind = Kind::Plain;
  uint8_t code = 0;     // the plain key, or the extended-key code
  bool pasted = false;  // it came in a bracketed paste: text, never a command

  bool ended() const { return kind == Kind::Ended; }
  bool extended() const { return kind == Kind::Extended; }
};

// Reads one key, and for an extended key its code as well. A 0 with no code
// behind it and the keyboard closed means the input has ended; every modal
// loop then leaves as if Esc had been pressed, so none of them can spin.
// A terminal size change is no key: the keyboard's OnResized runs (the
// screen follows the terminal and draws every layer again, the widget's own
// among them) and the next key is read. The mouse wheel moves as the Up and
// Down keys do.
WidgetKey ReadWidgetKey(TInput& Keyboard);

// The next key the user typed, for a box that asks a question or waits for
// a key: pasted text never answers it, it is dropped.
WidgetKey ReadTypedKey(TInput& Keyboard);

// A key byte upper-cased (ASCII letters only).
inline uint8_t UpperKey(uint8_t key) {
  return static_cast<uint8_t>(UpperChar(static_cast<char>(key)));
}

// Whether a key-set string (plain keys or extended codes) holds the key.
bool KeyIn(const std::string& Keys, uint8_t Key);

// Coordinates far off the screen are pulled in to a range where the widgets'
// arithmetic cannot overflow; everything out there is off the screen anyway.
constexpr int ClampCoord(int v) {
  return v < -4096 ? -4096 : v > 4096 ? 4096 : v;
}

// Writes Text from (X, Y) in Attr, keeping only the cells inside columns
// ClipLeft..ClipRight (a field's own width) that are also on the screen.
void DrawClipped(TOutput& Screen, int X, int Y, uint8_t Attr, std::string_view Text, int ClipLeft = 1,
                 int ClipRight = 1 << 20);

}  // namespace qide
