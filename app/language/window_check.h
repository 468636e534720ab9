#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/editor/text_pos.h"
#include "compiler/compile.h"

// What the last check of a window's text found: the first error, the place
// it marks in the text, and the program's own names. It stays as it is
// while the text changes, until the next check replaces it.
namespace qide {

struct TWindowCheck {
  bool Done = false;      // a check has run
  uint64_t Revision = 0;  // the window's history then (TUndoHistory::Revision)
  std::string FileName;   // the window's file then: includes are found beside it
  int ErrorCode = 0;      // 0: none
  std::string Message;    // "LINE:COL message" ("inc.qps:LINE:COL message" in an include file)
  // The place of the error in this window's text: the token it is about
  // (Mark up to MarkEnd, on Mark's line; empty at the end of the text), or
  // the include directive that leads to the file it lies in. As the text
  // changes the mark follows the lines (see ErrorSpan).
  bool Marked = false;
  TTextPos Mark;
  TTextPos MarkEnd;
  // The include files the check asked the open windows for: a change in
  // one of those windows, or its opening or closing, makes the check stale.
  struct Include {
    std::string Path;
    const void* Window = nullptr;  // the window it was read from; null: from disk
    uint64_t Revision = 0;         // that window's history then
  };
  std::vector<Include> Includes;
  // Every error the check found, in the order of this window's text: each
  // marked where the first is (its token, or the include directive that
  // leads to its file), and the first of the compile among them.
  struct Error {
    TTextPos Mark;
    TTextPos MarkEnd;
    std::string Message;  // as Message
  };
  std::vector<Error> Errors;
  std::vector<Symbol> Symbols;  // the program's own names, as far as the check got
  IdNames Names;                // the numbers of those names and of the USES modules' variables
};

}  // namespace qide
