// The colour picker and the flag editor of the form's colour and flags
// fields. Both are laid out for an 80-column screen.
#include "ui/menu_box.h"
#include "ui/menu_form.h"

namespace qide {

namespace {

constexpr char kSquare = static_cast<char>(0xFE);
// Letter A stands for bit 1 and Z for bit 26; bit 0 has no letter.
constexpr uint8_t kLetters = 26;

// The raised grey frame around the chosen cell of the colour grid: block
// characters with "|23" (grey background) and "|08" (dark grey foreground).
constexpr std::string_view kSelectionTop = "\xDB|23\xDF\xDF\xDF|08\xDC";
constexpr std::string_view kSelectionMiddle = "\xDB|23   |08\xDB";
constexpr std::string_view kSelectionBottom = "|23\xDF|08\xDC\xDC\xDC|08\xDB";

}  // namespace

// The result is always 26 characters, so drawing it again covers the previous text completely.
// Flags of 0x6 gives "AB" followed by 24 dashes.
std::string TMenuForm::FlagsText(uint32_t Flags) {
  std::string text(kLetters, '-');
  for (uint8_t n = 1; n <= kLetters; ++n) {
    if (Flags & (uint32_t{1} << n)) {
      text[n - 1] = static_cast<char>('A' + n - 1);
    }
  }
  return text;
}

// Works on split copies of the colour and returns Attr untouched unless Enter is pressed. The
// background keeps three bits, so 0x9E starts as background 1, foreground 14, and Enter at once
// returns 0x1E.
uint8_t TMenuForm::PickColor(uint8_t Attr) {
  int back = (Attr >> 4) & 7;
  int fore = Attr & 15;
  TMenuBox box(Screen);
  box.Title = " Select color ";
  box.Open(30, 7, 51, 18);
  auto draw_grid = [&] {
    // The selection frame reaches one row and two columns past the grid, so the whole inside is
    // blanked to remove its previous position.
    for (int y = 8; y <= 17; ++y) {
      Screen.DrawText(31, y, box.FrameColor, std::string(20, ' '));
    }
    for (int b = 0; b < 8; ++b) {
      for (int f = 0; f < 16; ++f) {
        Screen.DrawText(33 + f, 9 + b, static_cast<uint8_t>(b * 16 + f), std::string(1, kSquare));
      }
    }
    const auto chosen = static_cast<uint8_t>(back * 16 + fore);
    Screen.DrawText(37, 18, chosen, " Sample ");
    Screen.DrawPipeText(31 + fore, 8 + back, 0x0F, 5, kSelectionTop);
    Screen.DrawPipeText(31 + fore, 9 + back, 0x0F, 5, kSelectionMiddle);
    Screen.DrawPipeText(31 + fore, 10 + back, 0x0F, 5, kSelectionBottom);
    // The frame's middle row has just blanked this cell, so the square goes on last. For 0x1E it
    // sits at column 47, row 10.
    Screen.DrawText(33 + fore, 9 + back, chosen, std::string(1, kSquare));
  };
  // The layer redraws from back and fore by reference, so a change of screen size keeps the
  // current choice.
  const TScreenLayer layer(Screen.Layers, [&] {
    box.Reopen(30, 7, 51, 18);
    draw_grid();
  });

  uint8_t result = Attr;
  for (;;) {
    draw_grid();
    const auto chosen = static_cast<uint8_t>(back * 16 + fore);

    const WidgetKey key = ReadFormKey();
    if (key.ended()) {
      break;  // as Esc: the colour stays
    }
    if (key.extended()) {
      if (key.code == kScanUp && back > 0) {
        --back;
      }
      if (key.code == kScanDown && back < 7) {
        ++back;
      }
      if (key.code == kScanLeft && fore > 0) {
        --fore;
      }
      if (key.code == kScanRight && fore < 15) {
        ++fore;
      }
      // Extended codes must not reach the Enter and Escape checks below, which are meant for plain
      // keys.
      continue;
    }
    if (key.code == kKeyEnter) {
      result = chosen;
      break;
    }
    if (key.code == kKeyEscape) {
      break;
    }
  }
  box.Close();
  return result;
}

// Toggles go straight into the caller's value, so Escape closes the editor without undoing them.
void TMenuForm::EditFlags(uint32_t& Flags) {
  TMenuBox box(Screen);
  auto draw_box = [&] {
    // Reopen also serves for the first opening: it clears the open mark, and Open then saves what
    // lies underneath.
    box.Reopen(25, 11, 56, 14);
    Screen.DrawText(28, 13, 0x71, "A-Z to toggle, ESC to Quit");
    Screen.DrawText(28, 12, 0x70, FlagsText(Flags));
  };
  draw_box();
  const TScreenLayer layer(Screen.Layers, draw_box);
  for (;;) {
    Screen.DrawText(28, 12, 0x70, FlagsText(Flags));
    const WidgetKey key = ReadFormKey();
    if (key.ended()) {
      break;
    }
    if (key.extended()) {
      continue;
    }
    const uint8_t k = UpperKey(key.code);
    if (k == kKeyEscape) {
      break;
    }
    if (k >= 'A' && k <= 'Z') {
      // 'C' flips bit 3, turning 0x6 into 0xE; a second press turns it back, though Changed stays
      // set.
      Flags ^= uint32_t{1} << (k - 'A' + 1);
      Changed = true;
    }
  }
  box.Close();
}

}  // namespace qide
