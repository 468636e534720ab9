// The decoder on its own, with the waits under the test's control: every
// split of a sequence, with and without the wait running out in between.
#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/keys.h"

namespace qide {
namespace {

using Keys = std::vector<int>;  // as NextKey delivers them: an extended key is 0 and its code

struct Decoded {
  Keys keys;
  std::vector<bool> pasted;  // one per delivered byte
};

void Append(const TDecodedKeys& out, Decoded& d) {
  for (int i = 0; i < out.Count; ++i) {
    const TDecodedKeys::Entry& e = out.Keys[static_cast<size_t>(i)];
    if (e.Extended) {
      d.keys.push_back(0);
      d.pasted.push_back(e.Pasted);
    }
    d.keys.push_back(e.Code);
    d.pasted.push_back(e.Pasted);
  }
}

// The parts arrive one after another; between two parts the decoder's wait
// runs out (when it waits at all), and after the last the input ends.
Decoded DecodeParts(const std::vector<std::string>& parts, bool wait_runs_out = true) {
  TKeyDecoder decoder;
  Decoded d;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && wait_runs_out) {
      TDecodedKeys out;
      decoder.Expire(out);
      Append(out, d);
    }
    for (const char c : parts[i]) {
      TDecodedKeys out;
      decoder.Feed(static_cast<uint8_t>(c), out);
      Append(out, d);
    }
  }
  TDecodedKeys out;
  decoder.Finish(out);
  Append(out, d);
  return d;
}

Keys Decode(const std::string& bytes) {
  return DecodeParts({bytes}).keys;
}

std::string Shown(const std::string& bytes) {
  std::string s;
  for (const unsigned char c : bytes) {
    if (c == 27) {
      s += "ESC ";
    } else if (c < 32 || c >= 127) {
      s += "\\x" + std::to_string(c) + " ";
    } else {
      s += std::string(1, static_cast<char>(c)) + " ";
    }
  }
  return s;
}

