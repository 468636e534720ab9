#pragma once

// A library (a source that starts with `library`) has no module and no
// check of its own: it means something only where a program includes it.
// qpls checks an open library in the context of such a program: an open
// document that includes it, else a `.qps` file in the library's folder or
// a workspace folder whose text has an include directive naming it. Its
// diagnostics are the errors that check meets in the library's text (and
// in the files it includes); its names are the check's names.
//
// With no including program found, the library is read through a stand-in
// program that includes nothing but it: its names (those declared before
// anything the stand-in cannot know) are collected, and no error is
// reported, since the errors of a library alone are mostly names its
// program would declare.

#include <string>
#include <vector>

#include "compiler/qpls/documents.h"
#include "compiler/qpls/language.h"

namespace qide::qpls {

// The path of the program to check `library` in, or empty for none. An
// open includer is preferred; the folders are searched only when
// `search_disk`.
std::string FindIncludingProgram(const DocumentStore& store, const Document& library, bool search_disk);

// The check of the library's text in its program (`library.context`).
CheckResult CheckLibrary(const DocumentStore& store, const Document& library, CheckNames names);

}  // namespace qide::qpls
