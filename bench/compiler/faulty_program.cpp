/*
 * Takes a generated program apart into lines, damages a few of its procedures and joins the lines
 * again, noting the kind and line of each fault. A line carries the id of its fault, which is an
 * index into the list of kinds chosen so far. The edits never add or remove a line, so an index
 * found before them still names the same line afterwards and gives the reported line number at the
 * end. One random generator, seeded from N, drives the choices.
 */
#include "bench/compiler/faulty_program.h"

#include <algorithm>
#include <random>

namespace qide::bench {

namespace {

// A final LF adds no empty last line, while empty lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool StartsWith(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// One line of the program, with the fault that lies on it, if any.
struct Line {
  std::string Text;
  // Index into the kinds gathered by MakeFaultyProgram, or -1 for none.
  int Fault = -1;
};

// The procedure from its header to its closing line, as indices into the lines.
struct Routine {
  size_t First;
  size_t Last;
};

// The first line of the routine that starts with `prefix` (after its indent).
size_t FindIn(const std::vector<Line>& lines, const Routine& r, std::string_view prefix) {
  // Both ends are included. Without a match the header's index comes back, not an error value, so
  // callers must ask for prefixes the routine contains.
  for (size_t i = r.First; i <= r.Last; ++i) {
    if (StartsWith(lines[i].Text, prefix)) {
      return i;
    }
  }
  return r.First;
}

// Makes the fault in the routine; returns false where the routine has no
// line for it.
bool Inject(std::vector<Line>& lines, const Routine& r, FaultKind kind, bool pascal, int id) {
  const char quote = pascal ? '\'' : '"';
  switch (kind) {
    case FaultKind::UnknownName: {
      const size_t i = FindIn(lines, r, pascal ? "  line := " : "  line = ");
      lines[i].Text.replace(2, 4, "lnie");
      lines[i].Fault = id;
      return true;
    }
    case FaultKind::TypeMismatch: {
      const size_t i = FindIn(lines, r, pascal ? "  total := " : "  total = ");
      std::string& t = lines[i].Text;
      // In Pascal "  total := 10;" has value 11 and end 13 and becomes "  total := '10';". The
      // other syntax has no semicolon to keep outside, so the quotes close at the line's end.
      const size_t value = t.find_first_of("0123456789");
      const size_t end = pascal ? t.find(';', value) : t.size();
      t = t.substr(0, value) + quote + t.substr(value, end - value) + quote + t.substr(end);
      lines[i].Fault = id;
      return true;
    }
    // The closing line is emptied, not erased: erasing it would shift the indices held for the
    // other procedures.
    case FaultKind::MissingEnd: {
      // Reported after the last token before it: the line above.
      lines[r.Last].Text = "";
      lines[r.Last - 1].Fault = id;
      return true;
    }
    case FaultKind::MissingParen: {
      const size_t i = FindIn(lines, r, "  writeln(");
      std::string& t = lines[i].Text;
      // The last parenthesis is taken, so those of inner calls stay paired.
      t.erase(t.rfind(')'), 1);
      lines[i].Fault = id;
      return true;
    }
    case FaultKind::UnterminatedText: {
      const size_t i = FindIn(lines, r, "  text_out ");
      std::string& t = lines[i].Text;
      t.erase(t.rfind(quote), 1);
      lines[i].Fault = id;
      return true;
    }
    case FaultKind::Duplicate: {
      const size_t i = FindIn(lines, r, pascal ? "  i, total: integer" : "  @ integer i, total");
      std::string& t = lines[i].Text;
      // Pascal needs the name before the type: "  i, total: integer" becomes "  i, total, i:
      // integer".
      t.insert(pascal ? t.find(':') : t.size(), ", i");
      lines[i].Fault = id;
      return true;
    }
    case FaultKind::ArgumentCount: {
      // The call of the procedure before it (or of a built-in), an argument short.
      const size_t i = r.Last - 1;
      std::string& t = lines[i].Text;
      const size_t comma = t.rfind(',');
      const size_t close = t.rfind(')');
      if (comma == std::string::npos || close == std::string::npos || comma > close) {
        return false;
      }
      // Cuts from the last comma up to the parenthesis, which stays: "p(a, b);" becomes "p(a);".
      t.erase(comma, close - comma);
      lines[i].Fault = id;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view FaultKindName(FaultKind Kind) {
  // In the order of FaultKind, whose value is the index.
  static constexpr std::string_view kNames[] = {"unknown name",  "type mismatch",     "missing end",
                                                "missing )",     "unterminated text", "duplicate",
                                                "argument count"};
  return kNames[static_cast<int>(Kind)];
}

FaultyProgram MakeFaultyProgram(uint32_t N) {
  // The order of the draws below is part of the result: moving or adding one changes the programs
  // that N stands for.
  std::mt19937 random(N * 2654435761u + 17);
  FaultyProgram program;
  program.Syntax = N % 2 == 0 ? ProgramSyntax::Pascal : ProgramSyntax::Iplc;
  const bool pascal = program.Syntax == ProgramSyntax::Pascal;
  const int routines = std::uniform_int_distribution<int>(20, 200)(random);
  std::vector<Line> lines;
  for (std::string& text : SplitLines(TypicalProgram(routines, program.Syntax))) {
    lines.push_back({std::move(text), -1});
  }
  // The procedures: a header line up to its closing line.
  std::vector<Routine> procedures;
  const std::string_view header = pascal ? "procedure " : "proc ";
  const std::string_view closer = pascal ? "end;" : "}";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (StartsWith(lines[i].Text, header)) {
      size_t last = i;
      // The whole line must match, so an indented "end;" of an inner block does not stop the
      // search.
      while (last < lines.size() && lines[last].Text != closer) {
        ++last;
      }
      procedures.push_back({i, last});
    }
  }
  // Taking procedures from the front of the shuffled list keeps the faults in distinct ones.
  std::shuffle(procedures.begin(), procedures.end(), random);
  const int faults = std::uniform_int_distribution<int>(1, 5)(random);
  std::vector<FaultKind> kinds;
  for (int f = 0; f < faults && f < static_cast<int>(procedures.size()); ++f) {
    auto kind = static_cast<FaultKind>(std::uniform_int_distribution<int>(0, kFaultKinds - 1)(random));
    if (!Inject(lines, procedures[static_cast<size_t>(f)], kind, pascal, static_cast<int>(kinds.size()))) {
      // The refused fault left the lines untouched, so the same procedure and id serve again.
      kind = FaultKind::UnknownName;
      Inject(lines, procedures[static_cast<size_t>(f)], kind, pascal, static_cast<int>(kinds.size()));
    }
    kinds.push_back(kind);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    program.Text += lines[i].Text;
    program.Text += '\n';
    // Faults are therefore listed by line, not in the order they were made.
    if (lines[i].Fault >= 0) {
      program.Faults.push_back({kinds[static_cast<size_t>(lines[i].Fault)], static_cast<int>(i) + 1});
    }
  }
  program.Lines = static_cast<int>(lines.size());
  return program;
}

}  // namespace qide::bench
