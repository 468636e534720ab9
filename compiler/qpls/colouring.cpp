/*
 * Turns a document's text into two JSON answers for an editor: coloured tokens and foldable line
 * ranges. Both tokenize the text anew on each call and take the program's own names from the
 * document's last check, which must already hold them, since the document is const here. A colour
 * is chosen token by token, then TokenWriter packs it as numbers relative to the token before.
 * Those numbers point into the tables that SemanticTokensLegend sends, so enum and tables have to
 * change together.
 */
#include "compiler/qpls/colouring.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "compiler/qpls/names.h"
#include "compiler/qpls/tokens.h"
#include "compiler/symbols.h"

namespace qide::qpls {

namespace {

// The legend's token types, by their index.
enum class Colour : uint32_t {
  kKeyword,
  kNumber,
  kString,
  kComment,
  kFunction,
  kVariable,
  kParameter,
  kType,
  kProperty,
};
// Entry i names the Colour of value i, so a new colour goes into both at the same place: kString
// is 2 and "string" is entry 2.
constexpr std::string_view kColourNames[] = {"keyword",  "number",    "string", "comment", "function",
                                             "variable", "parameter", "type",   "property"};
// Modifier bits.
constexpr uint32_t kDefaultLibrary = 1;  // built into the language
constexpr uint32_t kReadonly = 2;        // a constant
// Entry i names bit 1 << i: kReadonly is 2, which is bit 1 and so "readonly".
constexpr std::string_view kModifierNames[] = {"defaultLibrary", "readonly"};

struct Painted {
  Colour colour;
  uint32_t modifiers = 0;
};

// A constant has no token type of its own and is told from a variable by the readonly bit. Kinds
// not listed give nullopt, and the word then gets no token at all.
std::optional<Painted> ColourOfOwn(NameKind kind) {
  switch (kind) {
    case NameKind::kProcedure:
    case NameKind::kFunction:
      return Painted{Colour::kFunction};
    case NameKind::kVariable:
      return Painted{Colour::kVariable};
    case NameKind::kConstant:
      return Painted{Colour::kVariable, kReadonly};
    case NameKind::kParameter:
      return Painted{Colour::kParameter};
    case NameKind::kRecordType:
      return Painted{Colour::kType};
    case NameKind::kField:
      return Painted{Colour::kProperty};
    default:
      return std::nullopt;
  }
}

std::optional<Painted> ColourOfKnown(const KnownName& known) {
  const bool type_name = known.type_name;
  switch (known.kind) {
    case NameKind::kBuiltinRoutine:
      return Painted{Colour::kFunction, kDefaultLibrary};
    case NameKind::kPredefinedVariable:
      return Painted{Colour::kVariable, kDefaultLibrary};
    case NameKind::kKeyword:
      return Painted{type_name ? Colour::kType : Colour::kKeyword, type_name ? kDefaultLibrary : 0};
    default:
      return std::nullopt;
  }
}

// Appends the protocol's five numbers for the bytes [begin, end) of one
// line, relative to the token before.
class TokenWriter {
 public:
  explicit TokenWriter(const TextLines& lines) : lines_(lines) {}
  void Add(size_t begin, size_t end, Painted painted) {
    // A token is one line's: a comment over several lines is several.
    while (begin < end) {
      const Position start = lines_.PositionAt(begin);
      const size_t line_end = lines_.OffsetAt({start.line, UINT32_MAX});
      const size_t stop = std::min(end, line_end);
      // An empty piece, such as a blank line inside a comment, yields nothing and leaves line_
      // alone, so the next piece counts its lines from the last one written.
      if (stop > begin) {
        const uint32_t length = lines_.PositionAt(stop).character - start.character;
        data_.push_back(start.line - line_);
        data_.push_back(start.line == line_ ? start.character - character_ : start.character);
        data_.push_back(length);
        data_.push_back(static_cast<uint32_t>(painted.colour));
        data_.push_back(painted.modifiers);
        line_ = start.line;
        character_ = start.character;
      }
      const size_t next = lines_.OffsetAt({start.line + 1, 0});
      // There is no further line to step to; without this stop the loop would not end.
      if (next <= begin) {
        break;
      }
      begin = next;
    }
  }
  std::vector<uint32_t>& Data() { return data_; }

