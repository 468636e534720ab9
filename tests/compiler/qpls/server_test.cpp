// The protocol logic in process: the lifecycle, every kind of bad message,
// document synchronisation and the diagnostics it publishes.

#include "compiler/qpls/server.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/qpls/lsp_session.h"

namespace qide::qpls::testing {
namespace {

// The first four codes are those JSON-RPC reserves; -32002 and -32803 come from the Language
// Server Protocol. None is 0, which leaves 0 free to mean no error in ErrorCodeOf.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

const std::string kUri = "file:///tmp/qpls-test/prog.qps";

// Repeats a whole sequence, which the count constructor of std::string cannot do for more than one
// char: Repeat("\xC3\x84", 130) is 260 bytes. A count of 0 gives an empty string.
std::string Repeat(std::string_view text, size_t count) {
  std::string repeated;
  for (size_t i = 0; i < count; ++i) {
    repeated += text;
  }
  return repeated;
}

// Gives 0 for a response without an error member, so a request that succeeds unexpectedly shows up
// as 0 against the expected code.
int ErrorCodeOf(const Json& response) {
  return response.contains("error") ? response["error"]["code"].get<int>() : 0;
}

// Before initialize a request, even shutdown, has an id and is answered with -32002, while didOpen
// has no id to answer to and leads to nothing, not even diagnostics.
TEST(ServerLifecycleTest, RequestsBeforeInitializeAreRefused) {
  LspSession session;
  EXPECT_EQ(ErrorCodeOf(session.Request("textDocument/hover", LspSession::At(kUri, 0, 0))),
            kServerNotInitialized);
  EXPECT_EQ(ErrorCodeOf(session.Request("shutdown")), kServerNotInitialized);
  session.Open(kUri, "begin end.");
  EXPECT_TRUE(session.TakeSent().empty()) << "a notification before initialize is dropped";
  EXPECT_FALSE(session.Raw().Exited());
}

TEST(ServerLifecycleTest, InitializeAnnouncesWhatIsServed) {
  LspSession session;
  const Json response = session.Initialize();
  ASSERT_TRUE(response.contains("result")) << response;
  const Json& capabilities = response["result"]["capabilities"];
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  // 2 is the protocol's incremental kind; with 1 a client would send the full text on each change.
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2) << "edits by range";
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  for (const char* provider : {"hoverProvider", "definitionProvider", "documentSymbolProvider"}) {
    EXPECT_EQ(capabilities[provider], true) << provider;
  }
  EXPECT_EQ(capabilities["completionProvider"]["triggerCharacters"], Json::array({"."}))
      << "fields after a dot";
  EXPECT_EQ(response["result"]["serverInfo"]["name"], "qpls");
  EXPECT_EQ(ErrorCodeOf(session.Request("initialize", Json::object())), kInvalidRequest) << "only once";
}

// After shutdown the server refuses requests as invalid, not as uninitialized, and publishes
// nothing for didOpen, but it keeps running until exit comes. The order shutdown, then exit gives
// status 0.
TEST(ServerLifecycleTest, ShutdownThenExitSucceeds) {
  LspSession session;
  session.Initialize();
  const Json response = session.Request("shutdown");
  EXPECT_TRUE(response.contains("result") && response["result"].is_null()) << response;
  EXPECT_EQ(ErrorCodeOf(session.Request("textDocument/hover", LspSession::At(kUri, 0, 0))), kInvalidRequest);
  session.Open(kUri, "begin end.");
  EXPECT_TRUE(session.TakeSent().empty()) << "nothing is checked after shutdown";
  EXPECT_FALSE(session.Raw().Exited());
  session.Notify("exit");
  EXPECT_TRUE(session.Raw().Exited());
  EXPECT_EQ(session.Raw().ExitStatus(), 0);
}

// The exit notification is obeyed in both states, unlike didOpen, which is dropped before
// initialize. Without a shutdown before it the status is 1 either way.
TEST(ServerLifecycleTest, ExitWithoutShutdownFails) {
  for (const bool initialized : {false, true}) {
    LspSession session;
    if (initialized) {
      session.Initialize();
    }
    session.Notify("exit");
    EXPECT_TRUE(session.Raw().Exited()) << initialized;
    EXPECT_EQ(session.Raw().ExitStatus(), 1) << initialized;
  }
}

// One raw message body and the error response it must draw. The body is sent as it stands, since
// several of them could not be built as a Json value.
struct BadMessageCase {
  const char* name;
  std::string body;
  int code;
  // JSON null where no usable id can be read. That includes a body in which an id is visible but
  // the JSON as a whole does not parse, such as the one cut short after id 1.
  Json id;
};

TEST(ServerMessagesTest, BadMessagesGetErrorResponses) {
  // Leaves the params object open after position, so a case ends in three closing braces: for the
  // position, for params and for the message.
  const std::string hover_at = R"("params":{"textDocument":{"uri":")" + kUri + R"("},"position":)";
  // A message can fail at several stages: JSON that does not parse, a wrong shape, an unknown
  // method, wrong params, a document that is not open. A valid id is echoed from the second stage
  // on, so 5 comes back even without a method. As for depth, 63 objects in params and the message
  // around them make 64 levels, which still parse; that case fails because its params hold no
  // textDocument.
  const BadMessageCase cases[] = {
      {"not JSON", "this is not json", kParseError, nullptr},
      {"cut short", R"({"jsonrpc":"2.0","id":1,"method":"shut)", kParseError, nullptr},
      {"empty body", "", kParseError, nullptr},
      {"invalid UTF-8 in a string", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"x\xB3\"}", kParseError,
       nullptr},
      {"a batch", R"([{"jsonrpc":"2.0","id":1,"method":"shutdown"}])", kInvalidRequest, nullptr},
      {"a number", "42", kInvalidRequest, nullptr},
      {"an id that is an object", R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})", kInvalidRequest,
       nullptr},
      {"an id that is a fraction", R"({"jsonrpc":"2.0","id":1.5,"method":"shutdown"})", kInvalidRequest,
       nullptr},
      {"no method", R"({"jsonrpc":"2.0","id":5})", kInvalidRequest, 5},
      {"a method that is no string", R"({"jsonrpc":"2.0","id":6,"method":7})", kInvalidRequest, 6},
      {"unknown method", R"({"jsonrpc":"2.0","id":7,"method":"textDocument/rename"})", kMethodNotFound, 7},
      {"unknown method, string id", R"({"jsonrpc":"2.0","id":"q","method":"$/unknown"})", kMethodNotFound,
       "q"},
      {"hover without params", R"({"jsonrpc":"2.0","id":8,"method":"textDocument/hover"})", kInvalidParams,
       8},
      {"params that are a string", R"({"jsonrpc":"2.0","id":9,"method":"textDocument/hover","params":"x"})",
       kInvalidParams, 9},
      {"a negative line",
       R"({"jsonrpc":"2.0","id":10,"method":"textDocument/hover",)" + hover_at +
           R"({"line":-1,"character":0}}})",
       kInvalidParams, 10},
      {"a character that is a string",
       R"({"jsonrpc":"2.0","id":11,"method":"textDocument/hover",)" + hover_at +
           R"({"line":0,"character":"0"}}})",
       kInvalidParams, 11},
      {"a uri that is a number",
       R"({"jsonrpc":"2.0","id":12,"method":"textDocument/definition","params":{"textDocument":{"uri":3},)"
       R"("position":{"line":0,"character":0}}})",
       kInvalidParams, 12},
      {"symbols of a document not open",
       R"({"jsonrpc":"2.0","id":13,"method":"textDocument/documentSymbol","params":{"textDocument":)"
       R"({"uri":"file:///nowhere.qps"}}})",
       kRequestFailed, 13},
      {"hover in a document not open",
       R"({"jsonrpc":"2.0","id":14,"method":"textDocument/hover",)" + hover_at +
           R"({"line":0,"character":0}}})",
       kRequestFailed, 14},
      // Nesting deeper than any message of the protocol is refused unread.
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), kParseError, nullptr},
      {"deeply nested params",
       R"({"jsonrpc":"2.0","id":15,"method":"textDocument/hover","params":)" + Repeat(R"({"a":)", 100000) +
           "1" + std::string(100000, '}') + "}",
       kParseError, nullptr},
      {"params nested as deep as taken",
       R"({"jsonrpc":"2.0","id":16,"method":"textDocument/hover","params":)" + Repeat(R"({"a":)", 63) + "1" +
           std::string(63, '}') + "}",
       kInvalidParams, 16},
      {"deeply nested and unclosed", std::string(100000, '{'), kParseError, nullptr},
  };
  // One session takes all the cases, so a message that left the server in a bad state would fail
  // the ones after it.
  LspSession session;
  session.Initialize();
  for (const BadMessageCase& c : cases) {
    session.Send(c.body);
    const std::vector<Json> sent = session.TakeSent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(ErrorCodeOf(sent[0]), c.code) << c.name << ": " << sent[0];
    EXPECT_EQ(sent[0]["id"], c.id) << c.name;
    EXPECT_EQ(sent[0]["jsonrpc"], "2.0") << c.name;
  }
  // The server is still there and answers.
  EXPECT_TRUE(session.Request("shutdown")["result"].is_null());
}

