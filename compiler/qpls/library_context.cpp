/*
 * Finds a program that includes a library and checks the library through it. FindIncludingProgram
 * tries the open documents by the includes their last check recorded, then, if allowed, scans
 * source files on disk for a matching directive. CheckLibrary takes its program from
 * library.context, which has to be set before the call; when that is empty it compiles a small
 * program made up in memory. Paths are compared in their NormalPath form, and library.path is
 * expected to be in that form already.
 */
#include "compiler/qpls/library_context.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "compiler/qpls/framing.h"
#include "compiler/symbols.h"

namespace qide::qpls {

namespace {

namespace fs = std::filesystem;

// A folder is searched no further than this: a library's program sits
// beside it among the board's other sources, not among thousands.
constexpr size_t kMaxSearchedFiles = 500;
constexpr std::string_view kIncludeWord = "include";
constexpr std::string_view kStandInName = ".qpls-library-check.qps";

// A newline is not among these because lines are cut at it first; the carriage return is, so lines
// ending in CR LF are trimmed clean.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// A file's bytes, read no further than a document can be.
std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char block[65536];
  // A file that cannot be opened gives an empty string. The last block is cut to what is left, so
  // the result stops exactly at the limit.
  while (in && bytes.size() < kMaxDocumentBytes) {
    in.read(block, static_cast<std::streamsize>(std::min(sizeof block, kMaxDocumentBytes - bytes.size())));
    bytes.append(block, static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  return bytes;
}

// Whether a line of `text` is an include directive whose file is named
// `name` (its directory part aside, letter case ignored).
bool IncludesFileNamed(std::string_view text, std::string_view name) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && IsBlank(line.front())) {
      line.remove_prefix(1);
    }
    while (!line.empty() && (IsBlank(line.back()) || line.back() == ';')) {
      line.remove_suffix(1);
    }
    // The length test comes first because the character after the word is read next. "include"
    // alone and "includes x" both fail here.
    if (line.size() <= kIncludeWord.size() || !SameName(line.substr(0, kIncludeWord.size()), kIncludeWord) ||
        !IsBlank(line[kIncludeWord.size()])) {
      continue;
    }
    // For "include lib/util.qps;" the semicolon is already gone and the cut after the last slash
    // leaves "util.qps". The blank after the directive word means a separator is found.
    std::string_view file = line.substr(line.find_last_of(" \t/\\") + 1);
    if (SameName(file, name)) {
      return true;
    }
  }
  return false;
}

bool Includes(const CheckResult& check, const std::string& path) {
  return std::any_of(check.included.begin(), check.included.end(),
                     [&](const std::string& file) { return NormalPath(file) == path; });
}

std::string SearchFolder(const fs::path& folder, const Document& library, std::string_view name) {
  std::error_code failed;
  // The error code forms are used so that a missing or unreadable folder ends the search with no
  // result instead of an exception. Subfolders are not entered.
  fs::directory_iterator entries(folder, failed);
  size_t searched = 0;
  for (; !failed && entries != fs::directory_iterator() && searched < kMaxSearchedFiles;
       entries.increment(failed)) {
    const fs::path& file = entries->path();
    std::error_code unreadable;
    if (!SameName(file.extension().string(), ".qps") || !entries->is_regular_file(unreadable)) {
      continue;
    }
    // Counted after the filter, so other kinds of file do not use up the limit.
    ++searched;
    std::string path = NormalPath(file.string());
    // The library may itself be a .qps file and is passed over. The first match wins, in whatever
    // order the file system lists the folder.
    if (path != library.path && IncludesFileNamed(ReadSource(path), name)) {
      return path;
    }
  }
  return {};
}

}  // namespace

std::string FindIncludingProgram(const DocumentStore& store, const Document& library, bool search_disk) {
  for (const Document* open : store.All()) {
    // An open library is no candidate, since it would need a program of its own.
    if (open != &library && !open->check.library && Includes(open->check, library.path)) {
      return open->path;
    }
  }
  if (!search_disk) {
    return {};
  }
  const fs::path own = fs::path(library.path);
  const std::string name = own.filename().string();
  // The library's own folder comes first, so a program beside it is preferred to one elsewhere in
  // the workspace.
  std::vector<fs::path> folders{own.parent_path()};
  for (const std::string& folder : store.Folders()) {
    folders.emplace_back(folder);
  }
  for (const fs::path& folder : folders) {
    if (std::string found = SearchFolder(folder, library, name); !found.empty()) {
      return found;
    }
  }
  return {};
}

CheckResult CheckLibrary(const DocumentStore& store, const Document& library, CheckNames names) {
  const fs::path own = fs::path(library.path);
  const bool stand_in = library.context.empty();
  std::string program_path = library.context;
  std::string text;
  if (stand_in) {
    // Named in the library's folder, though no such file is written, so that the bare file name in
    // its include directive is looked up there.
    program_path = (own.parent_path() / kStandInName).string();
    text = std::string(kIncludeWord) + " " + own.filename().string() + "\nbegin\nend.\n";
  } else if (const Document* open = store.FindByPath(program_path)) {
    text = open->text.Text();
  } else {
    text = ReadSource(program_path);
  }
  CheckResult check = CheckSource(text, program_path, names, store.OpenTexts());
  // The flag from the check describes the program that was compiled, so it is set here for the
  // library.
  check.library = true;
  if (stand_in) {
    check.errors.clear();
    return check;
  }
  // The errors in the library's text, and in what it includes, as seen from
  // its directive.
  std::vector<CheckError> ours;
  for (CheckError& error : check.errors) {
    if (NormalPath(error.at.file) == library.path) {
      error.included_from.clear();
      ours.push_back(std::move(error));
      continue;
    }
    const auto directive =
        std::find_if(error.included_from.begin(), error.included_from.end(),
                     [&](const SourceSpot& spot) { return NormalPath(spot.file) == library.path; });
    if (directive != error.included_from.end()) {
      // The list runs from the innermost directive outwards. If the library includes b and b
      // includes c, an error in c has the directives of b, the library and the program; the
      // program's is dropped.
      error.included_from.erase(directive + 1, error.included_from.end());
      ours.push_back(std::move(error));
    }
  }
  // What is left out are errors in the program itself or in includes that were not reached through
  // the library.
  check.errors = std::move(ours);
  return check;
}

}  // namespace qide::qpls
