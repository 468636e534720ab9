// Error recovery, for a check that reports every error: after an error the
// parsers unwind (Failed) to the nearest block loop or routine header, which
// puts the error aside and passes the text up to a place the grammar makes
// safe, then goes on from there. A module compile never gets here: it stops
// at its first error.
//
// Blanks (';' among them) separate nothing, so a statement ends where the
// next one can begin; the safe places are those where a block item begins
// for certain:
//   sync -> "end" | "until" (a repeat body's) | "begin" | the end of an include file
//           | at the start of a line: a name, a statement or declaration word, "@" (iplc var)
// A word that only continues a statement ("then", "else", "do", "of", "to",
// the keyword operators) is passed even at a line's start.

#include <algorithm>

#include "compiler/chars.h"
#include "compiler/engine.h"

namespace qide {

bool TParserEngine::Resume() {
  // Inside a routine read in a block whose "end" seems left out, an error
  // goes back to that block (CloseSuspectBlock).
  if (suspect_block_ != nullptr || !ResumeAfterError()) {
    return false;
  }
  OutputEnabled = false;  // a source with errors has no module
  return true;
}

bool TParserEngine::AfterLastResume() const {
  return SourceSwitches != resumed_.Switches || Depth != resumed_.Depth || CurPosition() > resumed_.Position;
}

void TParserEngine::NoteResume() {
  resumed_ = {SourceSwitches, Depth, CurPosition()};
}

// Whether a word read at a line's start begins a block item.
bool TParserEngine::WordStartsItem(std::string_view Word) const {
  for (const Tok t :
       {Tok::Then, Tok::Else, Tok::Do, Tok::Of, Tok::To, Tok::Downto, Tok::Until, Tok::Not, Tok::And, Tok::Or,
        Tok::BitAnd, Tok::BitOr, Tok::BitXor, Tok::Shl, Tok::Shr, Tok::True, Tok::False}) {
    if (IsWord(Word, t)) {
      return false;
    }
  }
  return true;
}

// Passes one token the resync does not stop at: a name or word, a string
// to its closing quote (or the end of its line), else one character.
void TParserEngine::PassToken() {
  ReadChar();
  if (IsIdentStart(Ch)) {
    while (IsIdentChar(Ch)) {
      ReadChar();
    }
    UnreadChar();
  } else if (Ch == Kw(Tok::QuoteOpen)[0]) {
    do {
      ReadChar();
    } while (Ch != Kw(Tok::QuoteClose)[0] && Ch != '\n' && Ch != 0);
  }
}

// The arguments of a call after its "(", up to the ")" that closes it or
// the end of the line: unread, since the routine's parameters are unknown.
void TParserEngine::PassArguments() {
  int depth = 0;
  for (;;) {
    SkipBlanks();
    if (Failed() || Ch == 0) {
      return;
    }
    if (ReadAtLineStart()) {
      UnreadChar();
      return;
    }
    if (Ch == Kw(Tok::ParamClose)[0] && depth-- == 0) {
      return;
    }
    if (Ch == Kw(Tok::ParamOpen)[0]) {
      ++depth;
    }
    UnreadChar();
    PassToken();
  }
}

// sync, from where the error was raised. Stop: an error on the way (the end
// of the main file) ends the compile.
TParserEngine::Resync TParserEngine::SkipToSyncPoint(const BlockModes& Modes) {
  const uint32_t ends = IncludeEnds;
  for (;;) {
    SkipBlanks();
    if (Failed()) {
      return Resync::Stop;
    }
    if (IncludeEnds != ends) {
      return Resync::Resume;  // the including file goes on with its next item
    }
    if (Ch == 0) {
      // A NUL byte is never source text (a binary or sparse file): the rest
      // is not read, as the compile without recovery would not read it.
      return Resync::Stop;
    }
    const bool line_start = ReadAtLineStart();
    const char first = Ch;
    UnreadChar();
    if (AfterLastResume()) {
      MarkPosition();
      if ((StartsToken(Tok::End, first) && MatchToken(Tok::End, false)) ||
          (Modes.UntilMode && StartsToken(Tok::Until, first) && MatchToken(Tok::Until, false))) {
        RestorePosition();
        NoteResume();
        return Resync::Resume;
      }
      RestorePosition();
      if (StartsToken(Tok::Begin, first)) {
        const ResumePoint here{SourceSwitches, Depth, CurPosition()};
        if (MatchToken(Tok::Begin, false)) {
          resumed_ = here;
          // The block's own opener, or one that opens a body its "end" closes.
          if (!Modes.InBegin) {
            RestorePosition();
            return Resync::Resume;
          }
          return Resync::OpenBody;
        }
        RestorePosition();
      }
      if (line_start && first == Kw(Tok::Var)[0] && !IsIdentStart(first)) {
        NoteResume();
        return Resync::Resume;
      }
      if (line_start && IsIdentStart(first)) {
        MarkPosition();
        ReadIdentifierQuietly();
        if (WordStartsItem(Ident)) {
          RestorePosition();
          NoteResume();
          return Resync::Resume;
        }
        continue;
      }
    }
    PassToken();
  }
}

// The word at the read position into Ident, without the errors of a name
// (too long, unknown): the resync only looks at it.
void TParserEngine::ReadIdentifierQuietly() {
  Ident.clear();
  ReadChar();
  while (IsIdentChar(Ch)) {
    Ident.Append(Ch);
    ReadChar();
  }
  UnreadChar();
}

// After an error inside the block's items: true where the block goes on.
// A body opened on the way is read as one, so that its "end" closes it.
bool TParserEngine::RecoverInBlock(BlockModes& Modes) {
  if (suspect_block_ == &Modes) {
    suspect_block_ = nullptr;
    if (Modes.Suspect >= 0 && SourceSwitches == Modes.SuspectSwitches && Depth == Modes.SuspectAt.Depth) {
      return CloseSuspectBlock(Modes);
    }
  }
  if (!Resume()) {
    return false;
  }
  for (;;) {
    QuietEnd = true;
    const Resync resync = SkipToSyncPoint(Modes);
    QuietEnd = false;
    switch (resync) {
      case Resync::Stop:
        return false;
      case Resync::Resume:
        return true;
      case Resync::OpenBody:
        ParseBlock(static_cast<uint16_t>(IdentTable.size()), false, true, false);
        if (!Failed()) {
          return true;
        }
        if (!Resume()) {
          return false;
        }
        break;
    }
  }
}

// A routine whose header did not read: its body begins at the first
// "begin" after its name, or at a declaration word at a line's start. The
// parameters read from beyond that point were the body's, read as the
// header's, and go.
bool TParserEngine::RecoverRoutineHeader(const ReadPoint& AfterName, const std::vector<ParamStart>& Groups) {
  if (!Resume()) {
    return false;
  }
  RestoreReadPoint(AfterName);
  const uint32_t switches = SourceSwitches;
  for (;;) {
    QuietEnd = true;
    SkipBlanks();
    QuietEnd = false;
    if (Failed()) {
      return false;
    }
    const bool line_start = ReadAtLineStart();
    const char first = Ch;
    UnreadChar();
    const int32_t at = CurPosition();
    MarkPosition();
    // The body's opener, an iplc declaration, or a declaration word.
    const bool opener = (StartsToken(Tok::Begin, first) && MatchToken(Tok::Begin, false)) ||
                        (line_start && !IsIdentStart(first) && first == Kw(Tok::Var)[0]);
    if (!opener && line_start && IsIdentStart(first)) {
      ReadIdentifierQuietly();
      if (!IsWord(Ident, Tok::Var) && !IsWord(Ident, Tok::Const) && !IsWord(Ident, Tok::Type)) {
        continue;
      }
    } else if (!opener) {
      RestorePosition();
      QuietEnd = true;
      PassToken();
      QuietEnd = false;
      continue;
    }
    RestorePosition();
    if (SourceSwitches == switches) {
      for (const ParamStart& group : Groups) {
        if (group.Position >= at) {
          ScopeMark mark = MarkScope();
          mark.Idents = group.Idents;
          ReleaseScope(mark);
          break;
        }
      }
    }
    NoteResume();
    return true;
  }
}

}  // namespace qide

