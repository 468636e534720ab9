#include "ui/menu_list.h"

#include <algorithm>
#include <utility>

#include "support/strings.h"
#include "ui/widget_io.h"

namespace qide {

namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::size_t kSearchShown = 15;    // last characters of the search text shown
constexpr std::size_t kSearchDisplay = 17;  // columns of the search display
constexpr int kMaxSpan = 255;               // widest and tallest list

}  // namespace

TMenuList::TMenuList(TOutput& Screen, TInput& Keyboard) : Screen(Screen), Keyboard(Keyboard), Box(Screen) {}

TMenuList::~TMenuList() {
  Clear();
}

bool TMenuList::AddItem(const std::string& Text, uint8_t Tag) {
  if (Count >= kMaxListItems) {
    return false;
  }
  auto item = std::make_unique<ListItem>();
  item->Text = Text.substr(0, kMaxText);
  item->Tag = Tag;
  Items.push_back(std::move(item));
  ++Count;
  if (Tag == 1) {
    ++TaggedCount;
  }
  return true;
}

void TMenuList::Clear() {
  Items.clear();
  Count = 0;
  TaggedCount = 0;
}

void TMenuList::Place(int X1, int Y1, int X2, int Y2) {
  // A search display the list put at its bottom edge moves with the list.
  if (SearchX == 0 || search_x_follows_) {
    SearchX = X1 + 2;
    search_x_follows_ = true;
  }
  if (SearchY == 0 || search_y_follows_) {
    SearchY = Y2;
    search_y_follows_ = true;
  }
  if (SearchColor == 0) {
    SearchColor = Box.UpperRightColor;
  }
  Left = X1;
  Top = Y1;
  Right = X2;
  Bottom = Y2;
  // A list too small to show a row still runs; it just draws nothing.
  Width = std::clamp(X2 - X1 - 1, 0, kMaxSpan);
  Rows = std::clamp(Y2 - Y1 - 1, 0, kMaxSpan);
  TagColumn = X1 + 1;
}

void TMenuList::DrawTrack() {
  if (ScrollBar && Rows >= 1) {
    const std::string track(1, static_cast<char>(kTrackChar));
    for (int y = Top + 1; y <= Top + Rows; ++y) {
      DrawClipped(Screen, Left + Width + 1, y, Box.DarkEdgeColor, track);
    }
    ThumbRow = 0;
  }
}

void TMenuList::Open(int X1, int Y1, int X2, int Y2) {
  X1 = ClampCoord(X1);
  Y1 = ClampCoord(Y1);
  X2 = ClampCoord(X2);
  Y2 = ClampCoord(Y2);
  // Count is public; never trust it beyond the entries that exist.
  Count = std::clamp<int32_t>(Count, 0, static_cast<int32_t>(Items.size()));
  if (!NoFrame) {
    Box.Open(X1, Y1, X2, Y2);
  }
  Place(X1, Y1, X2, Y2);
  if (Current < TopIndex || Current < 1 || Current > Count || TopIndex < 1 || TopIndex > Count) {
    Current = 1;
    TopIndex = 1;
  }
  if (TopIndex + Rows - 1 < Current) {
    TopIndex = Current - Rows + 1;
  }
  DrawTrack();
  if (DrawOnly) {
    return;
  }
  DrawAll();
  RunKeys();
}

void TMenuList::MoveTo(int X1, int Y1, int X2, int Y2) {
  Place(ClampCoord(X1), ClampCoord(Y1), ClampCoord(X2), ClampCoord(Y2));
  Count = std::clamp<int32_t>(Count, 0, static_cast<int32_t>(Items.size()));
  // The highlighted entry stays on view, in a list that may have fewer rows.
  Current = std::clamp<int32_t>(Current, 1, std::max<int32_t>(Count, 1));
  TopIndex = std::clamp<int32_t>(TopIndex, 1, Current);
  if (TopIndex + Rows - 1 < Current) {
    TopIndex = Current - Rows + 1;
  }
}

void TMenuList::Redraw() {
  if (!NoFrame && Box.IsOpen) {
    Box.Reopen(Left, Top, Right, Bottom);
  }
  DrawTrack();
  DrawAll();
}

