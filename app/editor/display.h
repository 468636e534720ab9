#pragma once

#include <cstdint>
#include <string_view>

#include "app/editor/highlighter.h"
#include "app/ide.h"

// Drawing the current editor window: the double frame with the file name and
// window number, the scroll track on the right edge and the text rows, plain
// or in syntax colours.
namespace qide {

inline constexpr uint8_t kWindowFrameAttr = 0x19;
inline constexpr uint8_t kWindowTitleAttr = 0x1F;
inline constexpr uint8_t kScrollTrackChar = 176;

// The frame's title: " <file> [<slot>] ", at most `width` columns: a name
// too long loses its start, marked "...".
std::string WindowTitle(const TEditWindow& w, int slot, int width);

// Window `slot` as the current window: frame, title, scroll track, text.
void DrawEditWindow(TIde& ide, int slot);
// Every text row of the current window.
void DrawTextArea(TIde& ide);
// One text row on screen row `row`, of the current window's view.
void DrawEditLine(TIde& ide, int row, std::string_view text);
// The coloured form of DrawEditLine.
void DrawHighlighted(TIde& ide, int row, std::string_view text);
// The row of line `line` of the current window, when it is on view.
void DrawTextLine(TIde& ide, int line);

// The colour a token class is drawn in.
uint8_t TokenColor(const TIdeSettings& settings, TokenClass token);

}  // namespace qide