Keys Concat(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Keys Typed(const std::string& bytes) {
  return Keys(bytes.begin(), bytes.end());
}

// Keys that follow a sequence in the tests, with what they deliver. Each
// begins with a byte that no sequence takes as its own.
struct RealKey {
  std::string bytes;
  Keys keys;
};
const std::vector<RealKey> kRealKeys = {
    {"\x1b[B", {0, kScanDown}}, {"\x1b[C", {0, kScanRight}}, {"\x1b[19~", {0, kScanF8}},
    {"\x1bx", {0, kScanAltX}},  {"\r", {kKeyEnter}},         {"\x0b", {kKeyCtrlK}},
};
// A typed character is a sequence's final byte when it follows one that is
// not complete yet, so it follows only complete ones.
const RealKey kTypedKey = {"a", {'a'}};

std::vector<RealKey> KeysAfter(bool complete) {
  std::vector<RealKey> keys = kRealKeys;
  if (complete) {
    keys.push_back(kTypedKey);
  }
  return keys;
}

// ---- sequences that are no key ----

// Each leaves what follows its final byte as typed; the issue's
// reproductions are here as they were sent ('x' is the letter itself),
// and with a digit where the 'x' stood.
struct NoKeyCase {
  std::string sequence;
  bool complete;  // ends in a final byte
  Keys leaves;
};
const std::vector<NoKeyCase> kNoKeys = {
    {"\x1bOz", true, {}},
    {"\x1b[[", false, {}},
    {"\x1b[1", false, {}},
    {"\x1bO", false, {}},
    {"\x1b[", false, {}},
    {"\x1b[2x", true, {}},
    {"\x1b[1x~", true, {'~'}},  // the sequence ends at its final byte 'x'
    {"\x1b[22~", true, {}},
    {"\x1b[16~", true, {}},
    {"\x1b[1;5", false, {}},
    {"\x1b[[Z", true, {}},
    {"\x1b[!", false, {}},
    {"\x1b[z", true, {}},
    {"\x1b[15x", true, {}},
    {"\x1b[?1;2c", true, {}},                         // a terminal's answer to an identity request
    {"\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1Z", true, {}},  // too many parameters for a key
    {"\x1b[1;5:3A", true, {}},                        // sub-parameters
    {"\x1b[2 ~", true, {}},                           // an intermediate byte
    {"\x1b[>0;95;0c", true, {}},
};

TEST(NoKeySequence, DroppedWholeAndTheNextKeyComesOutUnchanged) {
  for (const NoKeyCase& c : kNoKeys) {
    for (const RealKey& k : KeysAfter(c.complete)) {
      const Keys expected = Concat(c.leaves, k.keys);
      // In one burst, and with the wait running out before the next key.
      EXPECT_EQ(Decode(c.sequence + k.bytes), expected) << Shown(c.sequence + k.bytes);
      EXPECT_EQ(DecodeParts({c.sequence, k.bytes}).keys, expected)
          << Shown(c.sequence) << "| " << Shown(k.bytes);
    }
  }
}

TEST(NoKeySequence, SplitAtEveryByteTheNextKeyComesOutUnchanged) {
  for (const NoKeyCase& c : kNoKeys) {
    for (size_t at = 1; at < c.sequence.size(); ++at) {
      const std::string head = c.sequence.substr(0, at);
      const std::string tail = c.sequence.substr(at);
      for (const RealKey& k : KeysAfter(c.complete)) {
        const std::string shown = Shown(head) + "| " + Shown(tail) + "| " + Shown(k.bytes);
        // Within the wait the split is not seen at all.
        EXPECT_EQ(DecodeParts({head, tail, k.bytes}, false).keys, Concat(c.leaves, k.keys)) << shown;
        // Past the wait: after the ESC alone it is the Escape key and what
        // follows is typing; later the rest is dropped with the sequence.
        const Keys past =
            at == 1 ? Concat(Concat({kKeyEscape}, Typed(tail)), k.keys) : Concat(c.leaves, k.keys);
        EXPECT_EQ(DecodeParts({head, tail, k.bytes}).keys, past) << shown << "(past the wait)";
      }
    }
  }
}

// What follows a sequence that never completes: within the late wait a
// byte that can continue it is taken as its rest; after it, as typing.
TEST(NoKeySequence, ATypedCharacterAfterAnUnfinishedOne) {
  EXPECT_EQ(DecodeParts({"\x1bO", "a"}).keys, Keys{});
  EXPECT_EQ(DecodeParts({"\x1bO", "", "a"}).keys, Keys{'a'});
  EXPECT_EQ(DecodeParts({"\x1b[1", "", "ab"}).keys, (Keys{'a', 'b'}));
}

// ---- keys split ----

struct KeyCase {
  std::string sequence;
  Keys keys;
};
const std::vector<KeyCase> kKeys = {
    {"\x1b[B", {0, kScanDown}},
    {"\x1b[C", {0, kScanRight}},
    {"\x1b[19~", {0, kScanF8}},
    {"\x1b[20~", {0, kScanF9}},
    {"\x1bOP", {0, kScanF1}},
    {"\x1b[[A", {0, kScanF1}},
    {"\x1b[15;2~", {0, kScanF5}},
    {"\x1b[1;5C", {0, kScanCtrlRight}},
    {"\x1bx", {0, kScanAltX}},
    // The movement and editing keys with Shift, Ctrl and Alt.
    {"\x1b[1;2A", {0, kScanShiftUp}},
    {"\x1b[1;2B", {0, kScanShiftDown}},
    {"\x1b[1;2D", {0, kScanShiftLeft}},
    {"\x1b[1;2C", {0, kScanShiftRight}},
    {"\x1b[1;2H", {0, kScanShiftHome}},
    {"\x1b[1;2F", {0, kScanShiftEnd}},
    {"\x1b[5;2~", {0, kScanShiftPgUp}},
    {"\x1b[6;2~", {0, kScanShiftPgDn}},
    {"\x1b[1;5D", {0, kScanCtrlLeft}},
    {"\x1b[1;6D", {0, kScanShiftCtrlLeft}},
    {"\x1b[1;6C", {0, kScanShiftCtrlRight}},
    {"\x1b[1;5H", {0, kScanCtrlHome}},
    {"\x1b[1;5F", {0, kScanCtrlEnd}},
    {"\x1b[1;6H", {0, kScanShiftCtrlHome}},
    {"\x1b[1;6F", {0, kScanShiftCtrlEnd}},
    {"\x1b[1;5A", {0, kScanCtrlUp}},
    {"\x1b[1;5B", {0, kScanCtrlDown}},
    {"\x1b[1;3A", {0, kScanAltUp}},
    {"\x1b[1;3B", {0, kScanAltDown}},
    {"\x1b[1;4A", {0, kScanAltUp}},  // Alt and Shift: Alt has the code
    {"\x1b[1;7B", {0, kScanAltDown}},
    {"\x1b[1;3D", {0, kScanAltLeft}},
    {"\x1b[1;3H", {0, kScanAltHome}},
    {"\x1b[3;5~", {0, kScanCtrlDelete}},
    {"\x1b[3;3~", {0, kScanAltDelete}},
    {"\x1b[3;2~", {0, kScanDelete}},
    {"\x1b[2;5~", {0, kScanCtrlInsert}},
    {"\x1b[5;5~", {0, kScanCtrlPgUp}},
    {"\x1b[6;5~", {0, kScanCtrlPgDn}},
    {"\x1b[6;3~", {0, kScanAltPgDn}},
    {"\x1b[1;5~", {0, kScanCtrlHome}},
    {"\x1b[4;5~", {0, kScanCtrlEnd}},
    {"\x1b[1;1A", {0, kScanUp}},  // modifier 1: none
    {"\x1b[Z", {0, kScanShiftTab}},
    // SS3 forms, with the modifier alone or after a 1.
    {"\x1bO2A", {0, kScanShiftUp}},
    {"\x1bO5D", {0, kScanCtrlLeft}},
    {"\x1bO1;5C", {0, kScanCtrlRight}},
    {"\x1bO5H", {0, kScanCtrlHome}},
    // The rxvt family.
    {"\x1bOd", {0, kScanCtrlLeft}},
    {"\x1bOa", {0, kScanCtrlUp}},
    {"\x1b[7~", {0, kScanHome}},
    {"\x1b[8~", {0, kScanEnd}},
    {"\x1b[7^", {0, kScanCtrlHome}},
    {"\x1b[8@", {0, kScanShiftCtrlEnd}},
    {"\x1b[3^", {0, kScanCtrlDelete}},
    // Function keys with a modifier are the keys alone.
    {"\x1b[1;2P", {0, kScanF1}},
    {"\x1b[17;5~", {0, kScanF6}},
};

TEST(SplitKey, WithinTheWaitIsTheKey) {
  for (const KeyCase& c : kKeys) {
    for (size_t at = 1; at < c.sequence.size(); ++at) {
      for (const RealKey& k : KeysAfter(true)) {
        const std::string head = c.sequence.substr(0, at);
        const std::string tail = c.sequence.substr(at);
        EXPECT_EQ(DecodeParts({head, tail, k.bytes}, false).keys, Concat(c.keys, k.keys))
            << Shown(head) << "| " << Shown(tail);
      }
    }
  }
}

// Never another key, never typed text: the split key is lost, and the key
// after it is as pressed.
TEST(SplitKey, PastTheWaitIsDroppedAfterTheEscape) {
  for (const KeyCase& c : kKeys) {
    for (size_t at = 2; at < c.sequence.size(); ++at) {
      for (const RealKey& k : KeysAfter(true)) {
        const std::string head = c.sequence.substr(0, at);
        const std::string tail = c.sequence.substr(at);
        EXPECT_EQ(DecodeParts({head, tail, k.bytes}).keys, k.keys) << Shown(head) << "| " << Shown(tail);
      }
    }
  }
}

TEST(SplitKey, PastTheWaitRightAfterTheEscapeIsEscapeThenTyping) {
  EXPECT_EQ(DecodeParts({"\x1b", "[B"}).keys, (Keys{kKeyEscape, '[', 'B'}));
  EXPECT_EQ(DecodeParts({"\x1b", "x"}).keys, (Keys{kKeyEscape, 'x'}));
}

// Past the late wait as well, what arrives is new input.
TEST(SplitKey, RestAfterTheLateWaitIsTyping) {
  TKeyDecoder decoder;
  TDecodedKeys out;
  decoder.Feed(0x1b, out);
  decoder.Feed('[', out);
  EXPECT_EQ(decoder.Pending(), TKeyDecoder::Wait::kSequence);
  decoder.Expire(out);
  EXPECT_EQ(decoder.Pending(), TKeyDecoder::Wait::kLateRest);
  decoder.Expire(out);
  EXPECT_EQ(decoder.Pending(), TKeyDecoder::Wait::kNone);
  decoder.Feed('B', out);
  ASSERT_EQ(out.Count, 1);
  EXPECT_EQ(out.Keys[0].Code, 'B');
  EXPECT_FALSE(out.Keys[0].Extended);
}

TEST(SplitKey, AByteThatCannotContinueASequenceEndsItAndCounts) {
  const struct {
    std::string sequence;
    std::string next;
    Keys keys;
  } cases[] = {
      {"\x1b[1", "\r", {kKeyEnter}},
      {"\x1b[1", "\x1b[B", {0, kScanDown}},
      {"\x1bO", "\x03", {3}},
      {"\x1b[2;", "\x7f", {127}},
      {"\x1b[[", "\t", {kKeyTab}},
      {"\x1b[1;5", "\xc3\xbc", {0xC3, 0xBC}},
      {"\x1b[M", "", {}},  // input ended inside a report
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.sequence + c.next), c.keys) << Shown(c.sequence + c.next);
    // The same when the wait cut the sequence first.
    EXPECT_EQ(DecodeParts({c.sequence, c.next}).keys, c.keys) << Shown(c.sequence) << "| " << Shown(c.next);
  }
}

