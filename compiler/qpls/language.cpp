#include "compiler/qpls/language.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "compiler/builtins.h"
#include "compiler/engine.h"
#include "compiler/keywords.h"
#include "compiler/qpls/text_lines.h"
#include "compiler/symbols.h"

namespace qide::qpls {

namespace {

std::string TypeName(uint8_t code) {
  const QplTypeRow* row = FindQplType(code);
  return row != nullptr ? std::string(row->Name) : std::string("?");
}

std::string ParamText(char letter) {
  if (letter == '*') {
    return "var any";
  }
  const QplTypeRow* row = FindQplTypeByLetter(letter);
  const std::string type = row != nullptr ? std::string(row->Name) : std::string("?");
  return (letter >= 'A' && letter <= 'Z') ? "var " + type : type;
}

std::string RoutineSignature(std::string_view name, std::string_view params, uint8_t result) {
  std::string text(name);
  if (!params.empty()) {
    text += '(';
    for (size_t i = 0; i < params.size(); ++i) {
      text += (i == 0 ? "" : ", ") + ParamText(params[i]);
    }
    text += ')';
  }
  if (result != kTypeNone) {
    text += ": " + TypeName(result);
  }
  return text;
}

std::string VariableSignature(const PredefinedVar& var, std::string_view module) {
  std::string text(var.Name);
  text += var.Dims > 0 ? "[]: " : ": ";
  text += TypeName(var.Type);
  if (!module.empty()) {
    text += " (uses " + std::string(module) + ")";
  }
  return text;
}

}  // namespace

bool IsRoutine(NameKind kind) {
  return kind == NameKind::kProcedure || kind == NameKind::kFunction || kind == NameKind::kBuiltinRoutine;
}

// Until the compiler compiles from memory: the text goes to a private
// directory and is compiled there.
CheckResult CheckSource(std::string_view text, const std::string& path) {
  CheckResult result;
  std::string dir = (std::filesystem::temp_directory_path() / "qpls-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) {
    return result;
  }
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string file = dir + "/" + (name.empty() ? std::string("untitled.qps") : name);
  std::ofstream(file, std::ios::binary) << text;
  CompileStatus last;
  {
    TParserEngine engine([&](CompileStatus& status) { last = status; });
    engine.Compile(file);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (last.ErrorCode != 0) {
    CheckError error;
    error.at.file = last.FileName == file ? path : last.FileName;
    error.at.offset = TextLines(std::string(text)).OffsetOfCompilerPosition(last.ErrorLine, last.ErrorColumn);
    error.code = last.ErrorCode;
    error.message = last.ErrorText;
    result.error = std::move(error);
  }
  return result;
}

std::vector<KnownName> KnownNames() {
  std::vector<KnownName> names;
  for (const BuiltinRoutine& routine : kBuiltinRoutines) {
    names.push_back({std::string(routine.Name), NameKind::kBuiltinRoutine,
                     RoutineSignature(routine.Name, routine.Params, routine.Result),
                     std::string(routine.Result == kTypeNone ? "Built-in procedure" : "Built-in function") +
                         ", identifier " + std::to_string(routine.Id) + "."});
  }
  for (const PredefinedVar& var : kPredefinedVars) {
    names.push_back({std::string(var.Name), NameKind::kPredefinedVariable, VariableSignature(var, {}),
                     "Predefined variable, identifier " + std::to_string(var.Number) + "."});
  }
  for (const UsesModule& module : kUsesModules) {
    for (const PredefinedVar& var : module.Variables) {
      names.push_back({std::string(var.Name), NameKind::kPredefinedVariable,
                       VariableSignature(var, module.Name),
                       "Variable of the module " + std::string(module.Name) + "."});
    }
  }
  std::set<std::string_view> words;
  for (const TokenTable* table : {&PascalKeywords, &IplcKeywords}) {
    for (const std::string_view token : *table) {
      if (!token.empty() && IsLetter(token[0])) {
        words.insert(token);
      }
    }
  }
  for (const std::string_view word : words) {
    names.push_back({std::string(word), NameKind::kKeyword, std::string(word), "Keyword."});
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const KnownName& a, const KnownName& b) { return a.name < b.name; });
  return names;
}

}  // namespace qide::qpls
