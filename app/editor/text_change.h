#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/text_pos.h"

// The one way a document's text changes: a range of it replaced by a text.
// The text is its lines; a text to put in breaks lines at '\n'. Nothing here
// knows of windows, the screen or the IDE, so every command, however it
// edits, goes through the same checks and leaves the same record for undo.
namespace qide {

inline constexpr int kMaxLines = 10000;
inline constexpr size_t kMaxLineLength = 254;  // what editing keeps a line to
inline constexpr size_t kMaxLineBuffer = 255;  // what a line buffer can hold

// One replacement as it was made: at Start, Removed gave way to Inserted
// (both with their line breaks as '\n').
struct TTextEdit {
  TTextPos Start;
  std::string Removed;
  std::string Inserted;
  bool operator==(const TTextEdit&) const = default;
};

enum class ChangeResult : uint8_t {
  kChanged,
  kUnchanged,     // the range held the text already: not a byte changed
  kLineTooLong,   // a line would be longer than kMaxLineLength
  kTooManyLines,  // the text would have more than kMaxLines lines
};

// Where `text` ends when it is put in at `start`.
TTextPos EndOfText(TTextPos start, std::string_view text);

// The range brought inside the text: its lines 1..line count, its
// positions 1..length + 1, its start not after its end.
TTextRange ClampRange(const std::vector<std::string>& lines, TTextRange range);

// The text of the (clamped) range, its line breaks as '\n'.
std::string TextOfRange(const std::vector<std::string>& lines, TTextRange range);

// Puts `text` in the place of the (clamped) range. A change that would
// break a limit is refused whole: on anything but kChanged the lines are as
// they were. `made`, when given, gets the edit as it was made.
ChangeResult ReplaceRange(std::vector<std::string>& lines, TTextRange range, std::string_view text,
                          TTextEdit* made = nullptr);

// Makes an edit again on the text it was made on, or takes it back on the
// text it left; neither checks the limits (the text was within them).
void RedoEdit(const TTextEdit& edit, std::vector<std::string>& lines);
void UndoEdit(const TTextEdit& edit, std::vector<std::string>& lines);

}  // namespace qide
