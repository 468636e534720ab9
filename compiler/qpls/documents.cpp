/*
 * Keeps the open documents and ties the compiler's file names back to them. Opening maps the
 * client's text to file bytes and works out the path; a check's outcome then goes in through
 * SetCheck, either for the error alone or, by way of CollectNames, with the names. Files are
 * compared by their NormalPath, so one file is recognised under different spellings.
 * DiagnosticBoard stands apart: it stores what each source said of each file and reports which
 * lists changed.
 */
#include "compiler/qpls/documents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "compiler/qpls/uri.h"

namespace qide::qpls {

namespace {
constexpr std::string_view kUntitled = "untitled.qps";
}  // namespace

// Works on the name alone: links are not followed and the file need not exist. In /work,
// "sub/../a.qps" becomes /work/a.qps. If the working directory cannot be read, a relative name
// stays relative.
std::string NormalPath(std::string_view file) {
  std::filesystem::path path{std::string(file)};
  if (path.is_relative()) {
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    if (!failed) {
      path = here / path;
    }
  }
  return path.lexically_normal().string();
}

std::string PathForUri(std::string_view uri) {
  if (const std::optional<std::string> path = PathOfUri(uri)) {
    return NormalPath(*path);
  }
  // With no slash or colon find_last_of gives npos, and npos + 1 is 0, so the whole URI is the
  // name. "untitled:Draft-1?x" ends up as "Draft-1".
  std::string_view name = uri.substr(uri.find_last_of("/:") + 1);
  name = name.substr(0, name.find_first_of("?#"));
  // Only a plain file name: whatever else the URI holds names no directory.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
    name = kUntitled;
  }
  return NormalPath(name);
}

void SetCheck(Document& document, CheckResult check) {
  document.check = std::move(check);
  const CheckResult& result = document.check;
  std::vector<bool> here(result.files.size());
  for (size_t i = 0; i < result.files.size(); ++i) {
    here[i] = NormalPath(result.files[i]) == document.path;
  }
  const auto is_here = [&](const NameSpot& spot) { return spot.file < here.size() && here[spot.file]; };
  const size_t size = document.text.Text().size();
  document.places.assign(result.names.size(), NamePlace{});
  for (size_t i = 0; i < result.names.size(); ++i) {
    const OwnName& name = result.names[i];
    NamePlace& place = document.places[i];
    place.here = is_here(name.declared);
    if (place.here && IsRoutine(name.kind)) {
      place.routine = true;
      place.begin = std::min<size_t>(name.declared.offset, size);
      // A body that ends in another file has no offset in this text, so the routine then runs to
      // the end of this one.
      place.end =
          name.body_ended && is_here(name.body_end) ? std::min<size_t>(name.body_end.offset, size) : size;
    }
  }
}

void CheckForError(Document& document) {
  SetCheck(document, CheckSource(document.text.Text(), document.path, CheckNames::kNone));
  // SetCheck leaves this flag alone, so each caller sets it; false makes the next CollectNames
  // check the text again.
  document.names_known = false;
}

void CollectNames(Document& document) {
  if (document.names_known) {
    return;
  }
  // The error stays the one published for this text.
  CheckResult check = CheckSource(document.text.Text(), document.path, CheckNames::kAll);
  // Has to happen before SetCheck, which overwrites the old check.
  check.error = std::move(document.check.error);
  SetCheck(document, std::move(check));
  document.names_known = true;
}

Document* DocumentStore::Find(std::string_view uri) {
  const auto found = documents_.find(uri);
  return found != documents_.end() ? &found->second : nullptr;
}

const Document* DocumentStore::Find(std::string_view uri) const {
  const auto found = documents_.find(uri);
  return found != documents_.end() ? &found->second : nullptr;
}

Document* DocumentStore::FindByPath(std::string_view path) {
  for (auto& [uri, document] : documents_) {
    if (document.path == path) {
      return &document;
    }
  }
  return nullptr;
}

void DocumentStore::SetEncoding(SourceEncoding encoding) {
  if (encoding == encoding_) {
    return;
  }
  for (auto& [uri, document] : documents_) {
    // The bytes are turned back into the client's text with the old encoding, then written in the
    // new one, so encoding_ may change only after the loop.
    document.text =
        TextLines(FileBytes(ClientText(document.text.Text(), encoding_), encoding), LinesEncoding(encoding));
    document.names_known = false;
  }
  encoding_ = encoding;
}

TextLines DocumentStore::LinesOfClientText(std::string_view text) const {
  return TextLines(FileBytes(text, encoding_), LinesEncoding(encoding_));
}

Document& DocumentStore::Open(std::string uri, int64_t version, std::string_view text) {
  Document document;
  document.path = PathForUri(uri);
  document.uri = uri;
  document.version = version;
  document.text = LinesOfClientText(text);
  return documents_.insert_or_assign(std::move(uri), std::move(document)).first->second;
}

bool DocumentStore::Close(std::string_view uri) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    return false;
  }
  // Pointers to this document from Find or All end here; those to other documents stay valid, as
  // map nodes do not move.
  documents_.erase(found);
  return true;
}

std::vector<Document*> DocumentStore::All() {
  std::vector<Document*> all;
  all.reserve(documents_.size());
  for (auto& [uri, document] : documents_) {
    all.push_back(&document);
  }
  return all;
}

std::string DocumentStore::UriOfFile(const Document& checked, std::string_view file) const {
  const std::string path = NormalPath(file);
  // Comes first so that the checked document keeps its own URI even when another open one has the
  // same path.
  if (path == checked.path) {
    return checked.uri;
  }
  for (const auto& [uri, document] : documents_) {
    if (document.path == path) {
      return uri;
    }
  }
  return UriOfPath(path);
}

// The result refers to checked.text or to storage, so whichever it is must outlive its use.
const TextLines& LinesOfFile(const DocumentStore& store, const Document& checked, std::string_view file,
                             TextLines& storage) {
  const std::string path = NormalPath(file);
  if (path == checked.path) {
    return checked.text;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  storage = TextLines(std::move(bytes), LinesEncoding(store.Encoding()));
  return storage;
}

// If source said a:[1] and b:[2] and now says a:[1] and c:[3], then b and c are returned and a is
// not. The first loop takes matched files out of lists, so what is left for the second is new to
// this source.
std::vector<std::string> DiagnosticBoard::Replace(const std::string& source,
                                                  std::map<std::string, Json> lists) {
  std::vector<std::string> changed;
  for (auto& [file, sources] : board_) {
    const auto said = sources.find(source);
    if (said == sources.end()) {
      continue;
    }
    const auto fresh = lists.find(file);
    if (fresh == lists.end()) {
      sources.erase(said);
      changed.push_back(file);
    } else {
      if (fresh->second != said->second) {
        changed.push_back(file);
      }
      said->second = std::move(fresh->second);
      lists.erase(fresh);
    }
  }
  for (auto& [file, list] : lists) {
    board_[file][source] = std::move(list);
    changed.push_back(file);
  }
  // A file that no source speaks of leaves the board, but it is already in changed, and ListFor
  // gives an empty array for it.
  std::erase_if(board_, [](const auto& entry) { return entry.second.empty(); });
  return changed;
}

Json DiagnosticBoard::ListFor(const std::string& uri) const {
  Json list = Json::array();
  const auto found = board_.find(uri);
  if (found == board_.end()) {
    return list;
  }
  for (const auto& [source, diagnostics] : found->second) {
    for (const Json& diagnostic : diagnostics) {
      list.push_back(diagnostic);
    }
  }
  return list;
}

}  // namespace qide::qpls
