// Compile: one engine for one compile, and its outcome in the result.

#include "compiler/compile.h"

#include <utility>

#include "compiler/engine.h"

namespace qide {

// Runs one compile on an engine local to the call: the request is turned into engine options, the
// engine runs once, and the outcome, error places, symbols and names are taken out of it before it
// goes away on return.
CompileResult Compile(const CompileRequest& Request) {
  CompileResult result;
  TParserEngine engine(Request.Progress);
  engine.RecordNames = Request.WantIdNames;
  TParserEngine::Options with;
  // The flag decides, not the text's length: an empty Text with FromText set is still compiled
  // from memory, while null stands for no text in memory.
  with.Text = Request.FromText ? &Request.Text : nullptr;
  with.CheckOnly = Request.Output == CompileOutput::CheckOnly;
  with.RecordSymbols = Request.WantSymbols;
  with.Sources = Request.Sources;
  result.Ok = engine.Compile(Request.FileName, with);
  result.Library = engine.WasLibrary();
  result.Status = engine.Status;
  result.ModulePath = engine.ModulePath();
  result.ModuleWritten = result.Ok && !result.Library && !with.CheckOnly;
  if (!result.Ok) {
    CompileFailure& error = result.Error;
    error.Code = engine.Status.ErrorCode;
    error.Message = engine.Status.ErrorText;
    error.At.File = engine.ErrorFile();
    error.At.Line = engine.Status.ErrorLine;
    error.At.Column = engine.Status.ErrorColumn;
    error.At.Offset = engine.ErrorOffset();
    error.IncludedFrom = engine.ErrorIncludes();
    error.SpanStart = engine.ErrorSpanStart();
    // The span shares the error's file, so both ends take the name already put in At.
    error.SpanStart.File = error.At.File;
    error.SpanEnd = engine.ErrorSpanEnd();
    error.SpanEnd.File = error.At.File;
    // Copied only once every field is filled, so that Errors[0] equals Error.
    result.Errors.push_back(error);
  }
  result.Symbols = engine.TakeSymbols();
  if (Request.WantIdNames) {
    result.Names = std::move(engine.RecordedNames);
  }
  return result;
}

}  // namespace qide
