#include "ui/menu_input.h"

#include <algorithm>
#include <utility>

#include "support/strings.h"
#include "ui/widget_io.h"

namespace qide {

namespace {

constexpr int kMaxText = 255;
constexpr uint8_t kLastTyped = 254;  // 255 is no character

// The state of one edit: the text T, the edit position P in it (1-based, up
// to length + 1), the first shown position J and the cursor column C inside
// the field, always P - J + 1.
class LineEdit {
 public:
  LineEdit(TMenuInput& input, int x, int y, int width, int max_length, std::string text)
      : input_(input), x_(x), y_(y), width_(width), max_length_(max_length), t_(std::move(text)) {
    p_ = length() + 1;
    j_ = std::max(length() - width_ + 1, 1);
    c_ = p_ - j_ + 1;
  }

  const std::string& text() const { return t_; }

  void Move(int x, int y) {
    x_ = x;
    y_ = y;
  }

  void Home() {
    if (p_ <= 1) {
      return;
    }
    p_ = j_ = c_ = 1;
    RedrawField();
  }

  void End() {
    p_ = length() + 1;
    j_ = std::max(length() - width_ + 1, 1);
    c_ = p_ - j_ + 1;
    RedrawField();
  }

  void Left() {
    if (p_ <= 1) {
      return;
    }
    StepLeft();
    PlaceCursor();
  }

  void Right() {
    if (p_ > length()) {
      return;
    }
    StepRight();
    PlaceCursor();
  }

  void Delete() {
    if (p_ > length()) {
      return;
    }
    t_.erase(static_cast<std::size_t>(p_ - 1), 1);
    RedrawTail();
  }

  void Backspace() {
    if (p_ <= 1) {
      return;
    }
    --p_;
    t_.erase(static_cast<std::size_t>(p_ - 1), 1);
    if (c_ == 1) {
      ScrollLeft();
    } else {
      --c_;
      RedrawTail();
    }
  }

  void Clear() {
    t_.clear();
    p_ = j_ = c_ = 1;
    RedrawField();
  }

  // Back to the first letter of the word at or before the cursor.
  void WordLeft() {
    if (p_ > 1 && (IsSpace(p_) || IsSpace(p_ - 1))) {
      StepLeft();
      while (p_ > 1 && IsSpace(p_)) {
        StepLeft();
      }
    }
    while (p_ > 1 && !IsSpace(p_)) {
      StepLeft();
    }
    if (p_ > 1 && IsSpace(p_)) {
      ++p_;
      ++c_;
    }
    RedrawField();
  }

  // Past the end of the word and over one space: with several spaces between
  // two words the cursor stops on the second of them.
  void WordRight() {
    bool on_space = false;
    while (p_ <= length()) {
      StepRight();
      if (IsSpace(p_)) {
        on_space = true;
        break;
      }
    }
    if (on_space && p_ <= length()) {
      StepRight();
    }
    PlaceCursor();
  }

  void Insert(char ch) {
    if (length() >= max_length_) {
      return;
    }
    if (c_ >= width_ && max_length_ != width_) {
      ScrollRight();
    }
    t_.insert(static_cast<std::size_t>(p_ - 1), 1, ch);
    if (length() > p_) {
      RedrawTail();
    }
    const int column = x_ + c_ - 1;
    ++p_;
    ++c_;
    DrawInField(column, input_.TextColor, std::string(1, ch));
    PlaceCursor();
  }

  // A printable key through the mode's filter.
  void Type(uint8_t key, uint8_t mode) {
    const bool digit = key >= '0' && key <= '9';
    const char ch = static_cast<char>(key);
    switch (mode) {
      case TMenuInput::kModeNumber:
        if (digit || key == '-') {
          Insert(ch);
        }
        break;
      case TMenuInput::kModeText:
        Insert(ch);
        break;
      case TMenuInput::kModeUpper:
        Insert(static_cast<char>(UpperKey(key)));
        break;
      case TMenuInput::kModeDate:
        // Month, day and year: the "/" after the second and the fourth digit
        // comes by itself.
        if (!digit) {
          break;
        }
        if (p_ == 2 || p_ == 5) {
          Insert(ch);
          Insert('/');
        } else if (p_ == 3 || p_ == 6) {
          Insert('/');
          Insert(ch);
        } else {
          Insert(ch);
        }
        break;
      default:
        break;
    }
  }

  void RedrawField() {
    const std::string shown =
        t_.substr(std::min(static_cast<std::size_t>(j_ - 1), t_.size()), static_cast<std::size_t>(width_));
    DrawInField(x_, input_.TextColor, shown);
    const int shown_len = static_cast<int>(shown.size());
    DrawInField(x_ + shown_len, input_.PadColor, Pad(width_ - shown_len));
    PlaceCursor();
  }

 private:
  int length() const { return static_cast<int>(t_.size()); }
  // A position past the end of the text is not a space.
  bool IsSpace(int pos) const { return pos >= 1 && pos <= length() && t_[pos - 1] == ' '; }

  std::string Pad(int count) const {
    return std::string(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(input_.PadChar));
  }

  // Writes never leave the field, so a field narrower than the text it is
  // scrolling, or partly off the screen, only shows what fits.
  void DrawInField(int column, uint8_t attr, const std::string& text) {
    DrawClipped(input_.Screen, column, y_, attr, text, x_, x_ + width_ - 1);
  }

  void PlaceCursor() { input_.Screen.MoveCursor(x_ + c_ - 1, y_); }

