/*
 * Compiles a window's text without producing output, keeps the errors and names found in w.Check,
 * and tells the editor what to mark and what to say in the status line. CheckWith fills w.Check
 * along with the text revision and the includes it was made from; CheckIsStale compares these with
 * the present state. Between checks the marks are not recomputed but moved: the undo history gives
 * the line shifts since the checked revision, and FollowLine applies them. Callers that change the
 * marks collect the marked lines first and redraw the difference afterwards.
 */
#include "app/language/live_check.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "app/editor/display.h"
#include "app/language/program_names.h"
#include "app/language/source_words.h"
#include "support/files.h"
#include "support/strings.h"

namespace qide {
namespace {

// In capitals, because IsSourceName compares it with the name's ending in capitals; "a.qps" and
// "A.QPS" both match.
constexpr std::string_view kSourceExtension = ".QPS";

bool IsSourceName(const std::string& name) {
  return name.size() >= kSourceExtension.size() &&
         UpperText(name.substr(name.size() - kSourceExtension.size())) == kSourceExtension;
}

// Each line, the last included, is followed by one newline. The offsets in the compiler's results
// count in this joined text, and PlaceOfOffset takes them back to a line and position.
std::string WindowText(const TEditWindow& w) {
  size_t size = 0;
  for (const std::string& line : w.Lines) {
    size += line.size() + 1;
  }
  std::string text;
  text.reserve(size);
  for (const std::string& line : w.Lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// The same file, however each name was written: the same path once made
// absolute and normal, or the same file on disk.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  // The cheap comparisons come first; the disk is asked only when neither the names nor the
  // normalized paths agree.
  if (a == b) {
    return true;
  }
  std::error_code error;
  const fs::path pa = fs::absolute(a, error).lexically_normal();
  const fs::path pb = fs::absolute(b, error).lexically_normal();
  if (!error && pa == pb) {
    return true;
  }
  // A path that cannot be looked up sets the error and counts as a different file.
  return fs::equivalent(a, b, error) && !error;
}

// The open window, other than `self`, that holds file `path`.
const TEditWindow* WindowOfFile(const TIde& ide, const TEditWindow& self, const std::string& path) {
  // Windows are numbered from 1 and a slot can be empty. A window without a file name cannot be
  // the source of an include and is passed over.
  for (int i = 1; i <= ide.WindowCount; ++i) {
    const TEditWindow* w = ide.Windows[static_cast<size_t>(i)].get();
    if (w != nullptr && w != &self && !w->FileName.empty() && SameFile(w->FileName, path)) {
      return w;
    }
  }
  return nullptr;
}

// The mark's span from the error's: on the mark's line, up to its end at
// most; nothing for an error this window's text does not lead to.
std::optional<TWindowCheck::Error> MarkOf(const TEditWindow& w, const CompileFailure& e) {
  TWindowCheck::Error mark;
  // The file is named only when the error lies outside this window's file, as in "name:12:5 text"
  // against "12:5 text".
  const std::string file = e.At.File != w.FileName ? NamePart(e.At.File) + ":" : std::string();
  mark.Message = file + IntToText(e.At.Line) + ":" + IntToText(e.At.Column) + " " + e.Message;
  if (!e.IncludedFrom.empty()) {
    // An error in an include file is marked at the directive that leads there.
    const SourcePosition& directive = e.IncludedFrom.back();
    // A directive in some other file gives no place to mark here, so the error is left out of this
    // window's marks.
    if (directive.File != w.FileName) {
      return std::nullopt;
    }
    mark.Mark = PlaceOfOffset(w.Lines, directive.Offset);
    // Ends are one past the last character: on a line of 20 characters the mark runs up to
    // position 21.
    mark.MarkEnd = {mark.Mark.Line, static_cast<int>(w.Line(mark.Mark.Line).size()) + 1};
    return mark;
  }
  if (e.At.File != w.FileName) {
    return std::nullopt;
  }
  mark.Mark = PlaceOfOffset(w.Lines, e.SpanStart.Offset);
  const TTextPos end = PlaceOfOffset(w.Lines, e.SpanEnd.Offset);
  const int line_end = static_cast<int>(w.Line(mark.Mark.Line).size()) + 1;
  // A mark stays on one line. An error from position 5 of a 20-character line into the next line
  // is marked from 5 to 21; on the same line the end is never before the start.
  mark.MarkEnd = {mark.Mark.Line, end.Line == mark.Mark.Line ? std::max(end.Pos, mark.Mark.Pos) : line_end};
  return mark;
}

// The check, with the IDE's other windows as the includes' sources when
// there is one.
void CheckWith(const TIde* ide, TEditWindow& w) {
  const std::string text = WindowText(w);
  TWindowCheck& c = w.Check;
  // Cleared before compiling, since the Sources callback below adds an entry for each include it
  // is asked for.
  c.Includes.clear();
  CompileRequest request;
  request.FileName = w.FileName;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  request.WantIdNames = true;
  // Every error, and the names declared after one.
  request.Recover = true;
  // An include open in another window is read from that window's lines.
  request.Sources = [ide, &w, &c](const std::string& path) -> std::optional<std::string> {
    const TEditWindow* open = ide != nullptr ? WindowOfFile(*ide, w, path) : nullptr;
    // Recorded even when no window holds the file. CheckIsStale can then notice that the file has
    // been opened since, just as it notices an edit or a closed window.
    c.Includes.push_back({path, open, open != nullptr ? open->Undo.Revision() : 0});
    if (open == nullptr) {
      return std::nullopt;
    }
    return WindowText(*open);
  };
  CompileResult result = Compile(request);

  // From here on the old result is replaced as a whole. Revision and FileName say which text it
  // belongs to, which the staleness test and the moving of marks both rely on.
  c.Done = true;
  c.Revision = w.Undo.Revision();
  c.FileName = w.FileName;
  c.ErrorCode = result.Ok ? 0 : result.Error.Code;
  c.Message.clear();
  c.Marked = false;
  c.Errors.clear();
  if (c.ErrorCode != 0) {
    // An error that cannot be placed in this window leaves Marked false, but its message is still
    // stored, so the status line can report it.
    const std::optional<TWindowCheck::Error> first = MarkOf(w, result.Error);
    if (first) {
      c.Marked = true;
      c.Mark = first->Mark;
      c.MarkEnd = first->MarkEnd;
    }
    const CompileFailure& e = result.Error;
    const std::string file = e.At.File != w.FileName ? NamePart(e.At.File) + ":" : std::string();
    c.Message = file + IntToText(e.At.Line) + ":" + IntToText(e.At.Column) + " " + e.Message;
  }
  for (const CompileFailure& e : result.Errors) {
    if (std::optional<TWindowCheck::Error> mark = MarkOf(w, e)) {
      c.Errors.push_back(std::move(*mark));
    }
  }
  // Sorted by place in the text, so that users of the list meet the errors from top to bottom;
  // errors at the same place keep the compiler's order.
  std::stable_sort(c.Errors.begin(), c.Errors.end(),
                   [](const TWindowCheck::Error& a, const TWindowCheck::Error& b) {
                     return std::pair(a.Mark.Line, a.Mark.Pos) < std::pair(b.Mark.Line, b.Mark.Pos);
                   });
  c.Symbols = std::move(result.Symbols);
  c.Names = std::move(result.Names);
}

}  // namespace

void CheckWindowText(const TIde& ide, TEditWindow& w) {
  CheckWith(&ide, w);
}

// With no IDE there are no other windows to consult, so the callback supplies no include's text
// and records each with a null window.
void CheckWindowText(TEditWindow& w) {
  CheckWith(nullptr, w);
}

// Looks at the window alone: never checked, edited since, or saved under another name. Changes in
// includes need the overload that has the IDE.
bool CheckIsStale(const TEditWindow& w) {
  return !w.Check.Done || w.Check.Revision != w.Undo.Revision() || w.Check.FileName != w.FileName;
}

bool CheckIsStale(const TIde& ide, const TEditWindow& w) {
  if (CheckIsStale(w)) {
    return true;
  }
  for (const TWindowCheck::Include& include : w.Check.Includes) {
    const TEditWindow* open = WindowOfFile(ide, w, include.Path);
    // The window is looked up afresh and the stored pointer is only compared, never followed,
    // because that window may have been closed since. A different window, or the same one at
    // another revision, makes the check stale.
    if (open != include.Window || (open != nullptr && open->Undo.Revision() != include.Revision)) {
      return true;
    }
  }
  return false;
}

bool LiveCheckApplies(const TIde& ide, const TEditWindow& w) {
  return ide.Settings.LiveCheck && IsSourceName(w.FileName);
}

// Does the cheap test of the setting and file name before the staleness test, which may have to
// compare include paths on disk.
bool LiveCheckDue(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  return w != nullptr && LiveCheckApplies(ide, *w) && CheckIsStale(ide, *w);
}

void RunLiveCheck(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return;
  }
  // Taken before the check overwrites the marks; otherwise lines that lose their mark would not be
  // redrawn.
  const std::vector<int> before = MarkedLines(ide, *w);
  CheckWindowText(ide, *w);
  RedrawChangedLines(ide, before, MarkedLines(ide, *w));
}

// For commands that need current names. It does not ask LiveCheckApplies, so it checks even with
// live checking switched off.
void CheckCurrentIfStale(TIde& ide) {
  if (const TEditWindow* w = ide.Current(); w != nullptr && CheckIsStale(ide, *w)) {
    RunLiveCheck(ide);
  }
}

bool CheckWhenPaused(TIde& ide, int pause_ms) {
  // A key already waiting (typing ahead, a paste) is taken at once, without
  // bringing the screen up to date in between.
  if (!LiveCheckDue(ide) || ide.Keyboard.WaitInput(0)) {
    return false;
  }
  // What was drawn is on the terminal before the wait, as before the wait
  // for a key.
  ide.Screen.UpdateScreen();
  // A negative pause stands for the IDE's own setting. A key during the wait, or the end of the
  // input, drops the check; true is returned only when one was run.
  if (ide.Keyboard.WaitInput(pause_ms < 0 ? ide.LiveCheckPauseMs : pause_ms) || !ide.Keyboard.InputOpen) {
    return false;
  }
  RunLiveCheck(ide);
  return true;
}

std::optional<int> FollowLine(int line, const std::vector<TLineShift>& shifts) {
  for (const TLineShift& shift : shifts) {
    if (line >= shift.First + shift.Removed) {
      line += shift.Added - shift.Removed;
    } else if (line >= shift.First) {
      return std::nullopt;  // its line was changed
    }
  }
  return line;
}

namespace {

// A mark of the last check where it is now: the lines changed since then
// move it, a change of its own line takes it away.
std::optional<TErrorSpan> Followed(const TEditWindow& w, TTextPos mark, TTextPos mark_end,
                                   const std::optional<std::vector<TLineShift>>& shifts) {
  int line = mark.Line;
  // At the checked revision the mark is exact. Otherwise missing shifts mean the history cannot
  // say where the line went, and no mark is better than a wrong one.
  if (w.Check.Revision != w.Undo.Revision()) {
    if (!shifts) {
      return std::nullopt;
    }
    const std::optional<int> followed = FollowLine(line, *shifts);
    if (!followed) {
      return std::nullopt;
    }
    line = *followed;
  }
  return TErrorSpan{line, mark.Pos, std::max(mark_end.Pos, mark.Pos)};
}

// An empty list means nothing has changed; nullopt means the changes are not known. Followed
// treats the two differently.
std::optional<std::vector<TLineShift>> ShiftsOf(const TEditWindow& w) {
  if (w.Check.Revision == w.Undo.Revision()) {
    return std::vector<TLineShift>{};
  }
  return w.Undo.ShiftsSince(w.Check.Revision);
}

}  // namespace

// The span of the check's first error only, the one whose message is in Check.Message; ErrorSpans
// gives the whole list.
std::optional<TErrorSpan> ErrorSpan(const TIde& ide, const TEditWindow& w) {
  if (!LiveCheckApplies(ide, w) || !w.Check.Marked) {
    return std::nullopt;
  }
  return Followed(w, w.Check.Mark, w.Check.MarkEnd, ShiftsOf(w));
}

std::vector<TShownError> ErrorSpans(const TIde& ide, const TEditWindow& w) {
  if (!LiveCheckApplies(ide, w)) {
    return {};
  }
  return CheckedErrors(w);
}

// Unlike ErrorSpans, this ignores the setting and the file's extension. The message pointers point
// into w.Check.Errors, so they hold only until the next check of the window.
std::vector<TShownError> CheckedErrors(const TEditWindow& w) {
  std::vector<TShownError> shown;
  if (w.Check.Errors.empty()) {
    return shown;
  }
  // Fetched once for all the errors, since they come from the same checked revision.
  const std::optional<std::vector<TLineShift>> shifts = ShiftsOf(w);
  for (const TWindowCheck::Error& e : w.Check.Errors) {
    if (const std::optional<TErrorSpan> span = Followed(w, e.Mark, e.MarkEnd, shifts)) {
      shown.push_back({*span, &e.Message});
    }
  }
  return shown;
}

std::vector<int> MarkedLines(const TIde& ide, const TEditWindow& w) {
  std::vector<int> lines;
  for (const TShownError& e : ErrorSpans(ide, w)) {
    if (lines.empty() || lines.back() != e.Span.Line) {
      lines.push_back(e.Span.Line);
    }
  }
  // The first error is kept apart from the list, so its line is added too; sorting and unique then
  // remove the repeat.
  if (const std::optional<TErrorSpan> first = ErrorSpan(ide, w)) {
    lines.push_back(first->Line);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

void RedrawChangedLines(TIde& ide, const std::vector<int>& before, const std::vector<int>& after) {
  if (before == after) {
    return;
  }
  // Both sets are needed: lines in before may have to lose their mark, lines in after to gain one.
  // A line in both is drawn once.
  std::vector<int> lines = before;
  lines.insert(lines.end(), after.begin(), after.end());
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  for (const int n : lines) {
    if (n >= 1) {
      DrawTextLine(ide, n);
    }
  }
}

// A snapshot to take before an edit and hand to RedrawMovedMark after it. The window pointer in it
// serves only for comparison.
TMarkShown ShownMark(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return {};
  }
  return {w, ErrorSpan(ide, *w), MarkedLines(ide, *w)};
}

void RedrawMovedMark(TIde& ide, const TMarkShown& before) {
  const TEditWindow* w = ide.Current();
  if (w == nullptr || w != before.Window) {
    return;  // another window is drawn whole
  }
  RedrawChangedLines(ide, before.Lines, MarkedLines(ide, *w));
}

std::optional<TTextPos> ErrorMark(const TIde& ide, const TEditWindow& w) {
  const std::optional<TErrorSpan> span = ErrorSpan(ide, w);
  if (!span) {
    return std::nullopt;
  }
  return TTextPos{span->Line, span->Start};
}

// A call around the cursor comes first, whether or not live checking applies: the first one whose
// routine has a known signature is shown. Only then comes the error.
std::string LiveStatusText(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return std::string();
  }
  for (const TWordSpan& call : CallsAround(w->Line(w->CurLine), w->Pos())) {
    std::string signature = RoutineSignatureOf(*w, call.In(w->Line(w->CurLine)));
    if (!signature.empty()) {
      return signature;
    }
  }
  if (!LiveCheckApplies(ide, *w) || w->Check.ErrorCode == 0) {
    return std::string();
  }
  // The error on the cursor's line, if there is one; else the first.
  for (const TShownError& e : ErrorSpans(ide, *w)) {
    if (e.Span.Line == w->CurLine) {
      return *e.Message;
    }
  }
  // Also reached when the first error has no mark in this window or its line was edited since; the
  // message keeps the position it had at the check.
  return w->Check.Message;
}

}  // namespace qide
