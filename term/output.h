#pragma once

#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/object.h"
#include "term/image.h"
#include "term/screen_layers.h"
#include "term/shown_screen.h"
#include "term/terminal_size.h"

// The screen: an in-memory image of every terminal cell, the cursor and the
// current colour, and beside it what the terminal shows. Drawing changes
// only the image; UpdateScreen sends the terminal the difference, in one
// write. Because the image mirrors the terminal, a rectangle can be saved
// and put back without asking the terminal anything.
namespace qide {

// A copy of the whole screen image plus the cursor, the colour and the
// rectangle that RestoreRegion puts back. Owned by whoever saved it.
struct ScreenSnapshot {
  TImage Cells{};
  uint8_t CursorCol = 0;
  uint8_t CursorRow = 0;
  uint8_t ColorAttr = 0;
  uint8_t Left = 0;
  uint8_t Right = 0;
  uint8_t Top = 0;
  uint8_t Bottom = 0;
  // The screen's size when it was saved: the rectangle means nothing on a
  // screen of another size.
  uint16_t ScreenCols = 0;
  uint16_t ScreenRows = 0;
};

// Coordinates are 1-based columns (x) and rows (y). Any value is accepted:
// what falls outside the screen is clipped, nothing outside the image is
// ever read or written.
class TOutputLinux : public TObject {
 public:
  // console: a terminal is attached. When false nothing is written, the
  // terminal mode is not touched and the size is not asked; image and
  // cursor are kept as usual.
  // cols, rows: the size of the terminal, given instead of asking it (0 =
  // ask; with console false, 0 means 80 x 25). Either way the size is
  // limited as a reported one is: 0 becomes 80 x 25, more than 160 x 60 is
  // cut.
  // fd: the descriptor whose settings are switched to raw mode, whose size
  // is asked and to which the bytes go (standard output by default; tests
  // give a pipe or a pseudo-terminal).
  explicit TOutputLinux(bool console, int cols = 0, int rows = 0, int fd = 1);
  ~TOutputLinux() override;
  TOutputLinux(const TOutputLinux&) = delete;
  TOutputLinux& operator=(const TOutputLinux&) = delete;

  // The colour of the cells drawn next, and the one a hand-over leaves the
  // terminal in.
  void ChangeColor(uint8_t attr);

  // Cursor and scroll region, as the next update leaves the terminal.
  void MoveCursor(int x, int y);          // x in 1..ScreenCols, y in 1..ScrollBottom
  void MoveCursorAnywhere(int x, int y);  // y in 1..ScreenRows
  void SetScrollRegion(int left, int top, int right, int bottom, bool home);

  // Clearing and scrolling
  virtual void ClearAll();  // the scroll region, or the whole screen
  void EraseToLineEnd();
  virtual void ScrollImageUp();  // the scroll region of the image up one row

  // Teletype output at the cursor
  void PutChar(uint8_t c);
  void PutText(std::string_view text);
  void PutLine(std::string_view text);  // text, CR, LF

  void SetTitle(std::string_view text);

  // Brings the terminal up to date: what it shows becomes the image and
  // its cursor the screen's, in one write. Nothing drawn reaches the
  // terminal before. The keyboard calls it before it waits for a key;
  // whoever waits otherwise calls it first.
  void UpdateScreen();
  // The same, and the terminal is left in the current colour: for when
  // another program writes to it next (the board program, the shell).
  void HandOver();
  // Another program wrote to the terminal: its content, cursor, colours and
  // scroll region are not what the screen sent. Each row goes out again as
  // it is drawn; what is not drawn stays as the terminal shows it.
  void ForgetShown();
  // The next update sends every row (after a reset of the terminal, or when
  // the screen's size changed).
  void RepaintAll();
  // The terminal changed size to cols x rows (as it reports them; 0 when it
  // could not say, which keeps the size): the screen takes it, limited as at
  // start, with the whole screen as the scroll region and the cursor held
  // on it. The image is cleared, every layer is drawn again at the new size
  // and the next update sends every row. The size asked back at exit is
  // this one from now on: it is what the user made the terminal.
  void Resize(int cols, int rows);
  // The size the screen's terminal reports now (0 x 0 without a console or
  // when it does not say).
  TTerminalSize ReportedSize() const;
  // Bytes sent as they are ahead of the next update, for control sequences
  // that change nothing the screen keeps (modes of the terminal).
  void QueueText(std::string_view text);
  // The screen handed over and the text sent with it, at once.
  void SendDirect(std::string_view text);
  static std::string EncodeUtf8(uint8_t b);  // code page 437 -> UTF-8

