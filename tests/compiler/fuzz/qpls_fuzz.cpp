// One language-server session from arbitrary bytes: the bytes are what a
// client sends, the server answers, and everything it sends is checked
// against what the protocol promises (valid JSON in UTF-8, one response to
// each request with its id, diagnostics and results of the right shape,
// ranges that do not run backwards, a clean shutdown and exit at the end),
// for edits by range and for every request qpls serves.
// Nothing may crash, hang or trip a sanitizer, and no file may be written.
//
// An input that starts with "Content-Length" is a raw stream, fed to the
// framing in pieces; any other input is a list of message bodies separated
// by lines holding "---", each framed by the target (so that mutations of a
// body do not all end in the framing). Either way an initialize request
// comes first. "%DIR%" in a list of bodies stands for a private directory
// that holds two include files (one with an error), so documents opened
// there can include them; a raw stream is left as it is, its lengths
// counting its bytes.
//
// The same function runs under libFuzzer (fuzz build) and under the replay
// driver (every other build).

#include "tests/compiler/fuzz/qpls_fuzz.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qpls/framing.h"
#include "compiler/qpls/message.h"
#include "compiler/qpls/protocol.h"
#include "compiler/qpls/server.h"
#include "compiler/qpls/text_lines.h"

namespace {

using qide::qpls::Json;

constexpr std::string_view kStreamStart = "Content-Length";
constexpr std::string_view kBodySeparator = "\n---\n";
constexpr std::string_view kDirMark = "%DIR%";
// Bytes per piece fed to the framing: odd, so headers and bodies are split
// at every place over the inputs.
constexpr size_t kPiece = 61;
// The include files of the private directory: one to use, one with an
// error in it.
struct IncludeFile {
  std::string_view name;
  std::string_view text;
};
constexpr IncludeFile kIncludes[] = {
    {"part.qps",
     "library\n"
     "var part_count: integer;\n"
     "procedure part_show(n: integer);\n"
     "begin\n"
     "  writeln(int2str(n));\n"
     "end;\n"},
    {"broken.qps",
     "library\n"
     "var broken_count: integer;\n"
     "    broken_name: nosuchtype;\n"},
};

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "qpls fuzz: %s: %.*s\n", what, static_cast<int>(std::min<size_t>(detail.size(), 2000)),
               detail.data());
  std::abort();
}

bool IsPosition(const Json& position) {
  return position.is_object() && position.contains("line") && position.contains("character") &&
         position["line"].is_number_unsigned() && position["character"].is_number_unsigned();
}

qide::qpls::Position PositionOf(const Json& position) {
  return {position["line"].get<uint32_t>(), position["character"].get<uint32_t>()};
}

void CheckRange(const Json& range, std::string_view context) {
  if (!range.is_object() || !IsPosition(range.value("start", Json())) ||
      !IsPosition(range.value("end", Json()))) {
    Fail("a range without start and end", context);
  }
  if (PositionOf(range["end"]) < PositionOf(range["start"])) {
    Fail("a range that ends before it starts", context);
  }
}

bool Contains(const Json& outer, const Json& inner) {
  return !(PositionOf(inner["start"]) < PositionOf(outer["start"])) &&
         !(PositionOf(outer["end"]) < PositionOf(inner["end"]));
}

void CheckSymbols(const Json& symbols, const std::string& text) {
  if (!symbols.is_array()) {
    Fail("document symbols that are not a list", text);
  }
  for (const Json& symbol : symbols) {
    if (!symbol.value("name", Json()).is_string()) {
      Fail("a symbol without a name", text);
    }
    CheckRange(symbol.value("range", Json()), text);
    CheckRange(symbol.value("selectionRange", Json()), text);
    if (!Contains(symbol["range"], symbol["selectionRange"])) {
      Fail("a symbol's name outside its range", text);
    }
    if (symbol.contains("children")) {
      CheckSymbols(symbol["children"], text);
    }
  }
}

void CheckLocations(const Json& locations, const std::string& text) {
  if (!locations.is_array()) {
    Fail("locations that are not a list", text);
  }
  for (const Json& location : locations) {
    if (!location.value("uri", Json()).is_string()) {
      Fail("a location without a uri", text);
    }
    CheckRange(location.value("range", Json()), text);
  }
}