// ---- Escape ----

TEST(Escape, AloneAndWithBytesThatStartNoSequence) {
  const struct {
    std::vector<std::string> parts;
    Keys keys;
  } cases[] = {
      {{"\x1b"}, {kKeyEscape}},
      {{"\x1b", "\x1b"}, {kKeyEscape, kKeyEscape}},
      {{"\x1b\x1b"}, {kKeyEscape, kKeyEscape}},
      {{"\x1b\x1b", "x"}, {kKeyEscape, kKeyEscape, 'x'}},
      {{"\x1b\x1bx"}, {kKeyEscape, kKeyEscape, 'x'}},
      {{"\x1b\x1b\x1b"}, {kKeyEscape, kKeyEscape, kKeyEscape}},
      {{"\x1b\x1b[A"}, {0, kScanUp}},  // Alt with an arrow: the arrow
      {{"\x1b\x1bOP"}, {0, kScanF1}},
      {{"\x1b\r"}, {kKeyEscape, kKeyEnter}},
      {{"\x1bQ"}, {kKeyEscape, 'Q'}},
      {{"\x1b!"}, {kKeyEscape, '!'}},
      {{"\x1b\n"}, {kKeyLineFeed}},
      {{"\x1b\x7f"}, {kKeyEscape, 127}},
      {{"\x1bx"}, {0, kScanAltX}},
      {{"\x1b\x1b", "[A"}, {kKeyEscape, kKeyEscape, '[', 'A'}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& p : c.parts) {
      shown += Shown(p) + "| ";
    }
    EXPECT_EQ(DecodeParts(c.parts).keys, c.keys) << shown;
  }
}

