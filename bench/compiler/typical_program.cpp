/*
 * Generates QPL source text in memory for the compile benchmarks. TypicalProgram chooses a set of
 * templates by syntax, expands one per routine through Fill and hands the text of the latest call
 * on to the next routine, then closes with a main block that calls the last of each kind.
 * LargestDocument picks one of three builders, whose lines all pass through Filled so that each
 * has the same length. Nothing is kept between calls and nothing is random, so equal arguments
 * give equal text and timings can be compared.
 */
#include "bench/compiler/typical_program.h"

#include <string_view>
#include <vector>

namespace qide::bench {

namespace {

// Replaces every "@K" with the routine's number, "@P" with the procedure
// and "@F" with the function it calls, "@N" with a number that varies.
std::string Fill(std::string_view text, int k, const std::string& procedure, const std::string& function) {
  std::string out;
  out.reserve(text.size() + 64);
  // One pass from left to right: inserted text goes straight to the output and is not scanned
  // again, so a call containing "@" would stay as it is.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size()) {
      switch (text[i + 1]) {
        case 'K':
          out += std::to_string(k);
          ++i;
          continue;
        case 'N':
          // Gives 3 to 52 for the routine numbers used here: routine 1 gets 10 and routine 8 gets
          // 9. It is never 0, so the loops that subtract "@N" come to an end, and "@N00" in a
          // template reads as a hundred times the number, 1000 for routine 1.
          out += std::to_string(k * 7 % 50 + 3);
          ++i;
          continue;
        case 'P':
          out += procedure;
          ++i;
          continue;
        case 'F':
          out += function;
          ++i;
          continue;
        default:
          // Any other character after "@" leaves the sign to be copied as ordinary text. The iplc
          // templates depend on this, since their declarations begin with "@ " and their parameter
          // lists contain it.
          break;
      }
    }
    out += text[i];
  }
  return out;
}

// The views point at string literals, which live as long as the program does. Both sets below fill
// the fields by position, so a new field or a changed order must be carried through to each of
// them.
struct Templates {
  std::string_view header;
  std::string_view procedure;   // calls the procedure before it
  std::string_view function;    // calls the function before it
  std::string_view first_call;  // the call made by the first routine of each kind
  std::string_view main;
};

constexpr Templates kPascal = {
    "// Generated: a program of the usual shape, for the compile benchmark.\n"
    "var\n"
    "  grand_total: longint;\n"
    "  report: string;\n"
    "  counts: array[1..20] of integer;\n"
    "\n",
    "procedure step_@K(count: integer; var text_out: string);\n"
    "var\n"
    "  i, total: integer;\n"
    "  line: string;\n"
    "begin\n"
    "  total := @K;\n"
    "  line := '';\n"
    "  for i := 1 to count do\n"
    "  begin\n"
    "    total := total + i * @N - (i % 3);\n"
    "    if total > @N00 then\n"
    "      line := line + 'x' + int2str(i);\n"
    "  end;\n"
    "  while total > 0 do\n"
    "    total := total - @N;\n"
    "  text_out := 'step @K: ' + line;\n"
    "  writeln(text_out + int2str(total));\n"
    "  @P\n"
    "end;\n"
    "\n",
    "function value_@K(seed: longint; scale: real): longint;\n"
    "var\n"
    "  j: integer;\n"
    "  acc: longint;\n"
    "begin\n"
    "  acc := seed;\n"
    "  for j := 1 to 10 do\n"
    "    if (acc % 2 = 0) and (j < 8) then\n"
    "      acc := acc / 2 + j\n"
    "    else\n"
    "      acc := acc * 3 + 1;\n"
    "  counts[j] := seed;\n"
    "  value_@K := acc + @F;\n"
    "end;\n"
    "\n",
    "",
    "begin\n"
    "  grand_total := 0;\n"
    "  report := 'start';\n"
    "  @P\n"
    "  grand_total := grand_total + @F;\n"
    "  if grand_total > 1000 then\n"
    "    writeln('total: ' + int2str(grand_total))\n"
    "  else\n"
    "    writeln(report);\n"
    "end.\n",
};

