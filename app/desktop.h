#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/ide.h"

// What the shell draws itself: the desktop pattern, the status line, and the
// position field and scroll thumb of the current window.
namespace qide {

inline constexpr uint8_t kDesktopAttr = 0x08;
inline constexpr uint8_t kStatusAttr = 0x70;
inline constexpr uint8_t kFrameAttr = 0x19;  // the window's frame: position field and thumb
inline constexpr uint8_t kLightShade = 176;
inline constexpr uint8_t kVerticalLine = 179;
inline constexpr uint8_t kFullBlock = 219;
inline constexpr uint8_t kDoubleHorizontal = 205;
// The status line's last field, the menu's key (a click on it opens the
// menu bar).
inline constexpr std::string_view kMenuKeyText = " ESC/Menu ";
// The column of the position field on the frame's last row. The line's
// part grows to the left as the number needs (the ":" stays at column 10),
// so the field is drawn from where the widest line number, kMaxLines's,
// would start: the cells a longer number took are the frame line again once
// the number is shorter.
inline constexpr int kPositionColumn = 6;

// Light shade over rows 1..Rows-1, then the status line.
void DrawDesktop(TIde& ide);
// " QIDE v2.0.0 " | middle | " ESC/Menu ", Cols characters on row Rows. The
// middle tells whether the current window has unsaved changes
// ("Modified"), or that a save command saved it ("Saved NAME"), followed by
// the signature of the call at the cursor or the first error of the check.
void DrawStatusLine(TIde& ide);
// Draws the status line when its middle would say something else than it
// shows: the main loop calls it before every key.
void UpdateStatusLine(TIde& ide);
// How many columns the middle's text has: from column 16 to just before
// the second vertical line.
int StatusTextWidth(const TOutput& s);
// The middle's text for the current window, at most `width` characters (a
// long file name loses its start).
std::string StatusText(const TIde& ide, int width);
// The middle of the status line showing `text` for now (what a dialog has
// to say about its highlighted entry); the next UpdateStatusLine puts the
// window's back.
void DrawStatusText(TIde& ide, const std::string& text);
// The current window, or the desktop when none is open.
void RedrawCurrent(TIde& ide);

// The IDE's own layer, under every menu and dialog, laid out and drawn at
// the screen's size: every window's view fitted to it, then the current
// window (or the desktop) with its position and thumb, and the status line.
void DrawIdeLayer(TIde& ide);
// The terminal changed size: the screen takes the size the terminal reports
// now and draws every layer again.
void FollowTerminalSize(TIde& ide);

// "==12:7==": the line right-aligned in four cells, the column left-aligned
// in three, filled with double lines; a longer number takes the cells it
// needs ("10000:1==").
std::string PositionField(int line, int column);
// The thumb's row for the cursor line on a screen of `rows` rows.
int ThumbRowFor(int cur_line, int line_count, int rows);
// Position field, thumb and cursor of the current window.
void ShowPosition(TIde& ide);

}  // namespace qide
