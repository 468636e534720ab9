// The IDE's two general dialogs: a centred one-line message with an OK button
// or YES and NO buttons, and a centred one-line input box. Both draw over the
// screen, read keys until answered and put back what they covered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "term/input.h"
#include "term/output.h"

namespace qide {

enum class MsgKind : uint8_t {
  kInfo,   // the text and an OK button
  kYesNo,  // the text and YES / NO buttons
};
inline constexpr MsgKind MsgInfo = MsgKind::kInfo;
inline constexpr MsgKind MsgYesNo = MsgKind::kYesNo;

// True for OK or YES. Any key answers an info box; a yes/no box takes
// Left/Right/Space to choose, Enter to answer, or Y / N, and ignores Esc.
// When the input ends the info box answers true and the yes/no box No.
// Neither is answered by pasted text: a paste is dropped.
bool ShowMessage(TOutput& Screen, TInput& Keyboard, MsgKind Kind, const std::string& Text);

// The widest text a message box shows whole on this screen: the box is its
// text plus four columns wide.
inline int MessageTextWidth(const TOutput& Screen) {
  constexpr int kMessageMargin = 4;
  return Screen.ScreenCols - kMessageMargin;
}

// The text entered; nothing when the user pressed Esc (even over a default)
// or the input ended, so that an empty answer can be told from no answer.
std::optional<std::string> AskForText(TOutput& Screen, TInput& Keyboard, const std::string& Title,
                                      const std::string& Label, const std::string& Default, int FieldWidth,
                                      int MaxLength);

// The text entered; empty when the user pressed Esc (even over a default) or
// the input ended.
std::string InputBox(TOutput& Screen, TInput& Keyboard, const std::string& Title, const std::string& Label,
                     const std::string& Default, int FieldWidth, int MaxLength);

}  // namespace qide
