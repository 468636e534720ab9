#include "term/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "term/keys.h"
#include "term/signals.h"

namespace qide {
namespace {

// Alt + one of these characters arrives as ESC and the character; its
// position picks the scan code.
constexpr std::string_view kAltKeys = "qwertyuiopasdfghjklzxcvbnm1234567890-=";
constexpr uint8_t kAltCodes[] = {16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  30,  31, 32,
                                 33,  34,  35,  36,  37,  38,  44,  45,  46,  47,  48,  49, 50,
                                 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};
static_assert(sizeof(kAltCodes) == kAltKeys.size());

// X10 mouse report: the button byte with the modifier bits masked off.
constexpr uint8_t kMouseButtonMask = 0x47;
constexpr uint8_t kMouseWheelUp = 64;
constexpr uint8_t kMouseWheelDown = 65;

// States of the escape decoder, named by what has been read so far.
enum class Esc {
  kAfterEsc,      // ESC
  kAfterCsi,      // ESC [
  kAfterCsiCsi,   // ESC [ [        (Linux console F1..F5)
  kAfterCsi1,     // ESC [ 1
  kAfterCsi2,     // ESC [ 2
  kAfterCsi3,     // ESC [ 3
  kAfterSs3,      // ESC O
  kAfterCsi15,    // ESC [ 1 5
  kAfterCsi1Mod,  // ESC [ 1 ;      (a cursor or F1..F4 key with modifiers)
  kParams,        // the rest of a sequence's parameters, up to its final byte
  kSkip,          // one more byte (the closing '~') to drop
  kDone,
};

}  // namespace

bool TerminalReportsSize(int fd) {
  winsize ws{};
  return ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col != 0 && ws.ws_row != 0;
}

TInputLinux::TInputLinux(int fd) : fd_(fd) {
  DelIsBackspace = TerminalReportsSize(1);
}

TInputLinux::~TInputLinux() = default;

uint8_t TInputLinux::AltScanCode(uint8_t c) {
  const size_t pos = kAltKeys.find(static_cast<char>(c));
  return pos == std::string_view::npos ? 0 : kAltCodes[pos];
}

// ---- the key queue ----

void TInputLinux::QueueKey(uint8_t key) {
  const int32_t next = (key_in_ + 1) & (kKeyQueueSize - 1);
  if (next == key_out_) return;
  key_queue_[key_in_] = key;
  key_in_ = next;
}

void TInputLinux::QueueExtKey(uint8_t scan_code) {
  QueueKey(kKeyExtended);
  QueueKey(scan_code);
}

uint8_t TInputLinux::DequeueKey() {
  if (key_in_ == key_out_) return 0;
  const uint8_t key = key_queue_[key_out_];
  key_out_ = (key_out_ + 1) & (kKeyQueueSize - 1);
  return key;
}

// ---- raw input ----

void TInputLinux::endInput() {
  input_open_ = false;
}

TInputLinux::WaitResult TInputLinux::waitReadable(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    if (!input_open_) return WaitResult::kEnded;
    if (fd_ < 0 || EndSignalArrived()) {
      endInput();
      return WaitResult::kEnded;
    }
    const int signal_fd = EndSignalFd();
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    int wait_ms = timeout_ms;
    if (timeout_ms > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait_ms = left > 0 ? static_cast<int>(left) : 0;
    }
    const int r = poll(fds, signal_fd >= 0 ? 2 : 1, wait_ms);
    if (r < 0) {
      if (errno == EINTR) continue;  // the flag is looked at again above
      endInput();
      return WaitResult::kEnded;
    }
    if (r == 0) return WaitResult::kTimeout;
    if (signal_fd >= 0 && fds[1].revents != 0) {
      endInput();
      return WaitResult::kEnded;
    }
    if ((fds[0].revents & POLLNVAL) != 0) {
      endInput();
      return WaitResult::kEnded;
    }
    // Readable, hung up or failed: the read tells which.
    return WaitResult::kReady;
  }
}

