/*
 * Turns a position in a document into one of the program's own names and finds the other words
 * that mean the same name. The position becomes a word, the resolver gives that word's index in
 * document.check.names, and the texts are tokenized afresh, keeping each word that resolves to the
 * same index. Those uses then become locations, highlights or the edits of a rename. Signature
 * help instead walks the tokens back to a call, and the workspace search goes through the name
 * tables directly. The code takes document.check as it stands, so names must be collected before a
 * call.
 */
#include "compiler/qpls/navigation.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "compiler/chars.h"
#include "compiler/qpls/names.h"
#include "compiler/qpls/tokens.h"
#include "compiler/symbols.h"

namespace qide::qpls {

namespace {

// The longest name the compiler takes.
constexpr size_t kMaxNameLength = 40;

// One of the texts a document's check read.
struct CheckedText {
  // `lines` owns nothing: the document and the deque handed to CheckedTexts have to outlive it.
  std::string uri;
  const TextLines* lines = nullptr;
  std::optional<uint32_t> file;  // its number in check.files
};

// The document's text first, then each include its check read (and, for a
// library, the program it is checked in), each once.
std::vector<CheckedText> CheckedTexts(const DocumentStore* store, const Document& document,
                                      const NameResolver& resolver, std::deque<TextLines>& storage) {
  std::vector<CheckedText> texts{{document.uri, &document.text, resolver.FileOf(document.path)}};
  if (store == nullptr) {
    return texts;
  }
  // The document's own path is entered first, so an include leading back to it is not searched
  // twice, which would give a rename two edits of one place. Paths are compared as NormalPath
  // writes them, so document.path must have that form too.
  std::set<std::string> seen{document.path};
  std::vector<std::string> files = document.check.included;
  if (document.library && !document.context.empty()) {
    files.push_back(document.context);
  }
  for (const std::string& file : files) {
    const std::string path = NormalPath(file);
    if (!seen.insert(path).second) {
      continue;
    }
    // A deque keeps its elements in place as it grows, so the pointers already taken into it stay
    // good; a vector would move them.
    TextLines& kept = storage.emplace_back();
    const TextLines& lines = LinesOfFile(*store, document, path, kept);
    texts.push_back({store->UriOfFile(document, path), &lines, resolver.FileOf(path)});
  }
  return texts;
}

// Offsets are bytes of texts[text], with `end` one past the last byte, so they mean nothing
// without that text's own lines.
struct Use {
  size_t text = 0;  // in the CheckedTexts
  size_t begin = 0;
  size_t end = 0;
  bool declaration = false;
};

// Every word that names declaration `index`.
std::vector<Use> UsesOf(const Document& document, const NameResolver& resolver,
                        const std::vector<CheckedText>& texts, size_t index) {
  const OwnName& own = document.check.names[index];
  std::vector<Use> uses;
  for (size_t t = 0; t < texts.size(); ++t) {
    const std::string_view text = texts[t].lines->Text();
    for (const Token& token : Tokenize(text)) {
      // Comparing lengths first spares most tokens the spelling test and the far dearer resolving.
      if (token.kind != TokenKind::kName || token.end - token.begin != own.name.size()) {
        continue;
      }
      const Word word{token.begin, token.end, text.substr(token.begin, token.end - token.begin)};
      // Resolve gives none for a word it cannot place, and none is unequal to any index, so such a
      // word is dropped.
      if (!SameName(word.text, own.name) || resolver.Resolve(text, texts[t].file, word) != index) {
        continue;
      }
      // A text without a file number never equals the declared file, so no word in it counts as
      // the declaration.
      const bool declaration = texts[t].file == own.declared.file && token.begin == own.declared.offset;
      uses.push_back({t, token.begin, token.end, declaration});
    }
  }
  return uses;
}

// The own name at a position of the document.
std::optional<size_t> NameAt(const Document& document, const NameResolver& resolver, Position position,
                             std::optional<Word>& word) {
  // `word` is set even when the resolver then finds nothing, which lets a refused rename quote
  // what stands there.
  word = WordAt(document.text.Text(), document.text.OffsetAt(position));
  if (!word) {
    return std::nullopt;
  }
  return resolver.Resolve(document.text.Text(), resolver.FileOf(document.path), *word);
}

// `lines` must be the text the two offsets were measured in.
Range RangeOf(const TextLines& lines, size_t begin, size_t end) {
  return {lines.PositionAt(begin), lines.PositionAt(end)};
}

// A name of 40 characters passes and one of 41 does not; "x1" passes, "1x" does not. The empty
// test comes first because text[0] is read after it.
bool IsName(std::string_view text) {
  if (text.empty() || text.size() > kMaxNameLength || IsDigit(text[0])) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), IsIdentChar);
}

