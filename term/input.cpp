/*
 * Reads raw bytes from a descriptor and hands out PC key codes through two rings, one for raw
 * bytes and one for decoded key bytes. NextKey drives the path: waitReadable waits, fetch refills
 * the raw ring, decoder_ takes one byte at a time and queueDecoded fills the key ring that
 * DequeueKey empties. Signals and size changes are noticed in the same wait, so they can interrupt
 * it. Once endInput has closed the input, nothing here opens it again.
 */
#include "term/input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "term/keys.h"
#include "term/signals.h"

namespace qide {

TTerminalSize ReportedTerminalSize(int fd) {
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) {
    return {};
  }
  return {ws.ws_col, ws.ws_row};
}

// The ioctl can succeed and still give zero columns or rows, so both numbers are checked.
bool TerminalReportsSize(int fd) {
  const TTerminalSize size = ReportedTerminalSize(fd);
  return size.Cols != 0 && size.Rows != 0;
}

void SetKeyboardModes(int fd, bool on) {
  WriteFully(fd, on ? kKeyboardModesOn : kKeyboardModesOff);
}

TInputLinux::TInputLinux(int fd) : fd_(fd) {
  DelIsBackspace = TerminalReportsSize(1);
  termios settings{};
  // On a pipe tcgetattr fails, which leaves byte 8 as plain Backspace.
  CtrlHIsCtrlBackspace = fd >= 0 && tcgetattr(fd, &settings) == 0 && settings.c_cc[VERASE] == kKeyDelByte;
}

TInputLinux::~TInputLinux() = default;

uint8_t TInputLinux::AltScanCode(uint8_t c) {
  // The qualified name reaches the free function; unqualified, this member would call itself.
  return qide::AltScanCode(c);
}

// ---- the key queue ----

void TInputLinux::QueueKey(uint8_t key) {
  queue(key, false);
}

void TInputLinux::queue(uint8_t key, bool pasted) {
  // One slot stays empty, so equal indices can only mean an empty ring. The mask wraps the index:
  // (127 + 1) & 127 is 0.
  const int32_t next = (key_in_ + 1) & (kKeyQueueSize - 1);
  if (next == key_out_) {
    return;
  }
  key_queue_[key_in_] = key;
  key_queue_pasted_[key_in_] = pasted;
  // Slots are reused. A mark left by an earlier mouse event would make DequeueKey overwrite mouse_
  // with that old event.
  key_queue_is_mouse_[key_in_] = false;
  key_in_ = next;
}

void TInputLinux::queueMouse(TMouseEvent event) {
  using Clock = std::chrono::steady_clock;
  if (event.Type == TMouseEvent::Kind::kPress && event.Button == TMouseEvent::kLeft) {
    const Clock::time_point now = Clock::now();
    if (last_press_ && last_press_->Col == event.Col && last_press_->Row == event.Row &&
        now - last_press_time_ < std::chrono::milliseconds(DoubleClickMs)) {
      // A third press starts counting again.
      event.Type = TMouseEvent::Kind::kDoubleClick;
      last_press_.reset();
    } else {
      last_press_ = event;
      last_press_time_ = now;
    }
  }
  // Free slots, less the one kept empty. With key_in_ 126 and key_out_ 0, -127 & 127 gives 1, too
  // few for the pair, so the event is dropped whole.
  const int32_t free = (key_out_ - key_in_ - 1) & (kKeyQueueSize - 1);
  if (free < 2) {
    return;
  }
  QueueKey(kKeyExtended);
  const int32_t slot = key_in_;
  QueueKey(kScanMouse);
  // Marked after QueueKey, which clears the mark of the slot it fills.
  key_queue_is_mouse_[slot] = true;
  key_queue_mouse_[slot] = event;
}