// A message without an id gets no response even when its params are wrong. The one with id 99
// carries a result and no method, so it is taken as a response; an id alone, as in the table
// above, is an invalid request.
TEST(ServerMessagesTest, NotificationsAndResponsesGetNoAnswer) {
  LspSession session;
  session.Initialize();
  for (
      const std::string body : {
          R"({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration","params":{"settings":{}}})",
          R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":3}})",
          R"({"jsonrpc":"2.0","method":"$/setTrace","params":{"value":"off"}})",
          R"({"jsonrpc":"2.0","id":99,"result":null})",
          R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///x.qps"}}})",
          R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///x.qps"}}})",
          R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///x.qps"}}})",
          R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":[]})",
      }) {
    session.Send(body);
    EXPECT_TRUE(session.TakeSent().empty()) << body;
  }
  // Covers the eight bodies together: it tells that something was logged, not which message caused
  // it.
  EXPECT_FALSE(session.Log().empty()) << "what was ignored is told on standard error";
}

// Calls Serialize directly, without a session. The single byte B3 is not UTF-8 by itself and comes
// out as EF BF BD, the encoding of U+FFFD, with the text around it kept.
TEST(ServerMessagesTest, NonUtf8BytesInTheOutputAreReplaced) {
  // A file name the compiler reports may hold any bytes; the reply must
  // still be JSON.
  EXPECT_EQ(Serialize(Json{{"message", "File not found: \xB3.qps"}}),
            "{\"message\":\"File not found: \xEF\xBF\xBD.qps\"}");
}