 private:
  const TextLines& lines_;
  std::vector<uint32_t> data_;
  uint32_t line_ = 0;
  uint32_t character_ = 0;
};

}  // namespace

Json SemanticTokensLegend() {
  Json types = Json::array();
  for (const std::string_view name : kColourNames) {
    types.push_back(std::string(name));
  }
  Json modifiers = Json::array();
  for (const std::string_view name : kModifierNames) {
    modifiers.push_back(std::string(name));
  }
  return Json{{"tokenTypes", std::move(types)}, {"tokenModifiers", std::move(modifiers)}};
}

Json SemanticTokens(const Catalog& catalog, const Document& document) {
  const std::string_view text = document.text.Text();
  const NameResolver resolver(document);
  const std::optional<uint32_t> file = resolver.FileOf(document.path);
  TokenWriter writer(document.text);
  for (const Token& token : Tokenize(text)) {
    std::optional<Painted> painted;
    switch (token.kind) {
      case TokenKind::kComment:
        painted = Painted{Colour::kComment};
        break;
      case TokenKind::kString:
        painted = Painted{Colour::kString};
        break;
      case TokenKind::kNumber:
        painted = Painted{Colour::kNumber};
        break;
      case TokenKind::kName: {
        const Word word{token.begin, token.end, text.substr(token.begin, token.end - token.begin)};
        // The program's own names come first, so one that equals a built-in word is coloured as
        // the program's.
        if (const std::optional<size_t> own = resolver.Resolve(text, file, word)) {
          painted = ColourOfOwn(document.check.names[*own].kind);
        } else if (const KnownName* known = catalog.Find(word.text)) {
          painted = ColourOfKnown(*known);
        }
        break;
      }
      case TokenKind::kSymbol:
        break;
    }
    if (painted) {
      writer.Add(token.begin, token.end, *painted);
    }
  }
  return Json{{"data", std::move(writer.Data())}};
}

Json FoldingRanges(const Document& document) {
  const TextLines& lines = document.text;
  const std::string_view text = lines.Text();
  Json ranges = Json::array();
  // A range needs at least two lines: 3 to 7 is kept, 5 to 5 is dropped. A null kind leaves the
  // field out, as for routines and code blocks.
  const auto add = [&](size_t begin, size_t end, const char* kind) {
    const uint32_t first = lines.PositionAt(begin).line;
    const uint32_t last = lines.PositionAt(end).line;
    if (last > first) {
      Json range{{"startLine", first}, {"endLine", last}};
      if (kind != nullptr) {
        range["kind"] = kind;
      }
      ranges.push_back(std::move(range));
    }
  };
  // Routines, from their names to the end of their bodies.
  for (size_t i = 0; i < document.check.names.size(); ++i) {
    // SetCheck makes places as long as check.names, which is what lets one index serve both.
    const NamePlace& place = document.places[i];
    if (place.routine) {
      add(place.begin, place.end, nullptr);
    }
  }
  // Blocks: begin/case/record/repeat to their end or until, { to }; and
  // comments, a block comment over lines or a run of line comments.
  const std::vector<Token> tokens = Tokenize(text);
  // Start offsets of the blocks still open, innermost last. A closing word or brace takes the last
  // one; with none open it is ignored, and a block never closed gives no range.
  std::vector<size_t> open;
  std::optional<size_t> run_begin;
  size_t run_end = 0;
  uint32_t run_line = 0;
  for (const Token& token : tokens) {
    const std::string_view word = text.substr(token.begin, token.end - token.begin);
    if (token.kind == TokenKind::kComment) {
      const uint32_t line = lines.PositionAt(token.begin).line;
      if (word.starts_with("//") && run_begin && line == run_line + 1) {
        run_end = token.end;
        run_line = line;
        continue;
      }
      if (run_begin) {
        add(*run_begin, run_end, "comment");
      }
      run_begin.reset();
      if (word.starts_with("//")) {
        run_begin = token.begin;
        run_end = token.end;
        run_line = line;
      } else {
        add(token.begin, token.end, "comment");
      }
      continue;
    }
    if (token.kind == TokenKind::kName) {
      if (SameName(word, "begin") || SameName(word, "case") || SameName(word, "record") ||
          SameName(word, "repeat")) {
        open.push_back(token.begin);
      } else if ((SameName(word, "end") || SameName(word, "until")) && !open.empty()) {
        add(open.back(), token.begin, nullptr);
        open.pop_back();
      }
    } else if (token.kind == TokenKind::kSymbol && word == "{") {
      open.push_back(token.begin);
    } else if (token.kind == TokenKind::kSymbol && word == "}" && !open.empty()) {
      add(open.back(), token.begin, nullptr);
      open.pop_back();
    }
  }
  // A run is written only when a later comment breaks it, so the last one is still pending here.
  if (run_begin) {
    add(*run_begin, run_end, "comment");
  }
  return ranges;
}

}  // namespace qide::qpls
