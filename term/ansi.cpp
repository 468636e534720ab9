/*
 * Turns changes of PC screen attributes into ANSI colour sequences, and cell characters into bytes
 * a terminal can show. An attribute is first split into a Rendition; fromReset and changed then
 * each write a candidate through SgrWriter, and ColorChange returns the shorter. No state is kept
 * between calls, so the caller must supply the attribute the terminal has now.
 */
#include "term/ansi.h"

#include "term/cp437.h"

namespace qide {
namespace {

// PC colour order (black, blue, green, cyan, red, ...) to ANSI order.
constexpr char kAnsiColorDigit[] = "04261537";
constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;

// The parts of an attribute a terminal renders separately.
struct Rendition {
  int fg;  // 0..7
  int bg;  // 0..7
  bool bold;
  bool blink;
};

constexpr Rendition renditionOf(uint8_t attr) {
  return {attr & 7, (attr >> 4) & 7, (attr & 8) != 0, (attr & 0x80) != 0};
}

// Codes joined by ";" into one sequence.
class SgrWriter {
 public:
  void Code(std::string_view code) {
    // Nothing checks bounds here: the longest outputs, 0;1;5;3n;4n and 22;25;3n;4n, each fill 14
    // of the 16 bytes, counting ESC [ and the final m.
    if (count_ > 0) {
      out_.Bytes[out_.Len++] = ';';
    }
    for (char c : code) {
      out_.Bytes[out_.Len++] = c;
    }
    ++count_;
  }
  void Color(char group, int color) {
    // Red is PC colour 4, whose digit is '1', so group '3' gives "31".
    const char code[] = {group, kAnsiColorDigit[color]};
    Code({code, 2});
  }
  TColorChange Finish() {
    out_.Bytes[out_.Len++] = 'm';
    return out_;
  }
  explicit SgrWriter() {
    out_.Bytes[0] = '\x1b';
    out_.Bytes[1] = '[';
    out_.Len = 2;
  }

 private:
  TColorChange out_;
  int count_ = 0;
};

TColorChange fromReset(const Rendition& to) {
  SgrWriter w;
  w.Code("0");
  if (to.bold) {
    w.Code("1");
  }
  if (to.blink) {
    w.Code("5");
  }
  if (to.fg != kDefaultForeground) {
    w.Color('3', to.fg);
  }
  if (to.bg != kDefaultBackground) {
    w.Color('4', to.bg);
  }
  return w.Finish();
}

TColorChange changed(const Rendition& from, const Rendition& to) {
  SgrWriter w;
  if (from.bold != to.bold) {
    w.Code(to.bold ? "1" : "22");
  }
  if (from.blink != to.blink) {
    w.Code(to.blink ? "5" : "25");
  }
  if (from.fg != to.fg) {
    if (to.fg == kDefaultForeground) {
      w.Code("39");
    } else {
      w.Color('3', to.fg);
    }
  }
  if (from.bg != to.bg) {
    if (to.bg == kDefaultBackground) {
      w.Code("49");
    } else {
      w.Color('4', to.bg);
    }
  }
  return w.Finish();
}

// Every byte as a one-byte text, for sending bytes untranslated.
constexpr std::array<char, 256> makeBytes() {
  std::array<char, 256> bytes{};
  for (int b = 0; b < 256; ++b) {
    bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
  }
  return bytes;
}
// Static storage, so the views CellGlyph returns stay valid after its parameter is gone.
constexpr std::array<char, 256> kBytes = makeBytes();

}  // namespace

TColorChange ColorChange(std::optional<uint8_t> from, uint8_t to) {
  // An empty from equals no attribute. Equal ones must stop here, since changed would write a bare
  // ESC [ m, which resets.
  if (from == to) {
    return {};
  }
  const Rendition target = renditionOf(to);
  TColorChange reset = fromReset(target);
  if (!from) {
    return reset;
  }
  TColorChange step = changed(renditionOf(*from), target);
  // From 0x0F to 0x07 the step ESC[22m is 5 bytes and ESC[0m is 4, so the reset wins.
  return step.Len <= reset.Len ? step : reset;
}

std::string_view CellGlyph(uint8_t ch, bool utf8) {
  if (ch >= ' ' && ch != 127) {
    return utf8 ? Cp437ToUtf8(ch) : std::string_view(&kBytes[ch], 1);
  }
  if (ch == 0) {
    return " ";
  }
  return utf8 ? Cp437ControlGlyph(ch) : "?";
}

}  // namespace qide