bool TInputLinux::fetch(uint8_t& byte) {
  if (raw_count_ == 0 && input_open_) {
    // An empty ring starts again at its front, so every read may take a
    // whole ring's worth.
    raw_in_ = 0;
    raw_out_ = 0;
    ssize_t n;
    do {
      n = read(fd_, raw_buf_.data() + raw_in_, static_cast<size_t>(kRawBufSize - raw_in_));
      ++ReadCalls;
    } while (n < 0 && errno == EINTR && !EndSignalArrived());
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK) endInput();
    } else if (n == 0) {
      // Nothing read although the wait said readable: the input has ended.
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) != 0) endInput();
    } else {
      raw_count_ += static_cast<int32_t>(n);
      raw_in_ = (raw_in_ + static_cast<int32_t>(n)) & (kRawBufSize - 1);
    }
  }
  if (raw_count_ == 0) return false;
  byte = raw_buf_[raw_out_];
  --raw_count_;
  raw_out_ = (raw_out_ + 1) & (kRawBufSize - 1);
  return true;
}

bool TInputLinux::fetchWaiting(uint8_t& byte) {
  if (raw_count_ == 0 && waitReadable(-1) != WaitResult::kReady) return false;
  return fetch(byte);
}

uint8_t TInputLinux::FetchRawByte() {
  uint8_t byte = 0;
  return fetch(byte) ? byte : 0;
}

bool TInputLinux::RawReady() {
  return raw_count_ > 0 || waitReadable(0) == WaitResult::kReady;
}

bool TInputLinux::WaitInput(int ms) {
  if (key_in_ != key_out_ || raw_count_ > 0) return true;
  return waitReadable(ms) == WaitResult::kReady;
}

// ---- decoding ----

uint8_t TInputLinux::inputEnded() {
  if (OnInputEnded && !in_hook_) {
    // The hook may itself wait for keys; those calls just get 0.
    in_hook_ = true;
    OnInputEnded();
    in_hook_ = false;
  }
  return 0;
}

uint8_t TInputLinux::NextKey() {
  if (key_in_ != key_out_) return DequeueKey();
  if (input_open_ && EndSignalArrived()) endInput();
  // Pasted text: a plain byte already in the ring needs no decoding.
  if (raw_count_ > 0 && input_open_) {
    const uint8_t b = raw_buf_[raw_out_];
    if (b != kKeyEscape && b != kKeyDelByte) {
      --raw_count_;
      raw_out_ = (raw_out_ + 1) & (kRawBufSize - 1);
      return b;
    }
  }
  if (!input_open_) return inputEnded();
  if (raw_count_ == 0 && BeforeWait && waitReadable(0) == WaitResult::kTimeout) {
    BeforeWait();
  }
  if (raw_count_ == 0 && waitReadable(-1) != WaitResult::kReady) return inputEnded();
  uint8_t b = 0;
  if (fetch(b)) {
    if (b == kKeyEscape) {
      decodeEscape();
    } else if (b == kKeyDelByte) {
      if (DelIsBackspace) {
        QueueKey(kKeyBackspace);
      } else {
        QueueExtKey(kScanDelete);
      }
    } else {
      QueueKey(b);
    }
  }
  if (key_in_ != key_out_) return DequeueKey();
  if (!input_open_) return inputEnded();
  return 0;  // a sequence that stands for no key
}

void TInputLinux::decodeMouse() {
  uint8_t button = 0;
  uint8_t col = 0;
  uint8_t row = 0;
  if (!fetchWaiting(button) || !fetchWaiting(col) || !fetchWaiting(row)) return;
  switch (button & kMouseButtonMask) {
    case kMouseWheelUp:
      QueueExtKey(kScanUp);
      break;
    case kMouseWheelDown:
      QueueExtKey(kScanDown);
      break;
    default:
      break;
  }
}

