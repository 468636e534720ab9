#include "term/key_decoder.h"

#include <algorithm>
#include <string_view>

#include "term/keys.h"

namespace qide {
namespace {

// Alt + one of these characters arrives as ESC and the character; its
// position picks the scan code.
constexpr std::string_view kAltKeys = "qwertyuiopasdfghjklzxcvbnm1234567890-=";
constexpr uint8_t kAltCodes[] = {16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  30,  31, 32,
                                 33,  34,  35,  36,  37,  38,  44,  45,  46,  47,  48,  49, 50,
                                 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};
static_assert(sizeof(kAltCodes) == kAltKeys.size());

// The byte classes of the terminal grammar.
constexpr uint8_t kFirstIntermediate = 0x20;
constexpr uint8_t kLastIntermediate = 0x2F;
constexpr uint8_t kLastParameter = 0x3F;
constexpr uint8_t kFirstMarker = '<';  // '<' '=' '>' '?' open private parameter lists
constexpr uint8_t kFirstFinal = 0x40;
constexpr uint8_t kLastFinal = 0x7E;
constexpr uint16_t kMaxParamValue = 9999;

constexpr uint8_t kCarriageReturn = 13;

// Mouse reports: the button number with the modifier and motion bits masked
// off (Shift stays, so Shift and the wheel is no wheel key).
constexpr uint16_t kMouseButtonMask = 0x47;
constexpr uint16_t kMouseWheelUp = 64;
constexpr uint16_t kMouseWheelDown = 65;
constexpr int kMouseReportBytes = 3;  // button, column + 32, row + 32

// Bracketed paste markers: ESC [ 200 ~ opens, ESC [ 201 ~ closes.
constexpr uint16_t kPasteStart = 200;
constexpr uint16_t kPasteEnd = 201;

// Terminals report Shift, Alt and Ctrl with a key by a parameter m: the
// bits of m - 1.
constexpr uint16_t kModifierShift = 1;
constexpr uint16_t kModifierAlt = 2;
constexpr uint16_t kModifierCtrl = 4;

// SGR mouse reports: the bits of the button number.
constexpr uint16_t kMouseButtonBits = 3;
constexpr uint16_t kMouseShiftBit = 4;
constexpr uint16_t kMouseAltBit = 8;
constexpr uint16_t kMouseCtrlBit = 16;
constexpr uint16_t kMouseMotionBit = 32;
constexpr uint16_t kMouseWheelBit = 64;
constexpr uint16_t kMouseExtraButtonBit = 128;
constexpr int kX10Offset = 32;  // X10 reports add 32 to every number

// The codes a movement or editing key has with each modifier; a form the
// PC keyboard has no code for takes the nearest one.
struct ModifiedForms {
  uint8_t Key;
  uint8_t Shift;
  uint8_t Ctrl;
  uint8_t ShiftCtrl;
  uint8_t Alt;
};
constexpr ModifiedForms kModifiedForms[] = {
    {kScanUp, kScanShiftUp, kScanCtrlUp, kScanShiftUp, kScanAltUp},
    {kScanDown, kScanShiftDown, kScanCtrlDown, kScanShiftDown, kScanAltDown},
    {kScanLeft, kScanShiftLeft, kScanCtrlLeft, kScanShiftCtrlLeft, kScanAltLeft},
    {kScanRight, kScanShiftRight, kScanCtrlRight, kScanShiftCtrlRight, kScanAltRight},
    {kScanHome, kScanShiftHome, kScanCtrlHome, kScanShiftCtrlHome, kScanAltHome},
    {kScanEnd, kScanShiftEnd, kScanCtrlEnd, kScanShiftCtrlEnd, kScanAltEnd},
    {kScanPgUp, kScanShiftPgUp, kScanCtrlPgUp, kScanShiftPgUp, kScanAltPgUp},
    {kScanPgDn, kScanShiftPgDn, kScanCtrlPgDn, kScanShiftPgDn, kScanAltPgDn},
    {kScanInsert, kScanInsert, kScanCtrlInsert, kScanCtrlInsert, kScanAltInsert},
    {kScanDelete, kScanDelete, kScanCtrlDelete, kScanCtrlDelete, kScanAltDelete},
};

// `key` pressed with the modifier parameter m (1 or none: alone).
uint8_t withModifiers(uint8_t key, uint16_t modifier) {
  if (modifier < 2) {
    return key;
  }
  const uint16_t bits = modifier - 1;
  for (const ModifiedForms& f : kModifiedForms) {
    if (f.Key != key) {
      continue;
    }
    const bool shift = (bits & kModifierShift) != 0;
    const bool ctrl = (bits & kModifierCtrl) != 0;
    if ((bits & kModifierAlt) != 0) {
      return f.Alt;
    }
    if (ctrl) {
      return shift ? f.ShiftCtrl : f.Ctrl;
    }
    return shift ? f.Shift : key;
  }
  return key;  // a function key: as pressed alone
}

bool isFinal(uint8_t c) {
  return c >= kFirstFinal && c <= kLastFinal;
}

// ESC [ n ~ (with or without modifiers).
uint8_t tildeKey(uint16_t n) {
  switch (n) {
    case 1:
      return kScanHome;
    case 2:
      return kScanInsert;
    case 3:
      return kScanDelete;
    case 4:
      return kScanEnd;
    case 5:
      return kScanPgUp;
    case 6:
      return kScanPgDn;
    case 7:  // the rxvt family's Home and End
      return kScanHome;
    case 8:
      return kScanEnd;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<uint8_t>(kScanF1 + (n - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<uint8_t>(kScanF6 + (n - 17));
    case 23:
      return kScanF11;
    case 24:
      return kScanF12;
    case 25:
    case 26:
      return static_cast<uint8_t>(kScanShiftF1 + 2 + (n - 25));  // Shift-F3, Shift-F4
    case 28:
    case 29:
      return static_cast<uint8_t>(kScanShiftF1 + 4 + (n - 28));  // Shift-F5, Shift-F6
    case 31:
    case 32:
    case 33:
    case 34:
      return static_cast<uint8_t>(kScanShiftF1 + 6 + (n - 31));  // Shift-F7 .. Shift-F10
    default:
      return 0;
  }
}

// The cursor keys, Home, End and F1..F4 as ESC [ 1 ; m X and ESC O X send them.
uint8_t modifiedKey(uint8_t c, uint16_t modifier) {
  uint8_t key = 0;
  switch (c) {
    case 'A':
      key = kScanUp;
      break;
    case 'B':
      key = kScanDown;
      break;
    case 'C':
      key = kScanRight;
      break;
    case 'D':
      key = kScanLeft;
      break;
    case 'F':
      key = kScanEnd;
      break;
    case 'H':
      key = kScanHome;
      break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = static_cast<uint8_t>(kScanF1 + (c - 'P'));
      break;
    default:
      return 0;
  }
  return withModifiers(key, modifier);
}

// ESC [ X with no parameters: VT100 cursor keys and the SCO-console scheme.
uint8_t csiLetterKey(uint8_t c) {
  switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'H':
      return modifiedKey(c, 1);
    case 'K':
      return kScanEnd;
    case 'G':
    case 'U':
      return kScanPgDn;
    case 'I':
    case 'V':
      return kScanPgUp;
    case 'L':
      return kScanInsert;
    case 'W':
      return kScanF11;
    case 'X':
      return kScanF12;
    case 'Y':
      return kScanShiftF1;
    case 'Z':
      // The SCO console's Shift-F2; every terminal of today sends it for
      // Shift-Tab, which is what it is taken for.
      return kScanShiftTab;
    case 'i':
    case 'j':
      return static_cast<uint8_t>(kScanShiftF11 + (c - 'i'));
    case 'u':
    case 'v':
      return static_cast<uint8_t>(kScanCtrlF11 + (c - 'u'));
    default:
      break;
  }
  // SCO function keys: N..T are F2..F8, a..h Shift-F3..Shift-F10, k..t Ctrl-F1..Ctrl-F10.
  if (c >= 'N' && c <= 'T') {
    return static_cast<uint8_t>(kScanF2 + (c - 'N'));
  }
  if (c >= 'a' && c <= 'h') {
    return static_cast<uint8_t>(kScanShiftF1 + 2 + (c - 'a'));
  }
  if (c >= 'k' && c <= 't') {
    return static_cast<uint8_t>(kScanCtrlF1 + (c - 'k'));
  }
  return 0;
}

uint8_t wheelKey(uint16_t button) {
  switch (button & kMouseButtonMask) {
    case kMouseWheelUp:
      return kScanWheelUp;
    case kMouseWheelDown:
      return kScanWheelDown;
    default:
      return 0;
  }
}

}  // namespace

uint8_t AltScanCode(uint8_t c) {
  const size_t pos = kAltKeys.find(static_cast<char>(c));
  return pos == std::string_view::npos ? 0 : kAltCodes[pos];
}

void TDecodedKeys::Key(uint8_t key, bool pasted) {
  if (Count < kCapacity) {
    Keys[static_cast<size_t>(Count++)] = {key, false, pasted};
  }
}

void TDecodedKeys::ExtKey(uint8_t code, bool pasted) {
  if (Count < kCapacity) {
    Keys[static_cast<size_t>(Count++)] = {code, true, pasted};
  }
}

void TDecodedKeys::MouseKey(const TMouseEvent& event) {
  if (Count < kCapacity) {
    Keys[static_cast<size_t>(Count++)] = {kScanMouse, true, false, true};
    Mouse = event;
  }
}

// ---- the states ----

void TKeyDecoder::Feed(uint8_t byte, TDecodedKeys& out) {
  switch (state_) {
    case State::kGround:
      ground(byte, out);
      return;
    case State::kNul:
      state_ = State::kGround;
      if (byte != 0 && byte != kKeyEscape) {
        out.ExtKey(byte, false);
      } else {
        ground(byte, out);
      }
      return;
    case State::kEsc:
      if (openSequence(byte)) {
        return;
      }
      if (byte == kKeyEscape) {
        state_ = State::kEscEsc;
        return;
      }
      state_ = State::kGround;
      if (in_paste_) {
        // Pasted text holds no keys: the ESC goes, what follows is text.
        ground(byte, out);
      } else if (byte == kKeyLineFeed) {
        out.Key(kKeyLineFeed, false);
      } else if (const uint8_t alt = AltScanCode(byte); alt != 0) {
        out.ExtKey(alt, false);
      } else {
        escapes(1, out);
        ground(byte, out);
      }
      return;
    case State::kEscEsc:
      // Alt with a key that sends a sequence: the key as if pressed alone.
      if (openSequence(byte)) {
        return;
      }
      state_ = State::kGround;
      escapes(2, out);
      ground(byte, out);
      return;
    case State::kCsi:
      if (!begun_ && byte == '[') {
        state_ = State::kConsoleFKey;
        return;
      }
      if (!begun_ && byte == 'M') {
        state_ = State::kMouse;
        report_count_ = 0;
        return;
      }
      [[fallthrough]];
    case State::kSs3:
      if (isFinal(byte)) {
        const State finished = state_;
        state_ = State::kGround;
        if (finished == State::kCsi) {
          finishCsi(byte, out);
        } else {
          finishSs3(byte, out);
        }
        cut_ = false;
      } else if (!sequenceByte(byte)) {
        state_ = State::kGround;
        cut_ = false;
        ground(byte, out);
      }
      return;
    case State::kConsoleFKey:
      state_ = State::kGround;
      if (byte >= kFirstIntermediate && byte <= kLastFinal) {
        if (byte >= 'A' && byte <= 'E') {
          emitKey(static_cast<uint8_t>(kScanF1 + (byte - 'A')), out);
        }
        cut_ = false;
      } else {
        cut_ = false;
        ground(byte, out);
      }
      return;
    case State::kMouse:
      report_[static_cast<size_t>(report_count_++)] = byte;
      if (report_count_ == kMouseReportBytes) {
        state_ = State::kGround;
        finishX10Mouse(out);
        cut_ = false;
      }
      return;
  }
}

void TKeyDecoder::ground(uint8_t byte, TDecodedKeys& out) {
  if (byte == kKeyEscape) {
    state_ = State::kEsc;
    paste_cr_ = false;
    return;
  }
  if (in_paste_) {
    pasteText(byte, out);
    return;
  }
  if (byte == 0) {
    state_ = State::kNul;
    return;
  }
  out.Key(byte, false);
}

void TKeyDecoder::pasteText(uint8_t byte, TDecodedKeys& out) {
  const bool after_cr = paste_cr_;
  paste_cr_ = byte == kCarriageReturn;
  if (byte == kCarriageReturn || (byte == kKeyLineFeed && !after_cr)) {
    out.Key(kKeyEnter, true);
  } else if (byte == kKeyTab || (byte >= kFirstIntermediate && byte != kKeyDelByte)) {
    out.Key(byte, true);
  }
  // LF after CR and every other control byte: nothing, so that no pasted
  // byte cuts, deletes or runs anything.
}

bool TKeyDecoder::openSequence(uint8_t byte) {
  if (byte == '[') {
    startSequence(State::kCsi);
  } else if (byte == 'O') {
    startSequence(State::kSs3);
  } else {
    return false;
  }
  return true;
}

void TKeyDecoder::startSequence(State state) {
  state_ = state;
  cut_ = false;
  marker_ = 0;
  params_.fill(0);
  param_count_ = 0;
  no_key_ = false;
  begun_ = false;
}

bool TKeyDecoder::sequenceByte(uint8_t byte) {
  if (byte < kFirstIntermediate || byte > kLastParameter) {
    return false;
  }
  const bool first = !begun_;
  begun_ = true;
  const bool marker = byte >= kFirstMarker;
  if (marker && first) {
    marker_ = byte;
    return true;
  }
  if (byte <= kLastIntermediate || marker || byte == ':') {
    // Intermediate bytes, a marker inside the list and sub-parameters: no
    // key report has them.
    no_key_ = true;
    return true;
  }
  if (param_count_ == 0) {
    param_count_ = 1;
  }
  if (byte == ';') {
    if (param_count_ < kMaxParams) {
      ++param_count_;
    } else {
      no_key_ = true;
    }
    return true;
  }
  uint16_t& p = params_[static_cast<size_t>(param_count_ - 1)];
  p = static_cast<uint16_t>(std::min<int>(p * 10 + (byte - '0'), kMaxParamValue));
  return true;
}

void TKeyDecoder::finishCsi(uint8_t final_byte, TDecodedKeys& out) {
  if (no_key_) {
    return;
  }
  if (marker_ == '<') {
    finishSgrMouse(final_byte, out);
    return;
  }
  if (marker_ != 0) {
    return;
  }
  if (final_byte == '~') {
    if (param_count_ == 0) {
      return;
    }
    // The paste markers count even when the wait cut them in two: a paste
    // must not be taken for typing, nor typing for a paste.
    if (params_[0] == kPasteStart) {
      in_paste_ = true;
      paste_cr_ = false;
    } else if (params_[0] == kPasteEnd) {
      in_paste_ = false;
    } else if (const uint8_t key = tildeKey(params_[0]); key != 0 && param_count_ <= 2) {
      emitKey(withModifiers(key, param_count_ == 2 ? params_[1] : 1), out);
    }
    return;
  }
  if ((final_byte == '^' || final_byte == '@') && param_count_ == 1) {
    // The rxvt family: ESC [ n ^ with Ctrl, ESC [ n @ with Ctrl and Shift.
    const uint16_t modifier = 1 + kModifierCtrl + (final_byte == '@' ? kModifierShift : 0);
    if (const uint8_t key = tildeKey(params_[0]); key != 0) {
      emitKey(withModifiers(key, modifier), out);
    }
    return;
  }
  uint8_t key = 0;
  if (param_count_ == 0) {
    key = csiLetterKey(final_byte);
  } else if (params_[0] == 1 && param_count_ <= 2) {
    key = modifiedKey(final_byte, param_count_ == 2 ? params_[1] : 1);
  }
  if (key != 0) {
    emitKey(key, out);
  }
}

void TKeyDecoder::finishSs3(uint8_t final_byte, TDecodedKeys& out) {
  if (no_key_ || marker_ != 0 || param_count_ > 2) {
    return;
  }
  // ESC O X, and the modified forms ESC O m X and ESC O 1 ; m X.
  uint16_t modifier = 1;
  if (param_count_ == 1) {
    modifier = params_[0];
  }
  if (param_count_ == 2) {
    modifier = params_[1];
  }
  if (param_count_ == 0 && final_byte >= 'a' && final_byte <= 'd') {
    // The rxvt family's Ctrl with the arrows.
    modifier = 1 + kModifierCtrl;
    final_byte = static_cast<uint8_t>(final_byte - 'a' + 'A');
  }
  if (const uint8_t key = modifiedKey(final_byte, modifier); key != 0) {
    emitKey(key, out);
  }
}

void TKeyDecoder::finishSgrMouse(uint8_t final_byte, TDecodedKeys& out) {
  // ESC [ < button ; column ; row M, with m for a release.
  if ((final_byte == 'M' || final_byte == 'm') && param_count_ == 3) {
    mouseReport(params_[0], params_[1], params_[2], final_byte == 'm', out);
  }
}

// ESC [ M and three bytes, each its number + 32; a release does not say
// which button (it is button 3). Cells past column 223 cannot be told.
void TKeyDecoder::finishX10Mouse(TDecodedKeys& out) {
  const auto b = static_cast<uint16_t>((report_[0] - kX10Offset) & 0xFF);
  mouseReport(b, report_[1] - kX10Offset, report_[2] - kX10Offset, (b & kMouseButtonBits) == 3, out);
}

// A report in either form: `b` the button number with its modifier, motion
// and wheel bits, the cell 1-based.
void TKeyDecoder::mouseReport(uint16_t b, int col, int row, bool released, TDecodedKeys& out) {
  if ((b & kMouseWheelBit) != 0) {
    if (const uint8_t wheel = wheelKey(b); wheel != 0 && !released) {
      emitKey(wheel, out);
    }
    return;
  }
  const auto button = static_cast<uint8_t>(b & kMouseButtonBits);
  if ((b & kMouseExtraButtonBit) != 0 || col < 1 || row < 1 ||
      (button == TMouseEvent::kUnknownButton && !released)) {
    return;  // buttons 8 and up, a cell outside the screen, a move with no button held
  }
  TMouseEvent event;
  event.Button = button;
  if (released) {
    event.Type = TMouseEvent::Kind::kRelease;
  } else if ((b & kMouseMotionBit) != 0) {
    event.Type = TMouseEvent::Kind::kDrag;
  }
  event.Col = col;
  event.Row = row;
  event.Shift = (b & kMouseShiftBit) != 0;
  event.Alt = (b & kMouseAltBit) != 0;
  event.Ctrl = (b & kMouseCtrlBit) != 0;
  if (!cut_ && !in_paste_) {
    out.MouseKey(event);
  }
}

void TKeyDecoder::emitKey(uint8_t code, TDecodedKeys& out) const {
  if (!cut_ && !in_paste_) {
    out.ExtKey(code, false);
  }
}

void TKeyDecoder::escapes(int count, TDecodedKeys& out) {
  if (in_paste_) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    out.Key(kKeyEscape, false);
  }
}

// ---- waits ----

void TKeyDecoder::Expire(TDecodedKeys& out) {
  switch (state_) {
    case State::kGround:
    case State::kMouse:  // a report waits for its bytes: nothing expires it
      return;
    case State::kNul:
      state_ = State::kGround;
      return;
    case State::kEsc:
    case State::kEscEsc: {
      const int count = state_ == State::kEsc ? 1 : 2;
      state_ = State::kGround;
      // Escape pressed by the user: a paste is over, whether or not its
      // closing marker came.
      in_paste_ = false;
      escapes(count, out);
      return;
    }
    case State::kCsi:
      if (inSgrReport()) {
        return;  // a report waits for its bytes, as ESC [ M does
      }
      [[fallthrough]];
    case State::kSs3:
    case State::kConsoleFKey:
      if (!cut_) {
        cut_ = true;
      } else {
        state_ = State::kGround;
        cut_ = false;
      }
      return;
  }
}

void TKeyDecoder::Finish(TDecodedKeys& out) {
  while (state_ != State::kGround) {
    if (state_ == State::kMouse || inSgrReport()) {
      state_ = State::kGround;
      cut_ = false;
      break;
    }
    Expire(out);
  }
}

TKeyDecoder::Wait TKeyDecoder::Pending() const {
  switch (state_) {
    case State::kGround:
      return Wait::kNone;
    case State::kNul:
      return Wait::kCode;
    case State::kEsc:
    case State::kEscEsc:
      return Wait::kSequence;
    case State::kCsi:
      if (inSgrReport()) {
        return Wait::kReport;
      }
      [[fallthrough]];
    case State::kSs3:
    case State::kConsoleFKey:
      return cut_ ? Wait::kLateRest : Wait::kSequence;
    case State::kMouse:
      return Wait::kReport;
  }
  return Wait::kNone;
}

}  // namespace qide
