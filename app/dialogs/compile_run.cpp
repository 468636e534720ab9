#include "app/dialogs/compile_run.h"

#include <unistd.h>

#include <algorithm>

#include "app/desktop.h"
#include "app/dialogs/board_process.h"
#include "app/dialogs/message_box.h"
#include "app/editor/windows.h"
#include "app/window_files.h"
#include "support/files.h"
#include "support/strings.h"
#include "term/input.h"
#include "ui/menu_box.h"
#include "ui/widget_io.h"

namespace qide {
namespace {

constexpr uint8_t kBoxText = 0x70;
constexpr uint8_t kBoxNote = 0x1F;
constexpr int kFieldX = 25;
constexpr int kFileRow = 9;
constexpr int kStatusRow = 10;
constexpr int kMessageRow = 11;
constexpr int kNoteX = 11;
constexpr int kNoteRow = 13;
constexpr uint32_t kNoteWidth = 59;
constexpr uint8_t kFileWidth = 45;
constexpr uint8_t kErrorLineWidth = 40;
constexpr uint8_t kDarkShade = 178;

constexpr const char* kBoardProgram = "qorvan";
constexpr const char* kCompletion = "QIDE: Execution complete. Press any key to return";

void drawNote(TOutput& s, const std::string& text) {
  s.DrawText(kNoteX, kNoteRow, kBoxNote, PadCenter(text, kNoteWidth, ' ', true));
}

// The child runs in another directory than the IDE: a relative path is
// made to name the same file from there.
std::string absoluteFrom(const std::string& dir, const std::string& path) {
  if (path.empty() || path.front() == '/' || dir.empty()) {
    return path;
  }
  return WithSlash(dir) + path;
}

// The module could not be written: no source position belongs to it, and
// the cursor stays where the user left it.
bool errorHasPlace(const CompileStatus& s) {
  return s.ErrorCode != kErrWritingOutput;
}

void drawOutcome(TOutput& screen, const CompileStatus& s) {
  if (s.ErrorCode == 0) {
    drawNote(screen, "Compile successful: Press any key.");
    return;
  }
  const std::string where =
      errorHasPlace(s) ? "Error (line " + IntToText(s.ErrorLine) + ", col " + IntToText(s.ErrorColumn) + ")"
                       : "Nothing compiled";
  screen.DrawText(kFieldX, kStatusRow, kBoxText, PadRight(where, kErrorLineWidth, ' '));
  screen.DrawText(kFieldX, kMessageRow, kBoxText, s.ErrorText);
  drawNote(screen, "Compile error: Press any key.");
}

void drawProgress(TOutput& s, const std::string& file, int cells) {
  s.DrawText(kFieldX, kFileRow, kBoxText, PadRight(file, kFileWidth, ' '));
  s.DrawText(kFieldX, kStatusRow, kBoxText, ProgressLine(cells));
}

void showCompletion(TOutput& s) {
  s.MoveCursorAnywhere(1, s.ScreenRows);
  s.ChangeColor(kBoxNote);
  s.PutText(PadCenter(kCompletion, static_cast<uint32_t>(std::max(s.ScreenCols - 1, 0)), ' ', true));
}

}  // namespace

// Position / FileSize x 100 / 5 in exact integer arithmetic, so that a
// half is a half and goes to the even number.
int ProgressCells(int32_t position, int32_t file_size) {
  if (file_size <= 0 || position <= 0) {
    return 0;
  }
  const int64_t num = int64_t{position} * int64_t{kProgressCells};
  const int64_t den = file_size;
  int64_t cells = num / den;
  const int64_t twice_rest = 2 * (num % den);
  if (twice_rest > den || (twice_rest == den && cells % 2 == 1)) {
    ++cells;
  }
  return static_cast<int>(std::min<int64_t>(cells, kProgressCells));
}

std::string ProgressLine(int cells) {
  cells = std::clamp(cells, 0, kProgressCells);
  std::string line(static_cast<size_t>(cells), static_cast<char>(kDarkShade));
  line.append(static_cast<size_t>(kProgressCells - cells), static_cast<char>(kLightShade));
  return line + PadLeft(IntToText(int64_t{cells} * 5) + "%", 5, ' ');
}

void OpenCompileBox(TMenuBox& box) {
  TOutput& s = box.Screen;
  box.Reopen(kStatusBoxLeft, kStatusBoxTop, kStatusBoxRight, kStatusBoxBottom);
  s.DrawText(19, kFileRow, kBoxText, "File: ");
  s.DrawText(17, kStatusRow, kBoxText, "Status:");
  s.DrawText(16, kMessageRow, kBoxText, "Message: Ok");
  drawNote(s, "Working...");
}

void RedrawCompileBox(TMenuBox& box, const TCompileView& view) {
  OpenCompileBox(box);
  if (view.ShownCells >= 0) {
    drawProgress(box.Screen, view.ShownFile, view.ShownCells);
  }
  if (view.Finished) {
    drawOutcome(box.Screen, view.Outcome);
  }
}

void ShowCompileStatus(TCompileView& view, CompileStatus& Status) {
  TOutput& s = view.Ide.Screen;
  switch (Status.Mode) {
    case kStatusProgress: {
      const int cells = ProgressCells(Status.Position, Status.FileSize);
      if (cells == view.ShownCells && Status.FileName == view.ShownFile) {
        return;
      }
      view.ShownCells = cells;
      view.ShownFile = Status.FileName;
      ++view.ProgressDraws;
      drawProgress(s, Status.FileName, cells);
      // The compile waits for no key until it ends: the bar is shown now.
      s.UpdateScreen();
      return;
    }
    case kStatusFinished:
      view.Finished = true;
      view.Outcome = Status;
      drawOutcome(s, Status);
      if (Status.ErrorCode != 0 && errorHasPlace(Status)) {
        GotoErrorPosition(view.Ide, Status.ErrorColumn, Status.ErrorLine);
      }
      // An extended key is taken whole: its code must not reach the editor.
      ReadTypedKey(view.Ide.Keyboard);
      return;
    default:
      return;  // a file was opened: nothing to show yet
  }
}

void GotoErrorPosition(TIde& ide, int Column, int Line) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  const int last_line = std::max<int>(w->LineCount, 1);
  Line = std::clamp(Line, 1, last_line);
  Column = std::max(Column, 1);
  const int widest = std::max(ide.Screen.ScreenCols - 3, 1);
  w->TopLine = static_cast<int16_t>(Line);
  w->CurLine = static_cast<uint16_t>(Line);
  w->CurRow = 1;
  w->CurX = static_cast<int16_t>(Column);
  w->HScroll = 0;
  if (Column > widest) {
    w->HScroll = static_cast<int16_t>(Column - widest);
    w->CurX = static_cast<int16_t>(widest);
  }
}