namespace qide {

// A routine declared after the "begin" of a block is most often the next
// routine of a block whose "end" was left out: every routine after it is
// then read inside that block, where their parameters and locals clash with
// its names, and the compile fails at the end of the file at the latest. A
// check notes where the "end" would have been missing (after the block's
// last token); when an error inside the routine shows the guess right, the
// block is closed there and the routine read again after it, and at the end
// a failed compile reports the guesses still open.
void TParserEngine::ParseRoutineItem(BlockModes& Modes, int32_t BlanksStart) {
  if (!Recovering() || !Modes.InBegin) {
    ParseRoutineDecl();
    return;
  }
  if (!Modes.EndSuspected) {
    Modes.EndSuspected = true;
    Modes.Suspect = static_cast<int>(missing_ends_.size());
    missing_ends_.push_back(PlaceError(BlanksStart, kErrExpected, Kw(Tok::End)));
    Modes.SuspectSwitches = SourceSwitches;
    Modes.SuspectAt = SaveReadPoint();
    Modes.SuspectAt.Offset = std::max<int32_t>(BlanksStart - 1, 0);
    Modes.SuspectAt.Mark = -1;
  }
  const BlockModes* outer = suspect_block_;
  if (outer == nullptr) {
    suspect_block_ = &Modes;
    suspect_errors_ = Errors().size();
  }
  ParseRoutineDecl();
  if (!Failed() && outer == nullptr) {
    suspect_block_ = nullptr;
  }
}

// The error that unwound to the block proves its "end" missing: reading goes
// on before the routine that was read inside it, after the block.
bool TParserEngine::CloseSuspectBlock(BlockModes& Modes) {
  if (!ResumeAfterError()) {
    return false;
  }
  OutputEnabled = false;
  // What the routine raised inside the block it did not belong to is
  // raised again, where it is an error, when it is read after the block.
  ForgetErrorsFrom(suspect_errors_);
  CompileFailure& missing = missing_ends_[static_cast<size_t>(Modes.Suspect)];
  AddLaterError(missing);
  missing.Code = 0;  // reported
  RestoreReadPoint(Modes.SuspectAt);
  Modes.Closed = true;
  return true;
}

void TParserEngine::ReportMissingEnds() {
  if (Errors().empty()) {
    return;
  }
  for (CompileFailure& missing : missing_ends_) {
    if (missing.Code != 0) {
      AddLaterError(std::move(missing));
    }
  }
  missing_ends_.clear();
}

}  // namespace qide
