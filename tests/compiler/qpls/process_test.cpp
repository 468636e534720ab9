// The real qpls program: a whole session over its pipes, messages split
// and garbled on the way, and every way a client can end or break it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/qpls/lsp_process.h"

namespace qide::qpls::testing {
namespace {

using qide::testing::ScratchDir;

// Runs the qpls executable as a child process and talks to it through its standard streams. Tests
// start it in a scratch directory, send framed messages or raw bytes, and wait for responses or
// published diagnostics. They then look at how the process ends: its output closes, its exit
// status is read, and its error stream is searched for the expected log line.
Json OpenParams(const std::string& uri, std::string_view text) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "qpl"}, {"version", 1}, {"text", text}}}};
}

Json HoverParams(const std::string& uri, uint32_t line, uint32_t character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// Each test has its own directory. Documents are sent as text and not written there, so a file
// found in it later would come from the program.
class QplsProcessTest : public ::testing::Test {
 protected:
  std::string Uri(std::string_view name) const { return "file://" + dir.File(name); }
  ScratchDir dir;
};

TEST_F(QplsProcessTest, AWholeSession) {
  LspProcess qpls(dir, {"--stdio"});
  const int64_t init = qpls.Request("initialize", {{"processId", nullptr}, {"capabilities", Json::object()}});
  const std::optional<Json> initialized = qpls.AwaitResponse(init);
  ASSERT_TRUE(initialized);
  EXPECT_EQ((*initialized)["result"]["capabilities"]["hoverProvider"], true);
  qpls.Notify("initialized");

  const std::string uri = Uri("prog.qps");
  qpls.Notify("textDocument/didOpen",
              OpenParams(uri, "var s: string;\nbegin\n  s := copy(s, 1, 2);\n  t := 1;\nend.\n"));
  const std::optional<Json> published = qpls.AwaitDiagnostics(uri);
  ASSERT_TRUE(published);
  const Json& list = (*published)["params"]["diagnostics"];
  ASSERT_EQ(list.size(), 1u) << list;
  EXPECT_EQ(list[0]["message"], "Unknown identifier: t");
  EXPECT_EQ(list[0]["range"]["start"], (Json{{"line", 3}, {"character", 2}}));

  const std::optional<Json> hover =
      qpls.AwaitResponse(qpls.Request("textDocument/hover", HoverParams(uri, 2, 8)));
  ASSERT_TRUE(hover);
  EXPECT_NE((*hover)["result"]["contents"]["value"].get<std::string>().find(
                "copy(string, longint, longint): string"),
            std::string::npos)
      << *hover;

  const std::optional<Json> shutdown = qpls.AwaitResponse(qpls.Request("shutdown"));
  ASSERT_TRUE(shutdown);
  EXPECT_TRUE((*shutdown)["result"].is_null());
  // Exit after an answered shutdown gives status 0; the tests where input merely ends expect 1.
  qpls.Notify("exit");
  EXPECT_TRUE(qpls.OutputEnds());
  EXPECT_EQ(qpls.Wait(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.File("prog.qpx"))) << "a check writes no module";
}

TEST_F(QplsProcessTest, MessagesSplitIntoSingleBytes) {
  LspProcess qpls(dir);
  const std::string init = FrameMessage(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})");
  // Every write carries one byte, so both the header and the body reach the server in pieces and
  // must be put together before anything is answered.
  for (const char byte : init) {
    ASSERT_TRUE(qpls.Write(std::string_view(&byte, 1)));
  }
  EXPECT_TRUE(qpls.AwaitResponse(1));
}

TEST_F(QplsProcessTest, GarbageAndBadFramingAreSkipped) {
  LspProcess qpls(dir);
  qpls.Write("garbage without a line end ");
  // The leading line break finishes the garbage line before it, and the blank line then ends a
  // header block that has no Content-Length.
  qpls.Write("\r\nX-Header: no length\r\n\r\n");
  // The length is right, 12 bytes for 12 characters, so the framing holds and only the body is
  // bad.
  qpls.Write("Content-Length: 12\r\n\r\nnot json!!!!");
  qpls.Write("Content-Length: 5\r\n\r\n\xB3\xB3\xB3\xB3\xB3");
  const int64_t id = qpls.Request("initialize");
  const std::optional<Json> answered = qpls.AwaitResponse(id);
  ASSERT_TRUE(answered) << "the framing found its way back";
  EXPECT_TRUE(answered->contains("result"));
  // The two bodies that are not JSON were answered with parse errors.
  for (int i = 0; i < 2; ++i) {
    // These errors belong to bodies sent before initialize, though they are awaited after its
    // response. -32700 is JSON-RPC's parse error, and the id is null because none could be read
    // from the body.
    const std::optional<Json> error = qpls.Await([](const Json& m) { return m.contains("error"); });
    ASSERT_TRUE(error);
    EXPECT_EQ((*error)["error"]["code"], -32700);
    EXPECT_TRUE((*error)["id"].is_null());
  }
  // The input has to be closed before waiting for the output to end, since no exit message was
  // sent.
  qpls.CloseInput();
  EXPECT_TRUE(qpls.OutputEnds());
  EXPECT_EQ(qpls.Wait(), 1) << "input ended without exit";
  EXPECT_NE(qpls.Errors().find("skipped a header block"), std::string::npos) << qpls.Errors();
}

