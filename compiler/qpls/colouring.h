#pragma once

// The document's text as an editor colours and folds it: semantic tokens
// for every word, number, string and comment (built-ins and the program's
// own names told apart by what they are, as the IDE colours them), and
// folding ranges for routines, begin/end and {/} blocks, records and runs
// of comment lines.

#include "compiler/qpls/documents.h"
#include "compiler/qpls/features.h"
#include "compiler/qpls/protocol.h"

namespace qide::qpls {

// The legend announced in the capabilities: token types and modifiers.
Json SemanticTokensLegend();
Json SemanticTokens(const Catalog& catalog, const Document& document);
Json FoldingRanges(const Document& document);

}  // namespace qide::qpls
