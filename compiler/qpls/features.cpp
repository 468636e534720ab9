#include "compiler/qpls/features.h"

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
constexpr std::string_view kCodeFence = "```qpl\n";

// The protocol's numbers for the kinds of symbols and completion items.
enum class SymbolKind : int { kFunction = 12, kVariable = 13, kConstant = 14, kStruct = 23 };
enum class CompletionKind : int { kFunction = 3, kVariable = 6, kKeyword = 14, kConstant = 21, kStruct = 22 };

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), FoldLower);
  return lower;
}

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

bool FileExists(std::string_view file) {
  std::error_code failed;
  return std::filesystem::is_regular_file(std::string(file), failed);
}

// ---- the program's own names

// The routines a name is declared in, innermost first. A field's record
// type is no scope of its own: the fields are reached through it.
std::vector<size_t> EnclosingRoutines(const Document& document, size_t index) {
  const std::vector<OwnName>& names = document.check.names;
  std::vector<size_t> routines;
  // A parent always comes before its children; anything else is no chain.
  for (int parent = names[index].parent; parent >= 0 && static_cast<size_t>(parent) < index;
       parent = names[static_cast<size_t>(parent)].parent) {
    index = static_cast<size_t>(parent);
    if (IsRoutine(names[index].kind)) {
      routines.push_back(index);
    }
  }
  return routines;
}

// Whether a name is visible at `offset` of the document: the offset lies
// within each routine it is declared in, as far as their extents in this
// document are known.
bool VisibleAt(const Document& document, size_t index, size_t offset) {
  for (const size_t routine : EnclosingRoutines(document, index)) {
    const NamePlace& place = document.places[routine];
    if (place.routine && (offset < place.begin || offset > place.end)) {
      return false;
    }
  }
  return true;
}

// The record type that the name before `dot` (a variable, or a field of
// one, "a.b.") holds; none when it cannot be told.
std::optional<size_t> RecordBefore(const Document& document, size_t dot, int depth);

// The declaration a name written at `word` refers to: after a dot a field
// of the record before it, else of the names visible there the one inside
// the most routines (the first declared among equals).
std::optional<size_t> FindOwnName(const Document& document, const Word& word, int depth = 0) {
  const std::vector<OwnName>& names = document.check.names;
  const std::string& text = document.text.Text();
  const bool field = word.begin > 0 && text[word.begin - 1] == '.';
  std::optional<size_t> record;
  if (field) {
    record = RecordBefore(document, word.begin - 1, depth);
  }
  std::optional<size_t> best;
  size_t best_depth = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const OwnName& own = names[i];
    if ((own.kind == NameKind::kField) != field || !SameName(own.name, word.text)) {
      continue;
    }
    if (field) {
      if (!record || own.parent == static_cast<int>(*record)) {
        return i;
      }
      continue;
    }
    if (!VisibleAt(document, i, word.begin)) {
      continue;
    }
    const size_t routines = EnclosingRoutines(document, i).size();
    if (!best || routines > best_depth) {
      best = i;
      best_depth = routines;
    }
  }
  return best;
}

std::optional<size_t> RecordBefore(const Document& document, size_t dot, int depth) {
  // "a.b.c" is followed no deeper than anyone writes.
  constexpr int kMaxSelectors = 16;
  const std::optional<Word> before = WordAt(document.text.Text(), dot);
  if (!before || before->end != dot || depth > kMaxSelectors) {
    return std::nullopt;
  }
  const std::optional<size_t> holder = FindOwnName(document, *before, depth + 1);
  if (!holder) {
    return std::nullopt;
  }
  const std::vector<OwnName>& names = document.check.names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].kind == NameKind::kRecordType && SameName(names[i].name, names[*holder].type)) {
      return i;
    }
  }
  return std::nullopt;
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

