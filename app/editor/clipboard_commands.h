#pragma once

#include "app/ide.h"

// Copy, cut and paste with the IDE's clipboard (TIde::Clipboard), which every
// window shares; copy and cut also put the text on the terminal's clipboard
// (OSC 52) unless the osc52 setting is off.
namespace qide {

// The selection, or without one the current line as a whole line.
void CopyToClipboard(TIde& ide);
// The same, and the text is taken out of the window.
void CutToClipboard(TIde& ide);
// The clipboard's text at the cursor, in the place of a selection; whole
// lines without a selection go in above the current line.
void PasteClipboard(TIde& ide);

// Ctrl-K collected lines: they are what Ctrl-V pastes next.
void ClipboardTakesCutLines(TIde& ide);

// The status line's word when a copy was too large for the terminal.
inline constexpr std::string_view kTooLargeForTerminal =
    "Kept in QIDE's clipboard only: too large for OSC 52";

}  // namespace qide