  void SetTerminalRaw(bool on);

  // Positioned drawing; cursor and colour are the same afterwards.
  void DrawText(int x, int y, uint8_t attr, std::string_view text);
  // text carries "|NN" colour codes; the result fills exactly width cells.
  void DrawPipeText(int x, int y, uint8_t attr, int width, std::string_view text);

  // Image queries; 0 outside the screen image.
  uint8_t CellChar(int x, int y) const;
  uint8_t CellAttr(int x, int y) const;

  // Snapshots. A snapshot saved at another screen size than the current one
  // is not put back: its picture belongs to the old layout (whoever keeps
  // one across a resize saves it again in its layer's drawing).
  void SaveRegion(int left, int top, int right, int bottom, ScreenSnapshot& snapshot) const;
  void RestoreRegion(const ScreenSnapshot& snapshot);

  // What is on the screen, layer by layer, to be drawn again at a new size.
  TScreenLayers Layers;

  // Read-only views of the screen's state (written only by the screen).
  const int32_t& StartCols = start_cols_;
  const int32_t& StartRows = start_rows_;
  const uint8_t& ColorAttr = color_attr_;
  const uint16_t& ScrollTop = scroll_top_;
  const uint16_t& CursorCol = cursor_col_;
  const uint16_t& CursorRow = cursor_row_;
  const uint16_t& ScreenCols = screen_cols_;
  const uint16_t& ScreenRows = screen_rows_;
  const bool& Console = console_;
  const uint8_t& ScrollBottom = scroll_bottom_;

  // Written by the IDE's start-up once the settings are read.
  bool UseUtf8 = false;

  // Counters of what reached the descriptor, for measurements.
  uint64_t WriteCalls = 0;
  uint64_t BytesWritten = 0;

 private:
  // Columns from_x..to_x of row y were drawn (to_x held to the screen).
  void touch(int y, int from_x, int to_x) { drawn_.Mark(y, from_x, std::min<int>(to_x, screen_cols_)); }
  void fillRow(int y, int from_x, TCell value);
  void placeCursor(int x, int y, int max_row);  // limits and stores the cursor
  void setScrollRegion(int top, int bottom);    // limits and stores the region
  void buildUpdate(bool with_colour);           // the difference into the output
  void writePending();                          // the output in one write
  void writeOut(const char* data, size_t len);

  termios saved_termios_{};
  bool termios_saved_ = false;
  bool reported_size_ = false;  // the terminal answered the size query with a real size
  int reported_cols_ = 0;       // what it answered, before limiting
  int reported_rows_ = 0;
  bool exact_size_ = false;  // the terminal is known to be ScreenCols x ScreenRows
  int fd_ = 1;
  int32_t start_cols_ = kDefaultCols;
  int32_t start_rows_ = kDefaultRows;
  std::string out_;  // bytes waiting for the next write
  uint8_t color_attr_ = kDefaultAttr;
  uint16_t scroll_top_ = 1;
  uint16_t cursor_col_ = 1;
  uint16_t cursor_row_ = 1;
  uint16_t screen_cols_ = kDefaultCols;
  uint16_t screen_rows_ = kDefaultRows;
  TImage image_{};
  TDrawnSpans drawn_;
  TShownScreen shown_;
  bool console_ = false;
  uint8_t scroll_bottom_ = kDefaultRows;
};

// What the application creates.
class TOutput : public TOutputLinux {
 public:
  using TOutputLinux::TOutputLinux;
};

// Limits a terminal size as the screen does: 0 becomes the default, more
// than the image is cut to the image.
int LimitScreenCols(int cols);
int LimitScreenRows(int rows);

}  // namespace qide
