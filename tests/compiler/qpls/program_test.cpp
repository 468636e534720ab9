// The program as a whole: include files read as the client has them open,
// a change to an open include checked in every document that includes it,
// and libraries checked in the program that includes them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/qpls/uri.h"
#include "tests/compiler/qpls/lsp_session.h"
#include "tests/support/scratch_dir.h"

namespace qide::qpls::testing {
namespace {

using qide::testing::ScratchDir;

// Checks programs made of several files, where the text the client has open takes the place of the
// file on disk. Tests write files to a scratch directory, open or change documents in an
// in-process session, and read the diagnostics published for each uri. The order of steps matters:
// taking diagnostics removes them from the session's queue for that uri only, so each check sees
// what arrived since the last one.
constexpr std::string_view kHelpers =
    "library\n"
    "procedure greet;\n"
    "begin\n"
    "  writeln('hi');\n"
    "end;\n";

constexpr std::string_view kProgram =
    "include helpers.qps\n"
    "begin\n"
    "  greet;\n"
    "end.\n";

// helpers.qps is on disk in every test, also in those that do not use it, and so it turns up in
// the directory listing one of them makes.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    dir.Write("helpers.qps", kHelpers);
    session.Initialize();
  }
  std::string Uri(std::string_view name) const { return UriOfPath(dir.File(name)); }
  // Keeps the order and number of the diagnostics but drops their ranges, which tests check
  // separately where they matter.
  Json Messages(const Json& list) const {
    Json messages = Json::array();
    for (const Json& diagnostic : list) {
      messages.push_back(diagnostic["message"]);
    }
    return messages;
  }

  ScratchDir dir;
  LspSession session;
};

TEST_F(ProgramTest, AnUnsavedIncludeIsCheckedInItsIncluders) {
  session.Open(Uri("prog.qps"), kProgram);
  EXPECT_EQ(session.LastDiagnostics(Uri("prog.qps")), Json::array());
  session.Open(Uri("helpers.qps"), kHelpers);
  // Clears what opening the include published, so the next diagnostics for the program can only
  // come from the change to the include.
  session.TakeSent();
  // The routine renamed, not saved: the call in the program is unknown now.
  session.Change(Uri("helpers.qps"), "library\nprocedure hello;\nbegin\n  writeln('hi');\nend;\n", 2);
  const Json prog = session.LastDiagnostics(Uri("prog.qps"));
  ASSERT_EQ(prog.size(), 1u) << prog;
  EXPECT_EQ(prog[0]["message"], "Unknown identifier: greet");
  EXPECT_EQ(prog[0]["range"]["start"], (Json{{"line", 2}, {"character", 2}}));
  // Go-to-definition follows the open text.
  session.Change(Uri("prog.qps"), "include helpers.qps\nbegin\n  hello;\nend.\n", 2);
  EXPECT_EQ(session.LastDiagnostics(Uri("prog.qps")), Json::array());
  const Json definition =
      session.Request("textDocument/definition", LspSession::At(Uri("prog.qps"), 2, 3))["result"];
  EXPECT_EQ(definition["uri"], Uri("helpers.qps"));
  EXPECT_EQ(definition["range"]["start"], (Json{{"line", 1}, {"character", 10}}));
  // An error typed into the include is shown there, with its version, and
  // on the directive; fixing it without saving clears both.
  session.Change(Uri("helpers.qps"), "library\nprocedure hello;\nbegin\n  writeln(nosuch);\nend;\n", 3);
  // Takes only the include's notifications; those for prog.qps from the same change stay queued
  // for the check after these.
  const std::vector<Json> on_include = session.TakeDiagnostics(Uri("helpers.qps"));
  ASSERT_FALSE(on_include.empty());
  EXPECT_EQ(on_include.back()["version"], 3);
  EXPECT_EQ(Messages(on_include.back()["diagnostics"]), Json::array({"Unknown identifier: nosuch"}));
  EXPECT_EQ(on_include.back()["diagnostics"][0]["range"],
            (Json{{"start", {{"line", 3}, {"character", 10}}}, {"end", {{"line", 3}, {"character", 16}}}}));
  ASSERT_EQ(session.LastDiagnostics(Uri("prog.qps")).size(), 1u) << "on the directive";
  session.Change(Uri("helpers.qps"), "library\nprocedure hello;\nbegin\n  writeln('ok');\nend;\n", 4);
  const std::vector<Json> fixed = session.TakeDiagnostics(Uri("helpers.qps"));
  ASSERT_FALSE(fixed.empty());
  EXPECT_EQ(fixed.back()["diagnostics"], Json::array());
  EXPECT_EQ(fixed.back()["version"], 4);
  EXPECT_EQ(session.LastDiagnostics(Uri("prog.qps")), Json::array());
  // Closed unsaved, the include is read from disk again.
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("helpers.qps")}}}});
  // The disk copy declares greet while the open program now calls hello, so the error has moved to
  // the new name.
  EXPECT_EQ(Messages(session.LastDiagnostics(Uri("prog.qps"))), Json::array({"Unknown identifier: hello"}));
}

