/*
 * Builds two fixed texts in memory, a generated program source and a block of lines to paste. The
 * source comes from one sequence of numbers with a constant start, passed by reference down
 * through procedures, statements and word choices, so each draw shifts what follows it. The paste
 * uses no numbers and repeats a table of rows. Both results depend on nothing but constants, so
 * repeated calls return equal strings.
 */
#include "bench/app/screen_text.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace qide::bench {
namespace {

// A fixed sequence of numbers, so that every run edits the same text.
class Numbers {
 public:
  // Gives 0 to n - 1; n must be positive. The multiplication wraps modulo 2^64, and the shift
  // keeps the top 31 bits, as the low bits of such a sequence repeat after short periods.
  int Below(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t state_ = 2024;
};

constexpr const char* kNames[] = {"count", "total", "shown", "limit", "area", "level", "index", "width"};
constexpr const char* kTexts[] = {"Area", "Messages", "Files", "Users online", "Bulletins", "Doors"};

std::string pick(Numbers& numbers, const char* const* words, int n) {
  return words[numbers.Below(n)];
}

// One statement, at the given indentation; no two procedures read alike.
std::string statement(Numbers& numbers, const std::string& indent) {
  // These four draws are made even where the chosen case ignores some of them, and as separate
  // statements so their order is fixed. Reordering them changes the generated text.
  const std::string a = pick(numbers, kNames, std::size(kNames));
  const std::string b = pick(numbers, kNames, std::size(kNames));
  const std::string text = pick(numbers, kTexts, std::size(kTexts));
  const std::string n = std::to_string(numbers.Below(500));
  switch (numbers.Below(6)) {
    case 0:
      return indent + a + " := " + b + " + " + n + " * 2;  // " + text + " counts twice\n";
    case 1:
      return indent + "writeln('" + text + ": ', " + a + ", ' of ', " + b + ");\n";
    case 2:
      return indent + "if (" + a + " > $" + std::to_string(numbers.Below(90) + 10) + ") then " + b +
             " := 0;\n";
    case 3:
      return indent + "line := '" + text + " ' + name + #13 + '" + n + "';\n";
    case 4:
      // The divisor is 2 to 10, never zero.
      return indent + a + " := " + a + " div " + std::to_string(numbers.Below(9) + 2) + ";\n";
    default:
      return indent + "shown := shown + " + n + ";\n";
  }
}

// One procedure of the source, numbered n.
std::string procedure(Numbers& numbers, int n) {
  const std::string id = std::to_string(n);
  std::string p;
  p += "// " + pick(numbers, kTexts, std::size(kTexts)) + " of the board's area " + id + ", for the sysop\n";
  p += "procedure ShowArea" + id + "(" + pick(numbers, kNames, std::size(kNames)) +
       ": integer; name: string);\n";
  p += "var\n";
  p += "  i, total, shown: integer;\n";
  p += "  line: string[" + std::to_string(numbers.Below(70) + 10) + "];\n";
  p += "begin\n";
  // Counting down to 0 inclusive gives one statement more than the number drawn: 1 to 4 here, 2 to
  // 6 in the loop body, 1 to 3 after it.
  for (int k = numbers.Below(4); k >= 0; --k) {
    p += statement(numbers, "  ");
  }
  p += "  for i := 1 to " + pick(numbers, kNames, std::size(kNames)) + " do\n";
  p += "  begin\n";
  for (int k = numbers.Below(5) + 1; k >= 0; --k) {
    p += statement(numbers, "    ");
  }
  p += "  end;\n";
  for (int k = numbers.Below(3); k >= 0; --k) {
    p += statement(numbers, "  ");
  }
  p += "end;\n";
  p += "\n";
  return p;
}

// Lines of pasted code, between about 40 and 100 characters.
constexpr const char* kPasteRows[] = {
    "total := total + count * 2 - $1F; writeln('Running total: ', total, ' after ', count);",
    "if (count > 10) and (name <> '') then writeln('Many entries for ' + name + '.');",
    "for i := 1 to 20 do line := line + #32;  // pad the line with blanks",
    "shown := shown + 1; writeln('Shown ', shown, ' of ', count, ' entries');",
    "line := 'It''s the ' + name + ' area, number ' + #35 + '12';",
    "while (i < count) do begin i := i + 1; total := total + i; end;",
    "writeln('Area totals follow; the board keeps them for 30 days.'); // note",
    "begin total := 0; shown := 0; line := ''; name := 'none'; end;",
};

}  // namespace

std::string ScreenSource() {
  std::string text = "program AreaTotals;\n\n";
  int lines = 2;
  Numbers numbers;
  for (int n = 1; lines < kScreenSourceLines; ++n) {
    const std::string p = procedure(numbers, n);
    // Copies line by line, so the last procedure may be cut off to meet the exact line count.
    // Every procedure ends in LF, so find always succeeds.
    for (size_t start = 0; start < p.size() && lines < kScreenSourceLines;) {
      const size_t end = p.find('\n', start);
      text.append(p, start, end - start + 1);
      start = end + 1;
      ++lines;
    }
  }
  return text;
}

std::string PasteText() {
  std::string text;
  for (int i = 0; i < kPasteLines; ++i) {
    text += kPasteRows[static_cast<size_t>(i) % std::size(kPasteRows)];
    text += '\n';
  }
  return text;
}

}  // namespace qide::bench