  void RedrawTail() {
    const int count = std::clamp(std::min(length() - p_ + 1, width_ - c_ + 1), 0, kMaxText);
    const int column = x_ + c_ - 1;
    DrawInField(column, input_.TextColor,
                t_.substr(static_cast<std::size_t>(p_ - 1), static_cast<std::size_t>(count)));
    DrawInField(column + count, input_.PadColor, Pad(width_ - c_ + 1 - count));
    PlaceCursor();
  }

  void ScrollLeft() {
    if (j_ <= 1) {
      return;
    }
    --j_;
    c_ = p_ - j_ + 1;
    RedrawField();
  }

  void ScrollRight() {
    j_ = std::max(std::min({j_ + 1, length(), max_length_}), 1);
    c_ = p_ - j_ + 1;
    RedrawField();
  }

  void StepLeft() {
    if (c_ == 1) {
      ScrollLeft();
    }
    --p_;
    --c_;
  }

  void StepRight() {
    if (c_ == width_ && length() > p_) {
      ScrollRight();
    }
    ++p_;
    ++c_;
  }

  TMenuInput& input_;
  int x_;
  int y_;
  int width_;
  int max_length_;
  std::string t_;
  int p_ = 1;
  int j_ = 1;
  int c_ = 1;
};

}  // namespace

TMenuInput::TMenuInput(TOutput& Screen, TInput& Keyboard) : Screen(Screen), Keyboard(Keyboard) {}

TMenuInput::~TMenuInput() = default;

std::string TMenuInput::GetString(int X, int Y, int FieldWidth, int MaxLength, uint8_t Mode,
                                  const std::string& Default) {
  Changed = false;
  Ended = false;
  // A field is at least one column wide; the text never exceeds 255 bytes.
  const int width = std::clamp(FieldWidth, 1, kMaxText);
  const int max_length = std::clamp(MaxLength, 0, kMaxText);
  field_x_ = ClampCoord(X);
  field_y_ = ClampCoord(Y);
  LineEdit edit(*this, field_x_, field_y_, width, max_length,
                Default.substr(0, static_cast<std::size_t>(max_length)));
  const uint8_t text_color = TextColor;
  bool replace_pending = FirstKeyReplaces && !edit.text().empty();
  if (replace_pending) {
    TextColor = ReplaceColor;
  }
  const auto end_replace = [&] {
    if (replace_pending) {
      replace_pending = false;
      TextColor = text_color;
      edit.RedrawField();
    }
  };
  Screen.MoveCursor(X, Y);
  Screen.ChangeColor(TextColor);
  edit.RedrawField();
  // At another screen size the field is drawn again as it is being edited,
  // where its box put it.
  const TScreenLayer layer(Screen.Layers, [this, &edit] {
    edit.Move(field_x_, field_y_);
    edit.RedrawField();
  });

  // Pasted text is typed, never run: the first line of a paste goes in, and
  // its line break and all that follows are dropped up to the next key the
  // user types, so a paste neither ends the edit nor reaches what reads the
  // keys after it. A pasted Tab is a blank, as the field holds one line.
  bool paste_cut = false;
  for (;;) {
    const WidgetKey key = ReadWidgetKey(Keyboard);
    if (key.ended()) {
      Ended = true;
      ExitKey = kKeyEscape;
      break;
    }
    if (key.pasted) {
      paste_cut = paste_cut || key.code == kKeyEnter;
      const uint8_t k = key.code == kKeyTab ? kKeySpace : key.code;
      if (!paste_cut && !key.extended() && k >= kKeySpace && k <= kLastTyped) {
        // A paste takes the offered text's place as typing does.
        if (replace_pending) {
          edit.Clear();
        }
        end_replace();
        edit.Type(k, Mode);
      }
      continue;
    }
    paste_cut = false;
    if (key.extended()) {
      if (key.code != kScanMouse) {
        end_replace();
      }
      bool done = false;
      switch (key.code) {
        case kScanHome:
          edit.Home();
          break;
        case kScanEnd:
          edit.End();
          break;
        case kScanLeft:
          edit.Left();
          break;
        case kScanRight:
          edit.Right();
          break;
        case kScanDelete:
          edit.Delete();
          break;
        case kScanCtrlLeft:
          edit.WordLeft();
          break;
        case kScanCtrlRight:
          edit.WordRight();
          break;
        default:
          if (KeyIn(ExitExtKeys, key.code)) {
            ExitKey = key.code;
            done = true;
          }
          break;
      }
      if (done) {
        break;
      }
      continue;
    }
    const uint8_t k = key.code;
    if (replace_pending && k >= 32 && k <= 254) {
      edit.Clear();
    }
    end_replace();
    if (k == kKeyBackspace) {
      edit.Backspace();
    } else if (k == kKeyCtrlY) {
      edit.Clear();
    } else if (k >= kKeySpace && k <= kLastTyped) {
      edit.Type(k, Mode);
    } else if (KeyIn(ExitKeys, k)) {
      ExitKey = k;
      break;
    }
  }
  TextColor = text_color;
  Changed = edit.text() != Default;
  return edit.text();
}

void TMenuInput::MoveField(int X, int Y) {
  field_x_ = ClampCoord(X);
  field_y_ = ClampCoord(Y);
}

int32_t TMenuInput::GetNumber(int X, int Y, int FieldWidth, int MaxLength, int32_t Min, int32_t Max,
                              int32_t Default) {
  const std::string text = GetString(X, Y, FieldWidth, MaxLength, kModeNumber, IntToText(Default));
  int64_t value = TextToInt(text);
  if (value < Min) {
    value = Min;
  }
  if (value > Max) {
    value = Max;
  }
  return static_cast<int32_t>(value);  // now Min..Max, or Max when Min > Max
}

}  // namespace qide