// ---- mouse reports ----

// A report's event, as TDecodedKeys carries it beside its kScanMouse key.
struct MouseCase {
  std::string bytes;
  Keys keys;  // what NextKey would deliver
  TMouseEvent event{};
};
using MK = TMouseEvent::Kind;
constexpr uint8_t kL = TMouseEvent::kLeft;

// Every report that has no wheel key and no event gives nothing at all.
const std::vector<MouseCase> kMouseCases = {
    {"\x1b[M`!!", {0, kScanWheelUp}},
    {"\x1b[Ma!!", {0, kScanWheelDown}},
    {"\x1b[Mp!!", {0, kScanWheelUp}},  // with Ctrl
    {"\x1b[M !!", {0, kScanMouse}, {MK::kPress, kL, 1, 1}},
    {"\x1b[M\"*+", {0, kScanMouse}, {MK::kPress, TMouseEvent::kRight, 10, 11}},
    {"\x1b[M#!!", {0, kScanMouse}, {MK::kRelease, TMouseEvent::kUnknownButton, 1, 1}},
    {"\x1b[M@%&", {0, kScanMouse}, {MK::kDrag, kL, 5, 6}},
    {"\x1b[M   ", {}},  // a cell before the first: no event
    // Coordinates that look like keys are coordinates.
    {"\x1b[M`\x1b[", {0, kScanWheelUp}},
    {"\x1b[Ma\r\x03", {0, kScanWheelDown}},
    {std::string("\x1b[Ma\0\0", 6), {0, kScanWheelDown}},
    // SGR reports: whole numbers, and m for a release.
    {"\x1b[<64;10;5M", {0, kScanWheelUp}},
    {"\x1b[<65;200;60M", {0, kScanWheelDown}},
    {"\x1b[<80;1;1M", {0, kScanWheelUp}},  // with Ctrl
    {"\x1b[<68;1;1M", {}},                 // with Shift: no wheel key
    {"\x1b[<64;10;5m", {}},
    {"\x1b[<0;10;5M", {0, kScanMouse}, {MK::kPress, kL, 10, 5}},
    {"\x1b[<0;10;5m", {0, kScanMouse}, {MK::kRelease, kL, 10, 5}},
    {"\x1b[<32;300;70M", {0, kScanMouse}, {MK::kDrag, kL, 300, 70}},
    {"\x1b[<2;1;2M", {0, kScanMouse}, {MK::kPress, TMouseEvent::kRight, 1, 2}},
    {"\x1b[<1;1;2m", {0, kScanMouse}, {MK::kRelease, TMouseEvent::kMiddle, 1, 2}},
    {"\x1b[<20;7;8M", {0, kScanMouse}, {MK::kPress, kL, 7, 8, true, false, true}},
    {"\x1b[<8;7;8M", {0, kScanMouse}, {MK::kPress, kL, 7, 8, false, true, false}},
    {"\x1b[<35;10;5M", {}},                                            // a move with no button held
    {"\x1b[<128;10;5M", {}},                                           // button 8
    {"\x1b[<0;0;5M", {}},                                              // outside the screen
    {"\x1b[<0;10M", {}},                                               // too few numbers
    {"\x1b[<0;10;5;1M", {}},                                           // too many
    {"\x1b[<0;10;5x", {}},                                             // no report's final byte
    {"\x1b[<0;99999;5M", {0, kScanMouse}, {MK::kPress, kL, 9999, 5}},  // held at the largest number
};