// Mirrors the pascal set statement by statement, so timings of the two syntaxes compare like with
// like. A change to one set belongs in the other too.
constexpr Templates kIplc = {
    "{$syntax iplc}\n"
    "// Generated: a program of the usual shape, for the compile benchmark.\n"
    "@ longint grand_total\n"
    "@ string report\n"
    "@ integer(20) counts\n"
    "\n",
    "proc step_@K(integer count @ string text_out) {\n"
    "  @ integer i, total\n"
    "  @ string line\n"
    "  total = @K\n"
    "  line = \"\"\n"
    "  for i = 1 to count {\n"
    "    total = total + i * @N - (i % 3)\n"
    "    if total > @N00\n"
    "      line = line + \"x\" + int2str(i)\n"
    "  }\n"
    "  while total > 0\n"
    "    total = total - @N\n"
    "  text_out = \"step @K: \" + line\n"
    "  writeln(text_out + int2str(total))\n"
    "  @P\n"
    "}\n"
    "\n",
    "func value_@K(longint seed real scale) : longint {\n"
    "  @ integer j\n"
    "  @ longint acc\n"
    "  acc = seed\n"
    "  for j = 1 to 10\n"
    "    if (acc % 2 == 0) && (j < 8)\n"
    "      acc = acc / 2 + j\n"
    "    else\n"
    "      acc = acc * 3 + 1\n"
    "  counts(j) = seed\n"
    "  value_@K = acc + @F\n"
    "}\n"
    "\n",
    "",
    "{\n"
    "  grand_total = 0\n"
    "  report = \"start\"\n"
    "  @P\n"
    "  grand_total = grand_total + @F\n"
    "  if grand_total > 1000\n"
    "    writeln(\"total: \" + int2str(grand_total))\n"
    "  else\n"
    "    writeln(report)\n"
    "}\n",
};

}  // namespace

// Routines are numbered from 1 and every fourth is a function: with 8 routines, 4 and 8 are
// functions and the other six are procedures. Each calls only an earlier routine of its own kind
// or a built-in, so nothing is used before its declaration.
std::string TypicalProgram(int routines, ProgramSyntax syntax) {
  const Templates& t = syntax == ProgramSyntax::Pascal ? kPascal : kIplc;
  std::string program(t.header);
  // The call each routine makes: the routine of its kind before it, or a
  // built-in for the first.
  std::string procedure_call = "gotoxy(1, 1)";
  std::string function_call = "random(scale)";
  for (int k = 1; k <= routines; ++k) {
    // One function for every three procedures.
    if (k % 4 == 0) {
      program += Fill(t.function, k, procedure_call, function_call);
      // Updated after the expansion, so a routine never calls itself: value_4 calls random(scale)
      // and value_8 calls value_4. The arguments are named after the parameters of the calling
      // function, which all functions share.
      function_call = "value_" + std::to_string(k) + "(seed - 1, scale * 0.5)";
    } else {
      program += Fill(t.procedure, k, procedure_call, function_call);
      // The arguments work only inside another procedure, where count and text_out are parameters;
      // the main block needs the different ones chosen below.
      procedure_call = "step_" + std::to_string(k) + "(count - 1, text_out)";
    }
  }
  // The main block calls the last routine of each kind with its own values.
  std::string main_procedure = procedure_call;
  std::string main_function = function_call;
  // The first letter tells a generated "step_" call from the built-in gotoxy, which has a
  // parenthesis as well. Since gotoxy has constant arguments, it can stand in the main block
  // unchanged.
  if (const size_t open = main_procedure.find('('); open != std::string::npos && main_procedure[0] == 's') {
    main_procedure = main_procedure.substr(0, open) + "(10, report)";
  }
  if (const size_t open = main_function.find('('); open != std::string::npos && main_function[0] == 'v') {
    main_function = main_function.substr(0, open) + "(27, 1.5)";
  } else {
    // With fewer than four routines there is no function yet, and the call still reads
    // random(scale); scale is a parameter that the main block lacks, so a constant takes its
    // place.
    main_function = "random(100)";
  }
  // The main templates contain neither "@K" nor "@N", so the 0 never shows up in the text.
  program += Fill(t.main, 0, main_procedure, main_function);
  return program;
}

