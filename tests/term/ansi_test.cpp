#include "term/ansi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "term/terminal_emulator.h"

namespace qide {
namespace {

using testing::TerminalEmulator;

struct ColorCase {
  std::optional<uint8_t> from;  // nothing: the terminal's colours are unknown
  uint8_t to;
  const char* sequence;
};

TEST(ColorChange, OnlyWhatDiffersOrFromAResetWhenThatIsShorter) {
  const ColorCase cases[] = {
      {0x07, 0x07, ""},
      {0x07, 0x1F, "\x1b[1;44m"},
      {0x1F, 0x07, "\x1b[0m"},  // bold and background off: the reset is shorter
      {0x07, 0x4E, "\x1b[1;33;41m"},
      {0x07, 0x70, "\x1b[30;47m"},
      {0x07, 0x8F, "\x1b[1;5m"},
      // One colour changes: no reset.
      {0x0F, 0x0E, "\x1b[33m"},
      {0x1E, 0x1F, "\x1b[39m"},
      {0x1F, 0x1E, "\x1b[33m"},
      {0x1E, 0x13, "\x1b[22;36m"},
      {0x13, 0x1E, "\x1b[1;33m"},
      {0x1E, 0x4E, "\x1b[41m"},
      {0x4E, 0x0E, "\x1b[49m"},
      {0x8F, 0x0F, "\x1b[25m"},
      {0x17, 0x0E, "\x1b[0;1;33m"},  // three changes against a reset and two
      // Unknown colours: always from a reset.
      {std::nullopt, 0x07, "\x1b[0m"},
      {std::nullopt, 0x1F, "\x1b[0;1;44m"},
      {std::nullopt, 0xF0, "\x1b[0;5;30;47m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorChange(c.from, c.to).View(), c.sequence)
        << (c.from ? std::to_string(*c.from) : "unknown") << " -> " << int(c.to);
  }
}

// Every change, from every attribute and from unknown colours, leaves a real
// terminal in the attribute asked for.
TEST(ColorChange, EveryPairLeavesTheTerminalInTheNewAttribute) {
  TerminalEmulator terminal(2, 1);
  for (int from = -1; from < 256; ++from) {
    const std::optional<uint8_t> start =
        from < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(from));
    // Whatever the terminal had before: some colour the start does not know.
    std::string setup = "\x1b[H\x1b[0;1;5;32;45m";
    if (start) {
      setup += ColorChange(std::nullopt, *start).View();
    }
    for (int to = 0; to < 256; ++to) {
      const auto target = static_cast<uint8_t>(to);
      terminal.Feed(setup + "x" + std::string(ColorChange(start, target).View()) + "y");
      ASSERT_EQ(terminal.Attr(2, 1), target) << from << " -> " << to;
      if (start) {
        ASSERT_EQ(terminal.Attr(1, 1), *start) << from;
      }
    }
  }
}

TEST(CellGlyph, CharactersPicturesAndBlanks) {
  const struct {
    uint8_t ch;
    bool utf8;
    const char* glyph;
  } cases[] = {
      {'a', true, "a"},
      {'a', false, "a"},
      {0xB3, true, "\xE2\x94\x82"},
      {0xB3, false, "\xB3"},
      {0, true, " "},
      {0, false, " "},
      {0x1B, true, "\xE2\x86\x90"},
      {0x1B, false, "?"},
      {0x7F, true, "\xE2\x8C\x82"},
      {0x09, true, "\xE2\x97\x8B"},
      {0xFF, true, "\xC2\xA0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellGlyph(c.ch, c.utf8), c.glyph) << int(c.ch) << " utf8 " << c.utf8;
  }
}

}  // namespace
}  // namespace qide
