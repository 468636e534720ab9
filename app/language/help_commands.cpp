/*
 * Builds the help texts and runs the boxes that show them. HelpIndexEntries, WordHelp,
 * HelpOnHelpLines and KeyListLines return plain data and draw nothing; HelpIndex, HelpUnderCursor
 * and HelpOnHelp put that data in a list or a page over the editor, and the first two then act on
 * the key that closed it. Help on a word reads the names the last check left in the window, so
 * HelpUnderCursor renews a stale check before it asks WordHelp. The two lists register a screen
 * layer before they open, so a change of screen size places them anew while they are up.
 */
#include "app/language/help_commands.h"

#include <algorithm>

#include "app/commands.h"
#include "app/desktop.h"
#include "app/editor/editor_commands.h"
#include "app/language/live_check.h"
#include "app/language/program_names.h"
#include "app/language/source_words.h"
#include "compiler/builtin_help.h"
#include "compiler/keyword_forms.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/menu_list.h"

namespace qide {
namespace {

constexpr std::string_view kPressAKey = "(PRESS A KEY)";
constexpr std::string_view kGoToHint = "ENTER: GO TO THE DECLARATION   OTHER KEYS: CLOSE";
constexpr size_t kTitleWordMax = 30;  // of a word in a box's title
constexpr int kIndexWidth = 66;       // the index box, at most
constexpr int kListTop = 3;           // the lists' boxes leave the window's title free ...
constexpr int kListRowsBelow = 3;     // ... and the window's bottom line and the status line
constexpr int kListMargin = 2;        // columns left free on either side
constexpr int kFormIndent = 8;        // "pascal: " and "iplc:   "
constexpr size_t kKeyColumn = 22;     // Help on Help: where a key's description starts

// The word is cut to kTitleWordMax characters, so a long identifier cannot stretch the title; the
// page's lines still carry what is known about the full name.
std::string Title(std::string_view word) {
  return " Help: " + std::string(word.substr(0, kTitleWordMax)) + " ";
}

// Empty when the two flags are equal, which callers read as "no restriction to mention"; otherwise
// the name of the one syntax that has the word.
std::string SyntaxOnly(const KeywordHelp& k) {
  if (k.Pascal == k.Iplc) {
    return std::string();
  }
  return k.Pascal ? "pascal" : "iplc";
}

// A keyword's forms: each syntax's label, then its forms under one another.
void AddForms(std::vector<std::string>& lines, std::string_view label,
              const std::vector<std::string>& forms) {
  // Stays true until the first line is written, across forms as well as lines, so the label
  // appears once and the rest is indented by the same 8 columns. With no forms nothing is added,
  // not even the label.
  bool first = true;
  for (const std::string& form : forms) {
    size_t from = 0;
    for (;;) {
      // find gives npos on the last line; min turns that into the form's size, which also ends the
      // loop below.
      const size_t end = std::min(form.find('\n', from), form.size());
      const std::string head = first ? PadRight(label, kFormIndent, ' ') : std::string(kFormIndent, ' ');
      lines.push_back(head + form.substr(from, end - from));
      first = false;
      if (end == form.size()) {
        break;
      }
      from = end + 1;
    }
  }
}

THelpPage KeywordPage(const KeywordHelp& k) {
  THelpPage page{Title(k.Word), {}, std::string(kPressAKey)};
  if (const std::string only = SyntaxOnly(k); !only.empty()) {
    page.Lines.push_back("A word of the " + only + " syntax only.");
    page.Lines.emplace_back();
  }
  for (const KeywordTopic& t : k.Topics) {
    // Compares addresses to tell the first topic from the rest, so t must stay a reference. The
    // blank line goes between topics, not before the first.
    if (&t != &k.Topics.front()) {
      page.Lines.emplace_back();
    }
    page.Lines.push_back(t.Title + ":");
    AddForms(page.Lines, "pascal:", t.Pascal);
    AddForms(page.Lines, "iplc:", t.Iplc);
    if (!t.Note.empty()) {
      page.Lines.push_back(t.Note);
    }
  }
  return page;
}

// Help on a name the program declares. Only a declaration in this window's own file can be gone
// to, because its offset is turned into a place with this window's lines; for another file the
// page just names it.
TWordHelp OwnNameHelp(const TEditWindow& w, const Symbol& s) {
  TWordHelp help;
  help.Page.Title = Title(s.Name);
  help.Page.Lines.push_back(SymbolDescription(s, w.Check.Symbols));
  // GoesTo, GoTo and the hint are set together: the hint promises that Enter jumps, and
  // HelpUnderCursor jumps only when GoesTo is set.
  if (s.Declared.File == w.FileName) {
    help.GoesTo = true;
    help.GoTo = PlaceOfOffset(w.Lines, s.Declared.Offset);
    help.Page.Hint = kGoToHint;
  } else {
    help.Page.Lines.push_back("In the include file " + s.Declared.File + ".");
    help.Page.Hint = kPressAKey;
  }
  return help;
}

// The identifier number a USES module's variable has in this program, when
// the program names the module; 0 otherwise.
uint16_t NumberInProgram(const TEditWindow& w, std::string_view name) {
  // Names is searched by value, as it is keyed by the number. 0 is kept to mean "not named", and
  // WordHelp then leaves the number out.
  for (const auto& [id, known] : w.Check.Names) {
    if (SameName(known, name)) {
      return id;
    }
  }
  return 0;
}

// The list boxes: centred, as wide as `width` allows, from below the
// window's title to above its bottom line.
struct TListBox {
  int X1, Y1, X2, Y2;
};
TListBox CentredList(const TOutput& s, int width) {
  // On 80 columns a width of 66 stays 66 and gives columns 8 to 73; a width of 80 is cut to 76 and
  // gives 3 to 78. At least 4 columns remain on a very narrow screen.
  width = std::max(std::min(width, s.ScreenCols - 2 * kListMargin), 4);
  const int x1 = (s.ScreenCols - width) / 2 + 1;
  // With 25 rows the box spans rows 3 to 22. On a very low screen it still gets three rows: the
  // frame and one line of the list.
  return {x1, kListTop, x1 + width - 1, std::max(s.ScreenRows - kListRowsBelow, kListTop + 2)};
}

}  // namespace

std::vector<TIndexEntry> HelpIndexEntries() {
  std::vector<TIndexEntry> entries;
  for (const BuiltinRoutine& r : BuiltinRoutines()) {
    entries.push_back({std::string(r.Name), RoutineSignature(r), BuiltinDescription(r)});
  }
  for (const BuiltinVariable& v : BuiltinVariables()) {
    entries.push_back({std::string(v.Name), VariableSignature(v), BuiltinDescription(v)});
  }
  for (const LanguageKeyword& k : LanguageKeywords()) {
    // A keyword without a description still gets its entry, with no syntax named and an empty
    // detail.
    const std::optional<KeywordHelp> help = DescribeKeyword(k.Text);
    const std::string only = help ? SyntaxOnly(*help) : std::string();
    std::string shown = std::string(k.Text) + (k.TypeName ? " (type" : " (keyword");
    // Closes the bracket opened above, giving for example "(keyword)" or "(type, pascal)".
    shown += only.empty() ? ")" : ", " + only + ")";
    std::string detail = help && !help->Topics.empty() ? help->Topics.front().Title : std::string();
    if (!only.empty()) {
      detail += ", in the " + only + " syntax";
    }
    entries.push_back({std::string(k.Text), shown, detail});
  }
  // Stable, so entries whose names compare equal keep the order they were added in: routine,
  // variable, keyword.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TIndexEntry& a, const TIndexEntry& b) { return NameLess(a.Name, b.Name); });
  return entries;
}

// The list's items are added in the order of entries, so item n of the list, counted from 1, is
// entries[n - 1]. Both the status text and the insertion below depend on that match.
void HelpIndex(TIde& ide) {
  const std::vector<TIndexEntry> entries = HelpIndexEntries();
  TMenuList list(ide.Screen, ide.Keyboard);
  list.Box.Title = " Help Index ";
  list.SearchPrefix = true;
  for (const TIndexEntry& e : entries) {
    list.AddItem(e.Shown, 0);
  }
  // Runs while the list is open and holds references to entries and list, which therefore have to
  // outlive Open. The range test covers an empty list, where there is no entry to describe.
  list.SetStatusProc([&ide, &entries, &list](uint16_t, const std::string&) {
    if (list.Current >= 1 && static_cast<size_t>(list.Current) <= entries.size()) {
      DrawStatusText(ide, entries[static_cast<size_t>(list.Current - 1)].Detail);
    }
  });
  const TListBox b = CentredList(ide.Screen, kIndexWidth);
  // Centred again at another screen size (the list draws itself there).
  const TScreenLayer layer(ide.Screen.Layers, [&ide, &list] {
    const TListBox moved = CentredList(ide.Screen, kIndexWidth);
    list.MoveTo(moved.X1, moved.Y1, moved.X2, moved.Y2);
  });
  list.Open(b.X1, b.Y1, b.X2, b.Y2);
  // The box is taken down before the insertion, which changes the text under it.
  list.Box.Close();
  if (list.ExitKey == kKeyEnter && list.Count > 0 && ide.Current() != nullptr) {
    // A length of 0 replaces nothing, so the name is put in at the cursor and the text around it
    // stays.
    ReplaceInLine(ide, ide.Current()->Pos(), 0, entries[static_cast<size_t>(list.Current - 1)].Name);
  }
}

// The first source that knows the word wins: the program's own names in scope at the place, then
// built-in routines, built-in variables, keywords, and last the program's names declared anywhere.
// So an own name hides a built-in of the same name only where it is in scope.
TWordHelp WordHelp(const TEditWindow& w, const std::string& word, TTextPos at) {
  TWordHelp help;
  help.Page = {Title(word), {}, std::string(kPressAKey)};
  // A word that starts with a digit is a number: each lookup below is skipped and the page says
  // nothing is known.
  const bool name = !word.empty() && !(word.front() >= '0' && word.front() <= '9');
  if (const Symbol* own = name ? OwnNameAt(w, word, at) : nullptr) {
    return OwnNameHelp(w, *own);
  }
  if (const BuiltinRoutine* r = name ? BuiltinRoutineNamed(word) : nullptr) {
    help.Page.Lines = {RoutineSignature(*r), BuiltinDescription(*r)};
    return help;
  }
  if (const std::optional<BuiltinVariable> v = name ? BuiltinVariableNamed(word) : std::nullopt) {
    help.Page.Lines = {VariableSignature(*v), BuiltinDescription(*v)};
    // Only a variable that belongs to a module is looked up in the program; its number is shown
    // only if the last check entered it there.
    if (const uint16_t id = v->Module.empty() ? 0 : NumberInProgram(w, v->Name); id != 0) {
      help.Page.Lines.push_back("This program names the module: identifier number " + IntToText(id) + ".");
    }
    return help;
  }
  if (const std::optional<KeywordHelp> k = name ? DescribeKeyword(word) : std::nullopt) {
    help.Page = KeywordPage(*k);
    return help;
  }
  // Tried last, so that a name out of scope at the cursor, such as another routine's local, is
  // still explained when nothing else answers to it.
  if (const Symbol* own = name ? OwnNameAnywhere(w, word) : nullptr) {
    return OwnNameHelp(w, *own);
  }
  help.Page.Title = " Help ";
  help.Page.Lines = {"Nothing is known about \"" + word.substr(0, kTitleWordMax) + "\"."};
  return help;
}

// WordHelp turns declaration offsets into places with the window's current lines, so the check has
// to be renewed before the page is built, and the page has to close before the cursor moves.
void HelpUnderCursor(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return;
  }
  const std::string line = w->CurrentLine();
  const std::optional<TWordSpan> word = WordAt(line, w->Pos());
  if (!word) {
    ShowHelpPage(ide.Screen, ide.Keyboard,
                 {" Help ", {"There is no word at the cursor."}, std::string(kPressAKey)});
    return;
  }
  // The names of the text as it is now; a changed mark is drawn before the
  // box saves the screen under it.
  CheckCurrentIfStale(ide);
  const TWordHelp help = WordHelp(*w, std::string(word->In(line)), CursorPlace(*w));
  const WidgetKey key = ShowHelpPage(ide.Screen, ide.Keyboard, help.Page);
  // Any other key just closes the page, and so does Enter when there is no declaration in this
  // window to go to.
  if (help.GoesTo && key.kind == WidgetKey::Kind::Plain && key.code == kKeyEnter) {
    ShowCursorAt(ide, help.GoTo, false);
  }
}

