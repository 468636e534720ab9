#pragma once

#include <cstdint>

// Key codes delivered by TInput::NextKey. Plain keys arrive as one byte; an
// extended key arrives as 0 followed by one of the PC scan codes below, and
// the 0 always comes with its code.
namespace qide {

// Plain key bytes.
inline constexpr uint8_t kKeyExtended = 0;  // the next byte is a scan code
inline constexpr uint8_t kKeyCtrlC = 3;
inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyTab = 9;
inline constexpr uint8_t kKeyLineFeed = 10;
inline constexpr uint8_t kKeyCtrlK = 11;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyCtrlU = 21;
inline constexpr uint8_t kKeyCtrlY = 25;
inline constexpr uint8_t kKeyEscape = 27;
inline constexpr uint8_t kKeyDelByte = 127;  // what most terminals send for Backspace

// Scan codes of extended keys.
inline constexpr uint8_t kScanF1 = 59;
inline constexpr uint8_t kScanF2 = 60;
inline constexpr uint8_t kScanF3 = 61;
inline constexpr uint8_t kScanF4 = 62;
inline constexpr uint8_t kScanF5 = 63;
inline constexpr uint8_t kScanF6 = 64;
inline constexpr uint8_t kScanF7 = 65;
inline constexpr uint8_t kScanF8 = 66;
inline constexpr uint8_t kScanF9 = 67;
inline constexpr uint8_t kScanF10 = 68;
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanInsert = 82;
inline constexpr uint8_t kScanDelete = 83;
inline constexpr uint8_t kScanCtrlLeft = 115;   // word left in line input
inline constexpr uint8_t kScanCtrlRight = 116;  // word right in line input
inline constexpr uint8_t kScanShiftF1 = 84;     // .. Shift-F10 = 93
inline constexpr uint8_t kScanCtrlF1 = 94;      // .. Ctrl-F10 = 103
inline constexpr uint8_t kScanF11 = 133;
inline constexpr uint8_t kScanF12 = 134;
inline constexpr uint8_t kScanShiftF11 = 135;
inline constexpr uint8_t kScanShiftF12 = 136;
inline constexpr uint8_t kScanCtrlF11 = 137;
inline constexpr uint8_t kScanCtrlF12 = 138;

// Alt combinations (see AltScanCode for the whole table).
inline constexpr uint8_t kScanAltX = 45;
inline constexpr uint8_t kScanAlt1 = 120;  // .. Alt-9 = 128, Alt-0 = 129
inline constexpr uint8_t kScanAlt9 = 128;

// What the keyboard reports besides keys, as extended codes that no PC key
// has, so that every loop waiting for a key sees them and the loops that do
// not know them pass over them.
inline constexpr uint8_t kScanWheelUp = 240;    // the mouse wheel turned away from the user
inline constexpr uint8_t kScanWheelDown = 241;  // ... and towards the user
inline constexpr uint8_t kScanResized = 242;    // the terminal changed size (ReportedTerminalSize)

}  // namespace qide
