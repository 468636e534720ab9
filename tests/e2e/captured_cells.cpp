/*
 * Turns a terminal capture with colour escapes into rows of cells, and those rows into text that
 * can be compared. CapturedRows walks each line, feeding colour sequences through apply into one
 * running Pen and stamping the pen's attribute on every glyph it cuts out. VisibleScreen builds on
 * those rows and drops differences that cannot be seen.
 */
#include "e2e/captured_cells.h"

#include <sstream>

namespace qide::e2e {
namespace {

// ANSI colour order back to PC order (the table is its own inverse).
constexpr uint8_t kAnsiToPc[] = {0, 4, 2, 6, 1, 5, 3, 7};
// Kept apart from 0, which is a real colour: black as a foreground differs from the default, 7.
constexpr int kDefault = -1;

struct Pen {
  int fg = kDefault;
  int bg = kDefault;
  bool bold = false;
  bool blink = false;

  // Codes 1, 31 and 44 give fg 1 and bg 4, which map to 4 and 1: 4 | 8 | (1 << 4) is 28.
  uint8_t Attr() const {
    const int f = (fg == kDefault ? 7 : kAnsiToPc[fg & 7]) | (bold ? 8 : 0);
    const int b = bg == kDefault ? 0 : kAnsiToPc[bg & 7];
    return static_cast<uint8_t>(f | (b << 4) | (blink ? 0x80 : 0));
  }
};

void apply(Pen& pen, const std::string& params) {
  std::vector<int> codes;
  std::istringstream in(params);
  for (std::string code; std::getline(in, code, ';');) {
    codes.push_back(code.empty() ? 0 : std::stoi(code));
  }
  // An empty parameter string yields no pieces from getline, yet ESC[m means reset, so a 0 is
  // supplied.
  if (codes.empty()) {
    codes.push_back(0);
  }
  // For 38;2;r;g;b the index moves 4 and the loop's own step passes b; for 38;5;n it moves 2. The
  // pen keeps its earlier colour.
  for (size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    if (c == 0) {
      pen = Pen{};
    } else if (c == 1) {
      pen.bold = true;
    } else if (c == 22) {
      pen.bold = false;
    } else if (c == 5) {
      pen.blink = true;
    } else if (c == 25) {
      pen.blink = false;
    } else if (c >= 30 && c <= 37) {
      pen.fg = c - 30;
    } else if (c == 39) {
      pen.fg = kDefault;
    } else if (c >= 40 && c <= 47) {
      pen.bg = c - 40;
    } else if (c == 49) {
      pen.bg = kDefault;
    } else if (c == 38 || c == 48) {
      // An extended colour: its arguments are no codes of their own.
      i += (i + 1 < codes.size() && codes[i + 1] == 2) ? 4 : 2;
    }
  }
}

size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if ((lead >> 5) == 6) {
    return 2;
  }
  if ((lead >> 4) == 14) {
    return 3;
  }
  return 4;
}

}  // namespace

std::vector<std::vector<CapturedCell>> CapturedRows(const std::string& capture) {
  std::vector<std::vector<CapturedCell>> rows;
  Pen pen;
  std::istringstream in(capture);
  for (std::string line; std::getline(in, line);) {
    std::vector<CapturedCell>& cells = rows.emplace_back();
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end = line.find_first_of("ABCDEFGHJKSTfhlmnrsu", i + 2);
        // A sequence with no final letter on its line ends the row; the cells before it stay.
        if (end == std::string::npos) {
          break;
        }
        if (line[end] == 'm') {
          apply(pen, line.substr(i + 2, end - i - 2));
        }
        i = end + 1;
        continue;
      }
      const size_t n = utf8Length(static_cast<unsigned char>(line[i]));
      cells.push_back({line.substr(i, n), pen.Attr()});
      i += n;
    }
  }
  return rows;
}

std::string VisibleScreen(const std::string& capture) {
  std::string out;
  for (std::vector<CapturedCell>& cells : CapturedRows(capture)) {
    while (!cells.empty() && cells.back().glyph == " ") {
      cells.pop_back();
    }
    for (const CapturedCell& c : cells) {
      // A blank with attribute 0x1F is written as 16, the same as one with 0x17.
      const bool blank = c.glyph == " ";
      out += c.glyph;
      out += '{' + std::to_string(blank ? (c.attr & 0xF0) : c.attr) + '}';
    }
    out += '\n';
  }
  return out;
}

}  // namespace qide::e2e