// One text and the diagnostic it must give. Lines and characters count from 0, the end is
// exclusive, and start and end share one line.
struct DiagnosticCase {
  const char* name;
  std::string text;
  uint32_t line;
  uint32_t character;
  uint32_t end_character;
  int code;
  std::string message;
};

// For an unknown name the range is the character just after it: in "  x := 1" the x is character 2
// and the range is 3 to 4. At the end of the text no character is left, so the range 7 to 7 is
// empty. With the box line and the face, 8 units stand before them, they take 1 and 2, and "' + t"
// takes 5, which gives 16.
TEST(ServerDiagnosticsTest, TheFirstErrorAtItsPosition) {
  const DiagnosticCase cases[] = {
      {"unknown identifier", "begin\n  x := 1\nend.\n", 1, 3, 4, 6, "Unknown identifier: x"},
      {"first line", "begin x := 1 end.", 0, 7, 8, 6, "Unknown identifier: x"},
      {"wrong type", "var s: string;\nbegin\n  s := 5;\nend.\n", 2, 8, 9, 13, "Type mismatch"},
      {"missing parenthesis", "begin\n  writeln('x' end.\n", 1, 13, 14, 5, "Expected: )"},
      // At the end of the text itself (the column the compiler shows is that of
      // the last character, as it cannot name one past it).
      {"end of file", "var n: integer;\nbegin\n  n := ", 2, 7, 7, 1, "Unexpected end of file"},
      // Characters before the error count in UTF-16 units: the box line one
      // unit, the face two.
      {"after UTF-8 text", "var s: string;\nbegin\n  s := '\xE2\x94\x82\xF0\x9F\x98\x80' + t;\nend.\n", 2, 16,
       17, 6, "Unknown identifier: t"},
      {"carriage returns take no column", "begin\r\n  x := 1\r\nend.\r\n", 1, 3, 4, 6,
       "Unknown identifier: x"},
      {"tabs take no column", "begin\n\t\tx := 1\nend.\n", 1, 3, 4, 6, "Unknown identifier: x"},
      // The compiler names the character after the line feed.
      {"string past the line end", "var s: string;\nbegin\n  s := 'abc\nend.\n", 3, 0, 1, 15,
       "String exceeds end of line"},
  };
  for (const DiagnosticCase& c : cases) {
    LspSession session;
    session.Initialize();
    session.Open(kUri, c.text, 3);
    const std::vector<Json> published = session.TakeDiagnostics(kUri);
    ASSERT_EQ(published.size(), 1u) << c.name;
    EXPECT_EQ(published[0]["version"], 3) << c.name;
    const Json& list = published[0]["diagnostics"];
    ASSERT_EQ(list.size(), 1u) << c.name << ": " << list;
    const Json& diagnostic = list[0];
    EXPECT_EQ(diagnostic["range"]["start"], (Json{{"line", c.line}, {"character", c.character}})) << c.name;
    EXPECT_EQ(diagnostic["range"]["end"], (Json{{"line", c.line}, {"character", c.end_character}})) << c.name;
    EXPECT_EQ(diagnostic["severity"], 1) << c.name;
    EXPECT_EQ(diagnostic["code"], c.code) << c.name;
    EXPECT_EQ(diagnostic["source"], "qplc") << c.name;
    EXPECT_EQ(diagnostic["message"], c.message) << c.name;
  }
}

