#pragma once

// The answers to the language requests, computed from a document's text and
// its last check: diagnostics, hover, completion, definition and the
// document's symbols. Each returns the JSON the protocol names as the
// request's result.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/qpls/documents.h"
#include "compiler/qpls/language.h"
#include "compiler/qpls/protocol.h"

namespace qide::qpls {

// The built-in routines, predefined variables and keywords, found by name in
// any letter case.
class Catalog {
 public:
  Catalog();
  const std::vector<KnownName>& Names() const { return names_; }
  const KnownName* Find(std::string_view name) const;

 private:
  std::vector<KnownName> names_;
  std::unordered_map<std::string, size_t> by_name_;  // lower-case name -> first entry
};

// The diagnostics of a document's last check, by the URI of the file they
// lie in; the document's own URI is always present (an empty list when the
// text compiles).
std::map<std::string, Json> DiagnosticsOf(const DocumentStore& store, const Document& document);

// What the client reads in a hover: markdown, or plain text where its
// capabilities put plain text first.
enum class HoverFormat : uint8_t { kMarkdown, kPlainText };

Json Hover(const Catalog& catalog, const Document& document, Position position, HoverFormat format);
Json Completion(const Catalog& catalog, const Document& document, Position position);
Json Definition(const DocumentStore& store, const Document& document, Position position);
Json DocumentSymbols(const Document& document);

}  // namespace qide::qpls