// Why the word cannot be renamed, empty when it can.
std::string RefusalFor(const Catalog& catalog, std::string_view word, bool own) {
  // An own name wins over the catalog: a word that resolves to a declaration of the program can be
  // renamed even if the catalog has the same spelling.
  if (own) {
    return {};
  }
  const KnownName* known = catalog.Find(word);
  if (known == nullptr) {
    return "there is no name of the program here";
  }
  if (known->kind == NameKind::kKeyword) {
    return "'" + std::string(word) + "' is a keyword of the language and cannot be renamed";
  }
  return "'" + known->name + "' is built into the language (" + known->signature + ") and cannot be renamed";
}

// The parameters of a readable signature ("copy(string, longint): string"):
// each one's first and last byte, counted from the signature's start.
std::vector<std::pair<size_t, size_t>> ParameterSpans(std::string_view signature) {
  // For "copy(string, longint): string" the parentheses are at 4 and 20, so the spans are (5, 11)
  // and (13, 20), each end one past the parameter. With "()" the loop does not run and the list is
  // empty.
  std::vector<std::pair<size_t, size_t>> spans;
  const size_t open = signature.find('(');
  const size_t close = signature.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return spans;
  }
  size_t at = open + 1;
  while (at < close) {
    size_t end = signature.find(", ", at);
    // A separator found beyond the closing parenthesis belongs to no parameter, so the last span
    // is cut off at the parenthesis.
    end = end == std::string_view::npos || end > close ? close : end;
    spans.emplace_back(at, end);
    at = end + 2;
  }
  return spans;
}

}  // namespace

Json References(const DocumentStore& store, const Document& document, Position position,
                bool with_declaration) {
  const NameResolver resolver(document);
  std::optional<Word> word;
  const std::optional<size_t> own = NameAt(document, resolver, position, word);
  // A built-in, a keyword or an empty place gives an empty list, not an error.
  if (!own) {
    return Json::array();
  }
  // Declared before `texts` and kept to the end of the request, since `texts` may point into it.
  std::deque<TextLines> storage;
  const std::vector<CheckedText> texts = CheckedTexts(&store, document, resolver, storage);
  Json locations = Json::array();
  for (const Use& use : UsesOf(document, resolver, texts, *own)) {
    if (with_declaration || !use.declaration) {
      locations.push_back(Location(texts[use.text].uri, RangeOf(*texts[use.text].lines, use.begin, use.end)));
    }
  }
  return locations;
}

Json Highlights(const Document& document, Position position) {
  constexpr int kText = 1;
  const NameResolver resolver(document);
  std::optional<Word> word;
  const std::optional<size_t> own = NameAt(document, resolver, position, word);
  if (!own) {
    return Json::array();
  }
  std::deque<TextLines> storage;
  // Without a store the list holds just the document's text, so each use has text 0 and its range
  // can be taken from document.text.
  const std::vector<CheckedText> texts = CheckedTexts(nullptr, document, resolver, storage);
  Json highlights = Json::array();
  for (const Use& use : UsesOf(document, resolver, texts, *own)) {
    highlights.push_back({{"range", ToJson(RangeOf(document.text, use.begin, use.end))}, {"kind", kText}});
  }
  return highlights;
}

