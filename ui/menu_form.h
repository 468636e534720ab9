// A keyboard-driven form of fields placed anywhere on the screen, each with a
// label, a hot key, a help line and optionally a value that is edited in
// place. With action fields alone it is a menu: the menu bar and every
// pull-down menu are built this way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/object.h"
#include "term/input.h"
#include "term/output.h"
#include "ui/menu_input.h"
#include "ui/widget_io.h"

namespace qide {

inline constexpr std::array<std::string_view, 2> YesNoText = {"No", "Yes"};

// The caller's variable a field shows and edits; which one a kind uses is in
// the table of TMenuForm's kinds.
using FieldRef =
    std::variant<std::monostate, std::string*, bool*, uint8_t*, uint16_t*, int32_t*, char*, uint32_t*>;

struct FormItem {
  char HotKey = 0;    // compared with the upper-cased key
  std::string Label;  // at most 60 bytes
  std::string Help;   // at most 120 bytes, may hold pipe colour codes
  int X = 0;          // position of the label
  int Y = 0;
  uint8_t LabelWidth = 0;
  int FieldX = 0;  // position of the value
  int FieldY = 0;
  uint8_t FieldWidth = 0;
  uint8_t Kind = 0;
  uint8_t MaxLength = 0;  // most characters of the value; kind 6: the highest value
  int32_t Min = 0;        // set by the caller: kinds 3-5 lowest number, kind 6 first value
  int32_t Max = 0;        // set by the caller: kinds 3-5 highest number, kind 15 bit mask
  std::string* TextRef = nullptr;
  bool* BoolRef = nullptr;
  uint8_t* ByteRef = nullptr;
  uint16_t* WordRef = nullptr;
  int32_t* LongRef = nullptr;
  char* CharRef = nullptr;
  uint32_t* FlagsRef = nullptr;
  std::string Choices;  // set by the caller: kind 6's words, separated by spaces
};

class TMenuForm : public TObject {
 public:
  static constexpr uint16_t kMaxFields = 50;

  // Field kinds.
  static constexpr uint8_t kAction = 0;
  static constexpr uint8_t kText = 1;
  static constexpr uint8_t kYesNo = 2;
  static constexpr uint8_t kByteNumber = 3;
  static constexpr uint8_t kWordNumber = 4;
  static constexpr uint8_t kLongNumber = 5;
  static constexpr uint8_t kChoice = 6;
  static constexpr uint8_t kPath = 7;
  static constexpr uint8_t kCharacter = 8;
  static constexpr uint8_t kColor = 9;
  static constexpr uint8_t kFlags = 10;
  static constexpr uint8_t kDate = 11;
  static constexpr uint8_t kPassword = 12;
  static constexpr uint8_t kPipeText = 13;
  static constexpr uint8_t kUpperText = 14;
  static constexpr uint8_t kBit = 15;

  TMenuForm(TOutput& Screen, TInput& Keyboard);
  ~TMenuForm() override;
  TMenuForm(const TMenuForm&) = delete;
  TMenuForm& operator=(const TMenuForm&) = delete;

  void Clear();
  // Both refuse (false, nothing added) once kMaxFields fields exist. A
  // DataRef of another type than the kind uses leaves the field without a
  // value: it shows and edits nothing.
  bool AddField(char HotKey, const std::string& Label, int X, int Y, int FieldX, int FieldY,
                uint8_t LabelWidth, uint8_t FieldWidth, uint8_t MaxLength, uint8_t Kind, FieldRef DataRef,
                const std::string& Help);
  bool AddAction(char HotKey, const std::string& Label, int X, int Y, uint8_t LabelWidth,
                 const std::string& Help);

  // Runs the form until an action, an exit key, Esc or a cursor-key exit;
  // returns the action's hot key, the key, 27, or the extended code. The end
  // of input is reported as 27.
  uint8_t Execute();

  // The colour and flag dialogs of the colour and flags fields.
  uint8_t PickColor(uint8_t Attr);
  void EditFlags(uint32_t& Flags);
  // One character per letter A..Z: the letter when its bit (A = bit 1 ..
  // Z = bit 26) is set, "-" otherwise.
  static std::string FlagsText(uint32_t Flags);

  void DrawLabel(uint16_t N);
  void ShowCurrent();
  void DrawValue(uint16_t N);

  FormItem& Item(uint16_t N) { return *Items[N - 1]; }

  TOutput& Screen;
  TMenuInput Input;
  std::function<void()> HelpProc;
  // Fields 1..Count live at Items[0..Count-1].
  std::vector<std::unique_ptr<FormItem>> Items;
  uint16_t Count = 0;
  uint16_t Current = 1;
  bool Changed = false;
  bool ExitAtTop = false;
  bool ExitAtBottom = false;
  bool ExitedByKey = false;
  bool ExitedAtTop = false;
  bool ExitedAtBottom = false;
  // A left click outside every entry ends Execute as Escape does, with
  // ClickedOutside set (the menus: a click elsewhere closes them).
  bool ClickOutsideExits = false;
  bool ClickedOutside = false;
  std::string ExitKeys;
  std::string ExitExtKeys;
  int HelpX = 5;
  int HelpY = 25;
  uint8_t HelpWidth = 75;
  uint8_t HelpColor = 0x0F;
  uint8_t LabelColor = 0x70;
  uint8_t LabelBarColor = 0x1B;
  uint8_t ValueColor = 0x71;
  uint8_t KeyColor = 0x7F;
  uint8_t KeyBarColor = 0x1F;
  uint8_t EditColor = 0x1F;
  uint8_t EditPadColor = 0x17;

 private:
  bool Valid(uint16_t N) const { return N >= 1 && N <= Count && N <= Items.size(); }
  void DrawLabelIn(uint16_t N, uint8_t Color, uint8_t HotColor);
  void DrawFields();  // every label and value, then the current field
  void MoveTo(uint16_t N);
  uint16_t NearestOnRow(bool ToTheRight) const;
  uint16_t ItemAt(int X, int Y) const;  // the entry whose label or field has the cell; 0: none
  void EditField();
  // Reads through the form's input and notes when the input has ended.
  WidgetKey ReadFormKey();

  bool input_ended_ = false;
};

}  // namespace qide
