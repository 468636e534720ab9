#include "app/language/completion.h"

#include <algorithm>

#include "app/editor/editing.h"
#include "app/editor/editor_commands.h"
#include "app/language/live_check.h"
#include "app/language/program_names.h"
#include "app/language/source_words.h"
#include "compiler/chars.h"
#include "support/strings.h"
#include "term/keys.h"
#include "ui/menu_list.h"

namespace qide {
namespace {

constexpr int kListRows = 8;       // names on view at once
constexpr int kListMinWidth = 16;  // of the list's box
constexpr int kListFrame = 4;      // the frame and a blank on either side of a row

bool StartsWith(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

// A USES module's variable is in scope only where the program uses that
// module: the check then entered it among the program's numbered names.
bool InScope(const TEditWindow& w, const BuiltinVariable& v) {
  if (v.Module.empty()) {
    return true;
  }
  return std::any_of(w.Check.Names.begin(), w.Check.Names.end(),
                     [&v](const auto& entry) { return SameName(entry.second, v.Name); });
}

}  // namespace

std::vector<TCompletion> CompletionsFor(const TEditWindow& w, std::string_view prefix, TTextPos at,
                                        bool fields) {
  std::vector<TCompletion> found;
  const auto add = [&found, prefix](std::string_view name, std::string shown) {
    if (StartsWith(name, prefix) && std::none_of(found.begin(), found.end(), [name](const TCompletion& c) {
          return SameName(c.Name, name);
        })) {
      found.push_back({std::string(name), std::move(shown)});
    }
  };
  if (fields) {
    for (const Symbol* s : FieldNames(w)) {
      add(s->Name, s->Signature);
    }
  } else {
    // The latest declaration of a name hides the earlier ones.
    const std::vector<const Symbol*> own = NamesInScope(w, at);
    for (auto s = own.rbegin(); s != own.rend(); ++s) {
      add((*s)->Name, (*s)->Signature);
    }
    for (const BuiltinRoutine& r : BuiltinRoutines()) {
      add(r.Name, RoutineSignature(r));
    }
    for (const BuiltinVariable& v : BuiltinVariables()) {
      if (InScope(w, v)) {
        add(v.Name, VariableSignature(v));
      }
    }
    for (const LanguageKeyword& k : LanguageKeywords()) {
      add(k.Text, std::string(k.Text) + (k.TypeName ? " (type)" : " (keyword)"));
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const TCompletion& a, const TCompletion& b) { return NameLess(a.Name, b.Name); });
  return found;
}

void CompleteWord(TIde& ide) {
  TEditWindow* w = ide.Current();
  if (w == nullptr) {
    return;
  }
  const std::string line = w->CurrentLine();
  const std::optional<TWordSpan> typed = NameBefore(line, w->Pos());
  if (!typed) {
    return;  // after a number there is no name to complete
  }
  CheckCurrentIfStale(ide);
  const bool fields = typed->Start > 1 && line[static_cast<size_t>(typed->Start - 2)] == '.';
  const std::vector<TCompletion> names = CompletionsFor(*w, typed->In(line), CursorPlace(*w), fields);
  if (names.empty()) {
    return;
  }
  int end = typed->End();
  while (end <= static_cast<int>(line.size()) && IsIdentChar(line[static_cast<size_t>(end - 1)])) {
    ++end;
  }
  size_t chosen = 0;
  if (names.size() > 1) {
    TMenuList list(ide.Screen, ide.Keyboard);
    size_t widest = 0;
    for (const TCompletion& c : names) {
      list.AddItem(c.Shown, 0);
      widest = std::max(widest, c.Shown.size());
    }
    // Under the word, its names lined up with it; above it when there is
    // no room below. The same after the screen changed size, where the
    // word then shows.
    const int word_start = typed->Start;
    const int rows = std::min(static_cast<int>(names.size()), kListRows);
    struct TPlace {
      int X1, Y1, X2, Y2;
    };
    const auto place = [&ide, w, widest, rows, word_start] {
      const TOutput& s = ide.Screen;
      // As wide as its widest row, but never wider than the screen.
      const int width = std::min(std::max(static_cast<int>(widest) + kListFrame, kListMinWidth),
                                 std::max<int>(s.ScreenCols, 1));
      const int word_x = word_start - w->HScroll + 1;
      const int x1 = std::clamp(word_x - 2, 1, std::max(s.ScreenCols - width + 1, 1));
      const int cursor_y = w->CurRow + 1;
      int y1 = cursor_y + 1;
      if (y1 + rows + 1 > s.ScreenRows - 1 && cursor_y - rows - 2 >= 1) {
        y1 = cursor_y - rows - 2;
      }
      return TPlace{x1, y1, x1 + width - 1, y1 + rows + 1};
    };
    const TScreenLayer layer(ide.Screen.Layers, [&list, &place] {
      const TPlace p = place();
      list.MoveTo(p.X1, p.Y1, p.X2, p.Y2);
    });
    const TPlace p = place();
    list.Open(p.X1, p.Y1, p.X2, p.Y2);
    list.Box.Close();
    if (list.ExitKey != kKeyEnter) {
      return;
    }
    chosen = static_cast<size_t>(list.Current - 1);
  }
  ReplaceInLine(ide, typed->Start, end - typed->Start, names[chosen].Name);
}

}  // namespace qide