// The requests that came with the whole program's features.
void CheckProgramResult(std::string_view method, const Json& result, const std::string& text) {
  if (method == "textDocument/references") {
    CheckLocations(result, text);
  } else if (method == "textDocument/documentHighlight") {
    for (const Json& highlight : result) {
      CheckRange(highlight.value("range", Json()), text);
    }
  } else if (method == "textDocument/prepareRename" && !result.is_null()) {
    CheckRange(result.value("range", Json()), text);
  } else if (method == "textDocument/rename" && !result.is_null()) {
    const Json changes = result.value("changes", Json::object());
    for (const auto& [uri, edits] : changes.items()) {
      for (const Json& edit : edits) {
        CheckRange(edit.value("range", Json()), text);
        if (!edit.value("newText", Json()).is_string()) {
          Fail("an edit without its text", text);
        }
      }
    }
  } else if (method == "textDocument/signatureHelp" && !result.is_null()) {
    if (!result.value("signatures", Json()).is_array() ||
        !result.value("activeParameter", Json()).is_number()) {
      Fail("signature help without signatures and an active parameter", text);
    }
  } else if (method == "textDocument/semanticTokens/full") {
    const Json data = result.value("data", Json());
    if (!data.is_array() || data.size() % 5 != 0 ||
        !std::all_of(data.begin(), data.end(), [](const Json& n) { return n.is_number_unsigned(); })) {
      Fail("semantic tokens that are not groups of five unsigned numbers", text);
    }
  } else if (method == "textDocument/foldingRange") {
    for (const Json& fold : result) {
      if (!fold.value("startLine", Json()).is_number_unsigned() || fold["endLine"] < fold["startLine"]) {
        Fail("a folding range that ends before it starts", text);
      }
    }
  } else if (method == "workspace/symbol") {
    for (const Json& symbol : result) {
      CheckLocations(Json::array({symbol.value("location", Json())}), text);
    }
  }
}

void CheckResult(std::string_view method, const Json& result, const std::string& text) {
  if (method == "textDocument/hover" && !result.is_null()) {
    const std::string kind = result["contents"].value("kind", "");
    if ((kind != "markdown" && kind != "plaintext") || !result["contents"]["value"].is_string()) {
      Fail("a hover that is neither markdown nor plain text", text);
    }
    CheckRange(result.value("range", Json()), text);
  } else if (method == "textDocument/completion") {
    for (const Json& item : result.value("items", Json::array())) {
      if (!item.value("label", Json()).is_string()) {
        Fail("a completion item without a label", text);
      }
    }
  } else if (method == "textDocument/definition" && !result.is_null()) {
    if (!result.value("uri", Json()).is_string()) {
      Fail("a definition without a uri", text);
    }
    CheckRange(result.value("range", Json()), text);
  } else if (method == "textDocument/documentSymbol") {
    CheckSymbols(result, text);
  } else {
    CheckProgramResult(method, result, text);
  }
}

void CheckDiagnostics(const Json& params, const std::string& text) {
  if (!params.value("uri", Json()).is_string() || !params.value("diagnostics", Json()).is_array()) {
    Fail("diagnostics without a uri and a list", text);
  }
  for (const Json& diagnostic : params["diagnostics"]) {
    CheckRange(diagnostic.value("range", Json()), text);
    if (diagnostic.value("severity", 0) != 1 || diagnostic.value("source", "") != "qplc" ||
        !diagnostic.value("code", Json()).is_number_integer() ||
        !diagnostic.value("message", Json()).is_string()) {
      Fail("a diagnostic that is not an error of qplc with its number and message", text);
    }
  }
}

class Session {
 public:
  Session()
      : server_({[this](const std::string& body) { sent_.push_back(body); }, [](std::string_view) {}}) {}

