/*
 * Gathers the compiler's word tables into four lowercase lists and tells which list holds a given
 * word. One set of taken words is shared while the lists fill, so the order of filling decides
 * where a word found in several tables goes.
 */
#include "compiler/qpl_words/editor_words.h"

#include <algorithm>
#include <set>

#include "compiler/compile.h"

namespace qide {
namespace {

std::string Lower(std::string_view word) {
  std::string lower(word);
  // Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// Adds Word to List unless an earlier list took it.
void Take(std::set<std::string>& taken, std::vector<std::string>& list, std::string_view word) {
  std::string lower = Lower(word);
  // The set stores a copy, so the string can still be moved into the list.
  if (taken.insert(lower).second) {
    list.push_back(std::move(lower));
  }
}

}  // namespace

EditorWordLists EditorWords() {
  EditorWordLists lists;
  std::set<std::string> taken;
  const std::vector<LanguageKeyword> words = LanguageKeywords();
  for (const LanguageKeyword& k : words) {
    if (!k.TypeName) {
      Take(taken, lists.Keywords, k.Text);
    }
  }
  // A second pass, so that a word entered both ways stays a keyword even if its type row comes
  // first.
  for (const LanguageKeyword& k : words) {
    if (k.TypeName) {
      Take(taken, lists.Types, k.Text);
    }
  }
  for (const BuiltinRoutine& r : BuiltinRoutines()) {
    Take(taken, lists.Routines, r.Name);
  }
  for (const BuiltinVariable& v : BuiltinVariables()) {
    Take(taken, lists.Variables, v.Name);
  }
  // EditorWordClass searches by bisection and needs this order.
  for (std::vector<std::string>* list : {&lists.Keywords, &lists.Types, &lists.Routines, &lists.Variables}) {
    std::sort(list->begin(), list->end());
  }
  return lists;
}

std::string_view EditorWordClass(const EditorWordLists& Lists, std::string_view Word) {
  const std::string lower = Lower(Word);
  const auto holds = [&lower](const std::vector<std::string>& list) {
    return std::binary_search(list.begin(), list.end(), lower);
  };
  if (holds(Lists.Keywords)) {
    return "keywords";
  }
  if (holds(Lists.Types)) {
    return "types";
  }
  if (holds(Lists.Routines)) {
    return "routines";
  }
  if (holds(Lists.Variables)) {
    return "variables";
  }
  return {};
}

}  // namespace qide
