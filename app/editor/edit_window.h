#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One open document. The shell reads the cursor and view fields to show the
// position and the scroll thumb; the editor owns the rest of the object.
namespace qide {

inline constexpr int kMaxLines = 10000;

struct TEditWindow {
  std::string FileName;
  bool Modified = false;
  uint16_t LineCount = 1;
  uint16_t CurLine = 1;                              // 1..LineCount
  int16_t CurX = 1;                                  // cursor column in the text area; screen column CurX + 1
  int16_t CurRow = 1;                                // cursor row in the text area; screen row CurRow + 1
  int16_t HScroll = 0;                               // characters scrolled out to the left
  uint16_t ThumbRow = 3;                             // screen row of the scroll thumb as last drawn
  int16_t TopLine = 1;                               // line shown on the first text row
  std::vector<std::string> Lines = {std::string()};  // Lines[i - 1] is line i
};

}  // namespace qide
