#pragma once

#include <array>
#include <cstdint>

#include "support/object.h"
#include "term/mouse.h"

// The key decoder on its own: terminal bytes in, PC key codes out. It reads
// no descriptor and keeps no clock; the keyboard (term/input.h) feeds it the
// bytes, waits as long as Pending asks, and calls Expire when a wait runs out.
//
// The rules:
// - Sequences follow the terminal grammar: ESC [ or ESC O, parameter bytes
//   0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E. A
//   sequence that is no key is dropped whole, up to and including its final
//   byte. A byte that cannot continue a sequence (a control byte, ESC, a byte
//   from 0x7F up) ends it without a key and is then decoded as itself.
// - ESC followed by a byte that starts no sequence is two keys: Escape and
//   that byte (which is how Escape and a key typed quickly after it arrive);
//   ESC followed by nothing within the wait is Escape.
// - A sequence cut off by the wait yields no key, and neither does its rest
//   when that arrives later (within the late wait): the rest is recognised by
//   the grammar and dropped whole, so a split arrow or function key is lost
//   rather than typed or taken for another key. Paste markers are honoured
//   even then. After the late wait, bytes are decoded as new input.
// - Keys pressed with Shift, Alt or Ctrl arrive with a modifier parameter m
//   (ESC [ 1 ; m A, ESC [ 3 ; m ~, ESC O m A; m - 1 holds Shift 1, Alt 2,
//   Ctrl 4): the movement and editing keys give their own codes for them
//   (kScanShiftUp, kScanCtrlLeft, kScanAltUp, kScanCtrlDelete ...); a
//   combination without a code of its own gives the nearest one (Alt before
//   Ctrl before Shift), and the function keys come out as pressed alone.
//   ESC [ Z is Shift-Tab, as every terminal of today sends it.
// - A mouse report ESC [ M takes its three bytes whatever they are, waiting
//   for them as long as it takes, so its coordinates never become keys. An
//   SGR report (ESC [ < button ; column ; row M, or m on release) waits for
//   its bytes in the same way once the '<' has come. The wheel is delivered
//   as kScanWheelUp / kScanWheelDown; a press, drag or release as kScanMouse
//   with the event in TDecodedKeys::Mouse; every other report gives none.
// - ESC [ 200 ~ and ESC [ 201 ~ open and close a bracketed paste and are no
//   keys. Inside a paste every byte is text: printable bytes and Tab as they
//   are, CR, LF and CR LF as one Enter, other control bytes dropped, and an
//   escape sequence other than the closing marker dropped whole, so pasted
//   bytes never run a command. An ESC alone inside a paste is the user's
//   Escape key: it ends the paste (a terminal that lost the closing marker
//   cannot keep the keyboard in paste mode).
// - A NUL byte with another byte already behind it is an extended key (how
//   the PC keyboard codes arrive when they are sent raw); a NUL alone (what
//   most terminals send for Ctrl-Space) is no key.
namespace qide {

// The Alt scan code of a character typed with Alt, 0 when it has none.
uint8_t AltScanCode(uint8_t c);

// The keys one decoding step yields. Byte 127 is left as it is: what it
// means depends on the terminal (see TInputLinux::DelIsBackspace).
struct TDecodedKeys {
  struct Entry {
    uint8_t Code = 0;       // the plain key, or the extended key's code
    bool Extended = false;  // delivered as 0 and Code
    bool Pasted = false;    // arrived inside a bracketed paste
    bool IsMouse = false;   // kScanMouse: the event is in Mouse
  };
  static constexpr int kCapacity = 4;
  std::array<Entry, kCapacity> Keys{};
  int Count = 0;

  void Key(uint8_t key, bool pasted);
  void ExtKey(uint8_t code, bool pasted);
  void MouseKey(const TMouseEvent& event);

  // The event of the entry that IsMouse (one report gives one at most).
  TMouseEvent Mouse;
};

class TKeyDecoder : public TObject {
 public:
  // What the decoder waits for.
  enum class Wait : uint8_t {
    kNone,      // nothing pending: the next byte may take as long as it likes
    kSequence,  // an ESC or a sequence under way: the escape wait
    kLateRest,  // the rest of a sequence the escape wait cut off: the late wait
    kCode,      // an extended key's code after a NUL: only what is already there
    kReport,    // the rest of a mouse report: as long as it takes
  };

  void Feed(uint8_t byte, TDecodedKeys& out);
  // The wait Pending asked for ran out without a byte.
  void Expire(TDecodedKeys& out);
  // The input has ended: every wait runs out.
  void Finish(TDecodedKeys& out);

  Wait Pending() const;
  bool InPaste() const { return in_paste_; }

 private:
  enum class State : uint8_t {
    kGround,       // between keys
    kNul,          // NUL
    kEsc,          // ESC
    kEscEsc,       // ESC ESC: Alt with a sequence, or Escape twice
    kCsi,          // ESC [ and the parameter and intermediate bytes so far
    kSs3,          // ESC O and its parameter bytes so far
    kConsoleFKey,  // ESC [ [ (Linux console F1..F5)
    kMouse,        // ESC [ M and the report bytes so far
  };
  static constexpr int kMaxParams = 4;

  void ground(uint8_t byte, TDecodedKeys& out);
  void pasteText(uint8_t byte, TDecodedKeys& out);
  bool openSequence(uint8_t byte);  // after ESC: '[' or 'O' open a sequence
  void startSequence(State state);
  bool sequenceByte(uint8_t byte);  // false when the byte cannot continue it
  void finishCsi(uint8_t final_byte, TDecodedKeys& out);
  void finishSs3(uint8_t final_byte, TDecodedKeys& out);
  void finishSgrMouse(uint8_t final_byte, TDecodedKeys& out);
  void finishX10Mouse(TDecodedKeys& out);
  void mouseReport(uint16_t b, int col, int row, bool released, TDecodedKeys& out);
  bool inSgrReport() const { return state_ == State::kCsi && marker_ == '<'; }
  void emitKey(uint8_t code, TDecodedKeys& out) const;  // unless cut off or pasted
  void escapes(int count, TDecodedKeys& out);

  State state_ = State::kGround;
  bool cut_ = false;  // the escape wait ran out inside this sequence
  bool in_paste_ = false;
  bool paste_cr_ = false;  // the last pasted byte was CR
  // The sequence's parameters: a private marker ('<', '=', '>', '?'), up to
  // kMaxParams numbers, and whether anything no key has was seen.
  uint8_t marker_ = 0;
  std::array<uint16_t, kMaxParams> params_{};
  int param_count_ = 0;
  bool no_key_ = false;
  bool begun_ = false;  // a byte followed ESC [ or ESC O
  std::array<uint8_t, 3> report_{};
  int report_count_ = 0;
};

}  // namespace qide