void TMenuList::RunKeys() {
  std::string search;
  bool keep_search = false;
  auto end_search = [&] {
    if (search.empty()) {
      return;
    }
    search.clear();
    ShowSearch(search);
  };
  // At another screen size the list is drawn again where it is (its owner
  // may have moved it first), with what its status routine shows and the
  // search typed so far.
  const TScreenLayer layer(Screen.Layers, [&] {
    Redraw();
    if (!search.empty()) {
      ShowSearch(search);
    }
    if (StatusProc) {
      StatusProc(static_cast<uint16_t>(Current), Count > 0 ? Item(Current).Text : std::string());
    }
  });

  for (;;) {
    if (keep_search) {
      keep_search = false;
    } else {
      end_search();
    }
    if (StatusProc) {
      StatusProc(static_cast<uint16_t>(Current), Count > 0 ? Item(Current).Text : std::string());
    }

    const WidgetKey key = ReadTypedKey(Keyboard);
    if (key.ended()) {
      end_search();
      ExitKey = kKeyEscape;
      return;
    }
    if (key.extended()) {
      if (KeyIn(ExitExtKeys, key.code)) {
        end_search();
        ExitKey = key.code;
        return;
      }
      switch (key.code) {
        case kScanHome:
          if (Current >= 2) {
            Current = TopIndex = 1;
            DrawAll();
          }
          break;
        case kScanUp:
          if (Current >= 2) {
            if (Current > TopIndex) {
              --Current;
              MoveBar(Current + 1);
            } else {
              --Current;
              --TopIndex;
              DrawAll();
            }
          }
          break;
        case kScanPgUp:
        case kScanLeft:
          if (TopIndex > 1 || Current > 1) {
            Current = Current - Rows > 1 ? Current - Rows : 1;
            TopIndex = TopIndex - Rows >= 1 ? TopIndex - Rows : 1;
            DrawAll();
          }
          break;
        case kScanEnd:
          if (Current < Count) {
            if (Count > Rows) {
              TopIndex = Count - Rows + 1;
            }
            Current = Count;
            DrawAll();
          }
          break;
        case kScanDown:
          MoveDown();
          break;
        case kScanPgDn:
        case kScanRight:
          // On an empty list there is no last entry to go to.
          if (Current < Count) {
            if (Count > Rows) {
              Current = std::min(Current + Rows, Count);
              TopIndex += Rows;
              if (TopIndex + Rows > Count) {
                TopIndex = Count - Rows + 1;
              }
            } else {
              Current = Count;
            }
            DrawAll();
          }
          break;
        default:
          break;
      }
      continue;
    }

    const uint8_t k = key.code;
    if (AllowTag && k == TagKey && Count > 0 && Item(Current).Tag != 2) {
      ListItem& item = *Items[Current - 1];
      if (item.Tag == 1) {
        item.Tag = 0;
        --TaggedCount;
      } else {
        item.Tag = 1;
        ++TaggedCount;
      }
      // Show the new mark at once: on the last entry the step below does
      // not move and would leave the row as it was.
      DrawItem(Left + 1, RowOf(Current), Current, true);
      MoveDown();
    } else if (KeyIn(ExitKeys, k)) {
      end_search();
      ExitKey = k;
      return;
    } else if (k == kKeyCtrlY) {
      // The search text goes at the top of the next pass.
    } else if (k == kKeyBackspace) {
      if (!search.empty()) {
        search.pop_back();
        Search(search, false);
        keep_search = true;
      }
    } else if (k == kKeyCtrlA) {
      Search(search, true);
      keep_search = true;
    } else if (k >= kKeySpace) {
      if (search.size() < kMaxText) {
        search.push_back(static_cast<char>(UpperKey(k)));
      }
      Search(search, false);
      keep_search = true;
    }
  }
}

void TMenuList::MoveDown() {
  if (Current >= Count) {
    return;
  }
  if (Current < TopIndex + Rows - 1) {
    ++Current;
    MoveBar(Current - 1);
  } else {
    ++Current;
    ++TopIndex;
    DrawAll();
  }
}

void TMenuList::MoveBar(int32_t OldCurrent) {
  DrawItem(Left + 1, RowOf(OldCurrent), OldCurrent, false);
  DrawItem(Left + 1, RowOf(Current), Current, true);
  DrawScrollThumb();
}

void TMenuList::ShowSearch(const std::string& Text) {
  if (SearchProc) {
    SearchProc(*this, Text);
  }
}

