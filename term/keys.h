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

// Movement keys with Ctrl or Alt, as the PC keyboard numbers them.
inline constexpr uint8_t kScanShiftTab = 15;
inline constexpr uint8_t kScanCtrlEnd = 117;
inline constexpr uint8_t kScanCtrlPgDn = 118;
inline constexpr uint8_t kScanCtrlHome = 119;
inline constexpr uint8_t kScanCtrlPgUp = 132;
inline constexpr uint8_t kScanCtrlUp = 141;
inline constexpr uint8_t kScanCtrlDown = 145;
inline constexpr uint8_t kScanCtrlInsert = 146;
inline constexpr uint8_t kScanCtrlDelete = 147;
inline constexpr uint8_t kScanAltHome = 151;
inline constexpr uint8_t kScanAltUp = 152;
inline constexpr uint8_t kScanAltPgUp = 153;
inline constexpr uint8_t kScanAltLeft = 155;
inline constexpr uint8_t kScanAltRight = 157;
inline constexpr uint8_t kScanAltEnd = 159;
inline constexpr uint8_t kScanAltDown = 160;
inline constexpr uint8_t kScanAltPgDn = 161;
inline constexpr uint8_t kScanAltInsert = 162;
inline constexpr uint8_t kScanAltDelete = 163;

// Movement keys with Shift, which extend the selection. The PC keyboard
// gives them the codes of the plain keys; these codes are the terminal's
// own distinction (ESC [ 1 ; 2 A and its kin), outside the PC's range.
inline constexpr uint8_t kScanShiftUp = 170;
inline constexpr uint8_t kScanShiftDown = 171;
inline constexpr uint8_t kScanShiftLeft = 172;
inline constexpr uint8_t kScanShiftRight = 173;
inline constexpr uint8_t kScanShiftHome = 174;
inline constexpr uint8_t kScanShiftEnd = 175;
inline constexpr uint8_t kScanShiftPgUp = 176;
inline constexpr uint8_t kScanShiftPgDn = 177;
inline constexpr uint8_t kScanShiftCtrlLeft = 178;
inline constexpr uint8_t kScanShiftCtrlRight = 179;
inline constexpr uint8_t kScanShiftCtrlHome = 180;
inline constexpr uint8_t kScanShiftCtrlEnd = 181;
// Ctrl-Backspace, where the terminal tells it from Backspace (see
// TInputLinux::CtrlHIsCtrlBackspace).
inline constexpr uint8_t kScanCtrlBackspace = 182;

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
// A mouse button pressed, dragged or released, or a double click: the
// event itself is read from the input (its kind, button, cell and
// modifiers), as the size is for kScanResized.
inline constexpr uint8_t kScanMouse = 243;

}  // namespace qide