bool CompileCurrent(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (!w) {
    return false;
  }
  // An unchanged window needs no saving; a changed one cannot be compiled
  // from memory.
  if (!SaveWindow(ide, ide.CurWindow, true, false)) {
    return false;
  }
  w = ide.Current();
  if (!w) {
    return false;
  }

  TOutput& s = ide.Screen;
  TMenuBox box(s);
  OpenCompileBox(box);

  TCompileView view(ide);
  const TScreenLayer layer(s.Layers, [&box, &view] { RedrawCompileBox(box, view); });
  CompileRequest request;
  request.FileName = w->FileName;
  request.Progress = [&view](CompileStatus& status) { ShowCompileStatus(view, status); };
  const bool compiled = Compile(request).Ok;
  box.Close();
  RedrawCurrent(ide);
  if (!compiled && !view.Finished) {
    // The compiler ended without a word: the user must still learn that no
    // module was written.
    ShowMessage(s, ide.Keyboard, MsgInfo, "Nothing compiled: " + w->FileName);
  }
  return compiled;
}

TBoardCommand BoardCommand(const TIdeSettings& settings, const std::string& module_path,
                           const std::string& run_data) {
  TBoardCommand command;
  command.Program = settings.RootPath + kBoardProgram;
  std::string module = "-x" + module_path;
  if (!run_data.empty()) {
    module += " " + run_data;
  }
  command.Arguments = {"-l", "-u" + settings.UserName, "-p" + settings.Password, module};
  return command;
}