namespace {

// The own name a rename at `position` is of, with its word; none with the
// refusal said.
std::optional<size_t> RenamedName(const Catalog& catalog, const Document& document,
                                  const NameResolver& resolver, Position position, std::optional<Word>& word,
                                  std::string& refusal) {
  const std::optional<size_t> own = NameAt(document, resolver, position, word);
  // RefusalFor returns an empty string exactly when there is an own name, so a caller that gets
  // none also has a reason to show.
  refusal = RefusalFor(catalog, word ? word->text : std::string_view(), own.has_value());
  return refusal.empty() ? own : std::nullopt;
}

}  // namespace

Json PrepareRename(const Catalog& catalog, const Document& document, Position position,
                   std::string& refusal) {
  const NameResolver resolver(document);
  std::optional<Word> word;
  const std::optional<size_t> own = RenamedName(catalog, document, resolver, position, word, refusal);
  if (!own) {
    return nullptr;
  }
  // The placeholder is the word as spelled at the position, which may differ in letter case from
  // the declaration.
  return Json{{"range", ToJson(RangeOf(document.text, word->begin, word->end))},
              {"placeholder", std::string(word->text)}};
}

Json Rename(const Catalog& catalog, const DocumentStore& store, const Document& document, Position position,
            std::string_view new_name, std::string& refusal) {
  const NameResolver resolver(document);
  std::optional<Word> word;
  const std::optional<size_t> own = RenamedName(catalog, document, resolver, position, word, refusal);
  if (!own) {
    return nullptr;
  }
  // The new name is checked before any text is searched, so a refused rename builds no edits.
  if (!IsName(new_name)) {
    refusal = "'" + std::string(new_name) +
              "' is no name: letters, digits and _, not starting with a digit, at most " +
              std::to_string(kMaxNameLength) + " characters";
    return nullptr;
  }
  if (const KnownName* known = catalog.Find(new_name)) {
    refusal = "'" + std::string(new_name) + "' is " +
              (known->kind == NameKind::kKeyword ? "a keyword" : "a built-in name") + " of the language";
    return nullptr;
  }
  std::deque<TextLines> storage;
  const std::vector<CheckedText> texts = CheckedTexts(&store, document, resolver, storage);
  Json changes = Json::object();
  for (const Use& use : UsesOf(document, resolver, texts, *own)) {
    // Indexing a new key yields a null value, so the first use in a text starts its list of edits.
    // Each range is measured in the text before the rename; earlier edits do not shift later ones.
    Json& edits = changes[texts[use.text].uri];
    if (edits.is_null()) {
      edits = Json::array();
    }
    edits.push_back({{"range", ToJson(RangeOf(*texts[use.text].lines, use.begin, use.end))},
                     {"newText", std::string(new_name)}});
  }
  return Json{{"changes", std::move(changes)}};
}