std::optional<Word> WordAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t begin = offset;
  if (begin == text.size() || !IsIdentChar(text[begin])) {
    if (begin == 0 || !IsIdentChar(text[begin - 1])) {
      return std::nullopt;
    }
  }
  while (begin > 0 && IsIdentChar(text[begin - 1])) {
    --begin;
  }
  size_t end = offset;
  while (end < text.size() && IsIdentChar(text[end])) {
    ++end;
  }
  // A number is no name.
  if (IsDigit(text[begin])) {
    return std::nullopt;
  }
  return Word{begin, end, text.substr(begin, end - begin)};
}

std::map<std::string, Json> DiagnosticsOf(const DocumentStore& store, const Document& document) {
  std::map<std::string, Json> lists;
  lists[document.uri] = Json::array();
  if (!document.check.error) {
    return lists;
  }
  const CheckError& error = *document.check.error;
  // The message may quote the source's bytes (an include's name).
  const std::string message = ClientText(error.message, store.Encoding());
  // Where the error is shown: where it lies, or, for an include file that
  // cannot be read, on the directive that names it.
  SourceSpot at = error.at;
  std::span<const SourceSpot> chain = error.included_from;
  const bool on_directive = !chain.empty() && !FileExists(at.file);
  if (on_directive) {
    at = chain.front();
    chain = chain.subspan(1);
  }
  TextLines storage;
  const TextLines& lines = LinesOfFile(store, document, at.file, storage);
  const size_t offset = SpotOffset(lines, at);
  // An include that cannot be followed is reported at its directive.
  const bool about_directive =
      error.code == qide::kErrFileNotFound || error.code == qide::kErrTooManyIncludes;
  const Range range =
      on_directive || about_directive ? LineRange(lines, offset) : lines.CharacterRange(offset);
  const std::string uri = store.UriOfFile(document, at.file);
  if (uri == document.uri) {
    lists[uri].push_back(MakeDiagnostic(range, error.code, message, Json::array()));
    return lists;
  }

  // In an include file: there, with the directives that led to it, and on
  // the directive of this document, with a pointer to it.
  Json included = Json::array();
  for (const SourceSpot& spot : chain) {
    TextLines includer_storage;
    const TextLines& includer = LinesOfFile(store, document, spot.file, includer_storage);
    included.push_back(Related(store.UriOfFile(document, spot.file),
                               LineRange(includer, SpotOffset(includer, spot)), "included here"));
  }
  Json& list = lists[uri];
  list = Json::array({MakeDiagnostic(range, error.code, message, std::move(included))});
  const Range directive =
      chain.empty() ? Range{} : LineRange(document.text, SpotOffset(document.text, chain.back()));
  const std::string where = FileLabel(at.file) + ":" + std::to_string(range.start.line + 1) + ":" +
                            std::to_string(range.start.character + 1);
  lists[document.uri].push_back(MakeDiagnostic(directive, error.code, message + " (in " + where + ")",
                                               Json::array({Related(uri, range, message)})));
  return lists;
}

Json Hover(const Catalog& catalog, const Document& document, Position position) {
  const std::optional<Word> word = WordAt(document.text.Text(), document.text.OffsetAt(position));
  if (!word) {
    return nullptr;
  }
  std::string markdown;
  if (const std::optional<size_t> own = FindOwnName(document, *word)) {
    markdown = HoverMarkdown(document.check.names[*own].signature, Describe(document.check, *own));
  } else if (const KnownName* known = catalog.Find(word->text)) {
    markdown = HoverMarkdown(known->signature, known->description);
  } else {
    return nullptr;
  }
  const Range range{document.text.PositionAt(word->begin), document.text.PositionAt(word->end)};
  return Json{{"contents", {{"kind", kMarkdown}, {"value", markdown}}}, {"range", ToJson(range)}};
}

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
  const std::optional<size_t> record = field ? RecordBefore(document, begin - 1, 0) : std::nullopt;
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

Json DocumentSymbols(const Document& document) {
  const std::vector<OwnName>& names = document.check.names;
  std::vector<Json> symbols(names.size());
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