// Follows one document from broken to fixed to closed. The checks take what was published before
// the next step begins, so the counts are per step.
TEST(ServerDiagnosticsTest, EveryOpenAndChangePublishes) {
  LspSession session;
  session.Initialize();
  session.Open(kUri, "begin\n  x := 1\nend.\n", 1);
  EXPECT_EQ(session.LastDiagnostics(kUri).size(), 1u);
  session.Change(kUri, "var x: integer;\nbegin\n  x := 1\nend.\n", 2);
  const std::vector<Json> fixed = session.TakeDiagnostics(kUri);
  ASSERT_EQ(fixed.size(), 1u);
  // A client keeps showing the last list it got until another replaces it, so the fix has to be
  // published as an empty list. Closing the document below clears the list in the same way.
  EXPECT_EQ(fixed[0]["diagnostics"], Json::array()) << "an empty list once it compiles";
  EXPECT_EQ(fixed[0]["version"], 2);
  session.Change(kUri, "var x: integer;\nbegin\n  x := 1\nend.\n", 3);
  EXPECT_EQ(session.TakeDiagnostics(kUri).size(), 1u) << "a change that leaves it clean publishes too";
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", kUri}}}});
  const std::vector<Json> closed = session.TakeDiagnostics(kUri);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["diagnostics"], Json::array());
  EXPECT_EQ(ErrorCodeOf(session.Request("textDocument/hover", LspSession::At(kUri, 0, 0))), kRequestFailed);
}

// Builds one entry of contentChanges. The end is exclusive: equal positions insert, and an empty
// text deletes. Positions are in UTF-16 units and refer to the text left by the entries before
// this one.
Json Edit(Position from, Position to, std::string_view text) {
  return {{"range", {{"start", ToJson(from)}, {"end", ToJson(to)}}}, {"text", text}};
}

