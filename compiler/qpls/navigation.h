#pragma once

// The requests that follow a name through the whole program: every place
// it is declared and used (references, highlights, rename), the call a
// position is in (signature help), and every name of the open programs
// (workspace symbols). Uses are the words the resolver gives the same
// declaration, in the document and every file its check read, so a name
// spelled alike in another scope is never one of them.

#include <string_view>

#include "compiler/qpls/documents.h"
#include "compiler/qpls/features.h"
#include "compiler/qpls/protocol.h"

namespace qide::qpls {

// Locations of the name at `position`: its uses, and its declaration when
// `with_declaration`.
Json References(const DocumentStore& store, const Document& document, Position position,
                bool with_declaration);
// The uses and the declaration in the document itself.
Json Highlights(const Document& document, Position position);

// What a rename of the name at `position` would change: its range and
// text; `refusal` says why not (a built-in, a keyword, no name).
Json PrepareRename(const Catalog& catalog, const Document& document, Position position, std::string& refusal);
// The workspace edit that renames it to `new_name` everywhere.
Json Rename(const Catalog& catalog, const DocumentStore& store, const Document& document, Position position,
            std::string_view new_name, std::string& refusal);

Json SignatureHelp(const Catalog& catalog, const Document& document, Position position);

// The routines, types and globals of every open document and what it
// includes, their names holding `query` (any letter case).
Json WorkspaceSymbols(const DocumentStore& store, std::string_view query);

}  // namespace qide::qpls