namespace {

// The decoder's tables, one function per state: each queues what the byte
// completes and names the next state.
Esc afterEsc(TInputLinux& in, uint8_t c) {
  if (c == kKeyLineFeed) {
    in.QueueKey(kKeyLineFeed);
    return Esc::kDone;
  }
  if (const uint8_t alt = TInputLinux::AltScanCode(c); alt != 0) {
    in.QueueExtKey(alt);
    return Esc::kDone;
  }
  if (c == 'O') return Esc::kAfterSs3;
  if (c == '[') return Esc::kAfterCsi;
  // Not a sequence: the bytes go on as typed.
  in.QueueKey(kKeyEscape);
  in.QueueKey(c);
  return Esc::kDone;
}

Esc afterCsi(TInputLinux& in, uint8_t c) {
  auto key = [&in](uint8_t code) {
    in.QueueExtKey(code);
    return Esc::kDone;
  };
  auto keyThenSkip = [&in](uint8_t code) {
    in.QueueExtKey(code);
    return Esc::kSkip;
  };
  switch (c) {
    case '1':
      return Esc::kAfterCsi1;
    case '2':
      return Esc::kAfterCsi2;
    case '3':
      return Esc::kAfterCsi3;
    case '4':
      return keyThenSkip(kScanEnd);
    case '5':
      return keyThenSkip(kScanPgUp);
    case '6':
      return keyThenSkip(kScanPgDn);
    case 'A':
      return key(kScanUp);
    case 'B':
      return key(kScanDown);
    case 'C':
      return key(kScanRight);
    case 'D':
      return key(kScanLeft);
    case 'F':
      return key(kScanEnd);
    case 'G':
      return key(kScanPgDn);
    case 'H':
      return key(kScanHome);
    case 'I':
      return key(kScanPgUp);
    case 'K':
      return key(kScanEnd);
    case 'L':
      return key(kScanInsert);
    case 'U':
      return key(kScanPgDn);
    case 'V':
      return key(kScanPgUp);
    case 'W':
      return key(kScanF11);
    case 'X':
      return key(kScanF12);
    case 'Y':
      return key(kScanShiftF1);
    case 'Z':
      return key(kScanShiftF1 + 1);
    case 'i':
      return key(kScanShiftF11);
    case 'j':
      return key(kScanShiftF12);
    case 'u':
      return key(kScanCtrlF11);
    case 'v':
      return key(kScanCtrlF12);
    case '[':
      return Esc::kAfterCsiCsi;
    default:
      break;
  }
  // SCO function keys: N..T are F2..F8, a..h Shift-F3..Shift-F10, k..t Ctrl-F1..Ctrl-F10.
  if (c >= 'N' && c <= 'T') return key(static_cast<uint8_t>(kScanF2 + (c - 'N')));
  if (c >= 'a' && c <= 'h') return key(static_cast<uint8_t>(kScanShiftF1 + 2 + (c - 'a')));
  if (c >= 'k' && c <= 't') return key(static_cast<uint8_t>(kScanCtrlF1 + (c - 'k')));
  in.QueueKey(kKeyEscape);
  in.QueueKey('[');
  in.QueueKey(c);
  return Esc::kDone;
}

// ESC [ [ A..E: F1..F5.
Esc afterCsiCsi(TInputLinux& in, uint8_t c) {
  if (c >= 'A' && c <= 'E') in.QueueExtKey(static_cast<uint8_t>(kScanF1 + (c - 'A')));
  return Esc::kDone;
}

// ESC [ 1 x ~: F1..F8 (no F5 here: that is ESC [ 1 5 ~), or Home.
Esc afterCsi1(TInputLinux& in, uint8_t c) {
  switch (c) {
    case '1':
      in.QueueExtKey(kScanF1);
      return Esc::kSkip;
    case '2':
      in.QueueExtKey(kScanF2);
      return Esc::kSkip;
    case '3':
      in.QueueExtKey(kScanF3);
      return Esc::kSkip;
    case '4':
      in.QueueExtKey(kScanF4);
      return Esc::kSkip;
    case '5':
      return Esc::kAfterCsi15;
    case '7':
      in.QueueExtKey(kScanF6);
      return Esc::kSkip;
    case '8':
      in.QueueExtKey(kScanF7);
      return Esc::kSkip;
    case '9':
      in.QueueExtKey(kScanF8);
      return Esc::kSkip;
    case '~':
      in.QueueExtKey(kScanHome);
      return Esc::kDone;
    case ';':
      return Esc::kAfterCsi1Mod;
    default:
      return Esc::kSkip;
  }
}

// ESC [ 2 x ~: F9..F12, Shift-F3..Shift-F6, or Insert.
Esc afterCsi2(TInputLinux& in, uint8_t c) {
  switch (c) {
    case '0':
      in.QueueExtKey(kScanF9);
      break;
    case '1':
      in.QueueExtKey(kScanF10);
      break;
    case '3':
      in.QueueExtKey(kScanF11);
      break;
    case '4':
      in.QueueExtKey(kScanF12);
      break;
    case '5':
      in.QueueExtKey(kScanShiftF1 + 2);
      break;
    case '6':
      in.QueueExtKey(kScanShiftF1 + 3);
      break;
    case '8':
      in.QueueExtKey(kScanShiftF1 + 4);
      break;
    case '9':
      in.QueueExtKey(kScanShiftF1 + 5);
      break;
    case '~':
      in.QueueExtKey(kScanInsert);
      return Esc::kDone;
    case ';':
      in.QueueExtKey(kScanInsert);
      return Esc::kParams;
    default:
      break;
  }
  return Esc::kSkip;
}

// ESC [ 3 x ~: Shift-F7..Shift-F10, or Delete.
Esc afterCsi3(TInputLinux& in, uint8_t c) {
  switch (c) {
    case '1':
      in.QueueExtKey(kScanShiftF1 + 6);
      break;
    case '2':
      in.QueueExtKey(kScanShiftF1 + 7);
      break;
    case '3':
      in.QueueExtKey(kScanShiftF1 + 8);
      break;
    case '4':
      in.QueueExtKey(kScanShiftF1 + 9);
      break;
    case '~':
      in.QueueExtKey(kScanDelete);
      return Esc::kDone;
    case ';':
      in.QueueExtKey(kScanDelete);
      return Esc::kParams;
    default:
      break;
  }
  return Esc::kSkip;
}

// ESC O x: application-mode cursor keys and F1..F4.
Esc afterSs3(TInputLinux& in, uint8_t c) {
  switch (c) {
    case 'A':
      in.QueueExtKey(kScanUp);
      break;
    case 'B':
      in.QueueExtKey(kScanDown);
      break;
    case 'C':
      in.QueueExtKey(kScanRight);
      break;
    case 'D':
      in.QueueExtKey(kScanLeft);
      break;
    case 'F':
      in.QueueExtKey(kScanEnd);
      break;
    case 'H':
      in.QueueExtKey(kScanHome);
      break;
    case 'P':
      in.QueueExtKey(kScanF1);
      break;
    case 'Q':
      in.QueueExtKey(kScanF2);
      break;
    case 'R':
      in.QueueExtKey(kScanF3);
      break;
    case 'S':
      in.QueueExtKey(kScanF4);
      break;
    default:
      break;
  }
  return Esc::kDone;
}

Esc afterCsi15(TInputLinux& in, uint8_t c) {
  if (c == '~' || c == ';') in.QueueExtKey(kScanF5);
  return c == ';' ? Esc::kParams : Esc::kDone;
}

// Terminals report Shift, Alt and Ctrl with a key by a parameter list:
// ESC [ 1 ; m X for the cursor keys and F1..F4, ESC [ n ; m ~ for the others.
// The whole sequence is consumed, so no part of it is typed into the text;
// the key comes out as if pressed alone, except Ctrl-Left and Ctrl-Right,
// which the line input uses to move by words.
constexpr uint8_t kModifierCtrl = 4;  // bit of (m - 1)

bool IsParameterByte(uint8_t c) {
  return c >= '0' && c <= '?';
}

// ESC [ 1 ; : the modifier digits, then the key's final letter.
Esc afterCsi1Mod(TInputLinux& in, uint8_t c, uint8_t& modifier) {
  if (c >= '0' && c <= '9') {
    modifier = static_cast<uint8_t>(modifier * 10 + (c - '0'));
    return Esc::kAfterCsi1Mod;
  }
  if (IsParameterByte(c)) return Esc::kParams;
  const bool ctrl = modifier >= 1 && ((modifier - 1) & kModifierCtrl) != 0;
  switch (c) {
    case 'A':
      in.QueueExtKey(kScanUp);
      break;
    case 'B':
      in.QueueExtKey(kScanDown);
      break;
    case 'C':
      in.QueueExtKey(ctrl ? kScanCtrlRight : kScanRight);
      break;
    case 'D':
      in.QueueExtKey(ctrl ? kScanCtrlLeft : kScanLeft);
      break;
    case 'F':
      in.QueueExtKey(kScanEnd);
      break;
    case 'H':
      in.QueueExtKey(kScanHome);
      break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      in.QueueExtKey(static_cast<uint8_t>(kScanF1 + (c - 'P')));
      break;
    default:
      break;
  }
  return Esc::kDone;
}

// Parameter bytes are dropped up to and including the final byte.
Esc afterParams(uint8_t c) {
  return IsParameterByte(c) ? Esc::kParams : Esc::kDone;
}

}  // namespace

