// Following a name through the program (references, highlights, rename),
// signature help, the colours and folds of a text, and the workspace's
// symbols: with the include on disk and open, and in each encoding.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compiler/qpls/text_lines.h"
#include "compiler/qpls/uri.h"
#include "tests/compiler/qpls/lsp_session.h"
#include "tests/support/scratch_dir.h"

namespace qide::qpls::testing {
namespace {

using qide::testing::ScratchDir;

// Drives an in-process server through requests about names and text structure, using one program
// and the include it names. The fixture puts the include on disk, and each test opens the program,
// finds a cursor position by searching the program's text, and sends a request there. Answers are
// reduced to sets of "file:line:character" strings, which are compared with positions counted from
// 0 in the two texts here. An edit to either text therefore shifts the numbers expected further
// down.
constexpr std::string_view kShared =
    "library\n"
    "var shared_count: integer;\n"
    "procedure shared_hello;\n"
    "begin\n"
    "  shared_count := shared_count + 1;\n"
    "end;\n";

// Two routines with a parameter n each: the same spelling, two
// declarations.
constexpr std::string_view kProgram =
    "include shared.qps\n"
    "type point = record\n"
    "  x: integer;\n"
    "  y: integer;\n"
    "end;\n"
    "const limit = 10;\n"
    "var p: point;\n"
    "    total: integer;\n"
    "// notes\n"
    "// more notes\n"
    "function twice(n: integer): integer;\n"
    "begin\n"
    "  twice := n * 2;\n"
    "end;\n"
    "\n"
    "procedure show(n: integer);\n"
    "begin\n"
    "  writeln(int2str(n));\n"
    "end;\n"
    "\n"
    "begin\n"
    "  p.x := twice(limit);\n"
    "  total := length(copy('abc', 1, 2));\n"
    "  show(p.x + shared_count);\n"
    "  total := total + p.y;\n"
    "end.\n";

// Open has to run before At, because At searches the text Open last stored in program. Documents
// opened directly through session leave program as it was.
class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    // The include must exist before a test opens the program, since most tests never open it and
    // rely on the copy on disk.
    dir.Write("shared.qps", kShared);
    session.Initialize();
  }
  std::string Uri(std::string_view name) const { return UriOfPath(dir.File(name)); }
  void Open(std::string_view text = kProgram) {
    // Keeps a copy for At, then drops whatever opening the document made the server send.
    program = std::string(text);
    session.Open(Uri("prog.qps"), text);
    session.TakeSent();
  }
  Position At(std::string_view needle, int nth = 0, size_t skip = 0) const {
    return TextLines(program).PositionAt(OffsetOf(program, needle, nth, skip));
  }
  Json Ask(std::string_view method, Position at, const Json& extra = Json::object()) {
    Json params = LspSession::At(Uri("prog.qps"), at.line, at.character);
    // Adds top-level members such as context or newName beside textDocument and position; a member
    // of the same name would be replaced.
    params.update(extra);
    return session.Request(method, params);
  }
  // Each location (or symbol's location) as "file:line:character".
  std::set<std::string> Places(const Json& locations) const {
    // A set ignores order, but it also hides a place reported twice; tests that care about the
    // number of edits check size() as well.
    std::set<std::string> places;
    for (const Json& item : locations) {
      const Json& location = item.contains("location") ? item["location"] : item;
      // Highlights and text edits carry a range but no uri, so they are labelled as prog.qps. Pass
      // only edits that belong to that document, or the label will be wrong.
      const std::string uri = location.value("uri", Uri("prog.qps"));
      const std::string name = uri.substr(uri.rfind('/') + 1);
      places.insert(name + ":" + std::to_string(location["range"]["start"]["line"].get<int>()) + ":" +
                    std::to_string(location["range"]["start"]["character"].get<int>()));
    }
    return places;
  }

  ScratchDir dir;
  LspSession session;
  std::string program;
};

