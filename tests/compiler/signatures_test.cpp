// The built-in tables as help and completion read them, and the readable
// signatures they show: every row against the independent listing of the
// reference rows (tests/compiler/data/builtin_tables.txt), the texts the
// help shows written out for the rows that show each rule, and the
// keywords of both syntaxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "builtin_rows.h"
#include "compiler/compile.h"

namespace qide::testing {
namespace {

// The type names of the signature letters, as the language defines them.
const std::map<char, std::string> kLetterTypes = {
    {'s', "string"},  {'c', "char"},     {'b', "byte"}, {'h', "shortint"}, {'w', "word"}, {'i', "integer"},
    {'l', "longint"}, {'a', "cardinal"}, {'r', "real"}, {'o', "boolean"},  {'f', "file"}, {'x', "record"},
};

// The readable signature of a listing row, by the rule help shows.
std::string ExpectedSignature(const std::string& name, const std::string& letters,
                              const std::string& result) {
  std::string text = name;
  // A dash stands for no parameters, and then the brackets are left out too.
  if (letters != "-") {
    for (size_t i = 0; i < letters.size(); ++i) {
      const char c = letters[i];
      text += i == 0 ? "(" : ", ";
      if (c == '*') {
        text += "var any";
      } else if (c >= 'A' && c <= 'Z') {
        // A capital letter is a parameter passed by reference and is looked up by its small
        // letter: "Sll" gives "(var string, longint, longint)". A letter missing from the map
        // makes at() throw, so an unknown one in the listing fails the test.
        text += "var " + kLetterTypes.at(static_cast<char>(c - 'A' + 'a'));
      } else {
        text += kLetterTypes.at(c);
      }
    }
    text += ")";
  }
  return result == "none" ? text : text + ": " + result;
}

TEST(Signatures, EveryRoutineOfTheTable) {
  const std::span<const BuiltinRoutine> routines = BuiltinRoutines();
  size_t i = 0;
  for (const BuiltinRow& row : ReadBuiltinRows()) {
    // Rows of other kinds are passed over without moving i, so the routines are compared in order:
    // a row out of place fails just like a wrong one.
    if (row.Kind != "routine") {
      continue;
    }
    SCOPED_TRACE("listing line " + std::to_string(row.Line));
    ASSERT_EQ(row.Fields.size(), 4u);
    // This stops a listing longer than the table before it reads past the end. The check of i
    // after the loop catches the opposite case, a table with routines the listing lacks.
    ASSERT_LT(i, routines.size());
    const BuiltinRoutine& r = routines[i++];
    EXPECT_EQ(std::to_string(r.Id), row.Fields[0]);
    EXPECT_EQ(r.Name, row.Fields[1]);
    EXPECT_EQ(RoutineSignature(r), ExpectedSignature(row.Fields[1], row.Fields[2], row.Fields[3]));
  }
  EXPECT_EQ(i, routines.size());
}

TEST(Signatures, EveryPredefinedVariableOfTheTable) {
  const std::vector<BuiltinVariable> variables = BuiltinVariables();
  std::string module;
  size_t i = 0;
  for (const BuiltinRow& row : ReadBuiltinRows()) {
    // A module row has no variable of its own. It names the module for the rows after it until the
    // next such row, and rows before the first one belong to no module.
    if (row.Kind == "module") {
      module = row.Fields.at(0);
      continue;
    }
    // Fields are numbered and listed in the same table as plain variables, so both kinds advance
    // i.
    if (row.Kind != "variable" && row.Kind != "field") {
      continue;
    }
    SCOPED_TRACE("listing line " + std::to_string(row.Line));
    ASSERT_EQ(row.Fields.size(), 4u);
    ASSERT_LT(i, variables.size());
    const BuiltinVariable& v = variables[i++];
    EXPECT_EQ(std::to_string(v.Number), row.Fields[0]);
    EXPECT_EQ(v.Name, row.Fields[1]);
    EXPECT_EQ(v.Module, module);
    // A 1 in the last field marks an indexed variable, shown with empty brackets after its name.
    // For username, with no index and the module USER, the parts join to "username: string (uses
    // USER)".
    const std::string expected = row.Fields[1] + (row.Fields[3] == "1" ? "[]" : "") + ": " + row.Fields[2] +
                                 (module.empty() ? "" : " (uses " + module + ")");
    EXPECT_EQ(VariableSignature(v), expected);
  }
  EXPECT_EQ(i, variables.size());
}

// Each rule once, written out as help shows it.
TEST(Signatures, TheTextsThemselves) {
  // An unknown name gives a text that matches no expectation, so the failure message shows at once
  // that the row is missing.
  const auto routine = [](std::string_view name) {
    for (const BuiltinRoutine& r : BuiltinRoutines()) {
      if (r.Name == name) {
        return RoutineSignature(r);
      }
    }
    return std::string("(no such routine)");
  };
  const auto variable = [](std::string_view name) {
    for (const BuiltinVariable& v : BuiltinVariables()) {
      if (v.Name == name) {
        return VariableSignature(v);
      }
    }
    return std::string("(no such variable)");
  };
  EXPECT_EQ(routine("copy"), "copy(string, longint, longint): string");
  EXPECT_EQ(routine("clrscr"), "clrscr");
  // A result without parameters follows the name directly, without empty brackets.
  EXPECT_EQ(routine("wherex"), "wherex: byte");
  EXPECT_EQ(routine("delete"), "delete(var string, longint, longint)");
  EXPECT_EQ(routine("sizeof"), "sizeof(var any): longint");
  EXPECT_EQ(routine("fread"), "fread(var file, var any, word)");
  EXPECT_EQ(variable("ioresult"), "ioresult: longint");
  EXPECT_EQ(variable("username"), "username: string (uses USER)");
  for (const BuiltinVariable& v : BuiltinVariables()) {
    if (v.Indexed) {
      // A result of 0 means the signature begins with this text, so the brackets come right after
      // the name and before the type.
      EXPECT_EQ(VariableSignature(v).find(std::string(v.Name) + "[]: "), 0u) << v.Name;
    }
  }
}

TEST(Signatures, OwnRoutinesReadTheSame) {
  // The second member says whether the parameter is passed by reference. The types are plain texts
  // here, so a declared type such as person reads like a built-in one.
  const SignatureParam params[] = {{"person", false}, {"string", true}};
  EXPECT_EQ(RoutineSignature("older", params, "person"), "older(person, var string): person");
  // An empty result text leaves out the colon, as "none" does in the listing.
  EXPECT_EQ(RoutineSignature("tick", {}, ""), "tick");
}

TEST(Keywords, TheWordsOfBothSyntaxes) {
  const std::vector<LanguageKeyword> words = LanguageKeywords();
  EXPECT_TRUE(
      std::is_sorted(words.begin(), words.end(),
                     [](const LanguageKeyword& a, const LanguageKeyword& b) { return a.Text < b.Text; }));
  // The map keeps pointers into words, which must therefore stay unchanged while the map is in
  // use.
  std::map<std::string, const LanguageKeyword*> by_text;
  for (const LanguageKeyword& k : words) {
    // The insertion fails when the text is already there. A word that belongs to both syntaxes,
    // such as xor, must be one entry with both flags set and not two entries.
    EXPECT_TRUE(by_text.emplace(std::string(k.Text), &k).second) << "twice: " << k.Text;
  }
  const struct {
    const char* text;
    bool pascal;
    bool iplc;
    bool type_name;
  } cases[] = {
      {"begin", true, false, false},  {"procedure", true, false, false}, {"proc", false, true, false},
      {"func", false, true, false},   {"then", true, false, false},      {"do", true, false, false},
      {"of", true, false, false},     {"array", true, false, false},     {"case", true, false, false},
      {"switch", false, true, false}, {"and", true, false, false},       {"xor", true, true, false},
      {"if", true, true, false},      {"uses", true, true, false},       {"include", true, true, false},
      {"library", true, true, false}, {"true", true, true, false},       {"integer", true, true, true},
      {"record", true, true, true},   {"file", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto found = by_text.find(c.text);
    // This has to stop the test, because the lines below would otherwise follow the end iterator.
    ASSERT_NE(found, by_text.end());
    EXPECT_EQ(found->second->Pascal, c.pascal);
    EXPECT_EQ(found->second->Iplc, c.iplc);
    EXPECT_EQ(found->second->TypeName, c.type_name);
  }
  // Symbols are no words, and the type of no value is no type name.
  for (const char* absent : {"none", ":=", "{", "&&", "unused"}) {
    EXPECT_EQ(by_text.count(absent), 0u) << absent;
  }
}

TEST(Errors, MessagesThroughTheLibrary) {
  EXPECT_EQ(CompileErrorMessage(kErrFileNotFound, "x.qps"), "File not found: x.qps");
  EXPECT_EQ(CompileErrorMessage(kErrTooManyConsts, ""), "Too many const vars: Max 100");
  // A code without a message gives an empty string here as well, even when a text is passed.
  EXPECT_EQ(CompileErrorMessage(25, "x"), "");
}

}  // namespace
}  // namespace qide::testing