TEST(ServerDiagnosticsTest, EditsApplyInTheirOrderAtUtf16Positions) {
  LspSession session;
  session.Initialize();
  // "\xF0\x9F\x98\x80" is two UTF-16 units, four bytes.
  session.Open(kUri, "var x: integer;\nbegin\n  writeln('\xF0\x9F\x98\x80'); x := 1\nend.\n", 1);
  EXPECT_EQ(session.LastDiagnostics(kUri), Json::array());
  // The x after the emoji, then a line joined and split again in the same
  // message: each edit counts on the text the one before left.
  session.Notify("textDocument/didChange",
                 {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                  {"contentChanges", Json::array({Edit({2, 17}, {2, 18}, "yy"), Edit({1, 5}, {2, 0}, ""),
                                                  Edit({1, 5}, {1, 5}, "\n")})}});
  // Code page 437 has no byte for the emoji: a '?' for each of its units.
  EXPECT_EQ(session.Raw().Documents().Find(kUri)->text.Text(),
            "var x: integer;\nbegin\n  writeln('?"
            "?'); yy := 1\nend.\n");
  const Json list = session.LastDiagnostics(kUri);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["message"], "Unknown identifier: yy");
  EXPECT_EQ(list[0]["range"]["start"]["line"], 2);
}

// The change is written out as it goes over the wire, without Edit. The error about y shows that
// the edited text is what was compiled.
TEST(ServerDiagnosticsTest, RangeChangesAreAppliedToo) {
  LspSession session;
  session.Initialize();
  session.Open(kUri, "var x: integer;\nbegin\n  x := 1\nend.\n", 1);
  EXPECT_EQ(session.LastDiagnostics(kUri), Json::array());
  const Json change = {
      {"range", {{"start", {{"line", 2}, {"character", 2}}}, {"end", {{"line", 2}, {"character", 3}}}}},
      {"text", "y"}};
  session.Notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                            {"contentChanges", Json::array({change})}});
  const Json list = session.LastDiagnostics(kUri);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["message"], "Unknown identifier: y");
}

TEST(ServerDiagnosticsTest, AHugeDocumentIsChecked) {
  // The largest document the IDE edits: 10000 lines of 254 bytes.
  std::string text = "var s: string;\nbegin\n";
  // 5 characters that open the comment and 249 of x make the 254 bytes; the line feed comes on
  // top.
  const std::string line = "  // " + std::string(249, 'x') + "\n";
  for (int i = 0; i < 10000; ++i) {
    text += line;
  }
  text += "  s := t;\nend.\n";
  LspSession session;
  session.Initialize();
  session.Open(kUri, text);
  const Json list = session.LastDiagnostics(kUri);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["range"]["start"]["line"], 10002);
  EXPECT_EQ(list[0]["message"], "Unknown identifier: t");
}

}  // namespace
}  // namespace qide::qpls::testing