TEST_F(NavigationTest, ReferencesAreTheNamesOwnUsesOnly) {
  Open();
  struct Case {
    const char* name;
    Position at;
    std::set<std::string> places;
  };
  // Each needle picks one use, and the answer must hold its declaration too. For "n * 2" the
  // cursor is at 12:11 and the parameter is declared at 10:15; the n of show, at 15:15 and 17:18,
  // must not appear.
  const Case cases[] = {
      {"twice's parameter", At("n * 2"), {"prog.qps:10:15", "prog.qps:12:11"}},
      {"show's parameter", At("n));"), {"prog.qps:15:15", "prog.qps:17:18"}},
      {"a global",
       At("total := length"),
       {"prog.qps:7:4", "prog.qps:22:2", "prog.qps:24:2", "prog.qps:24:11"}},
      {"a field", At("x :=", 0), {"prog.qps:2:2", "prog.qps:21:4", "prog.qps:23:9"}},
      {"a name of the include on disk",
       At("shared_count);"),
       {"shared.qps:1:4", "shared.qps:4:2", "shared.qps:4:18", "prog.qps:23:13"}},
  };
  for (const Case& c : cases) {
    const Json references =
        Ask("textDocument/references", c.at, {{"context", {{"includeDeclaration", true}}}});
    EXPECT_EQ(Places(references["result"]), c.places) << c.name << ": " << references;
  }
  // Without the declaration, 10:15 drops out and only the use in the body is left.
  const Json without =
      Ask("textDocument/references", At("n * 2"), {{"context", {{"includeDeclaration", false}}}});
  EXPECT_EQ(Places(without["result"]), (std::set<std::string>{"prog.qps:12:11"}));
  // Highlights: the same, in this document only.
  const Json highlights = Ask("textDocument/documentHighlight", At("shared_count);"));
  EXPECT_EQ(Places(highlights["result"]), (std::set<std::string>{"prog.qps:23:13"}));
  // A built-in has no declaration in the program, and the answer is an empty array rather than an
  // error or null.
  EXPECT_EQ(Ask("textDocument/references", At("writeln"))["result"], Json::array()) << "a built-in";
}

TEST_F(NavigationTest, ReferencesFollowAnOpenInclude) {
  // The include's open text has the name on other lines than the disk.
  session.Open(Uri("shared.qps"), "library\n\n\nvar shared_count: integer;\n");
  Open();
  // No context is sent, yet the declaration at 3:4 is expected. The disk copy would have given
  // 1:4, 4:2 and 4:18 instead.
  const Json references = Ask("textDocument/references", At("shared_count);"));
  EXPECT_EQ(Places(references["result"]), (std::set<std::string>{"shared.qps:3:4", "prog.qps:23:13"}));
}

TEST_F(NavigationTest, RenameEditsEveryUseAcrossTheIncludes) {
  Open();
  // The cursor is three characters into the name, but the range must start at the name's first
  // character, 13.
  const Json prepared = Ask("textDocument/prepareRename", At("shared_count);", 0, 3));
  ASSERT_TRUE(prepared.contains("result")) << prepared;
  EXPECT_EQ(prepared["result"]["placeholder"], "shared_count");
  EXPECT_EQ(prepared["result"]["range"]["start"], (Json{{"line", 23}, {"character", 13}}));
  const Json renamed = Ask("textDocument/rename", At("shared_count);"), {{"newName", "visits"}});
  ASSERT_TRUE(renamed.contains("result")) << renamed;
  const Json& changes = renamed["result"]["changes"];
  ASSERT_EQ(changes.size(), 2u) << changes;
  // The declaration and both uses in the assignment, in a file that is not open in the client.
  EXPECT_EQ(changes[Uri("shared.qps")].size(), 3u);
  EXPECT_EQ(changes[Uri("prog.qps")].size(), 1u);
  for (const Json& edit : changes[Uri("shared.qps")]) {
    EXPECT_EQ(edit["newText"], "visits");
    // The range spans the 12 characters of the old name shared_count, not the 6 of the new one.
    EXPECT_EQ(edit["range"]["end"]["character"].get<int>() - edit["range"]["start"]["character"].get<int>(),
              12);
  }
  // The parameter of one routine: the other routine's n stays.
  const Json parameter = Ask("textDocument/rename", At("n * 2"), {{"newName", "count"}});
  EXPECT_EQ(Places(parameter["result"]["changes"][Uri("prog.qps")]),
            (std::set<std::string>{"prog.qps:10:15", "prog.qps:12:11"}));
}

TEST_F(NavigationTest, RenameRefusesWhatIsNotTheProgramsOwn) {
  Open();
  struct Case {
    const char* name;
    Position at;
    std::string new_name;
    std::string reason;  // a part of the refusal
  };
  // The first four cases are refused for what is under the cursor, the last three for the new
  // name, with limit as a name that could be renamed. "* 2" puts the cursor on the operator, with
  // a space before it, so no name touches it.
  const Case cases[] = {
      {"a built-in routine", At("writeln"), "say", "built into the language"},
      {"a keyword", At("begin\n  twice", 0, 1), "start", "keyword"},
      {"a type name", At("integer;\n  y"), "whole", "keyword"},
      {"nothing there", At("* 2"), "x", "no name"},
      {"a new name that is no name", At("limit)"), "2many", "no name"},
      {"a new name that is a keyword", At("limit)"), "while", "keyword"},
      {"a new name that is a built-in", At("limit)"), "copy", "built-in"},
  };
  for (const Case& c : cases) {
    const Json answer = Ask("textDocument/rename", c.at, {{"newName", c.new_name}});
    ASSERT_TRUE(answer.contains("error")) << c.name << ": " << answer;
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(c.reason), std::string::npos)
        << c.name << ": " << answer["error"]["message"];
  }
  EXPECT_TRUE(Ask("textDocument/prepareRename", At("writeln")).contains("error"));
}

