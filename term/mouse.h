#pragma once

#include <cstdint>

// What a mouse report says: delivered by the keyboard as the extended key
// kScanMouse (term/keys.h), the event itself read from TInputLinux::Mouse.
namespace qide {

struct TMouseEvent {
  enum class Kind : uint8_t {
    kPress,        // a button went down
    kDrag,         // the pointer moved with a button held
    kRelease,      // a button went up
    kDoubleClick,  // the left button went down again on the same cell soon after
  };
  static constexpr uint8_t kLeft = 0;
  static constexpr uint8_t kMiddle = 1;
  static constexpr uint8_t kRight = 2;
  // A release from a report that does not say which button it was.
  static constexpr uint8_t kUnknownButton = 3;

  Kind Type = Kind::kPress;
  uint8_t Button = kLeft;
  int Col = 1;  // the cell, 1-based as the screen counts
  int Row = 1;
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;

  bool operator==(const TMouseEvent&) const = default;
};

}  // namespace qide
