#include "app/desktop.h"

#include <algorithm>
#include <cstdlib>

#include "support/strings.h"
#include "support/version.h"

namespace qide {

void DrawDesktop(TIde& ide) {
  TOutput& s = ide.Screen;
  const std::string shade(s.ScreenCols, static_cast<char>(kLightShade));
  for (int y = 1; y < s.ScreenRows; ++y)
    s.DrawText(1, y, kDesktopAttr, shade);
  DrawStatusLine(ide);
}

void DrawStatusLine(TIde& ide) {
  TOutput& s = ide.Screen;
  std::string line = std::string(" QIDE v") + kIdeVersion + " ";
  line += static_cast<char>(kVerticalLine);
  line.append(static_cast<size_t>(std::max(s.ScreenCols - 25, 0)), ' ');
  line += static_cast<char>(kVerticalLine);
  line += " ESC/Menu ";
  s.DrawText(1, s.ScreenRows, kStatusAttr, line);
}

void RedrawCurrent(TIde& ide) {
  if (ide.Current() && ide.Commands.DrawEditWindow) {
    ide.Commands.DrawEditWindow(ide, ide.CurWindow);
  } else {
    DrawDesktop(ide);
  }
}

std::string PositionField(int line, int column) {
  const char fill = static_cast<char>(kDoubleHorizontal);
  return PadLeft(IntToText(line), 4, fill) + ":" + PadRight(IntToText(column), 3, fill);
}

// CurLine / LineCount x (Rows - 5), rounded to the nearest whole number with
// halves going to the even one, plus 3; computed exactly in integers.
int ThumbRowFor(int cur_line, int line_count, int rows) {
  if (cur_line == 1) return 2;
  if (cur_line == line_count || line_count <= 0) return rows - 2;
  const int64_t num = static_cast<int64_t>(cur_line) * (rows - 5);
  const int64_t den = line_count;
  const bool negative = num < 0;
  const int64_t a = std::llabs(num);
  int64_t q = a / den;
  const int64_t twice_rest = 2 * (a % den);
  if (twice_rest > den || (twice_rest == den && q % 2 == 1)) ++q;
  return static_cast<int>(negative ? -q : q) + 3;
}

void ShowPosition(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) return;
  TOutput& s = ide.Screen;
  s.DrawText(6, s.ScreenRows - 1, kFrameAttr, PositionField(w->CurLine, w->CurX + w->HScroll));
  s.DrawText(s.ScreenCols, w->ThumbRow, kFrameAttr, std::string(1, static_cast<char>(kLightShade)));
  w->ThumbRow = static_cast<uint16_t>(std::max(ThumbRowFor(w->CurLine, w->LineCount, s.ScreenRows), 0));
  s.DrawText(s.ScreenCols, w->ThumbRow, kFrameAttr, std::string(1, static_cast<char>(kFullBlock)));
  s.MoveCursor(w->CurX + 1, w->CurRow + 1);
}

}  // namespace qide
