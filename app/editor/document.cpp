#include "app/editor/document.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "app/dialogs/message_box.h"
#include "app/editor/display.h"
#include "support/files.h"

namespace qide {
namespace {

constexpr size_t kReadChunk = 64 * 1024;

// Closes the descriptor on every way out of the reader.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Turns the raw bytes of one line into the line the editor keeps.
LoadResult FinishLine(std::string& raw, uint8_t tab_spaces, std::vector<std::string>& lines) {
  if (raw.find('\t') != std::string::npos) {
    std::string expanded;
    expanded.reserve(kMaxLineBuffer);
    for (char c : raw) {
      if (c == '\t') {
        expanded.append(tab_spaces, ' ');
      } else {
        expanded.push_back(c);
      }
      if (expanded.size() >= kMaxLineBuffer) break;
    }
    if (expanded.size() > kMaxLineBuffer) expanded.resize(kMaxLineBuffer);
    raw.swap(expanded);
  }
  const size_t last = raw.find_last_not_of(' ');
  raw.resize(last == std::string::npos ? 0 : last + 1);
  if (raw.size() > kMaxLineLength) return LoadResult::kLineTooLong;
  if (lines.size() >= static_cast<size_t>(kMaxLines)) return LoadResult::kTooManyLines;
  lines.push_back(raw);
  raw.clear();
  return LoadResult::kOk;
}

}  // namespace

LoadResult ReadSourceFile(const std::string& file_name, uint8_t tab_spaces, std::vector<std::string>& lines) {
  lines.clear();
  const int fd = open(file_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    LastIoError = IoErrorFromErrno(errno);
    return LoadResult::kUnreadable;
  }
  FdCloser closer(fd);
  std::array<char, kReadChunk> chunk;
  std::string raw;
  raw.reserve(kMaxLineBuffer);
  bool in_line = false;   // bytes of a line not yet ended have been read
  bool after_cr = false;  // the last byte ended a line with CR: an LF now belongs to it
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      LastIoError = IoErrorFromErrno(errno);
      lines.clear();
      return LoadResult::kUnreadable;
    }
    if (n == 0) break;
    const char* p = chunk.data();
    const char* const end = p + n;
    while (p < end) {
      if (after_cr) {
        after_cr = false;
        if (*p == '\n') {
          ++p;
          continue;
        }
      }
      const char* stop = p;
      while (stop < end && *stop != '\n' && *stop != '\r')
        ++stop;
      if (stop > p) {
        in_line = true;
        const size_t room = kMaxLineBuffer - raw.size();
        raw.append(p, std::min(room, static_cast<size_t>(stop - p)));
      }
      p = stop;
      if (p == end) break;
      after_cr = *p == '\r';
      ++p;
      in_line = false;
      const LoadResult r = FinishLine(raw, tab_spaces, lines);
      if (r != LoadResult::kOk) {
        lines.clear();
        return r;
      }
    }
  }
  if (in_line) {
    const LoadResult r = FinishLine(raw, tab_spaces, lines);
    if (r != LoadResult::kOk) {
      lines.clear();
      return r;
    }
  }
  LastIoError = kIoOk;
  if (lines.empty()) lines.emplace_back();
  return LoadResult::kOk;
}

void ClearLines(TEditWindow& w) {
  w.Lines.clear();
  w.Lines.shrink_to_fit();
  w.LineCount = 0;
}

bool LoadFile(TIde& ide, TEditWindow& w) {
  std::vector<std::string> lines;
  const LoadResult result = ReadSourceFile(w.FileName, ide.Settings.TabSpaces, lines);
  switch (result) {
    case LoadResult::kOk:
      w.Lines = std::move(lines);
      w.LineCount = static_cast<uint16_t>(w.Lines.size());
      return true;
    case LoadResult::kLineTooLong:
      ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, std::string(kLineTooLongMessage));
      break;
    case LoadResult::kTooManyLines:
      ShowMessage(ide.Screen, ide.Keyboard, MsgInfo, std::string(kTooManyLinesMessage));
      break;
    case LoadResult::kUnreadable:
      break;
  }
  ClearLines(w);
  return false;
}

void InsertEmptyLine(TIde& ide, int n) {
  TEditWindow* w = ide.Current();
  if (!w || w->LineCount >= kMaxLines) return;
  n = std::clamp(n, 1, static_cast<int>(w->LineCount) + 1);
  w->Lines.insert(w->Lines.begin() + (n - 1), std::string());
  ++w->LineCount;
  w->Modified = true;
}

void DeleteLine(TIde& ide, bool redraw) {
  TEditWindow* w = ide.Current();
  if (!w || w->LineCount == 0) return;
  if (w->LineCount == 1 || w->CurLine >= w->LineCount) {
    w->CurrentLine().clear();
  } else {
    w->Lines.erase(w->Lines.begin() + (w->CurLine - 1));
    --w->LineCount;
  }
  if (redraw) {
    const int length = static_cast<int>(w->CurrentLine().size());
    if (length + 1 < w->CurX) w->CurX = static_cast<int16_t>(length + 1);
    DrawTextArea(ide);
  }
  w->Modified = true;
}

}  // namespace qide
