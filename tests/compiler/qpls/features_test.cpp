// The language requests on a program with its own routines, variables,
// constants, a record type and an include file: hover, definition,
// completion and document symbols, and the diagnostics of errors inside
// include files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/qpls/text_lines.h"
#include "compiler/qpls/uri.h"
#include "support/scratch_dir.h"
#include "tests/compiler/qpls/lsp_session.h"

namespace qide::qpls::testing {
namespace {

using qide::testing::ScratchDir;

// Hover reports positions counted from 1, so `shared_count`, on the second line after "var ", is
// expected as shared.qps:2:5. Moving this declaration changes that text.
constexpr std::string_view kShared =
    "library\n"
    "var shared_count: integer;\n"
    "procedure shared_hello;\n"
    "begin\n"
    "  writeln('hi');\n"
    "end;\n";

// The tests find their places by searching this text, mostly for the first match, so a new line
// that repeats a needle earlier silently moves a test to another spot. One position is also
// written out: `twice` stands on the tenth line after the nine characters of "function ", which
// hover shows as prog.qps:10:10.
constexpr std::string_view kProgram =
    "include shared.qps\n"
    "type point = record\n"
    "  x: integer;\n"
    "  y: integer;\n"
    "end;\n"
    "const limit = 10;\n"
    "var p: point;\n"
    "    total: integer;\n"
    "\n"
    "function twice(n: integer): integer;\n"
    "var doubled: integer;\n"
    "begin\n"
    "  doubled := n * 2;\n"
    "  twice := doubled;\n"
    "end;\n"
    "\n"
    "procedure show(n: integer);\n"
    "begin\n"
    "  writeln(int2str(n));\n"
    "end;\n"
    "\n"
    "begin\n"
    "  p.x := twice(limit);\n"
    "  show(p.x + shared_count);\n"
    "  total := p.y;\n"
    "end.\n";

// The position of the `nth` (from 0) occurrence of `needle` in `text`,
// moved on by `skip` bytes.
Position Find(std::string_view text, std::string_view needle, int nth = 0, size_t skip = 0) {
  // The line and character count from 0, unlike the positions inside hover and error texts. A
  // `skip` of 0 gives the start of the needle, and a `skip` of its length gives the place just
  // behind it.
  return TextLines(std::string(text)).PositionAt(OffsetOf(text, needle, nth, skip));
}

// Gives a position the shape it has in the server's replies, so that whole positions can be
// compared as JSON.
Json ToJsonPosition(Position position) {
  return {{"line", position.line}, {"character", position.character}};
}

// Each test gets a fresh directory and an initialized session. Only shared.qps is written to disk;
// prog.qps exists just as text sent by the session, though its URI points into the directory so
// that its includes are found there. `session` is declared after `dir`, so it is destroyed first,
// while the directory still exists.
class FeaturesTest : public ::testing::Test {
 protected:
  FeaturesTest() {
    dir.Write("shared.qps", kShared);
    session.Initialize();
  }
  std::string Uri(std::string_view name) const { return UriOfPath(dir.File(name)); }
  // Returns void because ASSERT_EQ can only be used in such a function. The assertion leaves this
  // helper, not the test that called it.
  void OpenProgram() {
    session.Open(Uri("prog.qps"), kProgram);
    ASSERT_EQ(session.LastDiagnostics(Uri("prog.qps")), Json::array()) << "the program compiles";
  }
  // Sends a position request for prog.qps, whichever text was opened under that name last. A null
  // result is a valid answer meaning that nothing was found, so only a reply without the "result"
  // key fails here.
  Json Ask(std::string_view method, Position at) {
    const Json response = session.Request(method, LspSession::At(Uri("prog.qps"), at.line, at.character));
    EXPECT_TRUE(response.contains("result")) << response;
    return response.value("result", Json());
  }

