#include "compiler/qpls/language.h"

#include <algorithm>
#include <utility>

#include "compiler/compile.h"

namespace qide::qpls {

namespace {

SourceSpot SpotOf(const SourcePosition& position) {
  return {position.File, static_cast<size_t>(std::max<int32_t>(position.Offset, 0))};
}

NameKind KindOf(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::Procedure:
      return NameKind::kProcedure;
    case SymbolKind::Function:
      return NameKind::kFunction;
    case SymbolKind::Variable:
      return NameKind::kVariable;
    case SymbolKind::Constant:
      return NameKind::kConstant;
    case SymbolKind::RecordType:
      return NameKind::kRecordType;
    case SymbolKind::Parameter:
      return NameKind::kParameter;
    case SymbolKind::Field:
      return NameKind::kField;
  }
  return NameKind::kVariable;
}

std::string KeywordDescription(const LanguageKeyword& keyword) {
  if (keyword.TypeName) {
    return "Type name.";
  }
  if (keyword.Pascal && keyword.Iplc) {
    return "Keyword of both syntaxes.";
  }
  return keyword.Pascal ? "Keyword of the pascal syntax." : "Keyword of the iplc syntax.";
}

}  // namespace

bool IsRoutine(NameKind kind) {
  return kind == NameKind::kProcedure || kind == NameKind::kFunction || kind == NameKind::kBuiltinRoutine;
}

CheckResult CheckSource(std::string_view text, const std::string& path) {
  CompileRequest request;
  request.FileName = path;
  request.FromText = true;
  request.Text = text;
  request.Output = CompileOutput::CheckOnly;
  request.WantSymbols = true;
  CompileResult compiled = Compile(request);

  CheckResult result;
  if (!compiled.Ok) {
    CheckError error;
    error.at = SpotOf(compiled.Error.At);
    error.code = compiled.Error.Code;
    error.message = std::move(compiled.Error.Message);
    for (const SourcePosition& directive : compiled.Error.IncludedFrom) {
      error.included_from.push_back(SpotOf(directive));
    }
    result.error = std::move(error);
  }
  result.names.reserve(compiled.Symbols.size());
  for (const Symbol& symbol : compiled.Symbols) {
    OwnName name;
    name.name = symbol.Name;
    name.kind = KindOf(symbol.Kind);
    name.signature = symbol.Signature;
    name.description = SymbolDescription(symbol, compiled.Symbols);
    name.declared = SpotOf(symbol.Declared);
    name.length = static_cast<size_t>(std::max<int32_t>(symbol.Length, 0));
    name.type = symbol.Type;
    name.parent = symbol.Parent;
    if (symbol.BodyEnd.Line != 0) {
      name.body_end = SpotOf(symbol.BodyEnd);
    }
    result.names.push_back(std::move(name));
  }
  return result;
}

std::vector<KnownName> KnownNames() {
  std::vector<KnownName> names;
  for (const BuiltinRoutine& routine : BuiltinRoutines()) {
    names.push_back({std::string(routine.Name), NameKind::kBuiltinRoutine, RoutineSignature(routine),
                     std::string(routine.Result == kTypeNone ? "Built-in procedure" : "Built-in function") +
                         ", identifier " + std::to_string(routine.Id) + "."});
  }
  for (const BuiltinVariable& variable : BuiltinVariables()) {
    names.push_back({std::string(variable.Name), NameKind::kPredefinedVariable, VariableSignature(variable),
                     variable.Module.empty()
                         ? "Predefined variable, identifier " + std::to_string(variable.Number) + "."
                         : "Variable of the module " + std::string(variable.Module) + "."});
  }
  for (const LanguageKeyword& keyword : LanguageKeywords()) {
    names.push_back({std::string(keyword.Text), NameKind::kKeyword, std::string(keyword.Text),
                     KeywordDescription(keyword)});
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const KnownName& a, const KnownName& b) { return a.name < b.name; });
  return names;
}

}  // namespace qide::qpls
