#include "compiler/qpls/features.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace qide::qpls {

namespace {

constexpr int kSeverityError = 1;
constexpr std::string_view kDiagnosticSource = "qplc";
constexpr std::string_view kMarkdown = "markdown";
constexpr std::string_view kCodeFence = "```qpl\n";

// The protocol's numbers for the kinds of symbols and completion items.
enum class SymbolKind : int { kFunction = 12, kVariable = 13, kConstant = 14, kStruct = 23 };
enum class CompletionKind : int { kFunction = 3, kVariable = 6, kKeyword = 14, kConstant = 21, kStruct = 22 };

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

char FoldLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), FoldLower);
  return lower;
}

// Names compare without regard to ASCII letter case, as the compiler's do.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldLower(x) == FoldLower(y); });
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
  if (spot.offset) {
    return std::min(*spot.offset, lines.Text().size());
  }
  return lines.OffsetOfCompilerPosition(spot.line, spot.column);
}

// The line that holds `offset`, from its first character that is not blank.
Range LineRange(const TextLines& lines, size_t offset) {
  const Position at = lines.PositionAt(offset);
  const std::string_view line = lines.Line(at.line);
  const size_t first = std::min(line.find_first_not_of(" \t"), line.size());
  const size_t start = lines.OffsetAt({at.line, 0}) + first;
  return {lines.PositionAt(start), lines.PositionAt(lines.OffsetAt({at.line, 0}) + line.size())};
}

// Where `name` is written on the line of `offset`, as a whole word: the
// occurrence nearest to the offset; the character at the offset when the
// line does not hold it.
Range NameRange(const TextLines& lines, size_t offset, std::string_view name) {
  const Position at = lines.PositionAt(offset);
  const std::string_view line = lines.Line(at.line);
  const size_t line_start = lines.OffsetAt({at.line, 0});
  std::optional<size_t> best;
  for (size_t i = 0; !name.empty() && i + name.size() <= line.size(); ++i) {
    const bool whole = (i == 0 || !IsNameChar(line[i - 1])) &&
                       (i + name.size() == line.size() || !IsNameChar(line[i + name.size()]));
    if (!whole || !SameName(line.substr(i, name.size()), name)) {
      continue;
    }
    const size_t distance = i + line_start > offset ? i + line_start - offset : offset - (i + line_start);
    const size_t best_distance =
        best ? (*best + line_start > offset ? *best + line_start - offset : offset - (*best + line_start)) : 0;
    if (!best || distance < best_distance) {
      best = i;
    }
  }
  if (!best) {
    return lines.CharacterRange(offset);
  }
  return {lines.PositionAt(line_start + *best), lines.PositionAt(line_start + *best + name.size())};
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

int Depth(const std::vector<OwnName>& names, size_t index) {
  int depth = 0;
  for (int parent = names[index].parent; parent >= 0 && depth <= static_cast<int>(names.size());
       parent = names[static_cast<size_t>(parent)].parent) {
    ++depth;
  }
  return depth;
}

// Whether a name declared inside routines is visible at `offset` of the
// document: the offset lies within each enclosing routine, as far as the
// routines' extents in this document are known.
bool VisibleAt(const Document& document, size_t index, size_t offset) {
  const std::vector<OwnName>& names = document.check.names;
  int steps = 0;
  for (int parent = names[index].parent; parent >= 0 && steps <= static_cast<int>(names.size());
       parent = names[static_cast<size_t>(parent)].parent, ++steps) {
    const OwnName& routine = names[static_cast<size_t>(parent)];
    if (!routine.body_end || NormalPath(routine.declared.file) != document.path ||
        NormalPath(routine.body_end->file) != document.path) {
      continue;
    }
    const size_t begin = SpotOffset(document.text, routine.declared);
    const size_t end = SpotOffset(document.text, *routine.body_end);
    if (offset < begin || offset > end) {
      return false;
    }
  }
  return true;
}

// The declaration a name at `offset` refers to: of those visible there, the
// one inside the most routines; the first declared among equals.
const OwnName* FindOwnName(const Document& document, std::string_view name, size_t offset) {
  const std::vector<OwnName>& names = document.check.names;
  const OwnName* best = nullptr;
  int best_depth = -1;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!SameName(names[i].name, name) || !VisibleAt(document, i, offset)) {
      continue;
    }
    const int depth = Depth(names, i);
    if (depth > best_depth) {
      best = &names[i];
      best_depth = depth;
    }
  }
  return best;
}

