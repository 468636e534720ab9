#pragma once

// The documents the client has open, each with its text and the outcome of
// its last check, and the diagnostics every check has placed on every file.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qpls/encoding.h"
#include "compiler/qpls/language.h"
#include "compiler/qpls/protocol.h"
#include "compiler/qpls/text_lines.h"

namespace qide::qpls {

// Where one of the check's names lies in its document.
struct NamePlace {
  bool here = false;  // declared in this document, not in an include
  // A routine of this document: its extent, from its name to the end of its
  // body (the end of the text when the body did not end).
  bool routine = false;
  size_t begin = 0;
  size_t end = 0;
};

struct Document {
  std::string uri;
  std::string path;  // the file it stands for: absolute and normal
  int64_t version = 0;
  TextLines text;
  CheckResult check;              // of this text
  std::vector<NamePlace> places;  // one for each of check.names
  // Whether check.names are this text's. A change is checked for its error
  // alone, which is what every keystroke needs and at about half the cost;
  // the names are collected when a request first asks for them.
  bool names_known = false;
};

// Takes the outcome of a check of the document's text.
void SetCheck(Document& document, CheckResult check);
// Checks the text for its error alone.
void CheckForError(Document& document);
// Collects the names of the text when they are not known yet.
void CollectNames(Document& document);

// The absolute, lexically normal form of a file name as the compiler opened
// it (relative names are relative to the working directory).
std::string NormalPath(std::string_view file);

// The file a document's URI stands for. A URI that names no local file
// (an unsaved buffer) stands for a file of its last segment's name in the
// working directory, where its includes are then looked for.
std::string PathForUri(std::string_view uri);

class DocumentStore {
 public:
  Document* Find(std::string_view uri);
  const Document* Find(std::string_view uri) const;
  Document* FindByPath(std::string_view path);
  // The encoding of the sources: how the client's texts map to bytes.
  SourceEncoding Encoding() const { return encoding_; }
  // Another encoding: the open documents' texts are mapped anew, as the
  // client shows them.
  void SetEncoding(SourceEncoding encoding);
  // The client's text as a document's lines: the bytes of the file.
  TextLines LinesOfClientText(std::string_view text) const;

  // Opens `uri` with the client's `text`, replacing a document already open
  // under it.
  Document& Open(std::string uri, int64_t version, std::string_view text);
  bool Close(std::string_view uri);
  std::vector<Document*> All();

  // The URI under which to name a file the compiler read while checking
  // `checked`: that document's own, the URI of a document open for the
  // file, else the file's URI.
  std::string UriOfFile(const Document& checked, std::string_view file) const;

 private:
  std::map<std::string, Document, std::less<>> documents_;
  SourceEncoding encoding_ = SourceEncoding::kCp437;
};

// Diagnostics by the file they lie in and the document whose check found
// them: a file's list is the union of what every open document says of it,
// so an include file shows an error that any document's check met in it.
// The lines of a file the compiler read while checking `checked`: the
// document's own text for its own file, what is on disk for any other (an
// include is read from disk even while it is open), read into `storage`;
// empty when unreadable.
const TextLines& LinesOfFile(const DocumentStore& store, const Document& checked, std::string_view file,
                             TextLines& storage);

class DiagnosticBoard {
 public:
  // Replaces everything `source` said; the files whose lists changed.
  std::vector<std::string> Replace(const std::string& source, std::map<std::string, Json> lists);
  // A file's diagnostics, as a JSON array.
  Json ListFor(const std::string& uri) const;

 private:
  std::map<std::string, std::map<std::string, Json>> board_;  // file -> source -> array
};

}  // namespace qide::qpls
