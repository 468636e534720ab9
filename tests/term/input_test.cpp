#include "term/input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "term/fd_helpers.h"
#include "term/keys.h"

namespace qide {
namespace {

using Keys = std::vector<int>;

// A keyboard reading from a pipe the test writes into.
class KeyboardPipe {
 public:
  KeyboardPipe() : keyboard_(pipe_.ReadFd()) { keyboard_.DelIsBackspace = true; }

  TInput& Keyboard() { return keyboard_; }

  void Write(const std::string& bytes) const { pipe_.Write(bytes); }
  void CloseWriter() { pipe_.CloseWriter(); }
  // Waits until the keyboard has read everything written so far.
  void AwaitDrained() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int pending = 1;
    while (pending > 0 && std::chrono::steady_clock::now() < deadline) {
      ioctl(pipe_.ReadFd(), FIONREAD, &pending);
      if (pending > 0) {
        std::this_thread::yield();
      }
    }
  }

  Keys Next(size_t n) {
    Keys keys;
    for (size_t i = 0; i < n; ++i) {
      keys.push_back(keyboard_.NextKey());
    }
    return keys;
  }

 private:
  testing::InputPipe pipe_;  // first: the keyboard reads its end
  TInput keyboard_;
};

struct DecodeCase {
  std::string input;
  Keys keys;
};

// Every case arrives in one write, and then the input ends: what it
// delivers up to the end are its keys, which proves it left no further key
// behind.
void ExpectDecodes(const std::vector<DecodeCase>& cases, bool del_is_backspace = true) {
  for (const auto& c : cases) {
    KeyboardPipe kb;
    kb.Keyboard().DelIsBackspace = del_is_backspace;
    kb.Write(c.input);
    kb.CloseWriter();
    Keys got;
    for (;;) {
      const uint8_t key = kb.Keyboard().NextKey();
      if (key == 0 && !kb.Keyboard().InputOpen) {
        // A 0 after the end is the end, unless an extended key's code follows.
        const uint8_t code = kb.Keyboard().NextKey();
        if (code == 0) {
          break;
        }
        got.push_back(0);
        got.push_back(code);
        continue;
      }
      got.push_back(key);
    }
    std::string shown;
    for (unsigned char ch : c.input) {
      shown += ch == 27 ? std::string("ESC ") : std::string(1, static_cast<char>(ch)) + " ";
    }
    EXPECT_EQ(got, c.keys) << shown;
    EXPECT_EQ(kb.Keyboard().NextKey(), 0) << shown;
    EXPECT_FALSE(kb.Keyboard().InputOpen) << shown;
  }
}

TEST(Decoder, PlainBytes) {
  ExpectDecodes({
      {"a", {'a'}},
      {"\r", {13}},
      {"\t", {9}},
      {"\x03", {3}},  // Ctrl-C is a key, not a signal
      {"\x1a", {26}},
      {"\xb3\xff", {0xB3, 0xFF}},
      {"\xc3\xbc", {0xC3, 0xBC}},  // no UTF-8 decoding
  });
}

TEST(Decoder, ByteDelFollowsDelIsBackspace) {
  ExpectDecodes({{"\x7f", {8}}}, true);
  ExpectDecodes({{"\x7f", {0, kScanDelete}}}, false);
}

TEST(Decoder, LoneEscapeAfterThePause) {
  ExpectDecodes({{"\x1b", {27}}});
}

TEST(Decoder, CursorAndEditingKeys) {
  ExpectDecodes({
      {"\x1b[A", {0, 72}},  {"\x1b[B", {0, 80}},  {"\x1b[C", {0, 77}},  {"\x1b[D", {0, 75}},
      {"\x1b[F", {0, 79}},  {"\x1b[G", {0, 81}},  {"\x1b[H", {0, 71}},  {"\x1b[I", {0, 73}},
      {"\x1b[K", {0, 79}},  {"\x1b[L", {0, 82}},  {"\x1b[U", {0, 81}},  {"\x1b[V", {0, 73}},
      {"\x1b[4~", {0, 79}}, {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}}, {"\x1b[1~", {0, 71}},
      {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}}, {"\x1bOA", {0, 72}},  {"\x1bOB", {0, 80}},
      {"\x1bOC", {0, 77}},  {"\x1bOD", {0, 75}},  {"\x1bOF", {0, 79}},  {"\x1bOH", {0, 71}},
  });
}

