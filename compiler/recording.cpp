// The program's own names as the declarations enter them. Names are
// recorded only when the caller asks; each step below returns at once
// otherwise, so a plain compile pays one test per declaration.

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/engine.h"
#include "compiler/symbol_log.h"

namespace qide {

namespace {

// A constant's value as the declaration could have written it: numbers and
// booleans as they are, a short printable text in the quotes of the syntax.
std::string ShownValue(const ConstEntry& Constant, char Quote) {
  // A text of exactly 40 characters is still shown. The limit counts the value before quotes are
  // doubled, so 40 quote characters come out as 82 characters with the outer pair.
  constexpr size_t kLongestShownText = 40;
  if (Constant.TypeCode == kTypeBoolean) {
    return Constant.Value == "1" ? "true" : "false";
  }
  if (Constant.TypeCode != kTypeString) {
    return Constant.Value;
  }
  // The empty result tells NoteConstant to leave the value out. An empty string constant is not
  // mistaken for it, since it comes back as two quotes.
  if (Constant.Value.size() > kLongestShownText) {
    return {};
  }
  std::string text(1, Quote);
  for (const char c : Constant.Value) {
    // Bytes above 127 are refused whether char is signed or not: they compare either below the
    // blank or above the tilde.
    if (c < ' ' || c > '~') {
      return {};
    }
    text += c;
    if (c == Quote) {
      text += c;  // doubled, as in the source
    }
  }
  return text + Quote;
}

// Offsets at which the lines begin, ascending and starting with 0, so even an empty text has one
// line. "ab\ncd" gives 0 and 3.
std::vector<int32_t> LineStarts(std::string_view Text) {
  std::vector<int32_t> starts{0};
  for (size_t at = Text.find('\n'); at != std::string_view::npos; at = Text.find('\n', at + 1)) {
    starts.push_back(static_cast<int32_t>(at + 1));
  }
  return starts;
}

SourcePosition PlaceWithLines(std::string_view Text, const std::vector<int32_t>& Starts, int32_t Offset) {
  SourcePosition at;
  // The clamp keeps the column loop inside the text. It also makes the offset at least 0, so
  // upper_bound passes the first start and stepping back one is valid.
  at.Offset = std::clamp<int32_t>(Offset, 0, static_cast<int32_t>(Text.size()));
  const auto line = std::upper_bound(Starts.begin(), Starts.end(), at.Offset) - 1;
  at.Line = static_cast<int32_t>(line - Starts.begin()) + 1;
  at.Column = 1;
  for (int32_t i = *line; i < at.Offset; ++i) {
    const char c = Text[static_cast<size_t>(i)];
    // Tabs and carriage returns take up no column: after one leading tab the column is still 1.
    // Other bytes count one each.
    at.Column += c != '\t' && c != '\r' ? 1 : 0;
  }
  return at;
}

}  // namespace

// Works on DeclaredIn and EndsIn by the same index as Symbols, so the three lists must stay
// equally long. Line starts are found once per text, when the first position in it is placed.
void SymbolLog::PlacePositions(const SourceTexts& Sources) {
  std::vector<std::vector<int32_t>> starts(Sources.Texts.size());
  const auto place = [&](SourcePosition& at, uint16_t file) {
    if (file >= Sources.Texts.size()) {
      return;
    }
    // Empty means not computed yet, as LineStarts returns at least one entry.
    if (starts[file].empty()) {
      starts[file] = LineStarts(Sources.Texts[file]);
    }
    const int32_t offset = at.Offset;
    at = PlaceWithLines(Sources.Texts[file], starts[file], offset);
    // Set after the assignment above, which replaces the whole position.
    at.File = Sources.FileNames[file];
  };
  for (size_t i = 0; i < Symbols.size(); ++i) {
    place(Symbols[i].Declared, DeclaredIn[i]);
    // A line other than 0 is the mark NoteBodyEnd leaves; without it there is no end to place.
    if (Symbols[i].BodyEnd.Line != 0) {
      place(Symbols[i].BodyEnd, EndsIn[i]);
    }
  }
}

// Positions are placed before the list is moved out, because the file indices they need stay
// behind in the log. Symbol indices handed out earlier no longer fit the log afterwards.
std::vector<Symbol> TParserEngine::TakeSymbols() {
  if (symbols_ == nullptr || Texts() == nullptr) {
    return {};
  }
  symbols_->PlacePositions(*Texts());
  return std::move(symbols_->Symbols);
}

// Returns the new symbol's index, or -1 when nothing was recorded. Callers keep the index, as a
// reference could dangle once the list grows.
int TParserEngine::NoteSymbol(SymbolKind Kind, std::string_view Name, int32_t Start) {
  if (symbols_ == nullptr || Depth == 0) {
    return -1;
  }
  Symbol& symbol = symbols_->Symbols.emplace_back();
  symbol.Kind = Kind;
  symbol.Name = std::string(Name);
  symbol.Declared.Offset = Start;
  symbol.Length = static_cast<int32_t>(Name.size());
  symbol.Parent = symbols_->Parent();
  // Both lists grow with each symbol to stay parallel to Symbols. The EndsIn entry only holds the
  // place until NoteBodyEnd overwrites it.
  symbols_->DeclaredIn.push_back(CurrentFileIndex());
  symbols_->EndsIn.push_back(CurrentFileIndex());
  return static_cast<int>(symbols_->Symbols.size()) - 1;
}

// A record goes by its declared name, or by the general record word if its index is not in the
// table. A code without a name gives an empty text, which NoteRoutineHeader takes as no result.
std::string TParserEngine::TypeText(uint8_t TypeCode, uint16_t RecordIndex) const {
  if (TypeCode == kTypeRecord) {
    const RecordType* record = RecordOf(RecordIndex);
    return record != nullptr ? record->Name : std::string(TypeNames[kTypeRecord]);
  }
  return std::string(TypeNameOf(TypeCode));
}

std::string TParserEngine::GroupTypeText(const DeclGroup& Group) const {
  // Only a length other than 255 is spelled out: 80 gives "string[80]", 255 the plain type name.
  if (Group.TypeCode == kTypeString && Group.MaxLen != 255) {
    return "string[" + std::to_string(Group.MaxLen) + "]";
  }
  return TypeText(Group.TypeCode, Group.RecordIndex);
}

// A variable, parameter or field: one name of a declaration.
void TParserEngine::NoteGroupName(const DeclGroup& Group, size_t Index, SymbolKind Kind, uint16_t Id,
                                  int Parent, bool ByReference) {
  if (symbols_ == nullptr) {
    return;
  }
  const int at = NoteSymbol(Kind, Group.Names[Index], Group.Names.Start(Index));
  if (at < 0) {
    return;
  }
  Symbol& symbol = symbols_->Symbols[static_cast<size_t>(at)];
  symbol.Id = Id;
  // Replaces the parent NoteSymbol filled in with the one the caller names.
  symbol.Parent = Parent;
  symbol.Type = GroupTypeText(Group);
  std::string bounds;
  // Two dimensions of 1 to 10 and 0 to 5 become "[1..10, 0..5]"; without dimensions the text stays
  // empty and no bracket is closed.
  for (int d = 0; d < Group.Dims; ++d) {
    bounds += (d == 0 ? "[" : ", ") + std::to_string(Group.Low[d]) + ".." + std::to_string(Group.High[d]);
  }
  if (!bounds.empty()) {
    bounds += "]";
  }
  symbol.Signature = (ByReference ? "var " : "") + symbol.Name + bounds + ": " + symbol.Type;
}

void TParserEngine::NoteConstant(const ConstEntry& Constant, int32_t Start) {
  const int at = NoteSymbol(SymbolKind::Constant, Constant.Name, Start);
  if (at < 0) {
    return;
  }
  Symbol& symbol = symbols_->Symbols[static_cast<size_t>(at)];
  symbol.Type = std::string(TypeNameOf(Constant.TypeCode));
  symbol.Signature = symbol.Name + ": " + symbol.Type;
  const std::string value = ShownValue(Constant, Kw(Tok::QuoteOpen)[0]);
  if (!value.empty()) {
    symbol.Signature += " = " + value;
  }
}

// The parameters and the result are known: the routine's kind, type and
// signature, from the parameters recorded after it.
void TParserEngine::NoteRoutineHeader(int Index, const IdentEntry& Routine) {
  if (symbols_ == nullptr || Index < 0) {
    return;
  }
  std::vector<Symbol>& all = symbols_->Symbols;
  Symbol& symbol = all[static_cast<size_t>(Index)];
  symbol.ParamLetters = Routine.ParamLetters;
  const std::string result = TypeText(Routine.TypeCode, Routine.RecordIndex);
  symbol.Kind = result.empty() ? SymbolKind::Procedure : SymbolKind::Function;
  symbol.Type = result;
  std::vector<SignatureParam> params;
  // Parameters stand after their routine in the list. The parent test passes over those of other
  // routines.
  for (size_t i = static_cast<size_t>(Index) + 1; i < all.size(); ++i) {
    if (all[i].Parent == Index && all[i].Kind == SymbolKind::Parameter) {
      const size_t n = params.size();
      // The n-th parameter found belongs to the n-th letter, and an upper-case letter means by
      // reference. A parameter beyond the letters is shown as passed by value.
      const bool by_reference = n < Routine.ParamLetters.size() && IsUpperLetter(Routine.ParamLetters[n]);
      params.push_back({all[i].Type, by_reference});
    }
  }
  symbol.Signature = RoutineSignature(symbol.Name, params, result);
  // The routine stays on this stack until NoteBodyEnd takes it off.
  symbols_->Routines.push_back(Index);
}

// The body has ended here: the routine's range closes, and names declared
// from now on belong to the routine around it.
void TParserEngine::NoteBodyEnd(int Index) {
  if (symbols_ == nullptr || Index < 0) {
    return;
  }
  // Taken off before the failure test below, so a failed compile does not leave the routine open.
  // An index that is not on top leaves the stack alone.
  if (!symbols_->Routines.empty() && symbols_->Routines.back() == Index) {
    symbols_->Routines.pop_back();
  }
  if (Failed() || Depth == 0) {
    return;
  }
  SourcePosition& end = symbols_->Symbols[static_cast<size_t>(Index)].BodyEnd;
  end.Offset = CurPosition() - 1;
  end.Line = 1;  // placed at the end
  // The body may end in another file than the one the routine was declared in, so the end keeps
  // its own index.
  symbols_->EndsIn[static_cast<size_t>(Index)] = CurrentFileIndex();
}

}  // namespace qide
