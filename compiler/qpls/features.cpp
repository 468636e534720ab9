#include "compiler/qpls/features.h"

#include "compiler/qpls/names.h"
#include "compiler/qpls/tokens.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <span>

#include "compiler/chars.h"
#include "compiler/compile.h"
#include "compiler/symbols.h"

namespace qide::qpls {

namespace {

constexpr int kSeverityError = 1;
constexpr std::string_view kDiagnosticSource = "qplc";
constexpr std::string_view kMarkdown = "markdown";
constexpr std::string_view kPlainText = "plaintext";
constexpr std::string_view kCodeFence = "```qpl\n";

// The protocol's numbers for the kinds of symbols and completion items.
enum class SymbolKind : int { kFunction = 12, kVariable = 13, kConstant = 14, kStruct = 23 };
enum class CompletionKind : int { kFunction = 3, kVariable = 6, kKeyword = 14, kConstant = 21, kStruct = 22 };

bool StartsWithName(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

// Texts from the compiler and file names go into markdown as they read.
std::string EscapeMarkdown(std::string_view text) {
  constexpr std::string_view kSpecial = "\\`*_[]<>#|";
  std::string escaped;
  for (const char c : text) {
    if (kSpecial.find(c) != std::string_view::npos) {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped;
}

std::string HoverMarkdown(std::string_view signature, std::string_view description) {
  std::string text(kCodeFence);
  text += signature;
  text += "\n```";
  if (!description.empty()) {
    text += "\n\n" + EscapeMarkdown(description);
  }
  return text;
}

std::string FileLabel(std::string_view file) {
  return std::filesystem::path(std::string(file)).filename().string();
}

size_t SpotOffset(const TextLines& lines, const SourceSpot& spot) {
  return std::min(spot.offset, lines.Text().size());
}

// The line that holds `offset`, from its first character that is not blank.
Range LineRange(const TextLines& lines, size_t offset) {
  const Position at = lines.PositionAt(offset);
  const std::string_view line = lines.Line(at.line);
  const size_t first = std::min(line.find_first_not_of(" \t"), line.size());
  const size_t start = lines.OffsetAt({at.line, 0}) + first;
  return {lines.PositionAt(start), lines.PositionAt(lines.OffsetAt({at.line, 0}) + line.size())};
}

// The bytes [offset, offset + length) of a file; the character at the
// offset when the length is not known.
Range SpanRange(const TextLines& lines, size_t offset, size_t length) {
  if (length == 0) {
    return lines.CharacterRange(offset);
  }
  return {lines.PositionAt(offset), lines.PositionAt(offset + length)};
}

// The bytes [begin, end) of an error's token; the character at `begin`
// when the span is empty (at the end of a line or of the text: empty).
Range ErrorRange(const TextLines& lines, size_t begin, size_t end) {
  const size_t size = lines.Text().size();
  begin = std::min(begin, size);
  end = std::clamp(end, begin, size);
  return SpanRange(lines, begin, end - begin);
}

Range NameRange(const TextLines& lines, const OwnName& own) {
  return SpanRange(lines, std::min<size_t>(own.declared.offset, lines.Text().size()), own.length);
}

Json MakeDiagnostic(const Range& range, int code, std::string_view message, Json related) {
  Json diagnostic{{"range", ToJson(range)},
                  {"severity", kSeverityError},
                  {"code", code},
                  {"source", kDiagnosticSource},
                  {"message", std::string(message)}};
  if (!related.empty()) {
    diagnostic["relatedInformation"] = std::move(related);
  }
  return diagnostic;
}

Json Related(std::string_view uri, const Range& range, std::string_view message) {
  return Json{{"location", Location(uri, range)}, {"message", std::string(message)}};
}

// The protocol's kinds of each kind of name: as a symbol, as a completion
// item.
struct ProtocolKinds {
  NameKind kind;
  SymbolKind symbol;
  CompletionKind completion;
};
constexpr ProtocolKinds kProtocolKinds[] = {
    {NameKind::kProcedure, SymbolKind::kFunction, CompletionKind::kFunction},
    {NameKind::kFunction, SymbolKind::kFunction, CompletionKind::kFunction},
    {NameKind::kBuiltinRoutine, SymbolKind::kFunction, CompletionKind::kFunction},
    {NameKind::kConstant, SymbolKind::kConstant, CompletionKind::kConstant},
    {NameKind::kRecordType, SymbolKind::kStruct, CompletionKind::kStruct},
    {NameKind::kKeyword, SymbolKind::kVariable, CompletionKind::kKeyword},
};

// Variables, parameters and fields are variables to the protocol.
const ProtocolKinds& KindsOf(NameKind kind) {
  static constexpr ProtocolKinds kVariable{NameKind::kVariable, SymbolKind::kVariable,
                                           CompletionKind::kVariable};
  for (const ProtocolKinds& kinds : kProtocolKinds) {
    if (kinds.kind == kind) {
      return kinds;
    }
  }
  return kVariable;
}

Json CompletionItem(std::string_view label, NameKind kind, std::string_view detail) {
  return Json{{"label", std::string(label)},
              {"kind", static_cast<int>(KindsOf(kind).completion)},
              {"detail", std::string(detail)}};
}

}  // namespace

Catalog::Catalog() : names_(KnownNames()) {
  for (size_t i = 0; i < names_.size(); ++i) {
    by_name_.try_emplace(Lower(names_[i].name), i);
  }
}

const KnownName* Catalog::Find(std::string_view name) const {
  const auto found = by_name_.find(Lower(name));
  return found != by_name_.end() ? &names_[found->second] : nullptr;
}

namespace {

// One error's diagnostics, added to `lists`: where it lies, and for an
// error inside an include file also on the directive of this document,
// with a pointer to it.
void AddDiagnostics(const DocumentStore& store, const Document& document, const CheckError& error,
                    std::map<std::string, Json>& lists) {
  // The message may quote the source's bytes (an include's name).
  const std::string message = ClientText(error.message, store.Encoding());
  // Where the error is shown: its token (an include that cannot be
  // followed is its directive, in the file that names it).
  const SourceSpot& at = error.at;
  const std::span<const SourceSpot> chain = error.included_from;
  TextLines storage;
  const TextLines& lines = LinesOfFile(store, document, at.file, storage);
  const Range range = ErrorRange(lines, error.span_begin, error.span_end);
  const std::string uri = store.UriOfFile(document, at.file);
  if (uri == document.uri) {
    lists[uri].push_back(MakeDiagnostic(range, error.code, message, Json::array()));
    return;
  }
  Json included = Json::array();
  for (const SourceSpot& spot : chain) {
    TextLines includer_storage;
    const TextLines& includer = LinesOfFile(store, document, spot.file, includer_storage);
    included.push_back(Related(store.UriOfFile(document, spot.file),
                               LineRange(includer, SpotOffset(includer, spot)), "included here"));
  }
  lists[uri].push_back(MakeDiagnostic(range, error.code, message, std::move(included)));
  const Range directive =
      chain.empty() ? Range{} : LineRange(document.text, SpotOffset(document.text, chain.back()));
  const std::string where = FileLabel(at.file) + ":" + std::to_string(range.start.line + 1) + ":" +
                            std::to_string(range.start.character + 1);
  lists[document.uri].push_back(MakeDiagnostic(directive, error.code, message + " (in " + where + ")",
                                               Json::array({Related(uri, range, message)})));
}

}  // namespace

std::map<std::string, Json> DiagnosticsOf(const DocumentStore& store, const Document& document) {
  std::map<std::string, Json> lists;
  lists[document.uri] = Json::array();
  for (const CheckError& error : document.check.errors) {
    AddDiagnostics(store, document, error, lists);
  }
  return lists;
}

Json Hover(const Catalog& catalog, const Document& document, Position position, HoverFormat format) {
  const std::optional<Word> word = WordAt(document.text.Text(), document.text.OffsetAt(position));
  if (!word) {
    return nullptr;
  }
  std::string signature;
  std::string description;
  if (const std::optional<size_t> own = FindOwnName(document, *word)) {
    signature = document.check.names[*own].signature;
    description = Describe(document.check, *own);
  } else if (const KnownName* known = catalog.Find(word->text)) {
    signature = known->signature;
    description = known->description;
  } else {
    return nullptr;
  }
  const Range range{document.text.PositionAt(word->begin), document.text.PositionAt(word->end)};
  if (format == HoverFormat::kPlainText) {
    std::string text = signature;
    if (!description.empty()) {
      text += "\n\n" + description;
    }
    return Json{{"contents", {{"kind", kPlainText}, {"value", text}}}, {"range", ToJson(range)}};
  }
  return Json{{"contents", {{"kind", kMarkdown}, {"value", HoverMarkdown(signature, description)}}},
              {"range", ToJson(range)}};
}

namespace {

// Whether a completion at `offset` is inside a comment or a string, where
// no name is written.
bool InCommentOrString(std::string_view text, size_t offset) {
  const std::vector<Token> tokens = Tokenize(text);
  const Token* token = TokenAt(tokens, offset);
  if (token == nullptr || (token->kind != TokenKind::kComment && token->kind != TokenKind::kString) ||
      offset <= token->begin) {
    return false;
  }
  if (offset < token->end) {
    return true;
  }
  // At its end: inside unless it closed there.
  const std::string_view body = text.substr(token->begin, token->end - token->begin);
  if (token->kind == TokenKind::kString) {
    return body.size() < 2 || body.back() != body.front();
  }
  return !(body.size() >= 4 && (body.ends_with("*)") || body.ends_with("*/")) && !body.starts_with("//"));
}

// What may follow the dot at `dot`: fields after a name (not a keyword) or
// an index, nothing after a number or a keyword ("1.", "end.").
bool FieldsFollow(const Catalog& catalog, std::string_view text, size_t dot) {
  if (dot > 0 && text[dot - 1] == ']') {
    return true;
  }
  const std::optional<Word> before = WordAt(text, dot);
  if (!before || before->end != dot) {
    return false;
  }
  const KnownName* known = catalog.Find(before->text);
  return known == nullptr || known->kind != NameKind::kKeyword;
}

}  // namespace

Json Completion(const Catalog& catalog, const Document& document, Position position) {
  const std::string& text = document.text.Text();
  const size_t offset = document.text.OffsetAt(position);
  size_t begin = offset;
  while (begin > 0 && IsIdentChar(text[begin - 1])) {
    --begin;
  }
  const std::string_view prefix = std::string_view(text).substr(begin, offset - begin);
  // After a dot only the fields of the record before it (any record's
  // where that cannot be told) can follow.
  const bool field = begin > 0 && text[begin - 1] == '.';
  if (InCommentOrString(text, offset) || (field && !FieldsFollow(catalog, text, begin - 1))) {
    return Json{{"isIncomplete", false}, {"items", Json::array()}};
  }
  const std::optional<size_t> record = field ? RecordBefore(document, begin - 1) : std::nullopt;
  Json items = Json::array();
  std::set<std::string> offered;
  const std::vector<OwnName>& names = document.check.names;
  for (size_t i = 0; i < names.size(); ++i) {
    const OwnName& own = names[i];
    const bool fits =
        field ? own.kind == NameKind::kField && (!record || own.parent == static_cast<int>(*record))
              : own.kind != NameKind::kField && VisibleAt(document, i, offset);
    if (fits && StartsWithName(own.name, prefix) && offered.insert(Lower(own.name)).second) {
      items.push_back(CompletionItem(own.name, own.kind, own.signature));
    }
  }
  for (const KnownName& known : catalog.Names()) {
    if (!field && StartsWithName(known.name, prefix) && offered.insert(Lower(known.name)).second) {
      items.push_back(CompletionItem(known.name, known.kind, known.signature));
    }
  }
  return Json{{"isIncomplete", false}, {"items", std::move(items)}};
}

Json Definition(const DocumentStore& store, const Document& document, Position position) {
  const std::optional<Word> word = WordAt(document.text.Text(), document.text.OffsetAt(position));
  const std::optional<size_t> own = word ? FindOwnName(document, *word) : std::nullopt;
  if (!own) {
    return nullptr;
  }
  const OwnName& name = document.check.names[*own];
  const std::vector<std::string>& files = document.check.files;
  const std::string file = name.declared.file < files.size() ? files[name.declared.file] : document.path;
  TextLines storage;
  return Location(store.UriOfFile(document, file),
                  NameRange(LinesOfFile(store, document, file, storage), name));
}

namespace {

// Where a record type's declaration ends: after the `end` that follows its
// last field (and a `;` right after it), else after that field.
size_t RecordEnd(const Document& document, const std::vector<Token>& tokens, size_t record) {
  const std::vector<OwnName>& names = document.check.names;
  size_t last = names[record].declared.offset + names[record].length;
  for (size_t i = record + 1; i < names.size(); ++i) {
    if (names[i].parent == static_cast<int>(record) && document.places[i].here) {
      last = std::max<size_t>(last, names[i].declared.offset + names[i].length);
    }
  }
  const std::string_view text = document.text.Text();
  auto token = std::lower_bound(tokens.begin(), tokens.end(), last,
                                [](const Token& t, size_t at) { return t.begin < at; });
  for (; token != tokens.end(); ++token) {
    if (token->kind == TokenKind::kName &&
        SameName(text.substr(token->begin, token->end - token->begin), "end")) {
      const auto next = token + 1;
      return next != tokens.end() && text[next->begin] == ';' ? next->end : token->end;
    }
  }
  return last;
}

}  // namespace

Json DocumentSymbols(const Document& document) {
  const std::vector<OwnName>& names = document.check.names;
  std::vector<Json> symbols(names.size());
  const std::vector<Token> tokens = Tokenize(document.text.Text());
  for (size_t i = 0; i < names.size(); ++i) {
    const OwnName& own = names[i];
    const NamePlace& place = document.places[i];
    if (!place.here) {
      continue;
    }
    const Range name = NameRange(document.text, own);
    Range whole = name;
    if (place.routine) {
      whole.end = std::max(whole.end, document.text.PositionAt(place.end));
    } else if (own.kind == NameKind::kRecordType) {
      whole.end = std::max(whole.end, document.text.PositionAt(RecordEnd(document, tokens, i)));
    }
    symbols[i] = Json{{"name", own.name},
                      {"detail", own.signature},
                      {"kind", static_cast<int>(KindsOf(own.kind).symbol)},
                      {"range", ToJson(whole)},
                      {"selectionRange", ToJson(name)},
                      {"children", Json::array()}};
  }
  // A name comes after the routine (or record type) it is declared in:
  // walking backwards hands each symbol to its parent complete, and one
  // declared in an include goes to the nearest parent in this document.
  std::vector<Json> top;
  for (size_t n = names.size(); n-- > 0;) {
    if (!document.places[n].here) {
      continue;
    }
    size_t at = n;
    int parent = names[n].parent;
    while (parent >= 0 && static_cast<size_t>(parent) < at &&
           !document.places[static_cast<size_t>(parent)].here) {
      at = static_cast<size_t>(parent);
      parent = names[at].parent;
    }
    if (parent >= 0 && static_cast<size_t>(parent) < at) {
      Json& children = symbols[static_cast<size_t>(parent)]["children"];
      children.insert(children.begin(), std::move(symbols[n]));
    } else {
      top.push_back(std::move(symbols[n]));
    }
  }
  std::reverse(top.begin(), top.end());
  return top;
}

}  // namespace qide::qpls