Decoded DecodeMouse(const std::vector<std::string>& parts, bool wait_runs_out, TMouseEvent& event) {
  TKeyDecoder decoder;
  Decoded d;
  auto take = [&](const TDecodedKeys& out) {
    for (int i = 0; i < out.Count; ++i) {
      if (out.Keys[static_cast<size_t>(i)].IsMouse) {
        event = out.Mouse;
      }
    }
    Append(out, d);
  };
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0 && wait_runs_out) {
      TDecodedKeys out;
      decoder.Expire(out);
      take(out);
    }
    for (const char c : parts[i]) {
      TDecodedKeys out;
      decoder.Feed(static_cast<uint8_t>(c), out);
      take(out);
    }
  }
  TDecodedKeys out;
  decoder.Finish(out);
  take(out);
  return d;
}

TEST(Mouse, ReportsGiveTheirKeyAndEventAndNothingElse) {
  for (const MouseCase& c : kMouseCases) {
    TMouseEvent event{MK::kDoubleClick, 9, -1, -1};
    EXPECT_EQ(DecodeMouse({c.bytes + "z"}, false, event).keys, Concat(c.keys, {'z'})) << Shown(c.bytes);
    if (c.keys == Keys{0, kScanMouse}) {
      EXPECT_EQ(event, c.event) << Shown(c.bytes);
    }
  }
}

