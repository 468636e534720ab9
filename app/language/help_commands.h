#pragma once

#include <string>
#include <vector>

#include "app/dialogs/help_box.h"
#include "app/ide.h"

// The Help menu's commands: the index of every built-in and keyword, help
// on the word under the cursor (F1), and the list of keys.
namespace qide {

// One entry of the index.
struct TIndexEntry {
  std::string Name;    // what Enter inserts
  std::string Shown;   // the list's row: the readable signature, or the word and what it is
  std::string Detail;  // the status line's text while the entry is highlighted
};
// Every built-in routine, predefined variable and keyword, sorted by name.
std::vector<TIndexEntry> HelpIndexEntries();

// The index in a pick list with its incremental search; Enter inserts the
// highlighted name at the cursor of the current window, ESC closes.
void HelpIndex(TIde& ide);

// The page Under Cursor shows for `word` at place `at` of window w (whose
// last check is of its text as it is), and the place of the declaration
// it names in this window's file, if it names one there.
struct TWordHelp {
  THelpPage Page;
  bool GoesTo = false;  // Enter moves the cursor to GoTo
  TTextPos GoTo;
};
TWordHelp WordHelp(const TEditWindow& w, const std::string& word, TTextPos at);

// Help on the word at or just before the cursor: a built-in's signature and
// number, an own name's declaration (Enter goes there), a keyword's forms
// in both syntaxes, or that nothing is known about it.
void HelpUnderCursor(TIde& ide);

// The lines of Help on Help: how help is reached, then every key of the
// command table and what it does, wrapped to `width` columns.
std::vector<std::string> HelpOnHelpLines(int width);
// The key list of the command table, `width` columns wide: each key, and
// from column 23 what it does, wrapped; a key too long to leave a blank
// before that column has its text start on the next line. Help on Help
// and qide --help show it.
std::vector<std::string> KeyListLines(int width);
// Those lines in a list.
void HelpOnHelp(TIde& ide);

}  // namespace qide