  ScratchDir dir;
  LspSession session;
};

// A hover passes when it contains each text in `shown`, in any order and with anything around it.
struct HoverCase {
  const char* name;
  std::string_view needle;
  int nth;
  std::vector<std::string> shown;  // texts the hover holds
};

TEST_F(FeaturesTest, HoverShowsSignaturesAndDeclarations) {
  OpenProgram();
  // The needles choose between equal names by what follows them: "n * 2" is the parameter inside
  // `twice`, while "n));" is the one inside `show`. Both are called n, so each row also expects
  // the name of its routine.
  const HoverCase cases[] = {
      {"own function", "twice(limit)", 0, {"twice(integer): integer", "function", "prog.qps:10:10"}},
      {"constant", "limit)", 0, {"limit", "10"}},
      {"record variable", "p.x :=", 0, {"p: point"}},
      {"field after a dot", "x :=", 0, {"x: integer", "field"}},
      {"parameter inside its routine", "n * 2", 0, {"n: integer", "parameter", "twice"}},
      {"the same name in another routine", "n));", 0, {"n: integer", "show"}},
      {"name of an include file", "shared_count)", 0, {"shared_count: integer", "shared.qps:2:5"}},
      {"built-in routine",
       "int2str",
       0,
       {"int2str(longint): string", "Built-in function, identifier number 26."}},
      {"built-in procedure", "writeln", 0, {"writeln(string)", "Built-in procedure"}},
      {"keyword", "begin\n  doubled", 0, {"begin", "Keyword"}},
      {"type name", "integer;\n  y", 0, {"integer", "Type name"}},
  };
  for (const HoverCase& c : cases) {
    // The cursor goes one byte into the needle. For a long name that is inside the word, but for a
    // name of one letter, such as the x of "x :=", it is already behind it, so these rows need the
    // word before the cursor to count too.
    const Json hover = Ask("textDocument/hover", Find(kProgram, c.needle, c.nth, 1));
    ASSERT_TRUE(hover.is_object()) << c.name << ": " << hover;
    EXPECT_EQ(hover["contents"]["kind"], "markdown") << c.name;
    const std::string value = hover["contents"]["value"];
    for (const std::string& shown : c.shown) {
      EXPECT_NE(value.find(shown), std::string::npos) << c.name << ": " << value;
    }
  }
  // The word just before the cursor counts, as in the IDE's help.
  const Json after = Ask("textDocument/hover", Find(kProgram, "twice(limit)", 0, 5));
  EXPECT_NE(after["contents"]["value"].get<std::string>().find("twice(integer)"), std::string::npos) << after;
  EXPECT_EQ(after["range"]["start"], ToJsonPosition(Find(kProgram, "twice(limit)")));
  // The cursor stands behind the number in "2;" and on the star in " * ", where a space comes
  // before it. Neither place touches a name or keyword, so the result is null.
  for (const std::string_view nothing : {"2;", " * "}) {
    EXPECT_TRUE(Ask("textDocument/hover", Find(kProgram, nothing, 0, 1)).is_null()) << nothing;
  }
}

// `declared` must begin with the declared name, since both ends of the expected range are worked
// out from it.
struct DefinitionCase {
  const char* name;
  std::string_view needle;    // where the definition is asked for
  std::string_view file;      // where it lies
  std::string_view declared;  // the text of that file that starts at the declaration
};

TEST_F(FeaturesTest, DefinitionFindsTheDeclaration) {
  OpenProgram();
  // The ending of "n: integer);" matters: in `twice` the parenthesis is followed by a colon, so
  // this text first matches the parameter of `show`, which is the one meant by "n));".
  const DefinitionCase cases[] = {
      {"function from a call", "twice(limit)", "prog.qps", "twice(n: integer): integer;"},
      {"constant", "limit);", "prog.qps", "limit = 10;"},
      {"local variable", "doubled;\nend", "prog.qps", "doubled: integer;"},
      {"parameter of the routine the name is in", "n));", "prog.qps", "n: integer);"},
      {"record type", "point;", "prog.qps", "point = record"},
      {"field of the record before the dot", "y;\nend.", "prog.qps", "y: integer;"},
      {"variable of an include file", "shared_count)", "shared.qps", "shared_count: integer;"},
  };
  for (const DefinitionCase& c : cases) {
    const Json location = Ask("textDocument/definition", Find(kProgram, c.needle, 0, 1));
    ASSERT_TRUE(location.is_object()) << c.name << ": " << location;
    EXPECT_EQ(PathOfUri(location["uri"].get<std::string>()), dir.File(c.file)) << c.name;
    // The declaration is searched for in the text of the file it lies in, since a position in
    // kProgram would mean nothing for shared.qps.
    const std::string text = c.file == "prog.qps" ? std::string(kProgram) : std::string(kShared);
    const Position start = Find(text, c.declared);
    EXPECT_EQ(location["range"]["start"], ToJsonPosition(start)) << c.name;
    // The range covers the name alone, so its length is the distance to the first character that
    // can follow a name. For "twice(n: integer): integer;" that is 5, which gives characters 9 to
    // 14 of the line. Bytes can stand for characters here because the names are ASCII.
    const size_t length = std::string_view(c.declared).find_first_of(" :=;(");
    EXPECT_EQ(location["range"]["end"],
              ToJsonPosition({start.line, start.character + static_cast<uint32_t>(length)}))
        << c.name;
  }
  // A built-in has no declaration in a source file to go to, so the answer is null, although hover
  // does describe it.
  EXPECT_TRUE(Ask("textDocument/definition", Find(kProgram, "writeln", 0, 1)).is_null()) << "a built-in";
}

// Keeps the order in which the server sent the items, which matters where a test compares the
// whole list.
std::vector<std::string> Labels(const Json& completion) {
  std::vector<std::string> labels;
  for (const Json& item : completion["items"]) {
    labels.push_back(item["label"]);
  }
  return labels;
}

// The program with `line` put before `before`; `line` holds the cursor as
// a '|'.
struct CompletionCase {
  const char* name;
  std::string_view before;
  std::string_view line;
  std::vector<std::string> offered;
  std::vector<std::string> not_offered;
};

TEST_F(FeaturesTest, CompletionOffersWhatIsVisible) {
  // Most rows insert their line in the main body, before "  total := p.y". The two rows using "
  // doubled := n" insert it inside `twice`, which is what makes its parameter and local variable
  // visible.
  const CompletionCase cases[] = {
      {"own names and built-ins", "  total := p.y", "  p|\n", {"p", "point", "pos", "paramstr"}, {}},
      {"locals stay in their routine", "  total := p.y", "  d|\n", {"delete", "delay"}, {"doubled"}},
      {"locals inside their routine", "  doubled := n", "  d|\n", {"doubled", "delete"}, {}},
      {"parameters inside their routine", "  doubled := n", "  |\n", {"n", "doubled", "twice", "limit"}, {}},
      {"fields after a dot", "  total := p.y", "  total := p.|\n", {"x", "y"}, {"total", "twice", "writeln"}},
      {"keywords", "  total := p.y", "  whi|\n", {"while"}, {}},
      // A dot that is no selector: nothing at all.
      {"a dot in a comment", "  total := p.y", "  // see p.|\n", {}, {"x", "y", "total", "writeln"}},
      {"a dot in a block comment", "  total := p.y", "  (* p.| *)\n", {}, {"x", "y", "total"}},
      {"a dot in a string", "  total := p.y", "  writeln('p.|');\n", {}, {"x", "y", "total"}},
      {"a number's dot", "  total := p.y", "  total := 1.|\n", {}, {"x", "y"}},
      {"the dot after end", "  total := p.y", "  end.|\n", {}, {"x", "y"}},
      {"after a closed comment", "  total := p.y", "  (* note *) p.|\n", {"x", "y"}, {"total"}},
  };
  // Rows such as "  whi" leave a statement unfinished, so completion has to answer for text that
  // does not compile. That is why these texts are opened directly and not through OpenProgram,
  // which expects no diagnostics.
  for (const CompletionCase& c : cases) {
    std::string line(c.line);
    const size_t cursor = line.find('|');
    // The marker must be gone before the text is sent. Its old index is then the cursor's offset
    // in the line: "  p|" gives 3, just behind the p.
    line.erase(cursor, 1);
    std::string text(kProgram);
    const size_t at = text.find(c.before);
    text.insert(at, line);
    session.Open(Uri("prog.qps"), text);
    session.TakeSent();
    // The position is computed from the changed text, because the inserted line shifts what
    // follows it. The line starts at `at`, so the cursor lies at `at + cursor`.
    const std::vector<std::string> labels =
        Labels(Ask("textDocument/completion", TextLines(text).PositionAt(at + cursor)));
    for (const std::string& label : c.offered) {
      EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << c.name << ": " << label;
    }
    for (const std::string& label : c.not_offered) {
      EXPECT_EQ(std::find(labels.begin(), labels.end(), label), labels.end()) << c.name << ": " << label;
    }
  }
}

TEST_F(FeaturesTest, CompletionFiltersByTheWordAndGivesSignatures) {
  std::string text(kProgram);
  const size_t at = text.find("  total := p.y");
  // The capitals check that the typed word matches names without regard to case. The offset `at +
  // 4` is two blanks and two letters on, right behind "TW".
  text.insert(at, "  TW\n");
  session.Open(Uri("prog.qps"), text);
  const Json completion = Ask("textDocument/completion", TextLines(text).PositionAt(at + 4));
  // Exactly one item means that the server itself filters by the word and does not leave that to
  // the client.
  ASSERT_EQ(completion["items"].size(), 1u) << completion;
  EXPECT_EQ(completion["items"][0]["label"], "twice");
  EXPECT_EQ(completion["items"][0]["detail"], "twice(integer): integer");
  EXPECT_EQ(completion["items"][0]["kind"], 3) << "a function";
}

TEST_F(FeaturesTest, HoverIsPlainTextWhenTheClientAsksForIt) {
  // The fixture's session has already sent its capabilities in the constructor, so another
  // preference needs a session of its own.
  LspSession plain;
  // The inner pair of plain strings becomes a JSON array, since only pairs nested in a list are
  // read as keys with values. Its order is the client's preference, with "plaintext" first.
  plain.Request(
      "initialize",
      {{"capabilities", {{"textDocument", {{"hover", {{"contentFormat", {"plaintext", "markdown"}}}}}}}}});
  plain.Notify("initialized");
  plain.Open(Uri("prog.qps"), kProgram);
  const Position at = Find(kProgram, "twice(limit)", 0, 1);
  const Json hover =
      plain.Request("textDocument/hover", LspSession::At(Uri("prog.qps"), at.line, at.character));
  ASSERT_TRUE(hover["result"].is_object()) << hover;
  EXPECT_EQ(hover["result"]["contents"]["kind"], "plaintext");
  const std::string value = hover["result"]["contents"]["value"];
  // The signature stands alone on the first line, with a blank line behind it and no code fence
  // before it.
  EXPECT_TRUE(value.starts_with("twice(integer): integer\n\n")) << value;
  EXPECT_EQ(value.find("```"), std::string::npos) << value;
  EXPECT_EQ(value.find('\\'), std::string::npos) << "no markdown escapes: " << value;
  // A client that names markdown first gets markdown.
  OpenProgram();
  // The same position is valid here because both sessions hold the same program text.
  EXPECT_EQ(Ask("textDocument/hover", at)["contents"]["kind"], "markdown");
}

TEST_F(FeaturesTest, DocumentSymbolsNestByRoutine) {
  OpenProgram();
  // This request names a document but no position, so it cannot go through Ask.
  const Json response =
      session.Request("textDocument/documentSymbol", {{"textDocument", {{"uri", Uri("prog.qps")}}}});
  const Json& symbols = response["result"];
  std::vector<std::string> top;
  for (const Json& symbol : symbols) {
    top.push_back(symbol["name"]);
  }
  // The names of the include file belong to it, not to this document.
  EXPECT_EQ(top, (std::vector<std::string>{"point", "limit", "p", "total", "twice", "show"}));
  // Returns a copy of the symbol at the top level with this name, or null when there is none.
  // Nested names such as `doubled` are not searched.
  const auto named = [&](std::string_view name) {
    for (const Json& symbol : symbols) {
      if (symbol["name"] == name) {
        return symbol;
      }
    }
    return Json();
  };
  const auto children = [](const Json& symbol) {
    std::vector<std::string> names;
    for (const Json& child : symbol["children"]) {
      names.push_back(child["name"]);
    }
    return names;
  };
  // The order is that of the text, so the parameter comes before the local variable.
  EXPECT_EQ(children(named("twice")), (std::vector<std::string>{"n", "doubled"}));
  EXPECT_EQ(children(named("show")), (std::vector<std::string>{"n"}));
  EXPECT_EQ(children(named("point")), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(named("twice")["kind"], 12) << "a function";
  EXPECT_EQ(named("limit")["kind"], 14) << "a constant";
  EXPECT_EQ(named("point")["kind"], 23) << "a record type";
  EXPECT_EQ(named("total")["kind"], 13) << "a variable";
  // A routine's range runs from its name to the end of its body; its
  // selection is the name.
  const Json& twice = named("twice");
  EXPECT_EQ(twice["selectionRange"]["start"], ToJsonPosition(Find(kProgram, "twice(n")));
  EXPECT_EQ(twice["range"]["start"], ToJsonPosition(Find(kProgram, "twice(n")));
  // Only the line of the end is compared. The longer needle is needed because "end;" alone would
  // first match the end of the record.
  EXPECT_EQ(twice["range"]["end"]["line"], Find(kProgram, "end;\n\nprocedure").line);
  EXPECT_EQ(twice["detail"], "twice(integer): integer");
  // A record type's range holds its fields, to its end.
  const Json& point = named("point");
  EXPECT_EQ(point["range"]["start"], ToJsonPosition(Find(kProgram, "point = record")));
  EXPECT_EQ(point["range"]["end"], ToJsonPosition(Find(kProgram, "end;\nconst", 0, 4)));
}

TEST_F(FeaturesTest, TheNamesFollowTheText) {
  // Names are collected when a request first needs them after a change.
  OpenProgram();
  // This first request makes the server collect the names of the old text. Without it, the hover
  // after the change could not show whether names collected earlier are replaced.
  EXPECT_TRUE(Ask("textDocument/hover", Find(kProgram, "twice(limit)", 0, 1)).is_object());
  std::string renamed(kProgram);
  // The search can resume at the same place because "thrice" does not contain "twice", so a
  // replaced name is not found again. The 5 is the length of the old name.
  for (size_t at = renamed.find("twice"); at != std::string::npos; at = renamed.find("twice", at)) {
    renamed.replace(at, 5, "thrice");
  }
  session.Change(Uri("prog.qps"), renamed, 2);
  EXPECT_EQ(session.LastDiagnostics(Uri("prog.qps")), Json::array());
  const Json hover = Ask("textDocument/hover", Find(renamed, "thrice(limit)", 0, 1));
  ASSERT_TRUE(hover.is_object()) << "the new name is known";
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find("thrice(integer): integer"),
            std::string::npos);
  // The cursor stands behind "thr". Comparing the whole list also rules out the name being offered
  // twice.
  const std::vector<std::string> labels =
      Labels(Ask("textDocument/completion", Find(renamed, "thrice(limit)", 0, 3)));
  EXPECT_EQ(labels, std::vector<std::string>{"thrice"}) << "and the old one is gone";
}

TEST_F(FeaturesTest, AnErrorInAnIncludeFileIsShownThereAndOnTheDirective) {
  // The error lies on the third line of the file: 2 when counted from 0 in the range, 3 in the
  // message text. `ok_count` is declared before it and used by the program, yet no second error
  // about that name is expected.
  dir.Write("broken.qps", "library\nvar ok_count: integer;\n    bad: nosuchtype;\n");
  const std::string program = "include shared.qps\ninclude broken.qps\nbegin\n  ok_count := 1;\nend.\n";
  session.Open(Uri("prog.qps"), program);
  // The client never opened broken.qps, but diagnostics are published under its URI all the same.
  const Json in_include = session.LastDiagnostics(Uri("broken.qps"));
  ASSERT_EQ(in_include.size(), 1u) << in_include;
  EXPECT_EQ(in_include[0]["message"], "Unknown identifier: nosuchtype");
  EXPECT_EQ(in_include[0]["range"]["start"]["line"], 2);
  ASSERT_EQ(in_include[0]["relatedInformation"].size(), 1u);
  const Json& included_here = in_include[0]["relatedInformation"][0];
  EXPECT_EQ(included_here["location"]["uri"], Uri("prog.qps"));
  EXPECT_EQ(included_here["location"]["range"]["start"], ToJsonPosition({1, 0}));
  EXPECT_EQ(included_here["message"], "included here");

  const Json on_directive = session.LastDiagnostics(Uri("prog.qps"));
  ASSERT_EQ(on_directive.size(), 1u) << on_directive;
  // The range spans the whole directive: "include broken.qps" has 18 characters and starts the
  // second line.
  EXPECT_EQ(on_directive[0]["range"],
            (Json{{"start", ToJsonPosition({1, 0})}, {"end", ToJsonPosition({1, 18})}}));
  EXPECT_EQ(on_directive[0]["code"], 6);
  EXPECT_NE(on_directive[0]["message"].get<std::string>().find("broken.qps:3:"), std::string::npos)
      << on_directive[0]["message"];
  // The two diagnostics point at each other: the one in the include file leads to the directive,
  // and this one leads back to the file.
  EXPECT_EQ(on_directive[0]["relatedInformation"][0]["location"]["uri"], Uri("broken.qps"));

  // Once the directive is gone, the include file's list is emptied again.
  session.Change(Uri("prog.qps"), "include shared.qps\nbegin\n  shared_count := 1;\nend.\n", 2);
  // A client keeps the last list published for a URI until another replaces it, so the server has
  // to send an empty one for a file it no longer reads.
  EXPECT_EQ(session.LastDiagnostics(Uri("broken.qps")), Json::array());
  EXPECT_EQ(session.LastDiagnostics(Uri("prog.qps")), Json::array());
}

TEST_F(FeaturesTest, AnIncludeFileThatIsNotUtf8CountsOneCharacterPerByte) {
  // Code page 437 bytes: the file as a whole is no UTF-8, so the two bytes
  // that would spell an e with an accent in UTF-8 are two characters too.
  const std::string line = "(* \xC3\xA9 \xB3\xB3 *) var bad: nosuchtype;";
  dir.Write("cp437.qps", "library\n" + line + "\n");
  session.Open(Uri("prog.qps"), "include cp437.qps\nbegin\nend.\n");
  const Json list = session.LastDiagnostics(Uri("cp437.qps"));
  ASSERT_EQ(list.size(), 1u) << list;
  // The type name starts at byte 21. If C3 A9 were decoded as one character, the start would be
  // 20, so the test tells the two ways of counting apart. The name's ten letters put the end at
  // 31.
  const auto byte = static_cast<uint32_t>(line.find("nosuchtype"));
  EXPECT_EQ(list[0]["range"]["start"], ToJsonPosition({1, byte}));
  EXPECT_EQ(list[0]["range"]["end"], ToJsonPosition({1, byte + 10}));
}

TEST_F(FeaturesTest, AnErrorTwoIncludesDeepNamesEveryDirective) {
  dir.Write("outer.qps", "library\ninclude inner.qps\n");
  dir.Write("inner.qps", "library\nvar v: nosuchtype;\n");
  session.Open(Uri("prog.qps"), "// deep\ninclude outer.qps\nbegin\nend.\n");
  const Json inner = session.LastDiagnostics(Uri("inner.qps"));
  ASSERT_EQ(inner.size(), 1u) << inner;
  const Json& related = inner[0]["relatedInformation"];
  // One entry for each directive on the way from the error out to the program: inner.qps is
  // included by outer.qps, which is included by prog.qps.
  ASSERT_EQ(related.size(), 2u) << related;
  EXPECT_EQ(related[0]["location"]["uri"], Uri("outer.qps")) << "the nearest directive first";
  EXPECT_EQ(related[0]["location"]["range"]["start"]["line"], 1);
  EXPECT_EQ(related[1]["location"]["uri"], Uri("prog.qps"));
  EXPECT_EQ(related[1]["location"]["range"]["start"]["line"], 1);
  const Json main = session.LastDiagnostics(Uri("prog.qps"));
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0]["range"]["start"]["line"], 1);
  // Nothing at all is published for outer.qps, not even an empty list.
  EXPECT_TRUE(session.TakeDiagnostics(Uri("outer.qps")).empty()) << "the file between holds no error";
}