TEST(Decoder, FunctionKeys) {
  ExpectDecodes({
      {"\x1bOP", {0, 59}},    {"\x1bOQ", {0, 60}},   {"\x1bOR", {0, 61}},   {"\x1bOS", {0, 62}},
      {"\x1b[[A", {0, 59}},   {"\x1b[[B", {0, 60}},  {"\x1b[[C", {0, 61}},  {"\x1b[[D", {0, 62}},
      {"\x1b[[E", {0, 63}},   {"\x1b[11~", {0, 59}}, {"\x1b[12~", {0, 60}}, {"\x1b[13~", {0, 61}},
      {"\x1b[14~", {0, 62}},  {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}},
      {"\x1b[19~", {0, 66}},  {"\x1b[20~", {0, 67}}, {"\x1b[21~", {0, 68}}, {"\x1b[23~", {0, 133}},
      {"\x1b[24~", {0, 134}}, {"\x1b[25~", {0, 86}}, {"\x1b[26~", {0, 87}}, {"\x1b[28~", {0, 88}},
      {"\x1b[29~", {0, 89}},  {"\x1b[31~", {0, 90}}, {"\x1b[32~", {0, 91}}, {"\x1b[33~", {0, 92}},
      {"\x1b[34~", {0, 93}},
  });
}

TEST(Decoder, ScoFunctionKeys) {
  std::vector<DecodeCase> cases;
  const std::string letters = "NOPQRSTWXYZabcdefghijklmnopqrstuv";
  // Z, the SCO Shift-F2, is Shift-Tab.
  const int codes[] = {60, 61, 62,  63,  64, 65, 66, 133, 134, 84, kScanShiftTab, 86,  87,  88,  89,  90, 91,
                       92, 93, 135, 136, 94, 95, 96, 97,  98,  99, 100,           101, 102, 103, 137, 138};
  for (size_t i = 0; i < letters.size(); ++i) {
    cases.push_back({std::string("\x1b[") + letters[i], {0, codes[i]}});
  }
  ExpectDecodes(cases);
}

TEST(Decoder, AltKeys) {
  const std::string chars = "qwertyuiopasdfghjklzxcvbnm1234567890-=";
  const int codes[] = {16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  30,  31, 32,
                       33,  34,  35,  36,  37,  38,  44,  45,  46,  47,  48,  49, 50,
                       120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131};
  std::vector<DecodeCase> cases;
  for (size_t i = 0; i < chars.size(); ++i) {
    cases.push_back({std::string("\x1b") + chars[i], {0, codes[i]}});
    EXPECT_EQ(TInput::AltScanCode(static_cast<uint8_t>(chars[i])), codes[i]);
  }
  ExpectDecodes(cases);
  EXPECT_EQ(TInput::AltScanCode('Q'), 0);
  EXPECT_EQ(TInput::AltScanCode('!'), 0);
  EXPECT_EQ(TInput::AltScanCode(0), 0);
}

// Escape and a byte that starts no sequence: the Escape key and the byte,
// which is how Escape and a key typed right after it arrive.
TEST(Decoder, EscapeBeforeAByteThatStartsNoSequence) {
  ExpectDecodes({
      {"\x1b\n", {10}},
      {"\x1b!", {27, '!'}},
      {"\x1bQ", {27, 'Q'}},
      {"\x1b\x1b", {27, 27}},
      {"\x1b\r", {27, 13}},
  });
}

// A sequence that stands for no key is dropped whole; nothing of it is
// typed and no 0 is delivered for it.
TEST(Decoder, SequencesThatYieldNoKey) {
  ExpectDecodes({
      {"\x1b[16~", {}},
      {"\x1b[22~", {}},
      {"\x1b[37~", {}},
      {"\x1b[15x", {}},
      {"\x1bOZ", {}},
      {"\x1b[[Z", {}},
      {"\x1b[!", {}},
      {"\x1b[z", {}},
      {"\x1b[2", {}},  // cut short: the end of the input ends it
      {"\x1b[16~x", {'x'}},
      {"\x1bOzx", {'x'}},
  });
}

