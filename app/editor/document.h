#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/line_end.h"
#include "app/editor/window_text.h"

// A document's lines: reading a source file into them, and the line
// operations every editing command is built from.
namespace qide {

enum class LoadResult : uint8_t {
  kOk,
  kUnreadable,    // could not be opened or read
  kNotAFile,      // a directory, a pipe, a socket or a device: never read
  kLineTooLong,   // a line is longer than kMaxLineLength after tabs and trimming
  kTooManyLines,  // more than kMaxLines lines
};

// Reads a source file: lines end at LF, CR LF or a lone CR; of each line the
// first kMaxLineBuffer bytes are taken, every tab outside a string constant
// becomes `tab_spaces` spaces (a tab inside one is kept; the line cut at
// kMaxLineBuffer), trailing spaces go. A file without lines gives one empty
// line. On anything but kOk `lines` is empty. Only a regular file is read;
// opening never waits. `reason`, when given, gets why a file was not read:
// the system's text ("Permission denied") or what the name is instead of a
// file ("Is a named pipe"). `line_end`, when given, gets how the file's
// first line ends (kCrLf for CR LF, else kLf), which is how a save ends
// every line.
LoadResult ReadSourceFile(const std::string& file_name, uint8_t tab_spaces, std::vector<std::string>& lines,
                          std::string* reason = nullptr, LineEnd* line_end = nullptr);

// An information box's text about a file: `head`, the name and `tail`,
// kept to `width` columns by shortening the name from the left.
std::string FileMessageText(std::string_view head, const std::string& name, std::string_view tail, int width);

// Releases every line of the window: LineCount 0.
void ClearLines(TEditWindow& w);

// Reads w.FileName into w, as ReadSourceFile reads it, with the way its
// lines end (w.LineEnds); on anything but kOk
// w holds no lines and `reason`, when given, says why.
LoadResult LoadFile(TEditWindow& w, uint8_t tab_spaces, std::string* reason = nullptr);

// What the user is told about a file that did not load: the message of a
// limit, or "Cannot open NAME: REASON" kept to `width` columns. Empty for
// kOk and for a file that does not exist (LastIoError kIoFileNotFound),
// which is the caller's to handle.
std::string LoadFailureText(LoadResult result, const std::string& name, const std::string& reason, int width);

}  // namespace qide