TEST_F(FeaturesTest, AMissingIncludeIsShownOnItsDirective) {
  session.Open(Uri("prog.qps"), "begin\n  include nowhere.qps\nend.\n");
  const Json list = session.LastDiagnostics(Uri("prog.qps"));
  ASSERT_EQ(list.size(), 1u) << list;
  EXPECT_EQ(list[0]["code"], 2);
  EXPECT_NE(list[0]["message"].get<std::string>().find("File not found"), std::string::npos) << list[0];
  // The range leaves out the two blanks of the indent and covers the 19 characters of "include
  // nowhere.qps", from 2 to 21.
  EXPECT_EQ(list[0]["range"], (Json{{"start", ToJsonPosition({1, 2})}, {"end", ToJsonPosition({1, 21})}}));
}

TEST_F(FeaturesTest, AnOpenIncludeFileShowsItsOwnAndItsIncludersErrors) {
  // The file on disk and the opened text are the same, so the result does not depend on which of
  // them the program's check reads.
  dir.Write("broken.qps", "library\nvar bad: nosuchtype;\n");
  // Open as a document of its own, the library checks clean.
  session.Open(Uri("broken.qps"), "library\nvar bad: nosuchtype;\n");
  EXPECT_EQ(session.LastDiagnostics(Uri("broken.qps")), Json::array());
  session.Open(Uri("prog.qps"), "include broken.qps\nbegin\nend.\n");
  // More than one list may be published while the program is checked; the last one is what the
  // client ends up showing.
  const std::vector<Json> published = session.TakeDiagnostics(Uri("broken.qps"));
  ASSERT_FALSE(published.empty());
  EXPECT_EQ(published.back()["diagnostics"].size(), 1u) << "the error the program's check met in it, once";
  EXPECT_EQ(published.back()["version"], 1) << "the open document's version";
  // Closing the program must withdraw the error from broken.qps, which stays open itself and is
  // clean when checked alone.
  session.Notify("textDocument/didClose", {{"textDocument", {{"uri", Uri("prog.qps")}}}});
  EXPECT_EQ(session.LastDiagnostics(Uri("broken.qps")), Json::array()) << "gone with the program";
}

TEST_F(FeaturesTest, ACheckWritesNoFile) {
  OpenProgram();
  // The check runs on open, on change and on save, since output could be written at any of these
  // steps.
  session.Change(Uri("prog.qps"), "begin\n  writeln('x');\nend.\n", 2);
  session.Notify("textDocument/didSave", {{"textDocument", {{"uri", Uri("prog.qps")}}}});
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    files.push_back(entry.path().filename().string());
  }
  // shared.qps was put there by the fixture. prog.qps was never saved to disk, so any other name
  // in the list would be a file the server made.
  EXPECT_EQ(files, std::vector<std::string>{"shared.qps"});
}

}  // namespace
}  // namespace qide::qpls::testing