std::vector<std::string> HelpOnHelpLines(int width) {
  // One paragraph an entry, each written on several lines.
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  static constexpr std::string_view kIntro[] = {
      "F1, or Under Cursor in the Help menu: help on the word at or just before the cursor: a built-in's "
      "readable signature and identifier number, the declaration of one of the program's own names "
      "(Enter goes there), or the forms of a keyword's statement in both syntaxes.",
      "Index in the Help menu: every built-in routine, predefined variable and keyword; type to find a "
      "name, Enter inserts it at the cursor, ESC closes.",
      "While you type, the status line shows the first error the compiler finds, and the signature of the "
      "routine whose arguments you are typing; the character at the error is marked.",
      "",
      "The keys:",
  };
  // NOLINTEND(bugprone-suspicious-missing-comma)
  std::vector<std::string> lines;
  for (const std::string_view text : kIntro) {
    // Each paragraph is wrapped by itself, so a new one starts on its own line at whatever width
    // is asked for.
    for (std::string& part : WrapText(text, width)) {
      lines.push_back(std::move(part));
    }
  }
  for (std::string& line : KeyListLines(width)) {
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> KeyListLines(int width) {
  std::vector<std::string> lines;
  // The columns left for the description: 54 of 76. At least 1, so that WrapText never gets a zero
  // or negative width.
  const int does_width = std::max(width - static_cast<int>(kKeyColumn), 1);
  for (const TKeyHelp& k : KeyList()) {
    const std::vector<std::string> does = WrapText(k.Does, does_width);
    std::string key(k.Key);
    // A key of 21 characters still leaves one blank before the description. From 22 on it takes a
    // line of its own, and clearing it makes the description's first row start with blanks only.
    if (key.size() >= kKeyColumn) {
      lines.push_back(key);
      key.clear();
    }
    for (size_t i = 0; i < does.size(); ++i) {
      lines.push_back((i == 0 ? PadRight(key, kKeyColumn, ' ') : std::string(kKeyColumn, ' ')) + does[i]);
    }
  }
  return lines;
}

void HelpOnHelp(TIde& ide) {
  TMenuList list(ide.Screen, ide.Keyboard);
  list.Box.Title = " Help on Help ";
  // The list's rows hold a blank on either side of the text.
  const auto fill = [&list](const TListBox& b) {
    // The fill is used again after a change of size, so the old lines go first.
    list.Clear();
    // X2 - X1 - 3 is the box's width less 4, for the frame and the blank on both sides: a box from
    // column 3 to 78 gives 72 columns of text.
    for (const std::string& line : HelpOnHelpLines(b.X2 - b.X1 - 3)) {
      list.AddItem(line, 0);
    }
  };
  const TListBox b = CentredList(ide.Screen, ide.Screen.ScreenCols);
  fill(b);
  // At another screen size the text is wrapped to the new width, and the
  // highlight stays as far down the text as it was.
  const TScreenLayer layer(ide.Screen.Layers, [&ide, &list, &fill] {
    // Both values are read before fill clears the list. The count is at least 1 because it is
    // divided by below, and 64 bits keep the product from overflowing.
    const int64_t before = std::max<int32_t>(list.Count, 1);
    const int64_t current = list.Current;
    const TListBox moved = CentredList(ide.Screen, ide.Screen.ScreenCols);
    fill(moved);
    list.Current = static_cast<int32_t>((current - 1) * list.Count / before + 1);
    list.MoveTo(moved.X1, moved.Y1, moved.X2, moved.Y2);
  });
  list.Open(b.X1, b.Y1, b.X2, b.Y2);
  list.Box.Close();
}

}  // namespace qide