void TMenuList::Search(const std::string& Text, bool again) {
  ShowSearch(Text);
  // An empty text would match every entry and move the bar one step, which
  // is not a search; Backspace over the last character only erases it.
  if (Text.empty() || Count == 0) {
    return;
  }
  const int32_t old_current = Current;
  const int32_t old_top = TopIndex;
  const std::string pattern = UpperText(Text);
  auto matches = [&](int32_t i) {
    const std::string text = UpperText(Item(i).Text);
    return SearchPrefix ? text.starts_with(pattern) : text.find(pattern) != std::string::npos;
  };

  auto first_match = [&](int32_t from, int32_t to) -> int32_t {
    for (int32_t i = from; i <= to; ++i) {
      if (matches(i)) {
        return i;
      }
    }
    return 0;
  };

  // The scan starts after the current entry and wraps round to the one
  // before it; from the last entry it covers the whole list, and so does a
  // prefix search for a text that changed.
  const bool whole_list = (SearchPrefix && !again) || Current >= Count;
  int32_t found = first_match(whole_list ? 1 : Current + 1, Count);
  if (found == 0 && !whole_list) {
    found = first_match(1, Current - 1);
  }
  if (found == 0) {
    return;
  }

  while (Current < found) {
    ++Current;
    if (Current > TopIndex + Rows - 1) {
      ++TopIndex;
    }
  }
  while (Current > found) {
    --Current;
    if (Current < TopIndex) {
      --TopIndex;
    }
  }
  if (TopIndex != old_top) {
    DrawAll();
  } else if (Current != old_current) {
    MoveBar(old_current);
  }
}

void TMenuList::DrawItem(int X, int Y, int32_t Index, bool Selected) {
  const uint8_t color = Selected ? BarColor : ItemColor;
  // DrawAll may run before any Open has checked Count against the entries.
  const bool exists = Index >= 1 && Index <= Count && Index <= static_cast<int32_t>(Items.size());
  const auto width = static_cast<uint8_t>(Width);
  std::string text;
  if (exists) {
    text = (" " + Item(Index).Text + " ").substr(0, kMaxText);
    switch (Align) {
      case 0:
        text = PadRight(text, width, ' ');
        break;
      case 1:
        text = PadLeft(text, width, ' ');
        break;
      case 2:
        text = PadCenter(text, width, ' ', true);
        break;
      default:
        break;
    }
  } else {
    text.assign(width, ' ');
  }
  DrawClipped(Screen, X, Y, color, text);
  if (AllowTag) {
    const char mark = exists && Item(Index).Tag == 1 ? static_cast<char>(TagMark) : ' ';
    DrawClipped(Screen, TagColumn, Y, TagColor, std::string(1, mark));
  }
}

void TMenuList::DrawAll() {
  for (int32_t k = 0; k < Rows; ++k) {
    DrawItem(Left + 1, Top + 1 + k, TopIndex + k, TopIndex + k == Current);
  }
  DrawScrollThumb();
}

void TMenuList::DrawScrollThumb() {
  if (!ScrollBar || Count <= 0 || Rows <= 0) {
    return;
  }
  int32_t p = static_cast<int32_t>(int64_t{Current} * Rows / Count);
  if (Current >= Count) {
    p = Rows - 1;
  }
  if (p < 0 || Current == 1) {
    p = 0;
  }
  const int row = Top + 1 + p;
  if (row == ThumbRow) {
    return;
  }
  const int column = Left + Width + 1;
  if (ThumbRow > 0) {
    DrawClipped(Screen, column, ThumbRow, Box.DarkEdgeColor, std::string(1, static_cast<char>(kTrackChar)));
  }
  ThumbRow = row;
  DrawClipped(Screen, column, row, Box.DarkEdgeColor, std::string(1, static_cast<char>(kThumbChar)));
}

void TMenuList::DrawSearchText(TMenuList& List, const std::string& Text) {
  const char edge = static_cast<char>(FrameChar(List.Box.FrameStyle, FramePiece::Bottom));
  std::string shown;
  if (!Text.empty()) {
    const std::size_t skip = Text.size() > kSearchShown ? Text.size() - kSearchShown : 0;
    shown = "[" + Text.substr(skip) + "]";
  }
  shown.resize(kSearchDisplay, edge);
  // Kept within the list's columns: on a list narrower than the display it
  // would otherwise run past the frame, where closing the box does not reach.
  DrawClipped(List.Screen, List.SearchX, List.SearchY, List.SearchColor, shown, List.Left,
              List.Left + List.Width + 1);
}

}  // namespace qide
