/*
 * Shows labelled fields and actions, lets the user move among them, and edits the caller's
 * variables through stored pointers. Items are added first and numbered from 1; Execute then draws
 * them and handles keys and clicks until one ends the form. Moving goes through MoveTo, which sets
 * Current, and editing through EditField, which works on Current, writes straight into the
 * caller's variable and redraws it with DrawValue. Two flags are shared along the way: Changed
 * gathers edits, including those the line input reports, and input_ended_ carries the end of the
 * input from an edit back to Execute.
 */
#include "ui/menu_form.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "support/files.h"
#include "support/strings.h"

namespace qide {

namespace {

constexpr std::size_t kMaxLabel = 60;
constexpr std::size_t kMaxHelp = 120;
constexpr std::size_t kMaxText = 255;
// Applied at each draw, not when a field is added: words beyond this many characters of Choices
// are not found.
constexpr std::size_t kMaxChoices = 68;
// Right never reaches a field at this column or beyond: the menus are laid
// out for an 80-column screen.
constexpr int kRightLimit = 80;

}  // namespace

TMenuForm::TMenuForm(TOutput& Screen, TInput& Keyboard) : Screen(Screen), Input(Screen, Keyboard) {
  Clear();
}

TMenuForm::~TMenuForm() {
  Clear();
}

void TMenuForm::Clear() {
  Items.clear();
  Count = 0;
  Current = 1;
  Changed = false;
  // Execute folds the input's flag into Changed; an edit made before Clear
  // must not make the next form look changed.
  Input.Changed = false;
}

// Returns false and stores nothing once the form is full. Only the pointer in DataRef is kept, so
// the variable must outlive the form's use of it. Min, Max and Choices are not parameters; a field
// that needs them has them set through Item(N) after it is added.
bool TMenuForm::AddField(char HotKey, const std::string& Label, int X, int Y, int FieldX, int FieldY,
                         uint8_t LabelWidth, uint8_t FieldWidth, uint8_t MaxLength, uint8_t Kind,
                         FieldRef DataRef, const std::string& Help) {
  if (Count >= kMaxFields) {
    return false;
  }
  auto item = std::make_unique<FormItem>();
  item->HotKey = HotKey;
  item->Label = Label.substr(0, kMaxLabel);
  item->Help = Help.substr(0, kMaxHelp);
  item->X = ClampCoord(X);
  item->Y = ClampCoord(Y);
  item->FieldX = ClampCoord(FieldX);
  item->FieldY = ClampCoord(FieldY);
  item->LabelWidth = LabelWidth;
  item->FieldWidth = FieldWidth;
  item->MaxLength = MaxLength;
  item->Kind = Kind;
  // Each kind reads one type of variable; a reference of another type is
  // dropped rather than misread.
  auto take = [&DataRef](auto& slot) {
    using Pointer = std::remove_reference_t<decltype(slot)>;
    // The pointer type must match exactly: a kWordNumber given a uint8_t* does not get its WordRef
    // set from it. DrawValue and EditField test each reference and pass over a field whose
    // reference is null.
    if (auto* p = std::get_if<Pointer>(&DataRef)) {
      slot = *p;
    }
  };
  switch (Kind) {
    case kText:
    case kPath:
    case kDate:
    case kPassword:
    case kPipeText:
    case kUpperText:
      take(item->TextRef);
      break;
    case kYesNo:
      take(item->BoolRef);
      break;
    case kByteNumber:
    case kChoice:
    case kColor:
      take(item->ByteRef);
      break;
    case kWordNumber:
      take(item->WordRef);
      break;
    case kLongNumber:
    case kBit:
      take(item->LongRef);
      break;
    case kCharacter:
      take(item->CharRef);
      break;
    case kFlags:
      take(item->FlagsRef);
      break;
    default:
      break;
  }
  Items.push_back(std::move(item));
  ++Count;
  return true;
}

// An action has no field and no variable. Choosing it makes Execute return its hot key, which is
// how the caller learns which one was picked.
bool TMenuForm::AddAction(char HotKey, const std::string& Label, int X, int Y, uint8_t LabelWidth,
                          const std::string& Help) {
  return AddField(HotKey, Label, X, Y, 0, 0, LabelWidth, 0, 0, kAction, std::monostate{}, Help);
}

// The hot key is compared as stored with the upper-cased label, and only its first occurrence is
// coloured: 'T' in "Text" lights the first letter, not the last. The padding is added on the
// right, so an offset found in the shown text is also right in the padded label.
void TMenuForm::DrawLabelIn(uint16_t N, uint8_t Color, uint8_t HotColor) {
  if (!Valid(N)) {
    return;
  }
  const FormItem& f = Item(N);
  const std::string label = PadRight(f.Label, f.LabelWidth, ' ');
  DrawClipped(Screen, f.X, f.Y, Color, label);
  // The hot-key letter is looked for only in the piece of the label that is
  // shown, so it is never drawn beyond the label's width.
  const std::string shown = UpperText(f.Label.substr(0, f.LabelWidth));
  const std::size_t at = shown.find(f.HotKey);
  if (at != std::string::npos) {
    DrawClipped(Screen, f.X + static_cast<int>(at), f.Y, HotColor, label.substr(at, 1));
  }
}

void TMenuForm::DrawLabel(uint16_t N) {
  DrawLabelIn(N, LabelColor, KeyColor);
}

void TMenuForm::ShowCurrent() {
  if (!Valid(Current)) {
    return;
  }
  DrawLabelIn(Current, LabelBarColor, KeyBarColor);
  // A HelpWidth of 0 turns off HelpProc as well as the built-in help line.
  if (HelpWidth == 0) {
    return;
  }
  if (HelpProc) {
    HelpProc();
  } else {
    Screen.DrawPipeText(HelpX, HelpY, HelpColor, HelpWidth, Item(Current).Help);
  }
}

void TMenuForm::DrawValue(uint16_t N) {
  if (!Valid(N)) {
    return;
  }
  const FormItem& f = Item(N);
  auto filled = [&f](const std::string& text) { return PadRight(text, f.FieldWidth, ' '); };
  auto show = [&](uint8_t color, const std::string& text) {
    DrawClipped(Screen, f.FieldX, f.FieldY, color, text);
  };
  switch (f.Kind) {
    case kText:
    case kPath:
    case kDate:
    case kUpperText:
      if (f.TextRef) {
        show(ValueColor, filled(*f.TextRef));
      }
      break;
    case kPassword:
      if (f.TextRef) {
        show(ValueColor, filled(std::string(f.TextRef->size(), '*')));
      }
      break;
    case kPipeText:
      if (f.TextRef && f.FieldWidth > 0) {
        Screen.DrawPipeText(f.FieldX, f.FieldY, 7, f.FieldWidth, *f.TextRef);
      }
      break;
    case kYesNo:
      if (f.BoolRef) {
        show(ValueColor, filled(std::string(YesNoText[*f.BoolRef ? 1 : 0])));
      }
      break;
    case kByteNumber:
      if (f.ByteRef) {
        show(ValueColor, filled(IntToText(*f.ByteRef)));
      }
      break;
    case kWordNumber:
      if (f.WordRef) {
        show(ValueColor, filled(IntToText(*f.WordRef)));
      }
      break;
    case kLongNumber:
      if (f.LongRef) {
        show(ValueColor, filled(IntToText(*f.LongRef)));
      }
      break;
    case kChoice:
      // The word number is worked out in a byte, as the value is one.
      if (f.ByteRef) {
        // Choices are words separated by single spaces, numbered from 1. With Min 0 the value 2
        // asks for word 3, while the value 255 gives 256, which wraps to word 0.
        show(ValueColor, filled(NthWord(static_cast<uint8_t>(*f.ByteRef - f.Min + 1),
                                        f.Choices.substr(0, kMaxChoices), ' ')));
      }
      break;
    case kCharacter:
      if (f.CharRef) {
        show(ValueColor, std::string(1, *f.CharRef));
      }
      break;
    case kColor:
      if (f.ByteRef) {
        // The value is itself the colour the sample is drawn in. The sample is eight cells long
        // whatever FieldWidth says.
        show(*f.ByteRef, " Sample ");
      }
      break;
    case kFlags:
      if (f.FlagsRef) {
        show(ValueColor, FlagsText(*f.FlagsRef));
      }
      break;
    case kBit:
      if (f.LongRef) {
        // Max serves as the bit mask here, not as an upper limit: with Max 4 the value 6 has the
        // bit set and the value 3 has not.
        show(ValueColor, filled(std::string(YesNoText[(*f.LongRef & f.Max) != 0 ? 1 : 0])));
      }
      break;
    default:
      break;
  }
}

// The end of input is recorded as well as returned, because Execute checks the flag, not a key,
// after EditField.
WidgetKey TMenuForm::ReadFormKey() {
  const WidgetKey key = ReadTypedKey(Input.Keyboard);  // a pasted letter chooses no row
  if (key.ended()) {
    input_ended_ = true;
  }
  return key;
}

void TMenuForm::EditField() {
  if (!Valid(Current)) {
    return;
  }
  FormItem& f = Item(Current);
  // Dereferences TextRef, so each caller tests it first. The variable is replaced only after a
  // finished edit.
  auto edit_text = [&](uint8_t mode) -> bool {
    std::string text = Input.GetString(f.FieldX, f.FieldY, f.FieldWidth, f.MaxLength, mode, *f.TextRef);
    // Input that ended half-way through an edit is not taken as an answer.
    if (Input.InputEnded()) {
      return false;
    }
    *f.TextRef = std::move(text);
    return true;
  };
  // Writes to out only after a finished edit; on false the caller must leave its variable alone.
  auto edit_number = [&](int32_t value, int32_t& out) -> bool {
    const int32_t result =
        Input.GetNumber(f.FieldX, f.FieldY, f.FieldWidth, f.MaxLength, f.Min, f.Max, value);
    if (Input.InputEnded()) {
      return false;
    }
    out = result;
    return true;
  };
  // Byte and word fields receive their result here and narrow it afterwards, so Min and Max must
  // fit the variable: a result of 300 would be stored in a byte as 44.
  int32_t number = 0;
  switch (f.Kind) {
    case kText:
    case kPassword:  // shown in clear while it is edited
    case kPipeText:
      if (f.TextRef) {
        edit_text(TMenuInput::kModeText);
      }
      break;
    case kUpperText:
      if (f.TextRef) {
        edit_text(TMenuInput::kModeUpper);
      }
      break;
    case kDate:
      if (f.TextRef) {
        edit_text(TMenuInput::kModeDate);
      }
      break;
    case kPath:
      if (f.TextRef && edit_text(TMenuInput::kModeText)) {
        *f.TextRef = WithSlash(*f.TextRef).substr(0, kMaxText);
      }
      break;
    case kYesNo:
      if (f.BoolRef) {
        *f.BoolRef = !*f.BoolRef;
        Changed = true;
      }
      break;
    case kByteNumber:
      if (f.ByteRef && edit_number(*f.ByteRef, number)) {
        *f.ByteRef = static_cast<uint8_t>(number);
      }
      break;
    case kWordNumber:
      if (f.WordRef && edit_number(*f.WordRef, number)) {
        *f.WordRef = static_cast<uint16_t>(number);
      }
      break;
    case kLongNumber:
      if (f.LongRef) {
        // The same variable can be both start value and target, since the value is passed as a
        // copy and the target is written last.
        edit_number(*f.LongRef, *f.LongRef);
      }
      break;
    case kChoice:
      // MaxLength is the highest value here, not a length. With Min 0 and MaxLength 2 the value
      // steps 0, 1, 2 and back to 0; a value already above MaxLength also goes to Min.
      if (f.ByteRef) {
        *f.ByteRef =
            *f.ByteRef < f.MaxLength ? static_cast<uint8_t>(*f.ByteRef + 1) : static_cast<uint8_t>(f.Min);
        Changed = true;
      }
      break;
    case kCharacter:
      if (f.CharRef) {
        const std::string text = Input.GetString(f.FieldX, f.FieldY, f.FieldWidth, f.MaxLength,
                                                 TMenuInput::kModeText, std::string(1, *f.CharRef));
        // An emptied field keeps the character it had.
        if (!Input.InputEnded() && !text.empty() && text[0] != *f.CharRef) {
          *f.CharRef = text[0];
          Changed = true;
        }
      }
      break;
    case kColor:
      if (f.ByteRef) {
        const uint8_t color = PickColor(*f.ByteRef);
        // Compared before the new colour is stored, so that picking the same colour again does not
        // count as a change.
        if (color != *f.ByteRef) {
          Changed = true;
        }
        *f.ByteRef = color;
      }
      break;
    case kFlags:
      if (f.FlagsRef) {
        EditFlags(*f.FlagsRef);
      }
      break;
    case kBit:
      // Flips the bits in Max and leaves the others: with Max 4 the value 6 becomes 2, and 6 again
      // the next time.
      if (f.LongRef) {
        *f.LongRef ^= f.Max;
        Changed = true;
      }
      break;
    default:
      break;
  }
  // The line input keeps its own end flag; it is copied because Execute tests only input_ended_
  // after an edit.
  if (Input.InputEnded()) {
    input_ended_ = true;
  }
  // Draws the stored value over what the edit left in the field, also when the edit was cut short.
  // For a password this puts the asterisks back.
  DrawValue(Current);
  Changed = Changed || Input.Changed;
}

// The current item comes last, so that its highlight is drawn over the plain label.
void TMenuForm::DrawFields() {
  for (uint16_t i = 1; i <= Count; ++i) {
    DrawLabel(i);
    DrawValue(i);
  }
  ShowCurrent();
}

// The old label must be redrawn before Current changes, or two labels would stay highlighted. N is
// not checked here; callers pass the number of an existing item.
void TMenuForm::MoveTo(uint16_t N) {
  DrawLabel(Current);
  Current = N;
  ShowCurrent();
}

// Compares label columns, not field columns. With labels at 5, 30 and 50 on one row, Right from 5
// gives 30 and Left from 50 gives 30. Returns 0, which is no item's number, when nothing lies that
// way.
uint16_t TMenuForm::NearestOnRow(bool ToTheRight) const {
  if (!Valid(Current)) {
    return 0;
  }
  const FormItem& here = *Items[Current - 1];
  uint16_t best = 0;
  int best_x = 0;
  for (uint16_t i = 1; i <= Count; ++i) {
    const FormItem& f = *Items[i - 1];
    if (f.Y != here.Y) {
      continue;
    }
    // Strict comparisons keep the first field in order on a tie.
    const bool candidate = ToTheRight ? f.X > here.X && f.X < kRightLimit && (best == 0 || f.X < best_x)
                                      : f.X < here.X && (best == 0 || f.X > best_x);
    if (candidate) {
      best = i;
      best_x = f.X;
    }
  }
  return best;
}

// Spans leave out their end column: a label at column 5 of width 10 covers 5 to 14. With its field
// at 20, a click on 15 to 19 hits neither. Where items overlap the lowest number wins, and 0 means
// no item.
uint16_t TMenuForm::ItemAt(int X, int Y) const {
  for (uint16_t i = 1; i <= Count; ++i) {
    const FormItem& f = *Items[i - 1];
    const bool on_label = Y == f.Y && X >= f.X && X < f.X + f.LabelWidth;
    const bool on_field = f.Kind != kAction && Y == f.FieldY && X >= f.FieldX && X < f.FieldX + f.FieldWidth;
    if (on_label || on_field) {
      return i;
    }
  }
  return 0;
}

// Returns the hot key of a chosen action, the key that ended the form, or Escape. A scan code and
// a hot key can be the same number, so the caller needs the Exited flags to tell them apart.
// Changed is not reset here, so an edit from an earlier call still counts.
uint8_t TMenuForm::Execute() {
  ExitedByKey = ExitedAtTop = ExitedAtBottom = ClickedOutside = false;
  input_ended_ = false;
  // Item N lives at Items[N - 1], so Count must not exceed the list. In an empty form Current
  // becomes 0, and Enter is then passed over.
  Count = static_cast<uint16_t>(std::min<std::size_t>(Count, Items.size()));
  if (Current > Count) {
    Current = Count;
  }
  Input.TextColor = EditColor;
  Input.PadColor = EditPadColor;
  DrawFields();
  // At another screen size the form is drawn again as it stands; a field
  // being edited is drawn over it by the edit's own layer.
  const TScreenLayer layer(Screen.Layers, [this] { DrawFields(); });

  // Escape is the answer unless a key sets another, so input that ends reads as a cancelled form.
  uint8_t result = kKeyEscape;
  for (bool done = false; !done;) {
    Changed = Changed || Input.Changed;
    const WidgetKey key = ReadFormKey();
    if (key.ended()) {
      break;
    }
    if (key.extended()) {
      const uint8_t code = key.code;
      // Tested before the form's own use of the key, so a caller that lists an arrow here gets it
      // even where it would have moved the highlight.
      if (KeyIn(ExitExtKeys, code)) {
        ExitedByKey = true;
        result = code;
        break;
      }
      if (code == kScanUp) {
        if (Current > 1) {
          MoveTo(Current - 1);
        } else if (ExitAtTop) {
          ExitedAtTop = true;
          result = code;
          break;
        }
      } else if (code == kScanDown) {
        if (Current < Count) {
          MoveTo(Current + 1);
        } else if (ExitAtBottom) {
          ExitedAtBottom = true;
          result = code;
          break;
        }
      } else if (code == kScanLeft || code == kScanRight) {
        if (const uint16_t target = NearestOnRow(code == kScanRight)) {
          MoveTo(target);
        }
      } else if (code == kScanMouse) {
        // A left click on an entry is the entry's hot key: an action is
        // chosen, a field edited.
        const TMouseEvent& click = Input.Keyboard.Mouse;
        if (click.Button != TMouseEvent::kLeft || click.Type != TMouseEvent::Kind::kPress) {
          continue;
        }
        if (const uint16_t target = ItemAt(click.Col, click.Row)) {
          // Selected before anything else, because EditField works on Current.
          MoveTo(target);
          if (Item(target).Kind == kAction) {
            result = static_cast<uint8_t>(Item(target).HotKey);
            break;
          }
          EditField();
          if (input_ended_) {
            break;
          }
        } else if (ClickOutsideExits) {
          ClickedOutside = true;
          result = kKeyEscape;
          break;
        }
      }
      // Extended keys stop here; otherwise a scan code could be taken for a hot key with the same
      // number.
      continue;
    }

    const uint8_t k = UpperKey(key.code);
    // Enter is handled before ExitKeys, so listing it there has no effect.
    if (k == kKeyEnter) {
      if (!Valid(Current)) {
        continue;
      }
      if (Item(Current).Kind == kAction) {
        result = static_cast<uint8_t>(Item(Current).HotKey);
        break;
      }
      EditField();
      if (input_ended_) {
        break;
      }
      continue;
    }
    // Exit keys win over hot keys. The key has been through UpperKey by now, so letters in
    // ExitKeys must be capitals to match.
    if (k == kKeyEscape || KeyIn(ExitKeys, k)) {
      result = k;
      break;
    }
    // Every field with this hot key in turn: a second one is selected and
    // edited after the first.
    for (uint16_t i = 1; i <= Count && !done; ++i) {
      if (static_cast<uint8_t>(Item(i).HotKey) != k) {
        continue;
      }
      MoveTo(i);
      if (Item(i).Kind == kAction) {
        result = k;
        // A break would leave only the inner loop; done ends both, and later items with the same
        // hot key are not visited.
        done = true;
      } else {
        EditField();
        if (input_ended_) {
          result = kKeyEscape;
          done = true;
        }
      }
    }
  }
  // No field stays highlighted.
  DrawLabel(Current);
  return result;
}

}  // namespace qide
