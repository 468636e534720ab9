/*
 * Defines screen, keyboard and signal functions whose bodies are empty or return a fixed zero,
 * false, -1 or empty string. Only the constructors and the two size limits work with their
 * arguments: the TOutputLinux constructor passes the requested size through the limits before
 * storing it. Nothing here draws, waits or installs a handler, so the calls need no particular
 * order.
 */
#include "term/input.h"
#include "term/output.h"
#include "term/signals.h"

namespace qide {

TOutputLinux::TOutputLinux(bool console, int cols, int rows, int fd) : fd_(fd), console_(console) {
  // Limited before the narrowing: cast straight to uint16_t, 65616 would wrap to 80 and -1 would
  // become 65535.
  screen_cols_ = static_cast<uint16_t>(LimitScreenCols(cols));
  screen_rows_ = static_cast<uint16_t>(LimitScreenRows(rows));
}
TOutputLinux::~TOutputLinux() = default;
void TOutputLinux::ChangeColor(uint8_t) {}
std::string TOutputLinux::AnsiColorChange(uint8_t) {
  return {};
}
void TOutputLinux::MoveCursor(int, int) {}
void TOutputLinux::MoveCursorAnywhere(int, int) {}
void TOutputLinux::SetScrollRegion(int, int, int, int, bool) {}
void TOutputLinux::ClearAll() {}
void TOutputLinux::EraseToLineEnd() {}
void TOutputLinux::ScrollImageUp() {}
void TOutputLinux::PutChar(uint8_t) {}
void TOutputLinux::PutText(std::string_view) {}
void TOutputLinux::PutLine(std::string_view) {}
void TOutputLinux::SetTitle(std::string_view) {}
void TOutputLinux::QueueByte(uint8_t) {}
void TOutputLinux::QueueText(std::string_view) {}
void TOutputLinux::FlushOutput() {}
void TOutputLinux::SendDirect(std::string_view) {}
std::string TOutputLinux::EncodeUtf8(uint8_t) {
  return {};
}
void TOutputLinux::SetTerminalRaw(bool) {}
void TOutputLinux::DrawText(int, int, uint8_t, std::string_view) {}
void TOutputLinux::DrawPipeText(int, int, uint8_t, int, std::string_view) {}
uint8_t TOutputLinux::CellChar(int, int) const {
  return 0;
}
uint8_t TOutputLinux::CellAttr(int, int) const {
  return 0;
}
void TOutputLinux::SaveRegion(int, int, int, int, ScreenSnapshot&) const {}
void TOutputLinux::RestoreRegion(const ScreenSnapshot&) {}
// Zero or less, as a failed size query gives, becomes the default; a width beyond the image is cut
// to it, so kImageCols + 1 yields kImageCols and 1 stays 1.
int LimitScreenCols(int cols) {
  return cols <= 0 ? kDefaultCols : (cols > kImageCols ? kImageCols : cols);
}
int LimitScreenRows(int rows) {
  return rows <= 0 ? kDefaultRows : (rows > kImageRows ? kImageRows : rows);
}

TInputLinux::TInputLinux(int fd) : fd_(fd) {}
TInputLinux::~TInputLinux() = default;
uint8_t TInputLinux::NextKey() {
  return 0;
}
uint8_t TInputLinux::FetchRawByte() {
  return 0;
}
bool TInputLinux::RawReady() {
  return false;
}
// Returns at once whatever the argument, so a loop that repeats until input is ready would spin
// without end.
bool TInputLinux::WaitInput(int) {
  return false;
}
void TInputLinux::QueueKey(uint8_t) {}
void TInputLinux::QueueExtKey(uint8_t) {}
uint8_t TInputLinux::DequeueKey() {
  return 0;
}
uint8_t TInputLinux::AltScanCode(uint8_t) {
  return 0;
}
bool TerminalReportsSize(int) {
  return false;
}

bool InstallEndSignals() {
  return false;
}
bool EndSignalArrived() {
  return false;
}
// Agrees with InstallEndSignals returning false: there is no pipe to watch, and poll skips a
// negative descriptor.
int EndSignalFd() {
  return -1;
}

}  // namespace qide
