/*
 * Translates between the compiler's structures and the plain ones the language server keeps.
 * CheckSource compiles a text held in memory and copies the errors and symbols into a CheckResult;
 * Describe goes the other way for one name, rebuilding just enough of a compiler Symbol for the
 * compiler to word it. Both directions read the same table of kinds. Names hold their files as
 * numbers into the result's own list and their parents as indexes into its names, so an OwnName
 * means little apart from its CheckResult. KnownNames needs no check: it gathers the compiler's
 * tables into one sorted list.
 */
#include "compiler/qpls/language.h"

#include <algorithm>
#include <utility>

#include "compiler/builtin_help.h"
#include "compiler/compile.h"

namespace qide::qpls {

namespace {

// A negative offset becomes 0; cast as it is, -1 would turn into the largest size_t.
SourceSpot SpotOf(const SourcePosition& position) {
  return {position.File, static_cast<size_t>(std::max<int32_t>(position.Offset, 0))};
}

// Read in both directions, so a kind may stand once on either side. Built-in routines, predefined
// variables and keywords have no row, since no symbol kind maps to them.
constexpr std::pair<SymbolKind, NameKind> kKinds[] = {
    {SymbolKind::Procedure, NameKind::kProcedure},   {SymbolKind::Function, NameKind::kFunction},
    {SymbolKind::Variable, NameKind::kVariable},     {SymbolKind::Constant, NameKind::kConstant},
    {SymbolKind::RecordType, NameKind::kRecordType}, {SymbolKind::Parameter, NameKind::kParameter},
    {SymbolKind::Field, NameKind::kField},
};

NameKind KindOf(SymbolKind kind) {
  for (const auto& [symbol, name] : kKinds) {
    if (symbol == kind) {
      return name;
    }
  }
  // A symbol kind without a row passes for a variable, so a kind new to the compiler needs its row
  // above to be told apart.
  return NameKind::kVariable;
}

SymbolKind SymbolKindOf(NameKind kind) {
  for (const auto& [symbol, name] : kKinds) {
    if (name == kind) {
      return symbol;
    }
  }
  return SymbolKind::Variable;
}

// The number of `file` in `files`, added when it is new. Names come from
// few files, the last one asked for most often.
uint32_t FileNumber(std::vector<std::string>& files, const std::string& file) {
  if (!files.empty() && files.back() == file) {
    return static_cast<uint32_t>(files.size() - 1);
  }
  const auto found = std::find(files.begin(), files.end(), file);
  if (found != files.end()) {
    return static_cast<uint32_t>(found - files.begin());
  }
  // Files are added at the end, so numbers given earlier stay good: with two files held, a third
  // gets 2.
  files.push_back(file);
  return static_cast<uint32_t>(files.size() - 1);
}

uint32_t OffsetOf(const SourcePosition& position) {
  return static_cast<uint32_t>(std::max<int32_t>(position.Offset, 0));
}

std::string KeywordDescription(const LanguageKeyword& keyword) {
  // Tested first, so a type name is described as one whichever syntaxes it belongs to.
  if (keyword.TypeName) {
    return "Type name.";
  }
  if (keyword.Pascal && keyword.Iplc) {
    return "Keyword of both syntaxes.";
  }
  return keyword.Pascal ? "Keyword of the pascal syntax." : "Keyword of the iplc syntax.";
}

}  // namespace

std::string Describe(const CheckResult& check, size_t index) {
  if (index >= check.names.size()) {
    return {};
  }
  // The compiler's own description, from the two names it reads: this one
  // and the one it is declared in.
  const OwnName& name = check.names[index];
  std::vector<Symbol> pair(2);
  // pair[0] stands for the parent and pair[1] for the name, so the Parent of 0 set below is an
  // index into this pair, not into check.names.
  Symbol& symbol = pair[1];
  symbol.Kind = SymbolKindOf(name.kind);
  symbol.Name = name.name;
  symbol.Signature = name.signature;
  symbol.Declared.File = name.declared.file < check.files.size() ? check.files[name.declared.file] : "";
  symbol.Declared.Line = name.line;
  symbol.Declared.Column = name.column;
  if (name.parent >= 0 && static_cast<size_t>(name.parent) < check.names.size()) {
    pair[0].Name = check.names[static_cast<size_t>(name.parent)].name;
    symbol.Parent = 0;
  }
  return SymbolDescription(symbol, pair);
}

bool IsRoutine(NameKind kind) {
  return kind == NameKind::kProcedure || kind == NameKind::kFunction || kind == NameKind::kBuiltinRoutine;
}

CheckResult CheckSource(std::string_view text, const std::string& path, CheckNames names,
                        const IncludeTexts& includes) {
  CompileRequest request;
  request.FileName = path;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = names == CheckNames::kAll;
  // Declared ahead of the Sources callback, which holds it by reference and adds to it while
  // Compile runs.
  CheckResult result;
  // Every include is asked for, whether an open document has it or not:
  // the files a document depends on.
  request.Sources = [&](const std::string& file) -> std::optional<std::string> {
    result.included.push_back(file);
    return includes ? includes(file) : std::nullopt;
  };
  // The diagnostics are every error; the names need only the first.
  request.Recover = names == CheckNames::kNone;
  CompileResult compiled = Compile(request);

  result.library = compiled.Library;
  // A failure may come in Error alone; moved into the list, it takes the same path through the
  // loop as the others.
  if (!compiled.Ok && compiled.Errors.empty()) {
    compiled.Errors.push_back(std::move(compiled.Error));
  }
  for (CompileFailure& failure : compiled.Errors) {
    CheckError& error = result.errors.emplace_back();
    error.at = SpotOf(failure.At);
    error.code = failure.Code;
    error.message = std::move(failure.Message);
    // A span is in the error's file; one that is not there is the error's
    // own byte.
    error.span_begin = error.at.offset;
    error.span_end = error.at.offset;
    // With the error at 40, a span from 38 to 44 in the same file gives [38, 44); one that starts
    // at -1 or ends before its start leaves the empty [40, 40).
    if (failure.SpanStart.File == failure.At.File && failure.SpanEnd.Offset >= failure.SpanStart.Offset &&
        failure.SpanStart.Offset >= 0) {
      error.span_begin = static_cast<size_t>(failure.SpanStart.Offset);
      error.span_end = static_cast<size_t>(failure.SpanEnd.Offset);
    }
    for (const SourcePosition& directive : failure.IncludedFrom) {
      error.included_from.push_back(SpotOf(directive));
    }
  }
  result.names.reserve(compiled.Symbols.size());
  for (const Symbol& symbol : compiled.Symbols) {
    OwnName& name = result.names.emplace_back();
    name.name = symbol.Name;
    name.signature = symbol.Signature;
    name.type = symbol.Type;
    name.kind = KindOf(symbol.Kind);
    // Taken over unchanged: the loop adds one name per symbol in the same order, so an index into
    // Symbols is also one into names. Skipping a symbol here would break the parents.
    name.parent = symbol.Parent;
    name.declared = {FileNumber(result.files, symbol.Declared.File), OffsetOf(symbol.Declared)};
    name.length = static_cast<uint32_t>(std::max<int32_t>(symbol.Length, 0));
    name.line = symbol.Declared.Line;
    name.column = symbol.Declared.Column;
    name.body_ended = symbol.BodyEnd.Line != 0;
    if (name.body_ended) {
      name.body_end = {FileNumber(result.files, symbol.BodyEnd.File), OffsetOf(symbol.BodyEnd)};
    }
  }
  return result;
}

std::vector<KnownName> KnownNames() {
  std::vector<KnownName> names;
  // The same lines the IDE's help shows beside a built-in's signature.
  for (const BuiltinRoutine& routine : BuiltinRoutines()) {
    names.push_back({std::string(routine.Name), NameKind::kBuiltinRoutine, RoutineSignature(routine),
                     BuiltinDescription(routine) + "."});
  }
  for (const BuiltinVariable& variable : BuiltinVariables()) {
    names.push_back({std::string(variable.Name), NameKind::kPredefinedVariable, VariableSignature(variable),
                     BuiltinDescription(variable) + "."});
  }
  for (const LanguageKeyword& keyword : LanguageKeywords()) {
    names.push_back({std::string(keyword.Text), NameKind::kKeyword, std::string(keyword.Text),
                     KeywordDescription(keyword), keyword.TypeName});
  }
  // Names that are equal stay in the order routine, variable, keyword. The comparison is by bytes,
  // so capitals sort before small letters.
  std::stable_sort(names.begin(), names.end(),
                   [](const KnownName& a, const KnownName& b) { return a.name < b.name; });
  return names;
}

}  // namespace qide::qpls
