// One-line text input in a fixed-width field: insert-only editing, cursor and
// word movement, horizontal scrolling, input filters and configurable exit
// keys.
#pragma once

#include <cstdint>
#include <string>

#include "support/object.h"
#include "term/input.h"
#include "term/output.h"

namespace qide {

class TMenuInput : public TObject {
 public:
  // Input filters of GetString.
  static constexpr uint8_t kModeNumber = 0;
  static constexpr uint8_t kModeText = 1;
  static constexpr uint8_t kModeUpper = 2;
  static constexpr uint8_t kModeDate = 3;

  TMenuInput(TOutput& Screen, TInput& Keyboard);
  ~TMenuInput() override;
  TMenuInput(const TMenuInput&) = delete;
  TMenuInput& operator=(const TMenuInput&) = delete;

  // Edits Default in the field at (X, Y) and returns the text; ExitKey tells
  // which key ended the edit (Esc when the input ended) and Changed whether
  // the text differs from Default. A Default longer than MaxLength starts cut
  // to it.
  std::string GetString(int X, int Y, int FieldWidth, int MaxLength, uint8_t Mode,
                        const std::string& Default);
  // Edits the decimal form of Default (number mode) and clamps the result to
  // Min..Max; a text that is not a number counts as 0.
  int32_t GetNumber(int X, int Y, int FieldWidth, int MaxLength, int32_t Min, int32_t Max, int32_t Default);
  uint8_t ReadKey() { return Keyboard.NextKey(); }

  // True when the last edit ended because the keyboard's input ended.
  bool InputEnded() const { return Ended; }

  // The field being edited goes to (X, Y): for the layer of whoever laid
  // out the box it is in anew (a centred box after the screen changed
  // size). The edit's own layer, above that one, draws it there.
  void MoveField(int X, int Y);

  TOutput& Screen;
  TInput& Keyboard;
  std::string ExitExtKeys;
  std::string ExitKeys = "\r";
  uint8_t ExitKey = 0;
  uint8_t TextColor = 0x1F;
  uint8_t PadChar = 0xB0;
  uint8_t PadColor = 0x17;
  bool Changed = false;
  // The text the edit opens with is shown in ReplaceColor and the first
  // printable key (typed or pasted) replaces it whole; any other key first
  // turns the colour back and then edits it as usual.
  bool FirstKeyReplaces = false;
  uint8_t ReplaceColor = 0x71;

 private:
  bool Ended = false;
  int field_x_ = 0;  // where the field being edited is
  int field_y_ = 0;
};

}  // namespace qide