TEST_F(NavigationTest, SignatureHelpNamesTheActiveParameter) {
  Open();
  struct Case {
    const char* name;
    Position at;
    std::string label;
    int active;
  };
  // The position of " 1, 2)" is directly after the first comma, which already makes the second
  // parameter active; " 2))" does the same for the third. copy stands inside length and int2str
  // inside writeln, so the innermost open call has to win.
  const Case cases[] = {
      {"own function", At("limit)"), "twice(integer): integer", 0},
      {"built-in, first", At("'abc'", 0, 2), "copy(string, longint, longint): string", 0},
      {"built-in, second", At(" 1, 2)"), "copy(string, longint, longint): string", 1},
      {"built-in, third", At(" 2))"), "copy(string, longint, longint): string", 2},
      {"an inner call", At("n));"), "int2str(longint): string", 0},
  };
  for (const Case& c : cases) {
    const Json help = Ask("textDocument/signatureHelp", c.at)["result"];
    ASSERT_TRUE(help.is_object()) << c.name << ": " << help;
    EXPECT_EQ(help["signatures"][0]["label"], c.label) << c.name;
    EXPECT_EQ(help["activeParameter"], c.active) << c.name;
    // The parameter's label is a pair of offsets into the signature's label, end exclusive: in
    // "twice(integer): integer" the pair 6 and 13 cuts out "integer".
    const Json& parameter = help["signatures"][0]["parameters"][c.active]["label"];
    EXPECT_FALSE(
        c.label.substr(parameter[0].get<size_t>(), parameter[1].get<size_t>() - parameter[0].get<size_t>())
            .empty())
        << c.name;
  }
  // The call on the line before is closed, so the answer is null rather than an old signature.
  EXPECT_TRUE(Ask("textDocument/signatureHelp", At("total + p.y"))["result"].is_null()) << "no call";
}

// The semantic tokens as (line, character, length, type name, modifiers).
struct Painted {
  uint32_t line;
  uint32_t character;
  uint32_t length;
  std::string type;
  // A bit set, kept as the number the server sent; tests append it to the type name, as in
  // "function+1".
  uint32_t modifiers;
  bool operator<(const Painted& other) const {
    return std::tie(line, character) < std::tie(other.line, other.character);
  }
};

// Undoes the protocol's relative encoding, five numbers to a token: line step, character step,
// length, index into the legend's types, modifiers. The character step counts from the previous
// token only on the same line. After a token at (1, 0), steps 0 and 5 lead to (1, 5), and then
// steps 1 and 6 lead to (2, 6).
std::vector<Painted> Decode(const Json& legend, const Json& data) {
  std::vector<Painted> painted;
  uint32_t line = 0;
  uint32_t character = 0;
  // An incomplete group at the end is ignored, and empty data gives no tokens.
  for (size_t i = 0; i + 4 < data.size(); i += 5) {
    const uint32_t delta_line = data[i];
    line += delta_line;
    character = delta_line == 0 ? character + data[i + 1].get<uint32_t>() : data[i + 1].get<uint32_t>();
    painted.push_back({line, character, data[i + 2], legend["tokenTypes"][data[i + 3].get<size_t>()],
                       data[i + 4].get<uint32_t>()});
  }
  return painted;
}

