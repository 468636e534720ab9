#include "app/language/live_check.h"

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

constexpr std::string_view kSourceExtension = ".QPS";

bool IsSourceName(const std::string& name) {
  return name.size() >= kSourceExtension.size() &&
         UpperText(name.substr(name.size() - kSourceExtension.size())) == kSourceExtension;
}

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
  if (a == b) {
    return true;
  }
  std::error_code error;
  const fs::path pa = fs::absolute(a, error).lexically_normal();
  const fs::path pb = fs::absolute(b, error).lexically_normal();
  if (!error && pa == pb) {
    return true;
  }
  return fs::equivalent(a, b, error) && !error;
}

// The open window, other than `self`, that holds file `path`.
const TEditWindow* WindowOfFile(const TIde& ide, const TEditWindow& self, const std::string& path) {
  for (int i = 1; i <= ide.WindowCount; ++i) {
    const TEditWindow* w = ide.Windows[static_cast<size_t>(i)].get();
    if (w != nullptr && w != &self && !w->FileName.empty() && SameFile(w->FileName, path)) {
      return w;
    }
  }
  return nullptr;
}

// The mark's span from the error's: on the mark's line, up to its end at most.
void MarkError(const TEditWindow& w, const CompileFailure& e, TWindowCheck& c) {
  if (!e.IncludedFrom.empty()) {
    // An error in an include file is marked at the directive that leads there.
    const SourcePosition& directive = e.IncludedFrom.back();
    if (directive.File != w.FileName) {
      return;
    }
    c.Marked = true;
    c.Mark = PlaceOfOffset(w.Lines, directive.Offset);
    c.MarkEnd = {c.Mark.Line, static_cast<int>(w.Line(c.Mark.Line).size()) + 1};
    return;
  }
  if (e.At.File != w.FileName) {
    return;
  }
  c.Marked = true;
  c.Mark = PlaceOfOffset(w.Lines, e.SpanStart.Offset);
  const TTextPos end = PlaceOfOffset(w.Lines, e.SpanEnd.Offset);
  const int line_end = static_cast<int>(w.Line(c.Mark.Line).size()) + 1;
  c.MarkEnd = {c.Mark.Line, end.Line == c.Mark.Line ? std::max(end.Pos, c.Mark.Pos) : line_end};
}

// The check, with the IDE's other windows as the includes' sources when
// there is one.
void CheckWith(const TIde* ide, TEditWindow& w) {
  const std::string text = WindowText(w);
  TWindowCheck& c = w.Check;
  c.Includes.clear();
  CompileRequest request;
  request.FileName = w.FileName;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  request.WantIdNames = true;
  // An include open in another window is read from that window's lines.
  request.Sources = [ide, &w, &c](const std::string& path) -> std::optional<std::string> {
    const TEditWindow* open = ide != nullptr ? WindowOfFile(*ide, w, path) : nullptr;
    c.Includes.push_back({path, open, open != nullptr ? open->Undo.Revision() : 0});
    if (open == nullptr) {
      return std::nullopt;
    }
    return WindowText(*open);
  };
  CompileResult result = Compile(request);

  c.Done = true;
  c.Revision = w.Undo.Revision();
  c.FileName = w.FileName;
  c.ErrorCode = result.Ok ? 0 : result.Error.Code;
  c.Message.clear();
  c.Marked = false;
  if (c.ErrorCode != 0) {
    const CompileFailure& e = result.Error;
    const std::string file = e.At.File != w.FileName ? NamePart(e.At.File) + ":" : std::string();
    c.Message = file + IntToText(e.At.Line) + ":" + IntToText(e.At.Column) + " " + e.Message;
    MarkError(w, e, c);
  }
  c.Symbols = std::move(result.Symbols);
  c.Names = std::move(result.Names);
}

}  // namespace

void CheckWindowText(const TIde& ide, TEditWindow& w) {
  CheckWith(&ide, w);
}

void CheckWindowText(TEditWindow& w) {
  CheckWith(nullptr, w);
}

bool CheckIsStale(const TEditWindow& w) {
  return !w.Check.Done || w.Check.Revision != w.Undo.Revision() || w.Check.FileName != w.FileName;
}

bool CheckIsStale(const TIde& ide, const TEditWindow& w) {
  if (CheckIsStale(w)) {
    return true;
  }
  for (const TWindowCheck::Include& include : w.Check.Includes) {
    const TEditWindow* open = WindowOfFile(ide, w, include.Path);
    if (open != include.Window || (open != nullptr && open->Undo.Revision() != include.Revision)) {
      return true;
    }
  }
  return false;
}

bool LiveCheckApplies(const TIde& ide, const TEditWindow& w) {
  return ide.Settings.LiveCheck && IsSourceName(w.FileName);
}

bool LiveCheckDue(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  return w != nullptr && LiveCheckApplies(ide, *w) && CheckIsStale(ide, *w);
}

void RunLiveCheck(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return;
  }
  const std::optional<TTextPos> before = ErrorMark(ide, *w);
  CheckWindowText(ide, *w);
  const std::optional<TTextPos> after = ErrorMark(ide, *w);
  if (before != after) {
    if (before) {
      DrawTextLine(ide, before->Line);
    }
    if (after) {
      DrawTextLine(ide, after->Line);
    }
  }
}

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

std::optional<TErrorSpan> ErrorSpan(const TIde& ide, const TEditWindow& w) {
  if (!LiveCheckApplies(ide, w) || !w.Check.Marked) {
    return std::nullopt;
  }
  const TWindowCheck& c = w.Check;
  int line = c.Mark.Line;
  if (c.Revision != w.Undo.Revision()) {
    const std::optional<std::vector<TLineShift>> shifts = w.Undo.ShiftsSince(c.Revision);
    if (!shifts) {
      return std::nullopt;
    }
    const std::optional<int> followed = FollowLine(line, *shifts);
    if (!followed) {
      return std::nullopt;
    }
    line = *followed;
  }
  return TErrorSpan{line, c.Mark.Pos, std::max(c.MarkEnd.Pos, c.Mark.Pos)};
}

TMarkShown ShownMark(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  return {w, w != nullptr ? ErrorSpan(ide, *w) : std::nullopt};
}

void RedrawMovedMark(TIde& ide, const TMarkShown& before) {
  const TEditWindow* w = ide.Current();
  if (w == nullptr || w != before.Window) {
    return;  // another window is drawn whole
  }
  const std::optional<TErrorSpan> after = ErrorSpan(ide, *w);
  const auto line = [](const std::optional<TErrorSpan>& s) { return s ? s->Line : 0; };
  if (line(before.Span) == line(after)) {
    return;
  }
  for (const int n : {line(before.Span), line(after)}) {
    if (n >= 1) {
      DrawTextLine(ide, n);
    }
  }
}

std::optional<TTextPos> ErrorMark(const TIde& ide, const TEditWindow& w) {
  const std::optional<TErrorSpan> span = ErrorSpan(ide, w);
  if (!span) {
    return std::nullopt;
  }
  return TTextPos{span->Line, span->Start};
}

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
  if (LiveCheckApplies(ide, *w) && w->Check.ErrorCode != 0) {
    return w->Check.Message;
  }
  return std::string();
}

}  // namespace qide
