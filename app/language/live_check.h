#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/editor/edit_window.h"
#include "app/editor/text_pos.h"
#include "app/ide.h"

// The check while the user types: once typing pauses after a change, the
// current window's text is compiled check-only from memory (no file is
// touched); the status line shows the first error and the text marks the
// character it lies at, until the next check. The same check, run on
// demand, gives help and completion the program's own names.
namespace qide {

// The colour of the character at the error: none of the highlighter's.
inline constexpr uint8_t kErrorMarkAttr = 0x4F;  // white on red

// Compiles the window's text as it is (its lines, each ended by a line
// feed) check-only, includes read from beside its file, and keeps what the
// check found in w.Check. Draws nothing.
void CheckWindowText(TEditWindow& w);
// Whether the text or the file name changed since the last check (or none ran).
bool CheckIsStale(const TEditWindow& w);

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

// Where window w shows the error mark, if anywhere.
std::optional<TTextPos> ErrorMark(const TIde& ide, const TEditWindow& w);

// What the status line tells of the current window beyond its changed
// state: the readable signature of the call whose argument list holds the
// cursor, or else the first error of the last check; empty for neither.
std::string LiveStatusText(const TIde& ide);

}  // namespace qide
