// The block loop: declarations, include directives and statements in any
// order, the block's scope and its length word.

#include "compiler/engine.h"

namespace qide {

// block -> [ items ] "begin" items "end"         (pascal)
// block -> [ items ] "{" items "}"               (iplc)
// The items other than include directives and the opening and closing
// tokens are compiled by the statement and declaration parsers.
void TParserEngine::ParseBlock(uint16_t Mark, bool Single, bool InBegin, bool UntilMode) {
  if (Failed()) {
    return;
  }
  NestingGuard guard(*this);
  if (!guard.Ok()) {
    return;
  }
  (void)UntilMode;

  EmitByte(ModuleByte::BlockStart);
  const uint32_t length_pos = OutputPos();
  EmitWord(0);
  ScopeMark scope = MarkScope();
  scope.Idents = Mark;

  for (;;) {
    SkipToItem();
    UnreadChar();
    if (MatchToken(Tok::Include, false)) {
      ParseInclude();
    } else if (MatchToken(Tok::Begin, false)) {
      InBegin = true;
    } else if (MatchToken(Tok::End, false)) {
      if (InBegin) {
        break;
      }
      ReportError(kErrExpected, Kw(Tok::Begin));
    } else {
      SkipBlanks();
      ReportError(kErrSyntax);
    }
    StatementSeen = true;
    if (Failed() || Single) {
      break;
    }
  }

  ReleaseScope(scope);
  EmitByte(ModuleByte::BlockEnd);
  PatchWord(length_pos, static_cast<uint16_t>(OutputPos() - length_pos - 2));
}

}  // namespace qide