SymbolKind SymbolKindOf(NameKind kind) {
  switch (kind) {
    case NameKind::kProcedure:
    case NameKind::kFunction:
    case NameKind::kBuiltinRoutine:
      return SymbolKind::kFunction;
    case NameKind::kConstant:
      return SymbolKind::kConstant;
    case NameKind::kRecordType:
      return SymbolKind::kStruct;
    default:
      return SymbolKind::kVariable;
  }
}

CompletionKind CompletionKindOf(NameKind kind) {
  switch (kind) {
    case NameKind::kProcedure:
    case NameKind::kFunction:
    case NameKind::kBuiltinRoutine:
      return CompletionKind::kFunction;
    case NameKind::kConstant:
      return CompletionKind::kConstant;
    case NameKind::kRecordType:
      return CompletionKind::kStruct;
    case NameKind::kKeyword:
      return CompletionKind::kKeyword;
    default:
      return CompletionKind::kVariable;
  }
}

Json CompletionItem(std::string_view label, NameKind kind, std::string_view detail) {
  return Json{{"label", std::string(label)},
              {"kind", static_cast<int>(CompletionKindOf(kind))},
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
  if (begin == text.size() || !IsNameChar(text[begin])) {
    if (begin == 0 || !IsNameChar(text[begin - 1])) {
      return std::nullopt;
    }
  }
  while (begin > 0 && IsNameChar(text[begin - 1])) {
    --begin;
  }
  size_t end = offset;
  while (end < text.size() && IsNameChar(text[end])) {
    ++end;
  }
  // A number is no name.
  if (text[begin] >= '0' && text[begin] <= '9') {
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
  if (NormalPath(error.at.file) == document.path) {
    const Range range = document.text.CharacterRange(SpotOffset(document.text, error.at));
    lists[document.uri].push_back(MakeDiagnostic(range, error.code, error.message, Json::array()));
    return lists;
  }

  // An error in an include file: on the directive in this document that led
  // to it, and in the file itself when there is one to show.
  Range directive{};
  if (!error.included_from.empty() && NormalPath(error.included_from.front().file) == document.path) {
    directive = LineRange(document.text, SpotOffset(document.text, error.included_from.front()));
  }
  if (!FileExists(error.at.file)) {
    lists[document.uri].push_back(MakeDiagnostic(directive, error.code, error.message, Json::array()));
    return lists;
  }
  const TextLines lines = LinesOfFile(document, error.at.file);
  const std::string uri = store.UriOfFile(document, error.at.file);
  const Range range = lines.CharacterRange(SpotOffset(lines, error.at));
  const std::string where = FileLabel(error.at.file) + ":" + std::to_string(range.start.line + 1) + ":" +
                            std::to_string(range.start.character + 1);
  lists[document.uri].push_back(MakeDiagnostic(directive, error.code, error.message + " (in " + where + ")",
                                               Json::array({Related(uri, range, error.message)})));
  Json chain = Json::array();
  for (auto spot = error.included_from.rbegin(); spot != error.included_from.rend(); ++spot) {
    const TextLines includer = LinesOfFile(document, spot->file);
    chain.push_back(Related(store.UriOfFile(document, spot->file), LineRange(includer, SpotOffset(includer, *spot)),
                            "included here"));
  }
  Json& list = lists[uri];
  if (list.is_null()) {
    list = Json::array();
  }
  list.push_back(MakeDiagnostic(range, error.code, error.message, std::move(chain)));
  return lists;
}

Json Hover(const Catalog& catalog, const Document& document, Position position) {
  const std::string& text = document.text.Text();
  const size_t offset = document.text.OffsetAt(position);
  const std::optional<Word> word = WordAt(text, offset);
  if (!word) {
    return nullptr;
  }
  std::string markdown;
  if (const OwnName* own = FindOwnName(document, word->text, offset)) {
    markdown = HoverMarkdown(own->signature, own->description);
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
  while (begin > 0 && IsNameChar(text[begin - 1])) {
    --begin;
  }
  const std::string_view prefix = std::string_view(text).substr(begin, offset - begin);
  Json items = Json::array();
  std::set<std::string> offered;
  const std::vector<OwnName>& names = document.check.names;
  for (size_t i = 0; i < names.size(); ++i) {
    const OwnName& own = names[i];
    if (StartsWithName(own.name, prefix) && VisibleAt(document, i, offset) &&
        offered.insert(Lower(own.name)).second) {
      items.push_back(CompletionItem(own.name, own.kind, own.signature));
    }
  }
  for (const KnownName& known : catalog.Names()) {
    if (StartsWithName(known.name, prefix) && offered.insert(Lower(known.name)).second) {
      items.push_back(CompletionItem(known.name, known.kind, known.signature));
    }
  }
  return Json{{"isIncomplete", false}, {"items", std::move(items)}};
}

Json Definition(const DocumentStore& store, const Document& document, Position position) {
  const size_t offset = document.text.OffsetAt(position);
  const std::optional<Word> word = WordAt(document.text.Text(), offset);
  if (!word) {
    return nullptr;
  }
  const OwnName* own = FindOwnName(document, word->text, offset);
  if (own == nullptr) {
    return nullptr;
  }
  const TextLines lines = LinesOfFile(document, own->declared.file);
  return Location(store.UriOfFile(document, own->declared.file),
                  NameRange(lines, SpotOffset(lines, own->declared), own->name));
}

Json DocumentSymbols(const Document& document) {
  const std::vector<OwnName>& names = document.check.names;
  std::vector<Json> symbols(names.size());
  std::vector<bool> here(names.size(), false);
  for (size_t i = 0; i < names.size(); ++i) {
    const OwnName& own = names[i];
    if (NormalPath(own.declared.file) != document.path) {
      continue;
    }
    here[i] = true;
    const size_t offset = SpotOffset(document.text, own.declared);
    const Range name = NameRange(document.text, offset, own.name);
    Range whole = name;
    if (own.body_end && NormalPath(own.body_end->file) == document.path) {
      const Position end = document.text.PositionAt(SpotOffset(document.text, *own.body_end));
      whole.start = std::min(whole.start, document.text.PositionAt(offset));
      whole.end = std::max(whole.end, end);
    }
    symbols[i] = Json{{"name", own.name},
                      {"detail", own.signature},
                      {"kind", static_cast<int>(SymbolKindOf(own.kind))},
                      {"range", ToJson(whole)},
                      {"selectionRange", ToJson(name)},
                      {"children", Json::array()}};
  }
  // Children are placed before their routines, which come earlier in the
  // list: walking backwards hands each symbol over complete.
  Json top = Json::array();
  std::vector<Json> placed;
  for (size_t n = names.size(); n-- > 0;) {
    if (!here[n]) {
      continue;
    }
    int parent = names[n].parent;
    while (parent >= 0 && !here[static_cast<size_t>(parent)]) {
      parent = names[static_cast<size_t>(parent)].parent;
    }
    if (parent >= 0 && static_cast<size_t>(parent) < n) {
      Json& children = symbols[static_cast<size_t>(parent)]["children"];
      children.insert(children.begin(), std::move(symbols[n]));
    } else {
      placed.push_back(std::move(symbols[n]));
    }
  }
  for (auto symbol = placed.rbegin(); symbol != placed.rend(); ++symbol) {
    top.push_back(std::move(*symbol));
  }
  return top;
}

}  // namespace qide::qpls