TEST_F(QplsProcessTest, TheEndOfInputEndsTheServer) {
  struct Ending {
    const char* name;
    std::string bytes;
  };
  // Each ending gets a fresh process and must give the same status and log line, whether the input
  // stops between messages or inside one. The huge length is followed by only two bytes, so that
  // body can never be completed.
  const Ending endings[] = {
      {"nothing at all", ""},
      {"in the middle of a header", "Content-Len"},
      {"in the middle of a body", "Content-Length: 100\r\n\r\n{\"jsonrpc\""},
      {"after a huge announced length", "Content-Length: 999999999999\r\n\r\n{}"},
  };
  for (const Ending& ending : endings) {
    LspProcess qpls(dir);
    qpls.Write(ending.bytes);
    qpls.CloseInput();
    EXPECT_TRUE(qpls.OutputEnds()) << ending.name;
    EXPECT_EQ(qpls.Wait(), 1) << ending.name;
    EXPECT_NE(qpls.Errors().find("standard input ended"), std::string::npos)
        << ending.name << ": " << qpls.Errors();
  }
}

TEST_F(QplsProcessTest, AClientThatStopsReadingEndsTheServer) {
  LspProcess qpls(dir);
  // Closed before the request, so the response has no reader. The default action of SIGPIPE would
  // kill the process before it could log the reason or return status 1.
  qpls.CloseOutput();
  qpls.Request("initialize");
  EXPECT_EQ(qpls.Wait(), 1);
  EXPECT_NE(qpls.Errors().find("stopped reading"), std::string::npos) << qpls.Errors();
}

TEST_F(QplsProcessTest, AnIncludeThatIsNoFileIsNotWaitedFor) {
  // Opening a FIFO for reading would wait for a writer that never comes.
  ASSERT_EQ(::mkfifo(dir.File("pipe.qps").c_str(), 0600), 0);
  LspProcess qpls(dir);
  qpls.Request("initialize");
  const std::string uri = Uri("prog.qps");
  qpls.Notify("textDocument/didOpen", OpenParams(uri, "include pipe.qps\nbegin\nend.\n"));
  const std::optional<Json> published = qpls.AwaitDiagnostics(uri);
  ASSERT_TRUE(published) << "qpls is stuck opening the FIFO";
  const Json& list = (*published)["params"]["diagnostics"];
  ASSERT_EQ(list.size(), 1u) << list;
  // The FIFO exists on disk, yet it is reported in the same words as a file that is missing.
  EXPECT_EQ(list[0]["code"], 2);
  EXPECT_NE(list[0]["message"].get<std::string>().find("File not found"), std::string::npos) << list[0];
}

TEST_F(QplsProcessTest, LogLinesShowControlBytesAsText) {
  LspProcess qpls(dir);
  qpls.Request("initialize");
  // The document was never opened, and its uri carries a raw escape byte that must come out in the
  // log as the four characters \x1B.
  qpls.Notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///\x1b[2J.qps"}}}});
  qpls.Notify("exit");
  EXPECT_TRUE(qpls.OutputEnds());
  const std::string errors = qpls.Errors();
  EXPECT_NE(errors.find("file:///\\x1B[2J.qps"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\x1b'), std::string::npos);
}

// shown is searched for in standard output when status is 0 and in standard error otherwise. args
// needs at least one entry, because the first one names the case in failures.
struct CommandLineCase {
  std::vector<std::string> args;
  int status;
  const char* shown;
};

TEST_F(QplsProcessTest, CommandLine) {
  const CommandLineCase cases[] = {
      {{"--version"}, 0, "qpls (QIDE) 2.0.0\nQPL Engine: 11247C\n"},
      {{"--help"}, 0, "usage: qpls"},
      {{"--bogus"}, 2, "usage: qpls"},
  };
  for (const CommandLineCase& c : cases) {
    LspProcess qpls(dir, c.args);
    const std::string out = qpls.RawOutput();
    EXPECT_EQ(qpls.Wait(), c.status) << c.args[0];
    // Usage errors go to standard error, asked-for texts to standard output.
    EXPECT_NE((c.status == 0 ? out : qpls.Errors()).find(c.shown), std::string::npos) << c.args[0];
  }
}

}  // namespace
}  // namespace qide::qpls::testing