namespace qide::qpls::testing {
namespace {

// The line "  s := '...' + t;" with 130 characters in the string: the
// error's column, just after the t.
constexpr int kAfterT = 8 + 130 + 4 + 1;

struct EncodingCase {
  const char* name;
  Json options;           // initializationOptions
  std::string character;  // what the client shows of byte 0xC4
  // Only the beginning is compared, so the message may go on after it.
  const char* message;    // of the error on the string's line
};

// A string of 130 times byte 0xC4 compiles (a string holds 255 bytes): in
// the file's encoding the client's characters are single bytes, in UTF-8
// two each. The unknown name after the string is placed by UTF-16 units.
TEST(ServerEncodingTest, LengthsAndPositionsAreThoseOfTheFile) {
  // In cp437 byte C4 is a box line, three bytes in UTF-8; in latin1 it is an A with diaeresis, two
  // bytes. Either way 130 characters are 130 bytes in the file. Kept as UTF-8 the latter are 260,
  // over the 255 a string holds. The encoding may also stand in a qpls section and in upper case.
  const EncodingCase cases[] = {
      {"cp437 by default", Json::object(), "\xE2\x94\x80", "Unknown identifier: t"},
      {"cp437 named", {{"encoding", "cp437"}}, "\xE2\x94\x80", "Unknown identifier: t"},
      {"latin1", {{"encoding", "latin1"}}, "\xC3\x84", "Unknown identifier: t"},
      {"latin1 in a section", {{"qpls", {{"encoding", "LATIN1"}}}}, "\xC3\x84", "Unknown identifier: t"},
      {"utf-8", {{"encoding", "utf-8"}}, "\xC3\x84", "String too long"},
  };
  for (const EncodingCase& c : cases) {
    LspSession session;
    // Initialize is not used here because the options have to go into the request itself;
    // initialized then completes the handshake.
    session.Request("initialize", {{"capabilities", Json::object()}, {"initializationOptions", c.options}});
    session.Notify("initialized");
    session.Open(kUri, "var s: string;\nbegin\n  s := '" + Repeat(c.character, 130) + "' + t;\nend.\n");
    const Json list = session.LastDiagnostics(kUri);
    ASSERT_EQ(list.size(), 1u) << c.name;
    EXPECT_EQ(list[0]["message"].get<std::string>().substr(0, std::string_view(c.message).size()), c.message)
        << c.name;
    // The place is checked only where the error is the name after the string: 8 + 130 + 4 + 1 =
    // 143, the same for the two-byte and three-byte characters, as both are one UTF-16 unit.
    if (std::string_view(c.message).starts_with("Unknown")) {
      EXPECT_EQ(list[0]["range"]["start"], Json({{"line", 2}, {"character", kAfterT}})) << c.name;
    }
  }
}

TEST(ServerEncodingTest, AConfigurationChangeRereadsTheOpenDocuments) {
  LspSession session;
  session.Initialize();
  session.Open(kUri, "var s: string;\nbegin\n  s := '" + Repeat("\xC3\x84", 130) + "';\nend.\n");
  EXPECT_EQ(session.LastDiagnostics(kUri), Json::array()) << "130 bytes in cp437";
  // No edit is sent: the notification alone makes the server check the open text again, now with
  // 260 bytes in the string.
  session.Notify("workspace/didChangeConfiguration", {{"settings", {{"qpls", {{"encoding", "utf-8"}}}}}});
  const Json list = session.LastDiagnostics(kUri);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["message"].get<std::string>().substr(0, 15), "String too long");
  // Here the encoding stands directly in settings. An unknown name does not even publish the old
  // result again.
  session.Notify("workspace/didChangeConfiguration", {{"settings", {{"encoding", "ebcdic"}}}});
  EXPECT_TRUE(session.TakeDiagnostics(kUri).empty()) << "an unknown encoding changes nothing";
}

// Invalid UTF-8 in a string is a parse error in the table of bad messages, but in a didOpen the
// bytes are taken as those of the file. The \n in the raw literals are JSON escapes, not line
// feeds. Each C4 counts as one unit, so the error is at 143 here too.
TEST(ServerEncodingTest, RawBytesInADidOpenAreTheFilesBytes) {
  LspSession session;
  session.Initialize();
  // The file's own bytes, not UTF-8: 130 times 0xC4, then an unknown name.
  session.Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" +
               kUri + R"(","languageId":"qpl","version":1,"text":"var s: string;\nbegin\n  s := ')" +
               std::string(130, '\xC4') + R"(' + t;\nend.\n"}}})");
  ASSERT_NE(session.Raw().Documents().Find(kUri), nullptr) << "the document is open";
  const Json list = session.LastDiagnostics(kUri);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["message"], "Unknown identifier: t");
  EXPECT_EQ(list[0]["range"]["start"], Json({{"line", 2}, {"character", kAfterT}}));
}

}  // namespace
}  // namespace qide::qpls::testing