TEST_F(NavigationTest, SemanticTokensColourEveryKindOfWord) {
  // The fixture's constructor has already used up its session's initialize response, so a second
  // session supplies the legend needed to turn type indexes into names.
  LspSession fresh;
  const Json capabilities = fresh.Initialize()["result"]["capabilities"]["semanticTokensProvider"]["legend"];
  Open(
      "include shared.qps\n"
      "type point = record x: integer; end;\n"
      "const limit = 10;\n"
      "var p: point;\n"
      "(* a comment *)\n"
      "procedure show(n: integer);\n"
      "begin\n"
      "  writeln('\xE2\x94\x80' + int2str(n + limit + p.x + shared_count));\n"
      "end;\n"
      "begin show(1) end.\n");
  const Json tokens =
      session.Request("textDocument/semanticTokens/full", {{"textDocument", {{"uri", Uri("prog.qps")}}}});
  const std::vector<Painted> painted = Decode(capabilities, tokens["result"]["data"]);
  // Matches only the exact start of a token; a position in the middle of a word gives "none".
  const auto type_at = [&](uint32_t line, uint32_t character) -> std::string {
    for (const Painted& p : painted) {
      if (p.line == line && p.character == character) {
        return p.type + (p.modifiers != 0 ? "+" + std::to_string(p.modifiers) : "");
      }
    }
    return "none";
  };
  struct Case {
    const char* name;
    uint32_t line;
    uint32_t character;
    const char* type;
  };
  const Case cases[] = {
      {"keyword", 1, 0, "keyword"},
      {"own type", 1, 5, "type"},
      {"field", 1, 20, "property"},
      {"type name", 1, 23, "type+1"},
      {"constant", 2, 6, "variable+2"},
      {"number", 2, 14, "number"},
      {"variable", 3, 4, "variable"},
      {"comment", 4, 0, "comment"},
      {"own procedure", 5, 10, "function"},
      {"parameter", 5, 15, "parameter"},
      {"built-in routine", 7, 2, "function+1"},
      {"string", 7, 10, "string"},
      // After the box line: one UTF-16 unit, three bytes.
      {"after a multi-byte character", 7, 16, "function+1"},
      {"a name of the include", 7, 42, "variable"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_at(c.line, c.character), c.type) << c.name;
  }
}

TEST_F(NavigationTest, FoldingRangesCoverBlocksRecordsAndComments) {
  Open();
  const Json folds =
      session.Request("textDocument/foldingRange", {{"textDocument", {{"uri", Uri("prog.qps")}}}});
  std::set<std::string> ranges;
  for (const Json& fold : folds["result"]) {
    ranges.insert(std::to_string(fold["startLine"].get<int>()) + "-" +
                  std::to_string(fold["endLine"].get<int>()) +
                  (fold.contains("kind") ? " " + fold["kind"].get<std::string>() : ""));
  }
  // Only these ranges are required, and others may be present. 10-13 runs from the function's
  // heading and 11-13 from its begin, so both folds are expected for one routine.
  for (const std::string_view wanted : {"1-4", "8-9 comment", "10-13", "11-13", "15-18", "20-25"}) {
    EXPECT_TRUE(ranges.contains(std::string(wanted))) << wanted << " in " << folds;
  }
}

TEST_F(NavigationTest, WorkspaceSymbolsListTheOpenProgramsAndIncludes) {
  Open();
  session.Open(Uri("other.qps"), "procedure twirl;\nbegin\nend;\nbegin\nend.\n");
  // The upper-case query has to find twice and twirl, one from each open program.
  const Json symbols = session.Request("workspace/symbol", {{"query", "TW"}});
  EXPECT_EQ(Places(symbols["result"]), (std::set<std::string>{"prog.qps:10:9", "other.qps:0:10"})) << symbols;
  // shared.qps was never opened, so its names are found through the program that includes it.
  const Json shared = session.Request("workspace/symbol", {{"query", "shared"}});
  EXPECT_EQ(Places(shared["result"]), (std::set<std::string>{"shared.qps:1:4", "shared.qps:2:10"})) << shared;
}

TEST_F(NavigationTest, PositionsAreUtf16UnitsInEveryEncoding) {
  // The name after characters of one, two and three bytes in UTF-8: the
  // same protocol positions whatever the file's bytes.
  const std::string text =
      "var total: integer;\nbegin\n  total := length('\xC3\x84\xE2\x94\x80') + total;\nend.\n";
  for (const char* encoding : {"cp437", "latin1", "utf-8"}) {
    // The encoding is chosen in the initialize options, so each one needs a session of its own.
    LspSession encoded;
    encoded.Request("initialize",
                    {{"capabilities", Json::object()}, {"initializationOptions", {{"encoding", encoding}}}});
    encoded.Notify("initialized");
    encoded.Open(Uri("prog.qps"), text);
    // The last total is expected at character 26, because the two characters in the string count
    // one unit each; in UTF-8 bytes it would be at 29.
    const Json references = encoded.Request("textDocument/references", LspSession::At(Uri("prog.qps"), 2, 2));
    EXPECT_EQ(Places(references["result"]),
              (std::set<std::string>{"prog.qps:0:4", "prog.qps:2:2", "prog.qps:2:26"}))
        << encoding;
    // Character 27 is inside that last total, past the wide characters, so the cursor itself is
    // converted correctly only if units are not taken for bytes.
    const Json renamed =
        encoded.Request("textDocument/rename", {{"textDocument", {{"uri", Uri("prog.qps")}}},
                                                {"position", {{"line", 2}, {"character", 27}}},
                                                {"newName", "sum"}});
    EXPECT_EQ(renamed["result"]["changes"][Uri("prog.qps")].size(), 3u) << encoding;
  }
}

}  // namespace
}  // namespace qide::qpls::testing