void TInputLinux::QueueExtKey(uint8_t scan_code) {
  // Both bytes or neither: a 0 never arrives without its code.
  const int32_t free = (key_out_ - key_in_ - 1) & (kKeyQueueSize - 1);
  if (free < 2) {
    return;
  }
  QueueKey(kKeyExtended);
  QueueKey(scan_code);
}

uint8_t TInputLinux::DequeueKey() {
  if (key_in_ == key_out_) {
    return 0;
  }
  const uint8_t key = key_queue_[key_out_];
  key_pasted_ = key_queue_pasted_[key_out_];
  if (key_queue_is_mouse_[key_out_]) {
    // Copied only when the code byte leaves the ring, so events queued behind it cannot change
    // mouse_ early.
    mouse_ = key_queue_mouse_[key_out_];
  }
  key_out_ = (key_out_ + 1) & (kKeyQueueSize - 1);
  return key;
}

// ---- raw input ----

void TInputLinux::endInput() {
  input_open_ = false;
}

// A negative timeout waits without limit, 0 only looks, and a positive one is measured against a
// deadline that interruptions do not extend.
TInputLinux::WaitResult TInputLinux::waitReadable(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    if (!input_open_) {
      return WaitResult::kEnded;
    }
    if (fd_ < 0 || EndSignalArrived()) {
      endInput();
      return WaitResult::kEnded;
    }
    if (ResizeArrived()) {
      return WaitResult::kResized;
    }
    const int signal_fd = EndSignalFd();
    pollfd fds[2] = {{fd_, POLLIN, 0}, {signal_fd, POLLIN, 0}};
    int wait_ms = timeout_ms;
    if (timeout_ms > 0) {
      // Rounded up: with 0.4 ms left, poll gets 1 rather than 0 and does not time out early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait_ms = left > 0 ? static_cast<int>(left) : 0;
    }
    const int r = poll(fds, signal_fd >= 0 ? 2 : 1, wait_ms);
    if (r < 0) {
      if (errno == EINTR) {
        continue;  // the flag is looked at again above
      }
      endInput();
      return WaitResult::kEnded;
    }
    if (r == 0) {
      return WaitResult::kTimeout;
    }
    if (signal_fd >= 0 && fds[1].revents != 0) {
      // The flags above tell which signal it was.
      DrainSignalPipe();
      // Going round again lets an end or a resize win over bytes that became readable at the same
      // moment.
      continue;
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
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        endInput();
      }
    } else if (n == 0) {
      // Nothing read although the wait said readable: the input has ended.
      pollfd p{fd_, POLLIN, 0};
      // A read of 0 counts as the end only if the descriptor still polls ready. Otherwise the
      // input stays open and this call yields no byte.
      if (poll(&p, 1, 0) != 0) {
        endInput();
      }
    } else {
      raw_count_ += static_cast<int32_t>(n);
      // A full read of 256 bytes wraps raw_in_ to 0, equal to raw_out_; raw_count_ is what tells
      // full from empty.
      raw_in_ = (raw_in_ + static_cast<int32_t>(n)) & (kRawBufSize - 1);
    }
  }
  if (raw_count_ == 0) {
    return false;
  }
  byte = raw_buf_[raw_out_];
  --raw_count_;
  raw_out_ = (raw_out_ + 1) & (kRawBufSize - 1);
  return true;
}

uint8_t TInputLinux::FetchRawByte() {
  uint8_t byte = 0;
  return fetch(byte) ? byte : 0;
}

bool TInputLinux::RawReady() {
  return raw_count_ > 0 || waitReadable(0) == WaitResult::kReady;
}

