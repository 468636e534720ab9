/*
 * Compiles a window's text and keeps the outcome in w.Check, which the error mark, the status text
 * and help's name lookups then read. The revision and file name kept with it tell CheckIsStale
 * whether it still fits the text. From the main loop the path is CheckWhenPaused, RunLiveCheck,
 * CheckWindowText; CheckCurrentIfStale enters at RunLiveCheck without a pause, whether or not live
 * checking applies to the window.
 */
#include "app/language/live_check.h"

#include <string>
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
  // The length is tested first, as the subtraction would wrap round on a shorter name.
  return name.size() >= kSourceExtension.size() &&
         UpperText(name.substr(name.size() - kSourceExtension.size())) == kSourceExtension;
}

// The compiler's offsets count in this text and are mapped back to w.Lines, where each line stands
// for one character more than it holds.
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

}  // namespace

void CheckWindowText(TEditWindow& w) {
  const std::string text = WindowText(w);
  CompileRequest request;
  request.FileName = w.FileName;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  request.WantIdNames = true;
  CompileResult result = Compile(request);

  TWindowCheck& c = w.Check;
  c.Done = true;
  c.Revision = w.Undo.Revision();
  c.FileName = w.FileName;
  c.ErrorCode = result.Ok ? 0 : result.Error.Code;
  c.Message.clear();
  c.Marked = false;
  if (c.ErrorCode != 0) {
    const CompileFailure& e = result.Error;
    const std::string file = e.IncludedFrom.empty() ? std::string() : NamePart(e.At.File) + ":";
    c.Message = file + IntToText(e.At.Line) + ":" + IntToText(e.At.Column) + " " + e.Message;
    // An error in an include file is marked at the directive that leads there.
    const SourcePosition& here = e.IncludedFrom.empty() ? e.At : e.IncludedFrom.back();
    // An error whose position lies in another file still has its message, but no mark in this
    // window.
    if (here.File == w.FileName) {
      c.Marked = true;
      c.Mark = PlaceOfOffset(w.Lines, here.Offset);
    }
  }
  // The previous check's symbols go here, so no pointer to one may be kept across a check.
  c.Symbols = std::move(result.Symbols);
  c.Names = std::move(result.Names);
}

bool CheckIsStale(const TEditWindow& w) {
  return !w.Check.Done || w.Check.Revision != w.Undo.Revision() || w.Check.FileName != w.FileName;
}

bool LiveCheckApplies(const TIde& ide, const TEditWindow& w) {
  return ide.Settings.LiveCheck && IsSourceName(w.FileName);
}

bool LiveCheckDue(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  return w != nullptr && LiveCheckApplies(ide, *w) && CheckIsStale(*w);
}

void RunLiveCheck(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return;
  }
  // Read before the check overwrites it: the old row must lose its mark and the new one gain it,
  // while an unmoved mark costs no redraw.
  const std::optional<TTextPos> before = ErrorMark(ide, *w);
  CheckWindowText(*w);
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
  if (const TEditWindow* w = ide.Current(); w != nullptr && CheckIsStale(*w)) {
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
  // A key or the end of the input leaves the check undone and still due, so a later pause can run
  // it.
  if (ide.Keyboard.WaitInput(pause_ms < 0 ? ide.LiveCheckPauseMs : pause_ms) || !ide.Keyboard.InputOpen) {
    return false;
  }
  RunLiveCheck(ide);
  return true;
}

std::optional<TTextPos> ErrorMark(const TIde& ide, const TEditWindow& w) {
  if (!LiveCheckApplies(ide, w) || !w.Check.Marked) {
    return std::nullopt;
  }
  return w.Check.Mark;
}

std::string LiveStatusText(const TIde& ide) {
  const TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return std::string();
  }
  // A call without a known signature is passed over for the next one; only when none has one does
  // the error message get its turn.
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