// Keys with Shift, Alt or Ctrl come as parameter lists. The whole sequence is
// consumed, so nothing of it is typed into the text; the movement and
// editing keys have codes of their own with each modifier (the decoder's
// own tests have them all), the function keys are as pressed alone.
TEST(Decoder, ModifiedKeysAreConsumedWhole) {
  ExpectDecodes({
      {"\x1b[1;5A", {0, kScanCtrlUp}},
      {"\x1b[1;2B", {0, kScanShiftDown}},
      {"\x1b[1;5D", {0, kScanCtrlLeft}},
      {"\x1b[1;6C", {0, kScanShiftCtrlRight}},
      {"\x1b[1;3A", {0, kScanAltUp}},
      {"\x1b[3;5~", {0, kScanCtrlDelete}},
      {"\x1b[1;2P", {0, 59}},                 // Shift-F1
      {"\x1b[15;2~", {0, 63}},                // Shift-F5
      {"\x1b[24;2~", {0, 134}},               // Shift-F12
      {"\x1b[1;5Ax", {0, kScanCtrlUp, 'x'}},  // what follows is ordinary input
      // Too many parameters for a key report: dropped, up to its final byte.
      {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1Zx", {'x'}},
  });
}

TEST(Decoder, BytesAfterASequenceAreOrdinaryInput) {
  ExpectDecodes({
      {"\x1b[Ax", {0, 72, 'x'}},
      {"\x1b[5~\x1b[6~", {0, 73, 0, 81}},
      {"ab\x1bOPc", {'a', 'b', 0, 59, 'c'}},
  });
}

TEST(Decoder, MouseWheelReports) {
  ExpectDecodes({
      {"\x1b[M` !", {0, kScanWheelUp}},    // button 96: wheel up
      {"\x1b[Ma !", {0, kScanWheelDown}},  // 97: wheel down
      {"\x1b[Mp !", {0, kScanWheelUp}},    // wheel up with Ctrl (modifier bits masked off)
      {"\x1b[M !!", {0, kScanMouse}},      // a click
      {"\x1b[M  !", {}},                   // ... at a column before the first
      {"\x1b[M` !x", {0, kScanWheelUp, 'x'}},
      {"\x1b[Ma\x1b[x", {0, kScanWheelDown, 'x'}},  // coordinates are never keys
      {"\x1b[<64;3;4M", {0, kScanWheelUp}},
      {"\x1b[<0;3;4Mx", {0, kScanMouse, 'x'}},
      {"\x1b[<35;3;4Mx", {'x'}},  // a move with no button
  });
}

// The reproductions: each was followed by a Down arrow, which came
// out as a typed 'P' (the 0 of a dropped sequence took the arrow's 0 for its
// code). Now the arrow comes out as the arrow, and nothing else.
TEST(Decoder, ADroppedSequenceLeavesTheNextKeyAlone) {
  const std::string kDown = "\x1b[B";
  for (const std::string seq : {"\x1bOz", "\x1b[[", "\x1b[1", "\x1bO", "\x1b[", "\x1b[2x"}) {
    ExpectDecodes({{seq + kDown, {0, kScanDown}}});
  }
  ExpectDecodes({{"\x1b[1x~" + kDown, {'~', 0, kScanDown}}});  // '~' follows the final byte 'x'
}

// ---- sequences split over two writes ----

// The second part is written only once the keyboard has read the first, so
// the decoder must wait for it; the pause is made long so that a slow
// machine cannot turn the split into a timeout.
Keys DecodeSplit(const std::string& first, const std::string& second, size_t n) {
  KeyboardPipe kb;
  kb.Keyboard().EscapeWait = 5000;
  kb.Write(first);
  std::thread writer([&] {
    kb.AwaitDrained();
    kb.Write(second);
  });
  Keys keys = kb.Next(n);
  writer.join();
  return keys;
}

TEST(SplitSequence, DecoderWaitsForTheRest) {
  EXPECT_EQ(DecodeSplit("\x1b", "[A", 2), (Keys{0, 72}));
  EXPECT_EQ(DecodeSplit("\x1b[", "A", 2), (Keys{0, 72}));
  EXPECT_EQ(DecodeSplit("\x1b[1", "5~", 2), (Keys{0, 63}));
  EXPECT_EQ(DecodeSplit("\x1b[2", "4~", 2), (Keys{0, 134}));
}

TEST(SplitSequence, MouseReportWaitsForItsThreeBytes) {
  EXPECT_EQ(DecodeSplit("\x1b[M`", " !", 2), (Keys{0, kScanWheelUp}));
}

// The splits (arrow keys over a slow link): waited for, they are the
// keys that were pressed, never a command of another key.
TEST(SplitSequence, SplitArrowsWaitedForAreTheArrows) {
  EXPECT_EQ(DecodeSplit("\x1b[", "B", 2), (Keys{0, kScanDown}));
  EXPECT_EQ(DecodeSplit("\x1b[", "C", 2), (Keys{0, kScanRight}));
  EXPECT_EQ(DecodeSplit("\x1b[1", "9~", 2), (Keys{0, kScanF8}));
}

// With no escape wait at all, the rest of a split Down arrives either
// before the decoder looks (the Down) or after the wait ran out (dropped
// with it): never typed, never another key.
TEST(SplitSequence, PastTheWaitTheRestIsNeverTyped) {
  KeyboardPipe kb;
  kb.Keyboard().EscapeWait = 0;
  kb.Keyboard().LateRestWait = 600000;
  kb.Write("\x1b[");
  std::thread writer([&] {
    kb.AwaitDrained();
    kb.Write("B");
    kb.Write("x");
  });
  Keys keys = kb.Next(1);
  if (keys[0] == 0) {
    keys = {0, kb.Keyboard().NextKey(), kb.Keyboard().NextKey()};
  }
  writer.join();
  EXPECT_THAT(keys, ::testing::AnyOf(Keys{'x'}, Keys{0, kScanDown, 'x'}));
}

// ---- bracketed paste ----

TEST(Paste, KeyPastedTellsTheKeysOfAPasteFromTyping) {
  KeyboardPipe kb;
  kb.Write("a\x1b[200~b\x7f\rc\x1b[201~d\x7f\x1b[A");
  kb.CloseWriter();
  const struct {
    int key;
    bool pasted;
  } expected[] = {{'a', false}, {'b', true}, {13, true}, {'c', true},
                  {'d', false}, {8, false},  {0, false}, {72, false}};
  for (const auto& e : expected) {
    EXPECT_EQ(kb.Keyboard().NextKey(), e.key);
    EXPECT_EQ(kb.Keyboard().KeyPasted, e.pasted) << e.key;
  }
  EXPECT_EQ(kb.Keyboard().NextKey(), 0);
  EXPECT_FALSE(kb.Keyboard().InputOpen);
}

TEST(SplitSequence, EscapeAloneIsFinalOnceThePauseIsOver) {
  KeyboardPipe kb;
  kb.Write("\x1b");
  EXPECT_EQ(kb.Keyboard().NextKey(), 27);
  kb.Write("[A");
  EXPECT_EQ(kb.Next(2), (Keys{'[', 'A'}));
}

// ---- end of input ----

TEST(EndOfInput, QueuedKeysFirstThenZeroForGood) {
  KeyboardPipe kb;
  int hook_calls = 0;
  kb.Keyboard().OnInputEnded = [&] { ++hook_calls; };
  kb.Write("ab\x1b[A");
  kb.CloseWriter();
  EXPECT_EQ(kb.Next(4), (Keys{'a', 'b', 0, 72}));
  EXPECT_EQ(hook_calls, 0);
  EXPECT_EQ(kb.Next(3), (Keys{0, 0, 0}));
  EXPECT_FALSE(kb.Keyboard().InputOpen);
  EXPECT_EQ(hook_calls, 3);
}

TEST(EndOfInput, EscapeAsTheLastByteIsStillDelivered) {
  KeyboardPipe kb;
  kb.Write("\x1b");
  kb.CloseWriter();
  EXPECT_EQ(kb.Next(2), (Keys{27, 0}));
  EXPECT_FALSE(kb.Keyboard().InputOpen);
}

TEST(EndOfInput, UnusableDescriptorEndsInput) {
  TInput keyboard(-1);
  bool called = false;
  keyboard.OnInputEnded = [&] { called = true; };
  EXPECT_EQ(keyboard.NextKey(), 0);
  EXPECT_FALSE(keyboard.InputOpen);
  EXPECT_TRUE(called);
}

TEST(EndOfInput, HookThatWaitsForKeysGetsZeroWithoutRecursion) {
  KeyboardPipe kb;
  int depth = 0;
  int max_depth = 0;
  kb.Keyboard().OnInputEnded = [&] {
    ++depth;
    max_depth = std::max(max_depth, depth);
    EXPECT_EQ(kb.Keyboard().NextKey(), 0);
    --depth;
  };
  kb.CloseWriter();
  EXPECT_EQ(kb.Keyboard().NextKey(), 0);
  EXPECT_EQ(max_depth, 1);
}

TEST(EndOfInput, WaitersReportNothingReady) {
  KeyboardPipe kb;
  kb.CloseWriter();
  EXPECT_EQ(kb.Keyboard().NextKey(), 0);
  EXPECT_FALSE(kb.Keyboard().RawReady());
  EXPECT_FALSE(kb.Keyboard().WaitInput(1000));
  EXPECT_EQ(kb.Keyboard().FetchRawByte(), 0);
}

// ---- rings and reads ----

TEST(KeyQueue, HoldsAtMost127Bytes) {
  TInput keyboard(-1);
  for (int i = 1; i <= 200; ++i) {
    keyboard.QueueKey(static_cast<uint8_t>(i));
  }
  for (int i = 1; i <= 127; ++i) {
    ASSERT_EQ(keyboard.DequeueKey(), i);
  }
  EXPECT_EQ(keyboard.DequeueKey(), 0);
  keyboard.QueueExtKey(72);
  EXPECT_EQ(keyboard.DequeueKey(), 0);
  EXPECT_EQ(keyboard.DequeueKey(), 72);
}

TEST(RawRing, PastedBytesAreReadInFullRings) {
  KeyboardPipe kb;
  std::string pasted;
  for (int i = 0; i < 1000; ++i) {
    pasted += static_cast<char>('a' + i % 26);
  }
  kb.Write(pasted);
  std::string got;
  for (size_t i = 0; i < pasted.size(); ++i) {
    got += static_cast<char>(kb.Keyboard().NextKey());
  }
  EXPECT_EQ(got, pasted);
  EXPECT_EQ(kb.Keyboard().ReadCalls, 4u);  // 1000 bytes in rings of 256
}

TEST(RawRing, WaitInputSeesBufferedBytes) {
  KeyboardPipe kb;
  kb.Write("xy");
  EXPECT_TRUE(kb.Keyboard().WaitInput(0));
  EXPECT_EQ(kb.Keyboard().FetchRawByte(), 'x');
  EXPECT_TRUE(kb.Keyboard().RawReady());
  EXPECT_TRUE(kb.Keyboard().WaitInput(0));
  EXPECT_EQ(kb.Keyboard().FetchRawByte(), 'y');
  EXPECT_FALSE(kb.Keyboard().WaitInput(0));
}

TEST(TerminalSize, WhatTheTerminalReportsNow) {
  testing::PseudoTerminal pty(100, 30);
  EXPECT_EQ(ReportedTerminalSize(pty.Fd()), (TTerminalSize{100, 30}));
  pty.SetSize(132, 43);
  EXPECT_EQ(ReportedTerminalSize(pty.Fd()), (TTerminalSize{132, 43}));
  testing::OutputPipe pipe;
  EXPECT_EQ(ReportedTerminalSize(pipe.WriteFd()), (TTerminalSize{0, 0}));
}

// Bracketed paste and the mouse's button and drag reports in the SGR form,
// as terminals know them; off in the reverse order.
TEST(KeyboardModes, SequencesOnAndOff) {
  testing::OutputPipe pipe;
  SetKeyboardModes(pipe.WriteFd(), true);
  EXPECT_EQ(pipe.Take(), "\x1b[?1002h\x1b[?1006h\x1b[?2004h");
  SetKeyboardModes(pipe.WriteFd(), false);
  EXPECT_EQ(pipe.Take(), "\x1b[?2004l\x1b[?1006l\x1b[?1002l");
}

TEST(DelIsBackspace, FollowsWhetherATerminalReportsASize) {
  testing::PseudoTerminal sized(80, 25);
  EXPECT_TRUE(TerminalReportsSize(sized.Fd()));
  testing::PseudoTerminal unsized(0, 0);
  EXPECT_FALSE(TerminalReportsSize(unsized.Fd()));
  testing::OutputPipe pipe;
  EXPECT_FALSE(TerminalReportsSize(pipe.WriteFd()));
}

// ---- mouse events ----

// Each kScanMouse key comes with its own event, however many are queued
// before the first is read.
TEST(MouseEvents, EachKeyCarriesItsEvent) {
  KeyboardPipe kb;
  kb.Write("\x1b[<0;3;4M\x1b[<32;5;4Mx\x1b[<0;6;4m");
  EXPECT_EQ(kb.Next(2), (Keys{0, kScanMouse}));
  EXPECT_EQ(kb.Keyboard().Mouse, (TMouseEvent{TMouseEvent::Kind::kPress, TMouseEvent::kLeft, 3, 4}));
  EXPECT_EQ(kb.Next(2), (Keys{0, kScanMouse}));
  EXPECT_EQ(kb.Keyboard().Mouse, (TMouseEvent{TMouseEvent::Kind::kDrag, TMouseEvent::kLeft, 5, 4}));
  EXPECT_EQ(kb.Next(1), (Keys{'x'}));
  EXPECT_EQ(kb.Keyboard().Mouse.Type, TMouseEvent::Kind::kDrag);  // a key leaves the event alone
  EXPECT_EQ(kb.Next(2), (Keys{0, kScanMouse}));
  EXPECT_EQ(kb.Keyboard().Mouse, (TMouseEvent{TMouseEvent::Kind::kRelease, TMouseEvent::kLeft, 6, 4}));
}

// The second press of the left button on the same cell within the double
// click time is a double click, and a third is a press again; on another
// cell, with another button or with the time set to 0 it is a press.
TEST(MouseEvents, DoubleClicks) {
  using Kind = TMouseEvent::Kind;
  const std::string press = "\x1b[<0;3;4M";
  const std::string release = "\x1b[<0;3;4m";
  const struct {
    std::string bytes;
    int double_click_ms;
    std::vector<Kind> kinds;
  } cases[] = {
      {press + release + press + release + press,
       60000,
       {Kind::kPress, Kind::kRelease, Kind::kDoubleClick, Kind::kRelease, Kind::kPress}},
      {press + release + press, 0, {Kind::kPress, Kind::kRelease, Kind::kPress}},
      {press + "\x1b[<0;4;4M", 60000, {Kind::kPress, Kind::kPress}},
      {press + "\x1b[<2;3;4M", 60000, {Kind::kPress, Kind::kPress}},
  };
  for (const auto& c : cases) {
    KeyboardPipe kb;
    kb.Keyboard().DoubleClickMs = c.double_click_ms;
    kb.Write(c.bytes);
    std::vector<Kind> kinds;
    for (size_t i = 0; i < c.kinds.size(); ++i) {
      EXPECT_EQ(kb.Next(2), (Keys{0, kScanMouse}));
      kinds.push_back(kb.Keyboard().Mouse.Type);
    }
    EXPECT_EQ(kinds, c.kinds) << c.bytes.size();
  }
}

// Ctrl-H is Ctrl-Backspace where Backspace sends 127, as the terminal's
// erase character says; a pasted 8 is no key, and a pipe knows no erase
// character.
TEST(CtrlBackspace, FollowsTheTerminalsEraseCharacter) {
  testing::PseudoTerminal pty(80, 25);
  termios t{};
  ASSERT_EQ(tcgetattr(pty.Fd(), &t), 0);
  t.c_cc[VERASE] = 127;
  ASSERT_EQ(tcsetattr(pty.Fd(), TCSANOW, &t), 0);
  EXPECT_TRUE(TInput(pty.Fd()).CtrlHIsCtrlBackspace);
  t.c_cc[VERASE] = 8;
  ASSERT_EQ(tcsetattr(pty.Fd(), TCSANOW, &t), 0);
  EXPECT_FALSE(TInput(pty.Fd()).CtrlHIsCtrlBackspace);

  KeyboardPipe kb;
  EXPECT_FALSE(kb.Keyboard().CtrlHIsCtrlBackspace);
  kb.Keyboard().CtrlHIsCtrlBackspace = true;
  kb.Write("\x08\x7f");
  EXPECT_EQ(kb.Next(3), (Keys{0, kScanCtrlBackspace, kKeyBackspace}));
}

}  // namespace
}  // namespace qide