// Once the report has begun (ESC [ M, or ESC [ < for SGR) it waits for its
// bytes however long they take: split anywhere after that, with the wait
// running out in between, it is still the report and nothing of it is typed.
TEST(Mouse, ASplitReportIsWholeOnceBegunAndNeverTyped) {
  for (const MouseCase& c : kMouseCases) {
    constexpr size_t kBegun = 3;  // ESC [ and M or <
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      const std::string head = c.bytes.substr(0, at);
      const std::string tail = c.bytes.substr(at);
      const std::string shown = Shown(head) + "| " + Shown(tail);
      TMouseEvent event;
      EXPECT_EQ(DecodeMouse({head, tail, "z"}, false, event).keys, Concat(c.keys, {'z'})) << shown;
      if (at >= kBegun) {
        EXPECT_EQ(DecodeMouse({head, tail, "z"}, true, event).keys, Concat(c.keys, {'z'}))
            << shown << " (past the wait)";
      } else if (at >= 2) {
        // Cut before it began: lost whole, never typed.
        EXPECT_EQ(DecodeMouse({head, tail, "z"}, true, event).keys, (Keys{'z'}))
            << shown << " (past the wait)";
      }
    }
  }
}

TEST(Mouse, InsideAPasteAReportIsNoKey) {
  EXPECT_EQ(Decode("\x1b[200~a\x1b[<0;1;1Mb\x1b[201~"), (Keys{'a', 'b'}));
}

TEST(Mouse, AReportWaitsForItsBytesWithoutLimit) {
  for (const std::string report : {"\x1b[M`", "\x1b[<64;1"}) {
    TKeyDecoder decoder;
    TDecodedKeys out;
    for (const char c : report) {
      decoder.Feed(static_cast<uint8_t>(c), out);
    }
    EXPECT_EQ(decoder.Pending(), TKeyDecoder::Wait::kReport) << Shown(report);
    decoder.Expire(out);  // not asked for; changes nothing
    EXPECT_EQ(decoder.Pending(), TKeyDecoder::Wait::kReport) << Shown(report);
    EXPECT_EQ(out.Count, 0);
  }
  // Split anywhere, the bytes of the report are taken as the report.
  EXPECT_EQ(DecodeParts({"\x1b[M", "`", "\x1b", "[", "x"}).keys, (Keys{0, kScanWheelUp, 'x'}));
  // The end of the input ends a report without a key.
  EXPECT_EQ(Decode("\x1b[<0;1"), Keys{});
}

// ---- mixed ----

// Any run of keys and reports, cut into parts anywhere within the wait,
// decodes to their keys in order: a fixed-seed random walk over the key
// and mouse tables and the typed key.
TEST(Mixed, RandomRunsOfKeysAndReportsSplitAnywhere) {
  std::vector<KeyCase> pool = kKeys;
  for (const MouseCase& c : kMouseCases) {
    pool.push_back({c.bytes, c.keys});
  }
  pool.push_back({"a", {'a'}});
  pool.push_back({"\r", {kKeyEnter}});
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto below = [&state](size_t n) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>((state >> 33) % n);
  };
  for (int run = 0; run < 300; ++run) {
    std::string bytes;
    Keys expected;
    for (size_t n = 1 + below(12); n > 0; --n) {
      const KeyCase& k = pool[below(pool.size())];
      bytes += k.sequence;
      expected = Concat(expected, k.keys);
    }
    // A typed letter at the end cannot be taken as a sequence's final byte.
    bytes += "z";
    expected.push_back('z');
    std::vector<std::string> parts;
    for (size_t at = 0; at < bytes.size();) {
      const size_t len = 1 + below(6);
      parts.push_back(bytes.substr(at, len));
      at += len;
    }
    EXPECT_EQ(DecodeParts(parts, false).keys, expected) << Shown(bytes);
  }
}

// ---- bracketed paste ----

const std::string kPasteStart = "\x1b[200~";
const std::string kPasteEnd = "\x1b[201~";

TEST(Paste, TextArrivesAsTypedAndMarkedPasted) {
  const Decoded d = DecodeParts({kPasteStart + "ab\tc" + kPasteEnd + "d"});
  EXPECT_EQ(d.keys, (Keys{'a', 'b', kKeyTab, 'c', 'd'}));
  EXPECT_EQ(d.pasted, (std::vector<bool>{true, true, true, true, false}));
}