void TInputLinux::decodeEscape() {
  // A parameter list longer than this is no key report; what follows is
  // left as typed input.
  constexpr int kMaxParameterBytes = 16;
  Esc state = Esc::kAfterEsc;
  uint8_t modifier = 0;
  int parameter_bytes = 0;
  WaitInput(EscapeWait);
  while (state != Esc::kDone && RawReady()) {
    uint8_t c = 0;
    if (!fetch(c)) break;
    switch (state) {
      case Esc::kAfterEsc:
        state = afterEsc(*this, c);
        break;
      case Esc::kAfterCsi:
        if (c == 'M') {
          decodeMouse();
          state = Esc::kDone;
        } else {
          state = afterCsi(*this, c);
        }
        break;
      case Esc::kAfterCsiCsi:
        state = afterCsiCsi(*this, c);
        break;
      case Esc::kAfterCsi1:
        state = afterCsi1(*this, c);
        break;
      case Esc::kAfterCsi2:
        state = afterCsi2(*this, c);
        break;
      case Esc::kAfterCsi3:
        state = afterCsi3(*this, c);
        break;
      case Esc::kAfterSs3:
        state = afterSs3(*this, c);
        break;
      case Esc::kAfterCsi15:
        state = afterCsi15(*this, c);
        break;
      case Esc::kAfterCsi1Mod:
        state = afterCsi1Mod(*this, c, modifier);
        break;
      case Esc::kParams:
        state = afterParams(c);
        break;
      case Esc::kSkip:
        // ESC [ n ; m ~: the key of ESC [ n ~ is queued already.
        state = c == ';' ? Esc::kParams : Esc::kDone;
        break;
      case Esc::kDone:
        break;
    }
    if (state == Esc::kParams || state == Esc::kAfterCsi1Mod) {
      if (++parameter_bytes > kMaxParameterBytes) break;
    }
    if (state != Esc::kDone) WaitInput(EscapeWait);
  }
  // Nothing followed the ESC in time: the Escape key itself. A sequence cut
  // short anywhere else yields no key.
  if (state == Esc::kAfterEsc) QueueKey(kKeyEscape);
}

}  // namespace qide
