/*
 * Answers a question about one word of the language: which syntaxes have it, how the constructs it
 * belongs to are written in each, and a short note. DescribeKeyword looks the word up in the
 * language's keyword list, then follows kWordTopics to TopicId values, which index kTopics.
 * MakeTopic turns a topic's templates into text through Render and TokenText, which take token
 * spellings from the keyword table of the syntax asked for, so the templates hold no spelling of
 * their own for these tokens. A word without a topic is tried as a type name, and TypeTopic
 * composes its forms on the spot. The tables are constant, so calls share no changing state.
 */
#include "compiler/keyword_forms.h"

#include <algorithm>
#include <array>
#include <span>

#include "compiler/builtins.h"
#include "compiler/compile.h"
#include "compiler/keywords.h"
#include "support/strings.h"

namespace qide {
namespace {

// A form is written once for both syntaxes, with the token entries it uses
// in braces ("{For} variable {Assign} first"); rendering puts in the text
// of the entry in the syntax at hand. {Do} and {Then} stand for nothing
// where the syntax does without them, and {CaseOpener} for what must
// follow a case selector.
struct TokenName {
  // The text between the braces of a form, matched exactly, case included.
  std::string_view Name;
  Tok Entry;
};
// A name used in a form needs a row here, or it renders as nothing. CaseOpener has none because
// its entry depends on the syntax; TokenText resolves it first.
constexpr std::array kTokenNames = std::to_array<TokenName>({
    {"Begin", Tok::Begin},
    {"End", Tok::End},
    {"Var", Tok::Var},
    {"DeclComma", Tok::DeclComma},
    {"Assign", Tok::Assign},
    {"Procedure", Tok::Procedure},
    {"ParamOpen", Tok::ParamOpen},
    {"ParamClose", Tok::ParamClose},
    {"ResultColon", Tok::ResultColon},
    {"ArgComma", Tok::ArgComma},
    {"For", Tok::For},
    {"To", Tok::To},
    {"Downto", Tok::Downto},
    {"Do", Tok::Do},
    {"True", Tok::True},
    {"False", Tok::False},
    {"If", Tok::If},
    {"Then", Tok::Then},
    {"Else", Tok::Else},
    {"While", Tok::While},
    {"Repeat", Tok::Repeat},
    {"Until", Tok::Until},
    {"Not", Tok::Not},
    {"And", Tok::And},
    {"Or", Tok::Or},
    {"IndexOpen", Tok::IndexOpen},
    {"IndexClose", Tok::IndexClose},
    {"IndexComma", Tok::IndexComma},
    {"DeclEqual", Tok::DeclEqual},
    {"LenOpen", Tok::LenOpen},
    {"LenClose", Tok::LenClose},
    {"Halt", Tok::Halt},
    {"TypeColon", Tok::TypeColon},
    {"Function", Tok::Function},
    {"Array", Tok::Array},
    {"Case", Tok::Case},
    {"Of", Tok::Of},
    {"Range", Tok::Range},
    {"Type", Tok::Type},
    {"Const", Tok::Const},
    {"Break", Tok::Break},
    {"Continue", Tok::Continue},
    {"Uses", Tok::Uses},
    {"Exit", Tok::Exit},
    {"BitAnd", Tok::BitAnd},
    {"BitOr", Tok::BitOr},
    {"BitXor", Tok::BitXor},
    {"Shl", Tok::Shl},
    {"Shr", Tok::Shr},
    {"Include", Tok::Include},
    {"Library", Tok::Library},
});

// Gives the text for one brace name. An empty result has two sources: a word the syntax does
// without, and a name that has no row in the table.
std::string_view TokenText(std::string_view name, Syntax mode) {
  const SyntaxRules& rules = RulesOf(mode);
  if (name == "CaseOpener") {
    return KeywordsOf(mode)[TokIndex(rules.CaseOpener)];
  }
  // This test must come before the table search: Do and Then have rows there, and the search would
  // return their text even where the syntax does not require them.
  if ((name == "Do" && !rules.DoRequired) || (name == "Then" && !rules.ThenRequired)) {
    return {};
  }
  for (const TokenName& t : kTokenNames) {
    if (t.Name == name) {
      return KeywordsOf(mode)[TokIndex(t.Entry)];
    }
  }
  return {};
}

// Each line with its tokens put in; a token that stands for nothing leaves
// no double blank behind, and the indentation of a line stays.
std::string Render(std::string_view form, Syntax mode) {
  // Works in two passes. The double blanks appear only once a token has been replaced by nothing,
  // so the substituted text is built whole before its blanks are tidied.
  std::string text;
  for (size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '{') {
      // Each opening brace in a form must have its closing one, as the result of the search is
      // used unchecked. For "{If} condition" with i = 0, close is 3 and the name is the 2
      // characters from position 1.
      const size_t close = form.find('}', i);
      text += TokenText(form.substr(i + 1, close - i - 1), mode);
      // Leaves i on the closing brace; the loop's own step then moves past it.
      i = close;
    } else {
      text += form[i];
    }
  }
  std::string out;
  // True while nothing but blanks has been seen on the current line; those blanks are indentation
  // and are all copied.
  bool leading = true;
  for (const char c : text) {
    if (c == '\n') {
      // A token that renders as nothing at the end of a line leaves the blank before it; it is
      // removed before the line break is added.
      while (!out.empty() && out.back() == ' ') {
        out.pop_back();
      }
      leading = true;
    } else if (c == ' ' && !leading && !out.empty() && out.back() == ' ') {
      // With {Do} empty, "condition {Do} statement" has two blanks in the middle after the first
      // pass; the second is dropped here.
      continue;
    } else if (c != ' ') {
      leading = false;
    }
    out += c;
  }
  // The last line has no line break to trigger the trimming above, so it is trimmed here.
  while (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

using Forms = std::span<const std::string_view>;

// One help entry before rendering. It holds views and spans into the constant arrays below, so it
// owns no text. A row fills either Both or the Pascal and Iplc pair, though MakeTopic would accept
// a mix and list the shared forms first.
struct Topic {
  std::string_view Title;
  Forms Both;    // written the same way in both syntaxes
  Forms Pascal;  // the pascal syntax's own
  Forms Iplc;    // the iplc syntax's own
  // May be empty. The note of the uses topic is left empty in the table because MakeTopic composes
  // it.
  std::string_view Note;
};

// In this array and those that follow, each element is one complete form. A form of several lines
// is a single element with line breaks inside, not several elements.
constexpr std::string_view kBlock[] = {"{Begin} statements {End}"};
constexpr std::string_view kIf[] = {"{If} condition {Then} statement",
                                    "{If} condition {Then} statement {Else} statement"};
constexpr std::string_view kFor[] = {"{For} variable {Assign} first {To} last {Do} statement",
                                     "{For} variable {Assign} first {Downto} last {Do} statement"};
constexpr std::string_view kWhile[] = {"{While} condition {Do} statement"};
constexpr std::string_view kRepeat[] = {"{Repeat} statements {Until} condition"};
// One form: the literals have no commas between them and join. The two blanks that start the inner
// lines survive rendering as indentation.
constexpr std::string_view kCase[] = {
    "{Case} selector {CaseOpener}\n"
    "  value{ArgComma} value{TypeColon} statement\n"
    "  low{Range}high{TypeColon} statement\n"
    "{Else} statements {End}"};
// Three forms, not four: the last two literals join into one that ends in "{Of} type".
constexpr std::string_view kVarPascal[] = {
    "{Var} name{DeclComma} name{TypeColon} type", "{Var} name{TypeColon} type {DeclEqual} value",
    "{Var} name{TypeColon} {Array}{IndexOpen}low{Range}high{IndexComma} low{Range}high{IndexClose} {Of} "
    "type"};
// The type stands before the name here, and a dimension has just its high bound, where the pascal
// form gives low and high.
constexpr std::string_view kVarIplc[] = {"{Var} type name{DeclComma} name",
                                         "{Var} type name {DeclEqual} value",
                                         "{Var} type{IndexOpen}high{IndexComma} high{IndexClose} name"};
constexpr std::string_view kConst[] = {"{Const} name {DeclEqual} value"};
constexpr std::string_view kRecordPascal[] = {
    "{Type} name {DeclEqual} record\n"
    "  field{DeclComma} field{TypeColon} type\n"
    "{End}"};
constexpr std::string_view kRecordIplc[] = {
    "{Type} name {DeclEqual} record\n"
    "  type field{DeclComma} field\n"
    "{End}"};
// The second form shows the heading alone, since it differs from the first just in how the
// parameter is declared.
constexpr std::string_view kProcedurePascal[] = {
    "{Procedure} name{ParamOpen}name{DeclComma} name{TypeColon} type{ParamClose}\n"
    "  declarations\n"
    "{Begin} statements {End}",
    "{Procedure} name{ParamOpen}{Var} name{TypeColon} type{ParamClose}"};
constexpr std::string_view kProcedureIplc[] = {
    "{Procedure} name{ParamOpen}type name{DeclComma} name{ParamClose}\n"
    "  declarations\n"
    "{Begin} statements {End}",
    "{Procedure} name{ParamOpen}{Var} type name{ParamClose}"};
constexpr std::string_view kFunctionPascal[] = {
    "{Function} name{ParamOpen}name{TypeColon} type{ParamClose}{ResultColon} type\n"
    "  declarations\n"
    "{Begin} name {Assign} value {End}"};
constexpr std::string_view kFunctionIplc[] = {
    "{Function} name{ParamOpen}type name{ParamClose} {ResultColon} type\n"
    "  declarations\n"
    "{Begin} name {Assign} value {End}"};
constexpr std::string_view kUses[] = {"{Uses} module{ArgComma} module"};
constexpr std::string_view kInclude[] = {"{Include} file"};
constexpr std::string_view kLibrary[] = {"{Library}"};
constexpr std::string_view kHalt[] = {"{Halt}"};
constexpr std::string_view kExit[] = {"{Exit}"};
constexpr std::string_view kBreak[] = {"{Break}"};
constexpr std::string_view kContinue[] = {"{Continue}"};
constexpr std::string_view kNot[] = {"{Not} condition"};
// The logical and the bitwise operator are separate token entries, so each gets a form even where
// a syntax spells both the same. The same holds for kOr.
constexpr std::string_view kAnd[] = {"condition {And} condition", "number {BitAnd} number"};
constexpr std::string_view kOr[] = {"condition {Or} condition", "number {BitOr} number"};
constexpr std::string_view kXor[] = {"number {BitXor} number"};
constexpr std::string_view kShl[] = {"number {Shl} count"};
constexpr std::string_view kShr[] = {"number {Shr} count"};
constexpr std::string_view kBoolean[] = {"{True}", "{False}"};

// The values serve as indexes into kTopics: Case is 5 and selects the sixth row. A value added,
// removed or moved here needs the same change there, or words will show the wrong topic.
enum class TopicId : uint8_t {
  Block,
  If,
  For,
  While,
  Repeat,
  Case,
  Variables,
  Constants,
  Record,
  Procedure,
  Function,
  Uses,
  Include,
  Library,
  Halt,
  Exit,
  Break,
  Continue,
  Not,
  And,
  Or,
  Xor,
  Shl,
  Shr,
  Boolean,
};

// In TopicId order.
constexpr auto kTopics = std::to_array<Topic>({
    {"block", kBlock, {}, {}, "Declarations may stand before the opening word and between statements."},
    {"if statement", kIf, {}, {}, "A statement may be a block of statements."},
    {"for statement", kFor, {}, {}, "The variable is a number; a statement may be a block."},
    {"while statement", kWhile, {}, {}, "A statement may be a block of statements."},
    {"repeat statement", kRepeat, {}, {}, "The statements run at least once."},
    {"case statement", kCase, {}, {}, "The else part may be left out."},
    {"variable declaration", {}, kVarPascal, kVarIplc, "In the iplc syntax every dimension counts from 1."},
    {"constant declaration", kConst, {}, {}, "A value is a number, a text, a character code, true or false."},
    {"record type declaration", {}, kRecordPascal, kRecordIplc, "A field is reached as variable.field."},
    {"procedure declaration",
     {},
     kProcedurePascal,
     kProcedureIplc,
     "In the second form the argument is a variable, passed itself. Without parameters, no parentheses."},
    {"function declaration",
     {},
     kFunctionPascal,
     kFunctionIplc,
     "The result is set by assigning to the function's name in its body."},
    {"uses statement", kUses, {}, {}, {}},
    {"include directive",
     kInclude,
     {},
     {},
     "The rest of the line names the file, found beside the file that includes it."},
    {"library", kLibrary, {}, {}, "As a file's first word: the file is only ever included."},
    {"halt statement", kHalt, {}, {}, "Ends the program."},
    {"exit statement", kExit, {}, {}, "Leaves the routine it stands in."},
    {"break statement", kBreak, {}, {}, "Leaves the loop it stands in."},
    {"continue statement", kContinue, {}, {}, "Goes on with the next round of the loop it stands in."},
    {"not operator", kNot, {}, {}, {}},
    {"and operator", kAnd, {}, {}, "On numbers it works bit by bit."},
    {"or operator", kOr, {}, {}, "On numbers it works bit by bit."},
    {"xor operator", kXor, {}, {}, "Works bit by bit."},
    {"shl operator", kShl, {}, {}, "Shifts the bits of the number left."},
    {"shr operator", kShr, {}, {}, "Shifts the bits of the number right."},
    {"boolean constants", kBoolean, {}, {}, {}},
});

// Count tells how many of Topics are in use. It cannot be worked out from the array, because an
// unset slot is zero, which is also the value of TopicId::Block.
struct WordTopics {
  std::string_view Word;
  std::array<TopicId, 2> Topics;
  int Count;
};
// Words are in lower case because they are compared with the lower-cased input. Several words may
// lead to one topic, as "case" and "switch" do, and where a word has two, they are listed in the
// order given here.
constexpr auto kWordTopics = std::to_array<WordTopics>({
    {"begin", {TopicId::Block}, 1},
    {"end", {TopicId::Block}, 1},
    {"if", {TopicId::If}, 1},
    {"then", {TopicId::If}, 1},
    {"else", {TopicId::If, TopicId::Case}, 2},
    {"for", {TopicId::For}, 1},
    {"to", {TopicId::For}, 1},
    {"downto", {TopicId::For}, 1},
    {"do", {TopicId::For, TopicId::While}, 2},
    {"while", {TopicId::While}, 1},
    {"repeat", {TopicId::Repeat}, 1},
    {"until", {TopicId::Repeat}, 1},
    {"case", {TopicId::Case}, 1},
    {"switch", {TopicId::Case}, 1},
    {"of", {TopicId::Case, TopicId::Variables}, 2},
    {"var", {TopicId::Variables}, 1},
    {"array", {TopicId::Variables}, 1},
    {"const", {TopicId::Constants}, 1},
    {"type", {TopicId::Record}, 1},
    {"record", {TopicId::Record}, 1},
    {"procedure", {TopicId::Procedure}, 1},
    {"proc", {TopicId::Procedure}, 1},
    {"function", {TopicId::Function}, 1},
    {"func", {TopicId::Function}, 1},
    {"uses", {TopicId::Uses}, 1},
    {"include", {TopicId::Include}, 1},
    {"library", {TopicId::Library}, 1},
    {"halt", {TopicId::Halt}, 1},
    {"exit", {TopicId::Exit}, 1},
    {"break", {TopicId::Break}, 1},
    {"continue", {TopicId::Continue}, 1},
    {"not", {TopicId::Not}, 1},
    {"and", {TopicId::And}, 1},
    {"or", {TopicId::Or}, 1},
    {"xor", {TopicId::Xor}, 1},
    {"shl", {TopicId::Shl}, 1},
    {"shr", {TopicId::Shr}, 1},
    {"true", {TopicId::Boolean}, 1},
    {"false", {TopicId::Boolean}, 1},
});

// Appends without clearing, so MakeTopic can call it twice on one list, for the shared forms and
// then the syntax's own.
void AddForms(std::vector<std::string>& to, Forms forms, Syntax mode) {
  for (const std::string_view form : forms) {
    to.push_back(Render(form, mode));
  }
}

// The shared forms are rendered twice, once per syntax, since the same template gives different
// text in each.
KeywordTopic MakeTopic(const Topic& t) {
  KeywordTopic topic{std::string(t.Title), {}, {}, std::string(t.Note)};
  AddForms(topic.Pascal, t.Both, Syntax::Pascal);
  AddForms(topic.Pascal, t.Pascal, Syntax::Pascal);
  AddForms(topic.Iplc, t.Both, Syntax::Iplc);
  AddForms(topic.Iplc, t.Iplc, Syntax::Iplc);
  // The topic is recognised by its address, so the argument must refer to the element of kTopics
  // itself; a copy would not match and would keep its empty note.
  if (&t == &kTopics[static_cast<size_t>(TopicId::Uses)]) {
    std::string modules;
    for (const UsesModule& m : kUsesModules) {
      // The separator goes before each name but the first, when the list is still empty.
      modules += (modules.empty() ? "" : ", ") + std::string(m.Name);
    }
    topic.Note = "Before any other statement; the modules are " + modules + ".";
  }
  return topic;
}

// A type name: how a variable of the type is declared, and its size.
KeywordTopic TypeTopic(const QplTypeRow& type) {
  // The type's name is joined into the template before rendering and passes through as plain text,
  // the same in both syntaxes.
  const std::string name(type.Name);
  KeywordTopic topic{"type " + name, {}, {}, {}};
  topic.Pascal.push_back(Render("{Var} name{TypeColon} " + name, Syntax::Pascal));
  topic.Iplc.push_back(Render("{Var} " + name + " name", Syntax::Iplc));
  // A string gets a second form in each syntax, with its length in the syntax's own brackets.
  if (type.Code == kTypeString) {
    topic.Pascal.push_back(
        Render("{Var} name{TypeColon} " + name + "{LenOpen}length{LenClose}", Syntax::Pascal));
    topic.Iplc.push_back(Render("{Var} " + name + "{LenOpen}length{LenClose} name", Syntax::Iplc));
    topic.Note = "Up to 255 characters, or up to the length given.";
  } else if (type.Code == kTypeFile) {
    topic.Note = "Not a parameter, nor a function's result.";
  } else {
    // The size comes from the type's row; a size of 1 gives "A value of 1 byte." and 2 gives "A
    // value of 2 bytes."
    topic.Note = "A value of " + std::to_string(type.Size) + (type.Size == 1 ? " byte." : " bytes.");
  }
  return topic;
}

}  // namespace

// Letter case in the argument does not matter. Returns nullopt for a word outside the language's
// keyword list, even if kWordTopics has a row for it.
std::optional<KeywordHelp> DescribeKeyword(std::string_view Word) {
  const std::string word = LowerText(Word);
  KeywordHelp help;
  bool known = false;
  // The loop does not stop at a match, so if a word is listed more than once, the last entry sets
  // both flags.
  for (const LanguageKeyword& k : LanguageKeywords()) {
    if (k.Text == word) {
      help.Pascal = k.Pascal;
      help.Iplc = k.Iplc;
      known = true;
    }
  }
  if (!known) {
    return std::nullopt;
  }
  help.Word = word;
  for (const WordTopics& w : kWordTopics) {
    if (w.Word == word) {
      for (int i = 0; i < w.Count; ++i) {
        help.Topics.push_back(MakeTopic(kTopics[static_cast<size_t>(w.Topics[static_cast<size_t>(i)])]));
      }
    }
  }
  // Type names are tried only when no topic was found, so a word with a row in kWordTopics keeps
  // that explanation. The range ends before kTypeRecord; "record" has its own row there. The type
  // code doubles as the index into kQplTypes.
  if (help.Topics.empty()) {
    for (uint8_t t = kTypeString; t < kTypeRecord; ++t) {
      if (TypeNameOf(t) == word) {
        help.Topics.push_back(TypeTopic(kQplTypes[t]));
      }
    }
  }
  // Topics may still be empty here: a keyword with neither a topic nor a type is returned with
  // just its word and the two syntax flags.
  return help;
}

}  // namespace qide