// Two names are unknown here: counter, which an including program can supply, and nosuchtype,
// which no program in these tests declares.
constexpr std::string_view kLibrary =
    "library\n"
    "procedure count_up;\n"
    "begin\n"
    "  counter := counter + 1;\n"
    "end;\n"
    "var bad: nosuchtype;\n";

TEST_F(ProgramTest, ALibraryIsCheckedInTheProgramOnDiskThatIncludesIt) {
  // counter is the program's: no error of the library's own.
  dir.Write("main.qps", "var counter: integer;\ninclude counting.qps\nbegin\n  count_up;\nend.\n");
  // A second program that does not include the library, so main.qps has to be told apart from it.
  // Neither program is opened in the session.
  dir.Write("other.qps", "begin\nend.\n");
  session.Open(Uri("counting.qps"), kLibrary);
  const Json list = session.LastDiagnostics(Uri("counting.qps"));
  EXPECT_EQ(Messages(list), Json::array({"Unknown identifier: nosuchtype"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["range"]["start"], (Json{{"line", 5}, {"character", 9}}));
  // Its names: hover and the outline.
  const Json hover =
      session.Request("textDocument/hover", LspSession::At(Uri("counting.qps"), 3, 3))["result"];
  ASSERT_TRUE(hover.is_object());
  // The type can only come from main.qps, where counter is declared; the library merely uses the
  // name.
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find("counter: integer"), std::string::npos)
      << hover;
  const Json symbols = session.Request("textDocument/documentSymbol",
                                       {{"textDocument", {{"uri", Uri("counting.qps")}}}})["result"];
  Json names = Json::array();
  for (const Json& symbol : symbols) {
    names.push_back(symbol["name"]);
  }
  EXPECT_EQ(names, Json::array({"count_up"})) << "the library's own names only, up to its error";
}

TEST_F(ProgramTest, ALibraryWithoutAProgramHasItsNamesAndNoFalseErrors) {
  session.Open(Uri("counting.qps"), kLibrary);
  // With no including program, even nosuchtype goes unreported. An empty list must still be
  // published, because LastDiagnostics fails the test when nothing was sent.
  EXPECT_EQ(session.LastDiagnostics(Uri("counting.qps")), Json::array());
  const Json symbols = session.Request("textDocument/documentSymbol",
                                       {{"textDocument", {{"uri", Uri("counting.qps")}}}})["result"];
  ASSERT_FALSE(symbols.empty()) << "the names declared before anything unknown";
  EXPECT_EQ(symbols[0]["name"], "count_up");
  // The library was opened from memory only, so the fixture's file is the only one that should be
  // there.
  EXPECT_EQ(ScratchDir::Names(dir.Path()), std::vector<std::string>({"helpers.qps"})) << "no file written";
}

TEST_F(ProgramTest, TwoProgramsIncludingALibraryPublishItsErrorsOnce) {
  const std::string library = "library\nvar bad: nosuchtype;\n";
  dir.Write("lib.qps", library);
  session.Open(Uri("lib.qps"), library);
  session.Open(Uri("one.qps"), "include lib.qps\nbegin\nend.\n");
  session.Open(Uri("two.qps"), "// two\ninclude lib.qps\nbegin\nend.\n");
  const std::vector<Json> published = session.TakeDiagnostics(Uri("lib.qps"));
  ASSERT_FALSE(published.empty());
  // Only the last list counts. By then both programs include the library, and the error must
  // appear in it once, not once for each program.
  EXPECT_EQ(Messages(published.back()["diagnostics"]), Json::array({"Unknown identifier: nosuchtype"}));
  // Each program still gets one diagnostic of its own, besides the one shown in the library.
  EXPECT_EQ(session.LastDiagnostics(Uri("one.qps")).size(), 1u);
  EXPECT_EQ(session.LastDiagnostics(Uri("two.qps")).size(), 1u);
}

}  // namespace
}  // namespace qide::qpls::testing