std::string ShownCommand(const TBoardCommand& command) {
  std::string text = command.Program;
  for (size_t i = 0; i < command.Arguments.size(); ++i) {
    const std::string& a = command.Arguments[i];
    text += ' ';
    if (i == kPasswordArgument && a.size() >= 2) {
      text += a.substr(0, 2) + std::string(a.size() - 2, '*');
    } else {
      text += a;
    }
  }
  return text;
}

void RunCurrent(TIde& ide) {
  if (!CompileCurrent(ide)) {
    return;
  }
  TEditWindow* w = ide.Current();
  if (!w) {
    return;
  }
  TOutput& s = ide.Screen;
  TInput& keys = ide.Keyboard;
  const std::string module_path = StripExtension(w->FileName);
  if (!PathExists(module_path + ".qpx")) {
    // A library compiles without error but is only ever included: there is
    // no module for the board program to run.
    ShowMessage(s, keys, MsgInfo, "No module to run: " + w->FileName + " is a library.");
    return;
  }

  ScreenSnapshot saved;
  s.SaveRegion(1, 1, s.ScreenCols, s.ScreenRows, saved);
  bool completed = false;  // the program has run; the completion line waits for a key
  // At another screen size the screen to come back to is the IDE's at that
  // size, and the completion line moves to the new last row (what the
  // program left on the terminal is cleared with the rest).
  const TScreenLayer layer(s.Layers, [&] {
    s.SaveRegion(1, 1, s.ScreenCols, s.ScreenRows, saved);
    if (completed) {
      s.ChangeColor(kDefaultAttr);
      s.ClearAll();
      showCompletion(s);
    }
  });
  ide.RunData = InputBox(s, keys, "Execute", "Enter optional data or blank for none:", ide.RunData, 50,
                         static_cast<int>(kMaxRunData));

  // Paths are fixed before the directory changes, so that they still name
  // the program and the module the user means.
  const std::string here = CurrentDirectory();
  TIdeSettings settings = ide.Settings;
  settings.RootPath = absoluteFrom(here, settings.RootPath);
  const TBoardCommand command = BoardCommand(settings, absoluteFrom(here, module_path), ide.RunData);
  ShowMessage(s, keys, MsgInfo, ShownCommand(command));

  if (IsDirectory(settings.RootPath)) {
    [[maybe_unused]] const int ignored = chdir(settings.RootPath.c_str());
  }
  s.ChangeColor(kDefaultAttr);
  s.ClearAll();
  s.HandOver();
  // The board program gets the terminal without the IDE's paste and mouse
  // modes, and the IDE takes them back afterwards.
  if (s.Console) {
    SetKeyboardModes(STDOUT_FILENO, false);
  }
  const TChildRun run = RunChild(command.Program, command.Arguments, s.Console ? STDOUT_FILENO : -1);
  if (s.Console) {
    SetKeyboardModes(STDOUT_FILENO, true);
  }
  if (!here.empty()) {
    [[maybe_unused]] const int ignored = chdir(here.c_str());
  }
  // What the child left on the terminal, of its colours and scroll region,
  // is not what the image holds: what is drawn from now on is sent whole,
  // and the child's last screen stays up until then.
  s.ForgetShown();

  if (!run.Started) {
    s.RestoreRegion(saved);
    ShowMessage(s, keys, MsgInfo, "Cannot start " + command.Program + ": " + ErrorText(run.Error));
    return;
  }
  completed = true;
  showCompletion(s);
  ReadTypedKey(keys);
  s.RestoreRegion(saved);
}

}  // namespace qide
