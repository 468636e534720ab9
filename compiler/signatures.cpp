// The built-in tables as help and completion read them, and the readable
// signatures and descriptions they show: one text for the IDE's help and
// the language server alike.

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/chars.h"
#include "compiler/compile.h"
#include "compiler/keywords.h"
#include "compiler/symbols.h"
#include "support/files.h"

namespace qide {

namespace {

// A word the parsers match: letters only ("begin"), not a symbol (":=").
bool IsWord(std::string_view text) {
  // The test for empty is needed because all_of holds for an empty range, which would let blank
  // table entries through as words.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsLetter(c); });
}

// The entries a syntax's parsers never consult: entries 14, 15 and 45 in
// both, and the words the iplc rules leave out.
bool Consulted(Tok t, Syntax mode) {
  if (t == Tok::Unused14 || t == Tok::Unused15 || t == Tok::Unused45) {
    return false;
  }
  const SyntaxRules& rules = RulesOf(mode);
  switch (t) {
    case Tok::Do:
      return rules.DoRequired;
    case Tok::Then:
      return rules.ThenRequired;
    case Tok::Of:
      // This word has two uses, and either one is enough to keep it in the list.
      return rules.CaseOpener == Tok::Of || rules.NamesBeforeType;
    case Tok::Array:
      return rules.NamesBeforeType;
    default:
      return true;
  }
}

// Keeps one entry per spelling, compared exactly. A word found in both syntaxes ends with both
// flags set, as the second call finds the entry the first one made.
void AddKeyword(std::vector<LanguageKeyword>& words, std::string_view text, Syntax mode, bool type_name) {
  auto found =
      std::find_if(words.begin(), words.end(), [text](const LanguageKeyword& k) { return k.Text == text; });
  if (found == words.end()) {
    words.push_back({text, false, false, type_name});
    // The search result is taken anew, since push_back may have moved the entries.
    found = words.end() - 1;
  }
  (mode == Syntax::Pascal ? found->Pascal : found->Iplc) = true;
  // Once set, the flag stays: a spelling that is both a keyword and a type name counts as a type
  // name, whichever came first.
  found->TypeName = found->TypeName || type_name;
}

}  // namespace

std::span<const BuiltinRoutine> BuiltinRoutines() {
  return kBuiltinRoutines;
}

// Lists the predefined variables first, with an empty module name, then those of each module under
// its name. VariableSignature reads the empty name as needing no uses note.
std::vector<BuiltinVariable> BuiltinVariables() {
  std::vector<BuiltinVariable> all;
  const auto add = [&all](std::span<const PredefinedVar> vars, std::string_view module) {
    for (const PredefinedVar& v : vars) {
      // The number of dimensions is reduced to whether there are any.
      all.push_back({v.Name, v.Type, v.Dims != 0, module, v.Number});
    }
  };
  add(kPredefinedVars, {});
  for (const UsesModule& m : kUsesModules) {
    add(m.Variables, m.Name);
  }
  return all;
}

// Collects the words of both syntaxes into one list, where AddKeyword merges equal spellings.
// Symbols such as ":=" and words the syntax does not consult are left out.
std::vector<LanguageKeyword> LanguageKeywords() {
  std::vector<LanguageKeyword> words;
  for (const Syntax mode : {Syntax::Pascal, Syntax::Iplc}) {
    const TokenTable& table = KeywordsOf(mode);
    for (int t = 0; t < kTokenCount; ++t) {
      if (IsWord(table[t]) && Consulted(static_cast<Tok>(t), mode)) {
        AddKeyword(words, table[t], mode, false);
      }
    }
    // Type names skip the tests above and are entered for both syntaxes.
    for (int t = kTypeString; t <= kTypeRecord; ++t) {
      AddKeyword(words, TypeNames[t], mode, true);
    }
  }
  // Sorted last, because entries are added in table order. Spellings are unique by now, so the
  // order is fully determined; it goes by character code, not by alphabet regardless of case.
  std::sort(words.begin(), words.end(),
            [](const LanguageKeyword& a, const LanguageKeyword& b) { return a.Text < b.Text; });
  return words;
}

// A code outside the named types gives an empty text instead of reading past the table.
// RoutineSignature relies on this to leave out the result.
std::string_view TypeNameOf(uint8_t T) {
  return T >= kTypeString && T <= kTypeRecord ? TypeNames[T] : std::string_view();
}

std::string_view SymbolKindName(SymbolKind Kind) {
  switch (Kind) {
    case SymbolKind::Procedure:
      return "procedure";
    case SymbolKind::Function:
      return "function";
    case SymbolKind::Variable:
      return "variable";
    case SymbolKind::Constant:
      return "constant";
    case SymbolKind::RecordType:
      return "record type";
    case SymbolKind::Parameter:
      return "parameter";
    case SymbolKind::Field:
      return "field";
  }
  // Reached only by a value that matches none of the cases.
  return {};
}

// Shows parameter types, not names: F with an integer by reference, a string and a boolean result
// reads "F(var integer, string): boolean". Without parameters there are no parentheses, and an
// empty result adds no colon.
std::string RoutineSignature(std::string_view Name, std::span<const SignatureParam> Params,
                             std::string_view Result) {
  std::string text(Name);
  for (size_t i = 0; i < Params.size(); ++i) {
    text += i == 0 ? "(" : ", ";
    if (Params[i].ByReference) {
      text += "var ";
    }
    text += Params[i].Type;
  }
  if (!Params.empty()) {
    text += ")";
  }
  if (!Result.empty()) {
    text += ": ";
    text += Result;
  }
  return text;
}

// Turns signature letters into the parameter list of the overload above: the letter gives the
// type, and upper case means by reference.
std::string RoutineSignature(std::string_view Name, std::string_view ParamLetters, uint8_t Result) {
  std::vector<SignatureParam> params;
  params.reserve(ParamLetters.size());
  for (const char letter : ParamLetters) {
    // Handled before the letter lookup, as it names no single type; ParseRefArg accepts a variable
    // of any type for it, hence by reference.
    if (letter == '*') {
      params.push_back({"any", true});
    } else {
      params.push_back({TypeNameOf(LetterType(letter)), IsUpperLetter(letter)});
    }
  }
  return RoutineSignature(Name, params, TypeNameOf(Result));
}

std::string RoutineSignature(const BuiltinRoutine& Routine) {
  return RoutineSignature(Routine.Name, Routine.Params, Routine.Result);
}

// An indexed variable v of module m reads "v[]: ", its type, then " (uses m)".
std::string VariableSignature(const BuiltinVariable& Variable) {
  std::string text(Variable.Name);
  if (Variable.Indexed) {
    text += "[]";
  }
  text += ": ";
  text += TypeNameOf(Variable.Type);
  if (!Variable.Module.empty()) {
    text += " (uses ";
    text += Variable.Module;
    text += ")";
  }
  return text;
}

// All must be the list the symbol came from, since its parent is an index into it. The place is
// only meaningful once PlacePositions has filled in file, line and column.
std::string SymbolDescription(const Symbol& Name, const std::vector<Symbol>& All) {
  std::string text(SymbolKindName(Name.Kind));
  text += " ";
  text += Name.Signature;
  const bool owned = Name.Kind == SymbolKind::Parameter || Name.Kind == SymbolKind::Field;
  // A parent of -1 means no owner, and the upper bound guards against an index that does not fit
  // the list given.
  if (owned && Name.Parent >= 0 && static_cast<size_t>(Name.Parent) < All.size()) {
    text += " of " + All[static_cast<size_t>(Name.Parent)].Name;
  }
  text += ", declared at " + NamePart(Name.Declared.File) + ":" + std::to_string(Name.Declared.Line) + ":" +
          std::to_string(Name.Declared.Column);
  return text;
}

}  // namespace qide
