// The language-server fuzz target without libFuzzer (see replay_driver.h):
// the seeds, hostile sessions built to exhaust something, and mutations of
// the seeds; the seeds of a --valid DIR must have every request answered.
//
//   qpls_fuzz_replay [--runs N] [--seed S] [--dict FILE] [--keep FILE]
//                    [--valid DIR]... DIR...

#include <string>
#include <string_view>
#include <vector>

#include "tests/compiler/fuzz/qpls_fuzz.h"
#include "tests/compiler/fuzz/replay_driver.h"

namespace {

using qide::fuzz::Repeat;

// The driver applies this cap of 65536 bytes to mutations only. Hostile inputs run uncut, and
// several are far larger, such as the 200000 bytes of nested arrays.
constexpr size_t kMaxInputSize = 1 << 16;
constexpr std::string_view kSeparator = "\n---\n";

// Bytes that matter to JSON, to the framing and to QPL, drawn more often
// than the rest.
constexpr std::string_view kInteresting = "{}[]\":,\\-.0123456789eftnu\n\r ()';=";

// text_json goes in verbatim, so the caller supplies a complete JSON string with its quotes and
// escapes. That is what lets a hostile input carry raw bytes that are not UTF-8. The uri gets
// quotes here but no escaping.
std::string Open(std::string_view uri, std::string_view text_json) {
  return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
         std::string(uri) + R"(","languageId":"qpl","version":1,"text":)" + std::string(text_json) + "}}}";
}

// params must already be JSON text. It is not checked, so a caller can pass 100000 nested objects
// as easily as a plain position.
std::string Request(int id, std::string_view method, std::string_view params) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + std::string(method) +
         R"(","params":)" + std::string(params) + "}";
}

// The position is taken as text rather than as integers, so that values like 4294967296, 1e300, -0
// and 0.5 reach the target exactly as spelled.
std::string At(std::string_view uri, std::string_view line, std::string_view character) {
  return R"({"textDocument":{"uri":")" + std::string(uri) + R"("},"position":{"line":)" + std::string(line) +
         R"(,"character":)" + std::string(character) + "}}";
}

// Joins the bodies with kSeparator between them: A and B become A, the separator, B. The still
// empty result is what marks the first body, so an empty body at the front would get no separator
// after it.
std::string Session(const std::vector<std::string>& bodies) {
  std::string session;
  for (const std::string& body : bodies) {
    session += (session.empty() ? "" : std::string(kSeparator)) + body;
  }
  return session;
}

// Sessions built to exhaust something: the stack, memory, a limit, a loop.
std::vector<qide::fuzz::ReplayInput> HostileInputs() {
  constexpr size_t kDeep = 100000;
  // Nothing in this program or the driver expands %DIR%; the target receives it as written.
  const std::string uri = "file://%DIR%/main.qps";
  const std::string big_line = "\"begin\\n" + Repeat("x := x + 1; ", 400000) + "\\nend.\\n\"";
  // Each decoded line is 254 bytes (3 for the slashes and space, 250 letters, 1 line break), so
  // 10000 of them make about 2.5 MB.
  const std::string big_text =
      "\"" + Repeat("// " + std::string(250, 'c') + "\\n", 10000) + "begin end.\\n\"";
  constexpr int kDocuments = 1000;
  std::vector<std::string> many;
  many.reserve(kDocuments);
  // Every document gets its own uri, and no body closes one, so all thousand are opened within a
  // single session.
  for (int i = 0; i < kDocuments; ++i) {
    many.push_back(Open("file://%DIR%/doc" + std::to_string(i) + ".qps", "\"begin writeln('x') end.\\n\""));
  }
  // The driver ignores whether these succeed; an entry has to get through without a crash, a hang
  // or too much memory. Numbers sit on the edges of integer types: 4294967295 and 4294967296 are
  // either side of the 32-bit limit, and 18446744073709551615 is the largest 64-bit value. In the
  // surrogate entry the first two escapes form a valid pair and the other two are lone halves.
  return {
      {"empty", ""},
      {"nested arrays", std::string(kDeep, '[') + std::string(kDeep, ']')},
      {"nested objects, unclosed", Repeat("{\"a\":", kDeep)},
      {"nested params",
       Request(1, "textDocument/hover", Repeat("{\"a\":", kDeep) + "1" + std::string(kDeep, '}'))},
      {"bytes that are not UTF-8", Open(uri, "\"begin writeln('\xB3\xB3') end.\"")},
      {"escaped surrogates", Open(uri, R"("begin writeln('\ud83d\ude00 \udc00 \ud800') end.\n")")},
      {"a line of megabytes",
       Session({Open(uri, big_line), Request(1, "textDocument/hover", At(uri, "1", "2000000")),
                Request(2, "textDocument/completion", At(uri, "1", "4000000"))})},
      {"the largest document",
       Session({Open(uri, big_text),
                Request(1, "textDocument/documentSymbol", R"({"textDocument":{"uri":")" + uri + "\"}}")})},
      {"a thousand documents", Session(many)},
      {"positions past every limit",
       Session({Open(uri, "\"var s: string;\\nbegin\\n  s := copy(s, 1, 2);\\nend.\\n\""),
                Request(1, "textDocument/hover", At(uri, "4294967295", "4294967295")),
                Request(2, "textDocument/hover", At(uri, "4294967296", "0")),
                Request(3, "textDocument/definition", At(uri, "1e300", "0")),
                Request(4, "textDocument/completion", At(uri, "-0", "0.5"))})},
      {"ranges past the end and backwards",
       Session({Open(uri, "\"begin end.\\n\""),
                R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" +
                    uri +
                    R"(","version":2},"contentChanges":[{"range":{"start":{"line":9,"character":9},"end":)"
                    R"({"line":99,"character":0}},"text":"x"},{"range":{"start":{"line":0,"character":5},)"
                    R"("end":{"line":0,"character":1}},"text":"y"}]}})"})},
      {"a document that includes itself",
       Session({Open(uri, "\"include main.qps\\nbegin end.\\n\""),
                Request(1, "textDocument/documentSymbol", R"({"textDocument":{"uri":")" + uri + "\"}}")})},
      {"a program nested deep", Open(uri, "\"var x: integer;\\nbegin\\n  x := " + std::string(kDeep, '(') +
                                              "1" + std::string(kDeep, ')') + "\\nend.\\n\"")},
      {"a huge announced length", "Content-Length: 99999999999999\r\n\r\n{}"},
      {"headers without an end", "Content-Length: 2" + std::string(200000, ' ')},
      {"ids of every kind", Session({R"({"jsonrpc":"2.0","id":null,"method":"shutdown"})",
                                     R"({"jsonrpc":"2.0","id":-1,"method":"textDocument/hover","params":{}})",
                                     R"({"jsonrpc":"2.0","id":18446744073709551615,"method":"x"})",
                                     R"({"jsonrpc":"2.0","id":"","method":"x"})"})},
  };
}

}  // namespace

// The braces fill ReplayTarget by position, so their order must follow its fields. HostileInputs()
// is built before the driver looks at the arguments, even when it then only prints the usage.
int main(int argc, char** argv) {
  return qide::fuzz::RunReplay(
      argc, argv, {"qpls fuzz replay", QplsFuzzInput, HostileInputs(), kInteresting, kMaxInputSize});
}