namespace {

// `line` (without its line feed) made exactly kLongestLine bytes: a comment
// fills it, or the line is cut where it is long already.
std::string Filled(std::string line) {
  // The three bytes are those of " //", and the strict comparison leaves room for at least one
  // filler letter after it, so the filler falls inside the comment.
  if (line.size() + 3 < static_cast<size_t>(kLongestLine)) {
    line += line.empty() ? "//" : " //";
  }
  line.resize(static_cast<size_t>(kLongestLine), 'n');
  return line + "\n";
}

std::string ProgramAndNotes() {
  const std::string program = TypicalProgram(200);
  std::vector<std::string> lines;
  for (size_t at = 0; at < program.size();) {
    // The program ends with a line feed, so find always succeeds here and no unfinished last line
    // is left over.
    const size_t end = program.find('\n', at);
    lines.push_back(program.substr(at, end - at));
    at = end + 1;
  }
  std::string text;
  // Counting from the program's own line count makes notes and program add up to kLargestLines.
  // The notes go first, so the compiler has to read through them before it reaches the code.
  for (int i = static_cast<int>(lines.size()); i < kLargestLines; ++i) {
    text += Filled("// notes");
  }
  for (const std::string& line : lines) {
    text += Filled(line);
  }
  return text;
}

std::string CodeToTheEnd() {
  std::string text = Filled("var total, count: longint;");
  text += Filled("begin");
  // Starts at 2 for the two lines already written and stops one short for the closing "end.": 2 +
  // 9997 + 1 makes 10000 lines.
  for (int i = 2; i < kLargestLines - 1; ++i) {
    std::string line = "  total := total + " + std::to_string(i);
    // A further term takes at most 27 bytes, so a line that enters the loop at 223 bytes ends at
    // 250, or 251 with the semicolon, and Filled never cuts a statement.
    while (line.size() < static_cast<size_t>(kLongestLine) - 30) {
      line += " + count * " + std::to_string(i % 97) + " - (total % 3)";
    }
    line += ";";
    text += Filled(line);
  }
  return text + Filled("end.");
}

std::string Declarations() {
  constexpr int kConstsPerRoutine = 90;  // below the 100 constants a scope may hold
  std::string text;
  int lines = 0;
  // A routine takes 93 lines: its heading, "const", 90 constants and the body. The condition
  // leaves room for the final line, so 107 routines make 9951 lines, and 48 notes and the main
  // block bring that to 10000.
  for (int routine = 0; lines + kConstsPerRoutine + 4 < kLargestLines; ++routine) {
    text += Filled("procedure notes_" + std::to_string(routine) + ";");
    text += Filled("const");
    for (int c = 0; c < kConstsPerRoutine; ++c) {
      std::string line = "  text_" + std::to_string(c) + " = '";
      // Leaves two bytes for the closing quote and semicolon. For text_0 the start is 12 bytes
      // long, so 240 letters follow and the line is exactly 254 bytes, which Filled passes on
      // without a comment or a cut.
      line.append(static_cast<size_t>(kLongestLine) - line.size() - 2, 'a' + static_cast<char>(c % 26));
      text += Filled(line + "';");
    }
    text += Filled("begin end;");
    lines += kConstsPerRoutine + 3;
  }
  for (; lines < kLargestLines - 1; ++lines) {
    text += Filled("// notes");
  }
  return text + Filled("begin end.");
}

}  // namespace

std::string LargestDocument(LargeDocument kind) {
  switch (kind) {
    case LargeDocument::ProgramAndNotes:
      return ProgramAndNotes();
    case LargeDocument::CodeToTheEnd:
      return CodeToTheEnd();
    case LargeDocument::Declarations:
      return Declarations();
  }
  // Reached only with a value outside the enumeration; the result is then an empty document.
  return {};
}

}  // namespace qide::bench