  // One body: handled, and what it caused checked. False when the server
  // answered a request with an error.
  bool Take(std::string_view body) {
    sent_.clear();
    const bool exited = server_.Exited();
    server_.Handle(body);
    if (exited) {
      // After exit the caller stops; a server that is handed more must not
      // crash, and need not answer.
      return true;
    }
    // Read as the server reads it: a body its limits refuse is no request.
    std::string problem;
    const Json message = qide::qpls::ParseMessage(body, problem).value_or(Json());
    const bool is_request = message.is_object() && message.contains("method") &&
                            message["method"].is_string() && message.contains("id") &&
                            (message["id"].is_string() || message["id"].is_number_integer() ||
                             message["id"].is_number_unsigned());
    const std::string method = is_request ? message["method"].get<std::string>() : std::string();
    size_t responses = 0;
    bool failed = false;
    for (const std::string& text : sent_) {
      if (!qide::qpls::IsValidUtf8(text)) {
        Fail("a message that is not UTF-8", text);
      }
      const Json sent = Json::parse(text, nullptr, false);
      if (!sent.is_object() || sent.value("jsonrpc", "") != "2.0") {
        Fail("a message that is not a JSON-RPC object", text);
      }
      if (sent.contains("method")) {
        if (sent["method"] != "textDocument/publishDiagnostics") {
          Fail("a notification qpls does not send", text);
        }
        CheckDiagnostics(sent.value("params", Json()), text);
        continue;
      }
      ++responses;
      if (sent.contains("result") == sent.contains("error")) {
        Fail("a response without exactly one of result and error", text);
      }
      failed = failed || sent.contains("error");
      if (is_request) {
        if (sent["id"] != message["id"]) {
          Fail("a response with another id", text);
        }
        if (sent.contains("result")) {
          CheckResult(method, sent["result"], text);
        }
      }
    }
    if (responses > 1) {
      Fail("more than one response to one message", body);
    }
    if (is_request && responses != 1) {
      Fail("a request without a response", body);
    }
    return !failed;
  }

  bool Exited() const { return server_.Exited(); }

 private:
  qide::qpls::Server server_;
  std::vector<std::string> sent_;
};

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

bool QplsFuzzInput(const uint8_t* data, size_t size) {
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qpls-fuzz-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("qpls fuzz: mkdtemp");
    std::abort();
  }
  for (const IncludeFile& include : kIncludes) {
    std::ofstream(dir + "/" + std::string(include.name), std::ios::binary) << include.text;
  }
  std::string input(reinterpret_cast<const char*>(data), size);
  const bool stream = input.starts_with(kStreamStart);
  if (!stream) {
    input = ReplaceAll(std::move(input), kDirMark, dir);
  }

  bool ok = true;
  {
    Session session;
    ok = session.Take(
        R"({"jsonrpc":"2.0","id":"fuzz-init","method":"initialize","params":{"capabilities":{}}})");
    if (stream) {
      qide::qpls::MessageReader reader;
      std::vector<std::string> problems;
      for (size_t at = 0; at < input.size() && !session.Exited(); at += kPiece) {
        reader.Feed(std::string_view(input).substr(at, kPiece));
        while (!session.Exited()) {
          const std::optional<std::string> body = reader.Next(problems);
          if (!body) {
            break;
          }
          ok = session.Take(*body) && ok;
        }
      }
      ok = ok && problems.empty();
    } else {
      for (size_t at = 0; at <= input.size() && !session.Exited();) {
        const size_t end = std::min(input.find(kBodySeparator, at), input.size());
        ok = session.Take(std::string_view(input).substr(at, end - at)) && ok;
        at = end + kBodySeparator.size();
      }
    }
    if (!session.Exited()) {
      session.Take(R"({"jsonrpc":"2.0","id":"fuzz-shutdown","method":"shutdown"})");
      session.Take(R"({"jsonrpc":"2.0","method":"exit"})");
      if (!session.Exited()) {
        Fail("exit did not end the server", input);
      }
    }
  }

  std::error_code failed;
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir, failed)) {
    files += std::none_of(std::begin(kIncludes), std::end(kIncludes), [&](const IncludeFile& include) {
      return entry.path().filename() == include.name;
    });
  }
  std::filesystem::remove_all(dir, failed);
  if (files != 0) {
    Fail("a file was written beside the documents", input);
  }
  return ok;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QplsFuzzInput(data, size);
  return 0;
}
