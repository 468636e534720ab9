#include "app/dialogs/about_box.h"

#include <string>

#include "support/strings.h"
#include "support/version.h"
#include "ui/menu_box.h"
#include "ui/widget_io.h"

namespace qide {
namespace {

// Text fills columns 21 to 60, inside the box's 19 to 62.
constexpr int kTextX = 21;
constexpr uint32_t kTextWidth = 40;
constexpr uint8_t kTitleColor = 0x1F;
constexpr uint8_t kRuleColor = 0x70;
constexpr uint8_t kTextColor = 0x71;
constexpr uint8_t kHorizontalLine = 196;

// Padding to the full width gives the whole row the colour, not just the letters.
void centred(TOutput& s, int y, uint8_t attr, const std::string& text) {
  s.DrawText(kTextX, y, attr, PadCenter(text, kTextWidth, ' ', true));
}

}  // namespace

void AboutBox(TOutput& Screen, TInput& Keyboard) {
  TMenuBox box(Screen);
  const auto draw = [&] {
    box.Reopen(19, 7, 62, 19);
    const std::string rule(kTextWidth, static_cast<char>(kHorizontalLine));
    centred(Screen, 8, kTitleColor, "QIDE");
    Screen.DrawText(kTextX, 9, kRuleColor, rule);
    centred(Screen, 11, kTextColor, "Qorvan Integrated Development");
    centred(Screen, 12, kTextColor, "Environment for QPL programs");
    centred(Screen, 14, kTextColor, std::string("Version ") + kIdeVersion + " (QPL v" + kEngineVersion + ")");
    Screen.DrawText(kTextX, 17, kRuleColor, rule);
    centred(Screen, 18, kTitleColor, "(PRESS A KEY)");
  };
  draw();
  const TScreenLayer layer(Screen.Layers, draw);
  ReadTypedKey(Keyboard);
  box.Close();
}

}  // namespace qide
