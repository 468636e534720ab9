/*
 * Puts the IDE's drawing on the screen as a layer and holds the keyboard's resize callback until
 * it is destroyed.
 */
#include "app/ide.h"

#include "app/desktop.h"

namespace qide {

TIde::TIde(TOutput& screen, TInput& keyboard)
    : Screen(screen),
      Keyboard(keyboard),
      TerminalSize([&screen] { return screen.ReportedSize(); }),
      base_layer_(screen.Layers, [this] { DrawIdeLayer(*this); }) {
  Keyboard.OnResized = [this] { FollowTerminalSize(*this); };
}

TIde::~TIde() {
  Keyboard.OnResized = nullptr;
}

}  // namespace qide
