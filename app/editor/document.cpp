#include "app/editor/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "app/editor/source_tabs.h"
#include "support/files.h"

namespace qide {
namespace {

constexpr size_t kReadChunk = size_t{64} * 1024;
constexpr size_t kMinNameShown = 8;

// What a name is when it is not a regular file, in the system's own words.
std::string NotAFileReason(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "Is a directory";
  }
  if (S_ISFIFO(mode)) {
    return "Is a named pipe";
  }
  if (S_ISSOCK(mode)) {
    return "Is a socket";
  }
  if (S_ISCHR(mode)) {
    return "Is a character device";
  }
  if (S_ISBLK(mode)) {
    return "Is a block device";
  }
  return "Is not a regular file";
}

LoadResult Unreadable(int error_number, std::string* reason) {
  LastIoError = IoErrorFromErrno(error_number);
  if (reason != nullptr) {
    *reason = std::strerror(error_number);
  }
  return LoadResult::kUnreadable;
}

LoadResult NotAFile(mode_t mode, std::string* reason) {
  LastIoError = kIoAccessDenied;
  if (reason != nullptr) {
    *reason = NotAFileReason(mode);
  }
  return LoadResult::kNotAFile;
}

// Closes the descriptor on every way out of the reader.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Turns the raw bytes of one line into the line the editor keeps.
LoadResult FinishLine(std::string& raw, uint8_t tab_spaces, TSourceTabs& tabs,
                      std::vector<std::string>& lines) {
  tabs.ExpandLine(raw, tab_spaces);
  if (raw.size() > kMaxLineBuffer) {
    raw.resize(kMaxLineBuffer);
  }
  const size_t last = raw.find_last_not_of(' ');
  raw.resize(last == std::string::npos ? 0 : last + 1);
  if (raw.size() > kMaxLineLength) {
    return LoadResult::kLineTooLong;
  }
  if (lines.size() >= static_cast<size_t>(kMaxLines)) {
    return LoadResult::kTooManyLines;
  }
  lines.push_back(raw);
  raw.clear();
  return LoadResult::kOk;
}

}  // namespace

LoadResult ReadSourceFile(const std::string& file_name, uint8_t tab_spaces, std::vector<std::string>& lines,
                          std::string* reason, LineEnd* line_end) {
  lines.clear();
  // A named pipe would hold the open until someone writes to it, and a
  // device like /dev/zero would be read for ever: only a regular file is
  // read, and the open itself never waits.
  const int fd = open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error_number = errno;
    struct stat st {};
    // A socket cannot be opened at all: say what it is.
    if (error_number == ENXIO && stat(file_name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      return NotAFile(st.st_mode, reason);
    }
    return Unreadable(error_number, reason);
  }
  FdCloser closer(fd);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    return Unreadable(errno, reason);
  }
  if (!S_ISREG(st.st_mode)) {
    return NotAFile(st.st_mode, reason);
  }
  const int status_flags = fcntl(fd, F_GETFL);
  if (status_flags >= 0) {
    fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  }
  // Opened: whatever fails from here on, the file is there.
  LastIoError = kIoOk;
  std::array<char, kReadChunk> chunk;
  std::string raw;
  raw.reserve(kMaxLineBuffer);
  bool in_line = false;   // bytes of a line not yet ended have been read
  bool after_cr = false;  // the last byte ended a line with CR: an LF now belongs to it
  // The first line end tells how the file's lines end: CR LF, or LF (a lone
  // CR too). Unknown until it has been read whole.
  std::optional<LineEnd> first_end;
  TSourceTabs tabs;
  for (;;) {
    const ssize_t n = read(fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      lines.clear();
      return Unreadable(errno, reason);
    }
    if (n == 0) {
      break;
    }
    const char* p = chunk.data();
    const char* const end = p + n;
    while (p < end) {
      if (after_cr) {
        after_cr = false;
        if (!first_end) {
          first_end = *p == '\n' ? LineEnd::kCrLf : LineEnd::kLf;
        }
        if (*p == '\n') {
          ++p;
          continue;
        }
      }
      const char* stop = p;
      while (stop < end && *stop != '\n' && *stop != '\r') {
        ++stop;
      }
      if (stop > p) {
        in_line = true;
        const size_t room = kMaxLineBuffer - raw.size();
        raw.append(p, std::min(room, static_cast<size_t>(stop - p)));
      }
      p = stop;
      if (p == end) {
        break;
      }
      after_cr = *p == '\r';
      if (!after_cr && !first_end) {
        first_end = LineEnd::kLf;
      }
      ++p;
      in_line = false;
      const LoadResult r = FinishLine(raw, tab_spaces, tabs, lines);
      if (r != LoadResult::kOk) {
        lines.clear();
        return r;
      }
    }
  }
  if (in_line) {
    const LoadResult r = FinishLine(raw, tab_spaces, tabs, lines);
    if (r != LoadResult::kOk) {
      lines.clear();
      return r;
    }
  }
  LastIoError = kIoOk;
  if (lines.empty()) {
    lines.emplace_back();
  }
  if (line_end != nullptr) {
    *line_end = first_end.value_or(LineEnd::kLf);
  }
  return LoadResult::kOk;
}

void ClearLines(TEditWindow& w) {
  w.Lines.clear();
  w.Lines.shrink_to_fit();
  w.LineCount = 0;
}

std::string FileMessageText(std::string_view head, const std::string& name, std::string_view tail,
                            int width) {
  std::string shown = name;
  const int room = width - static_cast<int>(head.size() + tail.size());
  if (static_cast<int>(shown.size()) > room) {
    const size_t keep = static_cast<size_t>(std::max(room - 3, static_cast<int>(kMinNameShown)));
    if (keep < shown.size()) {
      shown = "..." + shown.substr(shown.size() - keep);
    }
  }
  return std::string(head) + shown + std::string(tail);
}

LoadResult LoadFile(TEditWindow& w, uint8_t tab_spaces, std::string* reason) {
  std::vector<std::string> lines;
  const LoadResult result = ReadSourceFile(w.FileName, tab_spaces, lines, reason, &w.LineEnds);
  if (result != LoadResult::kOk) {
    ClearLines(w);
    return result;
  }
  w.Lines = std::move(lines);
  w.LineCount = static_cast<uint16_t>(w.Lines.size());
  return result;
}

std::string LoadFailureText(LoadResult result, const std::string& name, const std::string& reason,
                            int width) {
  switch (result) {
    case LoadResult::kOk:
      break;
    case LoadResult::kLineTooLong:
      return std::string(kLineTooLongMessage);
    case LoadResult::kTooManyLines:
      return std::string(kTooManyLinesMessage);
    case LoadResult::kUnreadable:
    case LoadResult::kNotAFile:
      // A missing file is the caller's to handle; a file that is there but
      // cannot be had is not something to pass over in silence.
      if (result == LoadResult::kNotAFile || LastIoError != kIoFileNotFound) {
        return FileMessageText("Cannot open ", name, ": " + reason, width);
      }
      break;
  }
  return std::string();
}

}  // namespace qide
