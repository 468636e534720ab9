// F9 and F8: compile the current window's file with the built-in compiler,
// showing its progress and outcome in a status box, and run the module
// through the board program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/ide.h"
#include "compiler/compile.h"
#include "ui/menu_box.h"

namespace qide {

// The status box: opened from (10, 7) to (70, 14).
inline constexpr int kStatusBoxLeft = 10;
inline constexpr int kStatusBoxTop = 7;
inline constexpr int kStatusBoxRight = 70;
inline constexpr int kStatusBoxBottom = 14;
inline constexpr int kProgressCells = 20;

// What one compile has shown so far. Progress is redrawn only when what it
// shows changes, so a file of any size costs at most one redraw per cell.
struct TCompileView {
  explicit TCompileView(TIde& ide) : Ide(ide) {}
  TIde& Ide;
  std::string ShownFile;
  int ShownCells = -1;
  uint32_t ProgressDraws = 0;  // progress lines drawn, for measurements
  bool Finished = false;       // the final report arrived
  CompileStatus Outcome;       // ... and what it said
};

// The filled cells of the 20-cell bar: Position / FileSize x 20, rounded to
// the nearest whole number (halves to the even one), at most 20; 0 for an
// empty file.
int ProgressCells(int32_t position, int32_t file_size);
// The bar line: filled cells, empty cells, then the percent right-aligned
// in five characters ("  45%").
std::string ProgressLine(int cells);

// Opens the status box with its labels and "Working...".
void OpenCompileBox(TMenuBox& box);
// The status box as the compile has filled it so far, drawn anew (after a
// change of the screen's size).
void RedrawCompileBox(TMenuBox& box, const TCompileView& view);

// The status procedure handed to the compiler: progress, then the outcome
// with its key wait.
void ShowCompileStatus(TCompileView& view, CompileStatus& Status);

// Puts the current window's cursor on the line and column, the line on the
// first text row; a line past the document is its last line.
void GotoErrorPosition(TIde& ide, int Column, int Line);

// True when the current window's file was compiled without error. A changed
// window is offered for saving first: the compiler reads the file on disk.
bool CompileCurrent(TIde& ide);

// The board program and its arguments for a module: rootpath + "qorvan",
// -l, -u<user>, -p<password>, -x<module>[ <data>].
struct TBoardCommand {
  std::string Program;
  std::vector<std::string> Arguments;
};
inline constexpr std::size_t kPasswordArgument = 2;  // "-p" + the password
TBoardCommand BoardCommand(const TIdeSettings& settings, const std::string& module_path,
                           const std::string& run_data);
// The command as the user is shown it: program and arguments separated by
// spaces, every character of the password as "*".
std::string ShownCommand(const TBoardCommand& command);

// Compiles the current window and, when that succeeds, runs its module
// through the board program on the terminal.
void RunCurrent(TIde& ide);

}  // namespace qide
