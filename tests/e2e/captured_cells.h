// What `tmux capture-pane -e` shows, read back into cells: the glyph of
// each cell and its colours as a text attribute (default foreground 7,
// default background 0, bold adds 8, blink is bit 7).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qide::e2e {

struct CapturedCell {
  std::string glyph;  // one UTF-8 character
  uint8_t attr = 7;
};

// The captured rows. The capture leaves out the blanks at the end of a row,
// and a row starts in the colours the one before ended in.
std::vector<std::vector<CapturedCell>> CapturedRows(const std::string& capture);

// The capture as it looks: per row, its cells up to the last that is not
// blank, each as its glyph and attribute, and of a blank only the
// background and blink (its foreground shows nowhere). Two captures that
// look the same give the same text.
std::string VisibleScreen(const std::string& capture);

}  // namespace qide::e2e
