#pragma once

// The words that editors colour in QPL sources, taken from the compiler's
// own tables so that an editor's colours cannot drift from the compiler.
// The four lists do not overlap: a word is in the first of them that holds
// it, as a reader of the source sees it (a keyword before a type name, a
// built-in routine before a predefined variable).

#include <string>
#include <string_view>
#include <vector>

namespace qide {

struct EditorWordLists {
  std::vector<std::string> Keywords;   // statement and declaration words of either syntax, "true", "false"
  std::vector<std::string> Types;      // type names: "integer", "string", "record", ...
  std::vector<std::string> Routines;   // built-in routines
  std::vector<std::string> Variables;  // predefined variables, those of the USES modules included
};

// Every list lower case, sorted, each word once.
EditorWordLists EditorWords();

// Which list holds Word (any case): the list's name as the template
// placeholders spell it ("keywords", "types", "routines", "variables"), or
// empty for a word in none of them.
std::string_view EditorWordClass(const EditorWordLists& Lists, std::string_view Word);

}  // namespace qide
