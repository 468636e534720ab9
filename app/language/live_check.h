#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/text_pos.h"
#include "app/editor/undo.h"
#include "app/ide.h"

// The check while the user types: once typing pauses after a change, the
// current window's text is compiled check-only from memory (no file is
// touched); the status line shows the first error and the text marks the
// token it is about, until the next check. The same check, run on
// demand, gives help and completion the program's own names.
namespace qide {

// The colour of the character at the error: none of the highlighter's.
inline constexpr uint8_t kErrorMarkAttr = 0x4F;  // white on red

// Compiles the window's text as it is (its lines, each ended by a line
// feed) check-only, and keeps what the check found in w.Check. An include
// open in another window of the IDE is read from that window's lines, any
// other from disk. Draws nothing.
void CheckWindowText(const TIde& ide, TEditWindow& w);
// The same with every include read from disk.
void CheckWindowText(TEditWindow& w);
// Whether the text or the file name changed since the last check (or none ran).
bool CheckIsStale(const TEditWindow& w);
// The same, or an include the check read changed: its window's text, or
// whether it is open in a window at all.
bool CheckIsStale(const TIde& ide, const TEditWindow& w);

// Whether the window is checked as the user types: live_check is on and the
// window holds a source file (.qps: what F9 compiles).
bool LiveCheckApplies(const TIde& ide, const TEditWindow& w);
// The current window wants a check: it applies and the last one is stale.
bool LiveCheckDue(const TIde& ide);
// Checks the current window and redraws the rows whose mark came or went.
void RunLiveCheck(TIde& ide);
// The same when the current window's last check is stale: for help and
// completion, which need the names of the text as it is.
void CheckCurrentIfStale(TIde& ide);
// For the main loop, before it waits for a key: when a check is due, brings
// the screen up to date and waits up to `pause_ms` for a key; when none
// came, runs the check (pause_ms < 0: the IDE's LiveCheckPauseMs). True when it ran (the screen then needs
// its position and status brought up to date again). A key already waiting means no wait and no check.
bool CheckWhenPaused(TIde& ide, int pause_ms = -1);

// The error mark: the cells Start .. End - 1 of line Line (one cell when
// End == Start: the end of the text).
struct TErrorSpan {
  int Line = 0;
  int Start = 0;
  int End = 0;
};
// Where window w shows the error mark, if anywhere. The mark follows the
// lines as the text changes until the next check: changes before its line
// move it, a change of its own line takes it away.
std::optional<TErrorSpan> ErrorSpan(const TIde& ide, const TEditWindow& w);
// Every error's mark where it is now, in the order of the text, with the
// error's message ("LINE:COL message").
struct TShownError {
  TErrorSpan Span;
  const std::string* Message = nullptr;  // in the window's check
};
std::vector<TShownError> ErrorSpans(const TIde& ide, const TEditWindow& w);
// The same whether the live check applies or not: for the list of errors.
std::vector<TShownError> CheckedErrors(const TEditWindow& w);
// The lines that hold a mark, in order.
std::vector<int> MarkedLines(const TIde& ide, const TEditWindow& w);
// Draws the current window's lines that gained or lost a mark.
void RedrawChangedLines(TIde& ide, const std::vector<int>& before, const std::vector<int>& after);
// The first cell of the mark.
std::optional<TTextPos> ErrorMark(const TIde& ide, const TEditWindow& w);
// The current window's mark before a command, and after it the rows of
// that window where the mark was and now is redrawn, when it moved or went.
struct TMarkShown {
  const TEditWindow* Window = nullptr;
  std::optional<TErrorSpan> Span;
  std::vector<int> Lines;  // of every mark
};
TMarkShown ShownMark(const TIde& ide);
void RedrawMovedMark(TIde& ide, const TMarkShown& before);
// A line's number after the shifts; nothing when one of them changed it.
std::optional<int> FollowLine(int line, const std::vector<TLineShift>& shifts);

// What the status line tells of the current window beyond its changed
// state: the readable signature of the call whose argument list holds the
// cursor, or else the error of the last check on the cursor's line, or else
// its first error; empty for none of them.
std::string LiveStatusText(const TIde& ide);

}  // namespace qide