TEST(Paste, LineBreaksAreEnterOnce) {
  EXPECT_EQ(Decode(kPasteStart + "a\rb\r\nc\nd\n\ne" + kPasteEnd),
            (Keys{'a', 13, 'b', 13, 'c', 13, 'd', 13, 13, 'e'}));
}

// Pasted bytes never cut, delete, open the menu or run anything.
TEST(Paste, ControlBytesAndSequencesInsideAreDropped) {
  const struct {
    std::string inside;
    Keys keys;
  } cases[] = {
      {std::string("\x0b\x19\x15\x08\x7f\0\x03x", 8), {'x'}},
      {"\x1b[19~x", {'x'}},
      {"\x1b[Bx", {'x'}},
      {"\x1bxy", {'x', 'y'}},  // the ESC goes, the letter is text
      {"\x1bOPx", {'x'}},
      {"\x1b\x1b[Ax", {'x'}},
      {"\x1b[200~x", {'x'}},  // a second start changes nothing
      {"\xc3\xbc", {0xC3, 0xBC}},
  };
  for (const auto& c : cases) {
    const Decoded d = DecodeParts({std::string(kPasteStart).append(c.inside).append(kPasteEnd)});
    EXPECT_EQ(d.keys, c.keys) << Shown(c.inside);
    EXPECT_EQ(d.pasted, std::vector<bool>(c.keys.size(), true)) << Shown(c.inside);
  }
}

TEST(Paste, MarkersCountEvenWhenTheWaitCutThem) {
  for (size_t at = 2; at < kPasteStart.size(); ++at) {
    const Decoded d =
        DecodeParts({kPasteStart.substr(0, at), kPasteStart.substr(at) + "a" + kPasteEnd.substr(0, at),
                     kPasteEnd.substr(at) + "b"});
    EXPECT_EQ(d.keys, (Keys{'a', 'b'})) << at;
    EXPECT_EQ(d.pasted, (std::vector<bool>{true, false})) << at;
  }
}

TEST(Paste, EscapeAloneEndsAPasteWhoseEndMarkerWasLost) {
  const Decoded d = DecodeParts({kPasteStart + "a\x1b", "\x1b[B"});
  EXPECT_EQ(d.keys, (Keys{'a', kKeyEscape, 0, kScanDown}));
  EXPECT_EQ(d.pasted, (std::vector<bool>{true, false, false, false}));
}

// ---- NUL ----

TEST(Nul, WithItsCodeIsAnExtendedKeyAloneIsNone) {
  const struct {
    std::vector<std::string> parts;
    Keys keys;
  } cases[] = {
      {{std::string("\0H", 2)}, {0, 72}},
      {{std::string("\0", 1), "H"}, {'H'}},
      {{std::string("\0", 1)}, {}},
      {{std::string("\0\0H", 3)}, {0, 72}},
      {{std::string("\0\x1b[B", 4)}, {0, kScanDown}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeParts(c.parts).keys, c.keys) << Shown(c.parts[0]);
  }
}

TEST(Pending, NamesTheWaitOfEachState) {
  const struct {
    std::string bytes;
    TKeyDecoder::Wait wait;
  } cases[] = {
      {"", TKeyDecoder::Wait::kNone},
      {"a", TKeyDecoder::Wait::kNone},
      {"\x1b", TKeyDecoder::Wait::kSequence},
      {"\x1b\x1b", TKeyDecoder::Wait::kSequence},
      {"\x1b[1;", TKeyDecoder::Wait::kSequence},
      {"\x1bO", TKeyDecoder::Wait::kSequence},
      {"\x1b[[", TKeyDecoder::Wait::kSequence},
      {"\x1b[M", TKeyDecoder::Wait::kReport},
      {std::string("\0", 1), TKeyDecoder::Wait::kCode},
  };
  for (const auto& c : cases) {
    TKeyDecoder decoder;
    TDecodedKeys out;
    for (const char ch : c.bytes) {
      decoder.Feed(static_cast<uint8_t>(ch), out);
    }
    EXPECT_EQ(decoder.Pending(), c.wait) << Shown(c.bytes);
  }
}

}  // namespace
}  // namespace qide
