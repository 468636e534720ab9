// A scrolling pick list inside a framed box: a highlight bar moved with the
// cursor keys, incremental search by typing, optional tags, and a set of keys
// that end it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/object.h"
#include "term/input.h"
#include "term/output.h"
#include "ui/menu_box.h"

namespace qide {

struct ListItem {
  std::string Text;  // shown and searched, at most 255 bytes
  uint8_t Tag = 0;   // 0 untagged, 1 tagged, 2 cannot be tagged
};

class TMenuList : public TObject {
 public:
  // More entries than this are refused by AddItem.
  static constexpr int32_t kMaxListItems = 10000;
  static constexpr uint8_t kTrackChar = 0xB0;
  static constexpr uint8_t kThumbChar = 0xB2;

  using StatusRoutine = std::function<void(uint16_t Current, const std::string& Text)>;
  using SearchRoutine = std::function<void(TMenuList& List, const std::string& Text)>;

  TMenuList(TOutput& Screen, TInput& Keyboard);
  ~TMenuList() override;
  TMenuList(const TMenuList&) = delete;
  TMenuList& operator=(const TMenuList&) = delete;

  // Appends an entry; false (and nothing added) once kMaxListItems are held.
  bool AddItem(const std::string& Text, uint8_t Tag);
  void Clear();
  void SetStatusProc(StatusRoutine Proc) { StatusProc = std::move(Proc); }

  // Sets the list up at the box X1..X2, Y1..Y2, draws it and runs the key
  // loop until an exit key (or the end of input, reported as Esc).
  void Open(int X1, int Y1, int X2, int Y2);
  // Moves the list to the box X1..X2, Y1..Y2 without drawing, keeping the
  // highlighted entry on view: for the layer of an owner that lays the list
  // out anew when the screen changed size (the running list's own layer
  // then draws it there).
  void MoveTo(int X1, int Y1, int X2, int Y2);
  // The whole list drawn anew where it is: its frame (saving what is under
  // it again), the scroll track, every row and the thumb.
  void Redraw();
  void DrawAll();
  void DrawItem(int X, int Y, int32_t Index, bool Selected);
  void DrawScrollThumb();

  // The default SearchProc: the search text in brackets on the bottom edge.
  static void DrawSearchText(TMenuList& List, const std::string& Text);

  const ListItem& Item(int32_t Index) const { return *Items[Index - 1]; }

  TOutput& Screen;
  TInput& Keyboard;
  // Entries 1..Count live at Items[0..Count-1].
  std::vector<std::unique_ptr<ListItem>> Items;
  TMenuBox Box;
  uint8_t BarColor = 0x1F;
  uint8_t ItemColor = 0x71;
  bool ScrollBar = true;
  uint8_t Align = 0;  // 0 left, 1 right, 2 centred, other: not fitted
  std::string ExitKeys = "\r\x1b";
  std::string ExitExtKeys;
  uint8_t ExitKey = 0;
  int32_t Current = 1;
  int32_t TopIndex = 1;
  bool NoFrame = false;
  int32_t Count = 0;
  bool AllowTag = false;
  uint8_t TagMark = '*';
  uint8_t TagKey = 9;
  int TagColumn = 0;
  uint8_t TagColor = 0x7F;
  uint16_t TaggedCount = 0;
  StatusRoutine StatusProc;
  int32_t Width = 0;
  int32_t Rows = 0;
  int Left = 0;
  int Top = 0;
  int Right = 0;   // set by Open: X2
  int Bottom = 0;  // set by Open: Y2
  bool DrawOnly = false;
  int ThumbRow = 0;
  SearchRoutine SearchProc = &TMenuList::DrawSearchText;
  // Off: an entry matches when its text holds the search text anywhere,
  // and the search goes on from the entry after the highlighted one. On
  // (a sorted list of names): an entry matches when its text starts with
  // the search text, and a search text that changed is looked for from the
  // first entry, so that typing a name ends on the first entry it starts;
  // Ctrl-A still goes on to the next match.
  bool SearchPrefix = false;
  int SearchX = 0;
  int SearchY = 0;
  uint8_t SearchColor = 0;

 private:
  void Place(int X1, int Y1, int X2, int Y2);  // the geometry of Open, without drawing
  void DrawTrack();
  void RunKeys();
  void MoveDown();
  void MoveBar(int32_t OldCurrent);
  // `again`: Ctrl-A, the next match of the same text.
  void Search(const std::string& Text, bool again);
  void ShowSearch(const std::string& Text);
  int RowOf(int32_t Index) const { return Top + 1 + (Index - TopIndex); }

  // The search display was put at the list's bottom edge by the list, not
  // by the caller: it moves with the list.
  bool search_x_follows_ = false;
  bool search_y_follows_ = false;
};

}  // namespace qide
