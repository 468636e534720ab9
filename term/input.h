#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "support/object.h"
#include "term/key_decoder.h"
#include "term/mouse.h"
#include "term/terminal_size.h"

// The keyboard: raw bytes from a descriptor decoded into PC key codes.
// Ordinary characters arrive as one byte, special keys as 0 followed by a
// scan code (term/keys.h). Escape sequences of VT100/xterm, the Linux console
// and the SCO scheme are decoded by the rules of term/key_decoder.h; a lone
// Escape is told from a sequence by a short pause. The keyboard never changes
// a terminal setting: the screen puts the terminal into raw mode.
namespace qide {

inline constexpr int kRawBufSize = 256;
inline constexpr int kKeyQueueSize = 128;  // holds at most 127 bytes
// Long enough for a sequence that a network splits, short enough that
// Escape alone opens the menu without a felt delay.
inline constexpr int kEscapeWaitMs = 50;
// How long the rest of a sequence that the escape wait cut off is still
// recognised (and dropped) as that rest rather than taken as typing.
inline constexpr int kLateRestWaitMs = 1000;
inline constexpr int kDoubleClickMs = 400;
static_assert((kRawBufSize & (kRawBufSize - 1)) == 0 && (kKeyQueueSize & (kKeyQueueSize - 1)) == 0,
              "the rings wrap by masking");

class TInputLinux : public TObject {
 public:
  // fd: the descriptor to read (standard input by default; tests give a pipe).
  explicit TInputLinux(int fd = 0);
  ~TInputLinux() override;
  TInputLinux(const TInputLinux&) = delete;
  TInputLinux& operator=(const TInputLinux&) = delete;

  // The next key byte; blocks (in the system's wait, never spinning) until
  // a key arrives. A 0 is always followed by its extended code, and a
  // terminal size change arrives as the extended key kScanResized. Returns 0
  // for good once the input has ended or failed or a hang-up or termination
  // signal arrived (see term/signals.h): InputOpen is then false and
  // OnInputEnded, when set, is called first.
  uint8_t NextKey();

  uint8_t FetchRawByte();      // next raw byte, refilling by one read; 0 when none
  bool RawReady();             // a byte is buffered or the descriptor is readable now
  bool WaitInput(int ms);      // true at once when a byte is queued; else waits up to ms
  void QueueKey(uint8_t key);  // dropped when the queue is full
  void QueueExtKey(uint8_t scan_code);
  uint8_t DequeueKey();                   // 0 when the queue is empty
  static uint8_t AltScanCode(uint8_t c);  // 0 for a character without an Alt code

  // The key NextKey delivered last arrived inside a bracketed paste (text
  // the user pasted rather than typed).
  const bool& KeyPasted = key_pasted_;
  // Whether the next key is of the paste under way: a pasted key is queued,
  // or the terminal has not closed the paste yet (its rest is then waited
  // for). False once the paste is over, without waiting for the key after
  // it, so that a paste can be taken as a whole.
  bool PasteGoesOn();

  // Byte 127 is delivered as Backspace (8) rather than as Delete (0 83).
  // Set at construction from whether standard output reports a size.
  bool DelIsBackspace = false;
  // Byte 8 (Ctrl-H) is delivered as Ctrl-Backspace (0 kScanCtrlBackspace)
  // rather than as Backspace: so it is when the terminal's erase character
  // is 127, since terminals that send 127 for Backspace send 8 for it with
  // Ctrl. Set at construction from the input descriptor's settings.
  bool CtrlHIsCtrlBackspace = false;

  // The mouse event of the kScanMouse key NextKey delivered last.
  const TMouseEvent& Mouse = mouse_;
  // A press of the left button on the cell of the one before, less than
  // this many milliseconds after it, is a double click (0: never).
  int DoubleClickMs = kDoubleClickMs;

  // How long (milliseconds) the decoder waits for the next byte of an escape
  // sequence before taking what it has.
  int EscapeWait = kEscapeWaitMs;
  // How long after that the rest of the sequence is still dropped as its rest.
  int LateRestWait = kLateRestWaitMs;

  // Called by NextKey when it returns 0 because the input is gone. The IDE
  // sets its exit path here; a hook that returns lets NextKey return 0.
  std::function<void()> OnInputEnded;

  // Called by NextKey just before it would wait: nothing is buffered and
  // the descriptor has nothing to read. The IDE brings the screen up to
  // date here, so while more input is already waiting (a paste, a held
  // key) the keys are handled without an update, and one follows the last.
  std::function<void()> BeforeWait;

  // Called by the widgets' key reading when the terminal changed size (the
  // key kScanResized), before they read on: the IDE makes the screen follow
  // the terminal here, which draws every layer again at the new size. The
  // main loop runs its own command for that key instead.
  std::function<void()> OnResized;

  const bool& InputOpen = input_open_;  // the descriptor is still usable

  uint64_t ReadCalls = 0;  // reads made, for measurements

 private:
  enum class WaitResult { kReady, kTimeout, kResized, kEnded };
  WaitResult waitReadable(int timeout_ms);
  bool fetch(uint8_t& byte);
  void queue(uint8_t key, bool pasted);
  void queueMouse(TMouseEvent event);
  void queueDecoded(const TDecodedKeys& keys);
  int decoderWait() const;  // milliseconds, -1 for no limit
  void endInput();
  uint8_t inputEnded();  // calls OnInputEnded (not from inside it) and gives 0

  std::array<uint8_t, kRawBufSize> raw_buf_{};
  int32_t raw_count_ = 0;
  int32_t raw_in_ = 0;
  int32_t raw_out_ = 0;
  std::array<uint8_t, kKeyQueueSize> key_queue_{};
  std::array<bool, kKeyQueueSize> key_queue_pasted_{};
  // The event of a kScanMouse code byte, kept in the code byte's slot.
  std::array<bool, kKeyQueueSize> key_queue_is_mouse_{};
  std::array<TMouseEvent, kKeyQueueSize> key_queue_mouse_{};
  TMouseEvent mouse_;
  // The last press of the left button not yet taken into a double click.
  std::optional<TMouseEvent> last_press_;
  std::chrono::steady_clock::time_point last_press_time_;
  int32_t key_in_ = 0;
  int32_t key_out_ = 0;
  TKeyDecoder decoder_;
  bool key_pasted_ = false;
  bool input_open_ = true;
  bool in_hook_ = false;
  int fd_ = 0;
};

// What callers create.
class TInput : public TInputLinux {
 public:
  using TInputLinux::TInputLinux;
};

// What the keyboard asks of the terminal beyond raw mode: bracketed paste,
// and mouse reports of presses, releases and drags (1002) in the SGR form
// (1006), whose numbers have no limit and whose bytes are never control
// bytes. The keyboard object never sends them; the IDE turns them on at
// start, and off at exit, while another program has the terminal and in
// the crash rescue. Shift with the mouse stays the terminal's own selection.
inline constexpr char kKeyboardModesOn[] = "\x1b[?1002h\x1b[?1006h\x1b[?2004h";
inline constexpr char kKeyboardModesOff[] = "\x1b[?2004l\x1b[?1006l\x1b[?1002l";
void SetKeyboardModes(int fd, bool on);

}  // namespace qide