bool TInputLinux::WaitInput(int ms) {
  if (key_in_ != key_out_ || raw_count_ > 0) {
    return true;
  }
  // A size change is a key waiting, too.
  const WaitResult result = waitReadable(ms);
  return result == WaitResult::kReady || result == WaitResult::kResized;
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
  for (;;) {
    if (key_in_ != key_out_) {
      return DequeueKey();
    }
    // Buffered bytes are decoded without a wait, so the signal must be looked for here too.
    if (input_open_ && EndSignalArrived()) {
      endInput();
    }
    if (!input_open_) {
      // A sequence the end cut off: a lone ESC is still the Escape key.
      TDecodedKeys rest;
      // Finish leaves the decoder in its ground state, so a later pass adds no keys and reaches
      // inputEnded.
      decoder_.Finish(rest);
      queueDecoded(rest);
      if (key_in_ != key_out_) {
        continue;
      }
      return inputEnded();
    }
    TDecodedKeys keys;
    if (raw_count_ > 0) {
      // Pasted text and sequences that arrived whole are decoded without a wait.
      uint8_t b = 0;
      fetch(b);
      decoder_.Feed(b, keys);
    } else {
      const int wait_ms = decoderWait();
      // A wait for the next key, not for the rest of one in a moment, and
      // nothing to read now: the last chance before it.
      if (wait_ms < 0 && BeforeWait && waitReadable(0) == WaitResult::kTimeout) {
        BeforeWait();
      }
      switch (waitReadable(wait_ms)) {
        case WaitResult::kReady:
          if (uint8_t b = 0; fetch(b)) {
            decoder_.Feed(b, keys);
          }
          break;
        case WaitResult::kTimeout:
          // After ESC [ and 50 ms of silence, the first expiry only marks the sequence as cut. An
          // A within the next 1000 ms is swallowed as its end; a second expiry gives the sequence
          // up.
          decoder_.Expire(keys);
          break;
        case WaitResult::kResized:
          TakeResize();
          // The key ring is empty at this point, so the pair fits.
          QueueExtKey(kScanResized);
          break;
        case WaitResult::kEnded:
          break;
      }
    }
    queueDecoded(keys);
  }
}

bool TInputLinux::PasteGoesOn() {
  for (;;) {
    if (key_in_ != key_out_) {
      return key_queue_pasted_[key_out_];
    }
    // A resize or the end of input also gives false here; the resize is left for NextKey to
    // deliver.
    if (!decoder_.InPaste() || (raw_count_ == 0 && waitReadable(-1) != WaitResult::kReady)) {
      return false;
    }
    TDecodedKeys keys;
    if (uint8_t b = 0; fetch(b)) {
      decoder_.Feed(b, keys);
    } else {
      return false;
    }
    queueDecoded(keys);
  }
}

int TInputLinux::decoderWait() const {
  switch (decoder_.Pending()) {
    case TKeyDecoder::Wait::kSequence:
      return EscapeWait;
    case TKeyDecoder::Wait::kLateRest:
      return LateRestWait;
    case TKeyDecoder::Wait::kCode:
      // The code after a 0 byte must already be there; otherwise Expire drops the 0 without a key.
      return 0;
    case TKeyDecoder::Wait::kNone:
    case TKeyDecoder::Wait::kReport:
      break;
  }
  // Mouse reports wait without limit as well, since Expire never gives them up.
  return -1;
}

void TInputLinux::queueDecoded(const TDecodedKeys& keys) {
  for (int i = 0; i < keys.Count; ++i) {
    const TDecodedKeys::Entry& key = keys.Keys[static_cast<size_t>(i)];
    if (key.IsMouse) {
      queueMouse(keys.Mouse);
    } else if (key.Code == kKeyBackspace && !key.Extended && !key.Pasted && CtrlHIsCtrlBackspace) {
      QueueExtKey(kScanCtrlBackspace);
    } else if (key.Extended) {
      // Tested before the byte 127 cases, because scan codes share its range: Alt-8 has code 127
      // and would otherwise become Backspace or Delete.
      QueueExtKey(key.Code);
    } else if (key.Code != kKeyDelByte) {
      queue(key.Code, key.Pasted);
    } else if (DelIsBackspace) {
      queue(kKeyBackspace, key.Pasted);
    } else {
      QueueExtKey(kScanDelete);
    }
  }
}

}  // namespace qide