// Finds the innermost call still open at the position. In "copy(a," with the position at 7, the
// walk back meets the comma (active 1), skips the name and stops at the parenthesis at 4, so the
// second parameter is active. At 6 the comma is not yet passed and the first one is.
Json SignatureHelp(const Catalog& catalog, const Document& document, Position position) {
  const std::string_view text = document.text.Text();
  const size_t offset = document.text.OffsetAt(position);
  const std::vector<Token> tokens = Tokenize(text);
  // Back from the position to the parenthesis of the call it is in,
  // counting the commas between.
  size_t depth = 0;
  uint32_t active = 0;
  std::optional<size_t> open;
  // Finds the first token ending after the position. The loop steps back before it looks, so it
  // starts with the last token that ends at or before the position.
  auto token = std::lower_bound(tokens.begin(), tokens.end(), offset,
                                [](const Token& t, size_t at) { return t.end <= at; });
  while (token != tokens.begin() && !open) {
    --token;
    // Tokens of other kinds are stepped over whole, so a comma or parenthesis inside one does not
    // count.
    if (token->kind != TokenKind::kSymbol) {
      continue;
    }
    const char c = text[token->begin];
    // Going backwards, a closing parenthesis opens a nested group, whose commas must not count: in
    // "f(g(a, b), " only the comma after g's call raises `active`.
    if (c == ')') {
      ++depth;
    } else if (c == '(' && depth > 0) {
      --depth;
    } else if (c == '(') {
      open = token->begin;
    } else if (c == ',' && depth == 0) {
      ++active;
    } else if (c == ';' && depth == 0) {
      return nullptr;  // a statement's end comes first: no call
    }
  }
  if (!open) {
    return nullptr;
  }
  const std::optional<Word> callee = WordAt(text, *open);
  // The name has to touch the parenthesis; one that merely groups an expression has no callee, and
  // no help is given.
  if (!callee || callee->end != *open) {
    return nullptr;
  }
  std::string signature;
  // The program's own routine is preferred to a built-in one. An own name that is no routine falls
  // through to the catalog.
  if (const std::optional<size_t> own = FindOwnName(document, *callee);
      own && IsRoutine(document.check.names[*own].kind)) {
    signature = document.check.names[*own].signature;
  } else if (const KnownName* known = catalog.Find(callee->text);
             known != nullptr && known->kind == NameKind::kBuiltinRoutine) {
    signature = known->signature;
  } else {
    return nullptr;
  }
  Json parameters = Json::array();
  for (const auto& [begin, end] : ParameterSpans(signature)) {
    // The label is a pair of offsets into the signature, such as 5 and 11 for the first parameter
    // of copy, so that the client can mark that part.
    parameters.push_back({{"label", {begin, end}}});
  }
  return Json{{"signatures", Json::array({{{"label", signature}, {"parameters", std::move(parameters)}}})},
              {"activeSignature", 0},
              {"activeParameter", active}};
}

Json WorkspaceSymbols(const DocumentStore& store, std::string_view query) {
  constexpr int kFunction = 12;
  constexpr int kVariable = 13;
  constexpr int kConstant = 14;
  constexpr int kStruct = 23;
  // Both sides are lowered, so letter case does not matter. An empty query is found at the start
  // of any name and so filters nothing out.
  const std::string wanted = Lower(query);
  Json symbols = Json::array();
  // Shared by all documents: when two open programs include one file, its names are listed once.
  std::set<std::pair<std::string, uint32_t>> listed;  // (file, offset) of each name listed
  for (const Document* document : store.All()) {
    const CheckResult& check = document->check;
    std::deque<TextLines> storage;
    std::map<std::string, const TextLines*> read;  // each file read once
    for (size_t i = 0; i < check.names.size(); ++i) {
      const OwnName& own = check.names[i];
      // Routines, types and what is declared at the program's level.
      const bool wanted_kind = IsRoutine(own.kind) || own.kind == NameKind::kRecordType || own.parent < 0;
      // Locals and parameters drop out through their parent, and fields by kind. The file number
      // is tested here because it indexes check.files right after.
      if (!wanted_kind || own.kind == NameKind::kField || Lower(own.name).find(wanted) == std::string::npos ||
          own.declared.file >= check.files.size()) {
        continue;
      }
      const std::string path = NormalPath(check.files[own.declared.file]);
      if (!listed.emplace(path, own.declared.offset).second) {
        continue;
      }
      // A reference to the map's slot: null at the first name of a file, then filled, so later
      // names of that file reuse the lines.
      const TextLines*& known = read[path];
      if (known == nullptr) {
        known = &LinesOfFile(store, *document, path, storage.emplace_back());
      }
      const TextLines& lines = *known;
      const int kind = IsRoutine(own.kind)                 ? kFunction
                       : own.kind == NameKind::kRecordType ? kStruct
                       : own.kind == NameKind::kConstant   ? kConstant
                                                           : kVariable;
      Json symbol{
          {"name", own.name},
          {"kind", kind},
          {"location", Location(store.UriOfFile(*document, path),
                                RangeOf(lines, own.declared.offset, own.declared.offset + own.length))}};
      // A negative parent means the program's level, which has no container to name.
      if (own.parent >= 0 && static_cast<size_t>(own.parent) < check.names.size()) {
        symbol["containerName"] = check.names[static_cast<size_t>(own.parent)].name;
      }
      symbols.push_back(std::move(symbol));
    }
  }
  return symbols;
}

}  // namespace qide::qpls
