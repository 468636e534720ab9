#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/edit_window.h"
#include "app/editor/text_pos.h"
#include "compiler/compile.h"
#include "compiler/symbols.h"

// The names a place in a window's text can use: the program's own, as the
// window's last check found them, and the built-ins beside them. Names
// compare in any ASCII case, with the compiler's own SameName.
namespace qide {

// The order help and completion list names in: by their letters, in any case.
bool NameLess(std::string_view a, std::string_view b);

// The byte offset of a place in the lines (each ended by a line feed), and
// the place of an offset; an offset past the end is the end of the last line.
int32_t OffsetOfPlace(const std::vector<std::string>& lines, TTextPos place);
TTextPos PlaceOfOffset(const std::vector<std::string>& lines, int32_t offset);

// The own names in scope at `at`: declared before it (in this file, or in
// an include file at the program's level) and, inside a routine, only while
// `at` lies within its body. Record fields are left out. In the order they
// were declared, so a later one of the same name hides an earlier one.
// The check must be of the window's text as it is.
std::vector<const Symbol*> NamesInScope(const TEditWindow& w, TTextPos at);

// The own name `name` stands for at `at`: the one in scope that was
// declared last; nullptr when none is in scope.
const Symbol* OwnNameAt(const TEditWindow& w, std::string_view name, TTextPos at);
// The first declaration of `name` anywhere in the program, a record's
// field included; nullptr when the program declares no such name.
const Symbol* OwnNameAnywhere(const TEditWindow& w, std::string_view name);

// The record fields the program declares, one per name.
std::vector<const Symbol*> FieldNames(const TEditWindow& w);

// The built-in routine or predefined variable of that name.
const BuiltinRoutine* BuiltinRoutineNamed(std::string_view name);
std::optional<BuiltinVariable> BuiltinVariableNamed(std::string_view name);

// The readable signature of the routine a call of `name` reaches: an own
// routine (the last declared of the name, as far as the last check knows,
// whether or not the text changed since) or else a built-in; empty when
// `name` is no routine.
std::string RoutineSignatureOf(const TEditWindow& w, std::string_view name);

}  // namespace qide
