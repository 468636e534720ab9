#pragma once

// File operations that retry while another process holds a file, the
// millisecond sleep they pause with, and helpers that take paths apart.
//
// Every file operation reports a result code: 0 success, 2 file not found,
// 5 access denied, and a few others for the rarer failures below. The
// retrying operations also leave it in LastIoError, which is where callers
// look after a failure. Paths are used exactly as given (no cut), so a long
// name never turns into a different file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qide {

inline constexpr int RetryCount = 30;
inline constexpr uint32_t RetryDelayMs = 100;

inline constexpr int32_t kIoOk = 0;
inline constexpr int32_t kIoFileNotFound = 2;
inline constexpr int32_t kIoPathNotFound = 3;
inline constexpr int32_t kIoTooManyOpenFiles = 4;
// The retrying operations take this one as "another process holds the file".
inline constexpr int32_t kIoAccessDenied = 5;
inline constexpr int32_t kIoInvalidHandle = 6;
inline constexpr int32_t kIoInvalidAccess = 12;
inline constexpr int32_t kIoFailed = 100;
inline constexpr int32_t kIoDiskFull = 101;
inline constexpr int32_t kIoFileNotOpen = 103;

// Result code of the last retrying file operation, of the buffered reader's
// open and close and of the settings reader's open. The one piece of mutable
// state shared by the whole system; the most recent operation overwrites it.
extern int32_t LastIoError;

// The one place where the system's error numbers become result codes.
int32_t IoErrorFromErrno(int error_number);

// Waits `ms` milliseconds without using the processor.
void SleepMs(uint32_t ms);

// The pause between retries. Everything that retries takes one, defaulting to
// SleepMs, so tests can count pauses instead of waiting for them.
using SleepFn = std::function<void(uint32_t ms)>;

// An untyped file handle bound to a name, with a record size: positions and
// counts are in records (every caller uses 1, bytes). The methods make one
// attempt each and return the result code; they leave LastIoError alone.
class TFile {
 public:
  TFile() = default;
  explicit TFile(std::string name);
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  TFile(TFile&& other) noexcept;
  TFile& operator=(TFile&& other) noexcept;

  // Binds the handle to a name, closing a file that is still open.
  void Assign(std::string name);
  const std::string& Name() const { return name_; }
  bool IsOpen() const { return fd_ >= 0; }
  int Handle() const { return fd_; }
  uint32_t RecordSize() const { return record_size_; }

  // Opens the existing file; the open itself never waits (for the other end
  // of a named pipe, say). The lowest two bits of `access_mode` choose
  // reading (0), writing (1) or both (2); the others (sharing flags) change
  // nothing. A record size of 0 counts as 1.
  int32_t Open(uint32_t record_size, uint32_t access_mode);
  // Creates the file, or empties an existing one, open for reading and writing.
  int32_t Create(uint32_t record_size);
  int32_t Seek(int32_t record);
  // Reads up to `count` records; `done` is the number of whole records read.
  int32_t Read(void* buffer, uint32_t count, uint32_t& done);
  // Writes `count` records; `done` is the number of whole records written.
  int32_t Write(const void* buffer, uint32_t count, uint32_t& done);
  int32_t Close();

  // The open file is a plain file: not a directory, pipe, socket or device.
  bool IsRegularFile() const;
  // For a reader: only a plain file ends. A pipe or a device would keep it
  // waiting or reading for ever, and a directory holds no text, so anything
  // else is closed and counts as missing: kIoFileNotFound (else kIoOk).
  int32_t KeepIfRegular();
  // In bytes; -1 when the file is not open or the system cannot tell.
  int64_t Size() const;
  int64_t Position() const;
  // True when the position is at or past the end (or cannot be told).
  bool AtEof() const;

 private:
  std::string name_;
  int fd_ = -1;
  uint32_t record_size_ = 1;
};

// The loop every retrying operation runs: up to RetryCount attempts while the
// result is kIoAccessDenied, with a pause of RetryDelayMs after each such
// result; any other result ends it at once. Leaves the last result in
// LastIoError and returns whether it was kIoOk.
bool RunRetrying(const std::function<int32_t()>& attempt, const SleepFn& sleep = SleepMs);

bool OpenRetry(TFile& file, uint32_t record_size, uint32_t access_mode, const SleepFn& sleep = SleepMs);
// The file is left open for reading and writing whatever `access_mode` says.
bool CreateRetry(TFile& file, uint32_t record_size, uint32_t access_mode, const SleepFn& sleep = SleepMs);
bool SeekRetry(TFile& file, int32_t record, const SleepFn& sleep = SleepMs);
// `done`: records read (written) by the last attempt.
bool ReadRetry(TFile& file, void* buffer, uint32_t count, uint32_t& done, const SleepFn& sleep = SleepMs);
bool WriteRetry(TFile& file, const void* buffer, uint32_t count, uint32_t& done,
                const SleepFn& sleep = SleepMs);

// Path helpers. Both "/" and "\" separate path components.
// `path` with "/" appended unless it ends in "/" or "\"; "" becomes "/".
std::string WithSlash(std::string_view path);
// Up to and including the last separator; empty when there is none.
std::string PathPart(std::string_view path);
// What follows the last separator; the whole path when there is none.
std::string NamePart(std::string_view path);
// Everything before the last "." anywhere in the text (directory part
// included); the text unchanged when it has no ".".
std::string StripExtension(std::string_view name);
// The system's own split of a path, by "/" alone: to the system a "\" is
// part of a name, so these are what opening, creating and renaming beside a
// file must use.
// Up to and including the last "/"; empty when there is none.
std::string SystemDirectoryOf(std::string_view path);
// What follows the last "/"; the whole path when there is none.
std::string SystemNameOf(std::string_view path);
// The name exists, as a file or a directory.
bool PathExists(std::string_view name);
// The name is taken: by a file, a directory, or a symbolic link, even one
// that leads nowhere. Whatever is created under the name meets it.
bool NameExists(std::string_view name);
// The path names a directory; trailing "/" bytes do not matter. "" is false.
bool IsDirectory(std::string_view path);
// Writes all of `data` to the descriptor, going on after a short write or
// an interruption. On failure false, with the reason in `error_number`
// (ENOSPC for a write that took nothing).
bool WriteAll(int fd, std::string_view data, int& error_number);
// The process's current directory, of any length, as the system names it;
// empty when it cannot be told (removed, or a part of it unreadable).
std::string CurrentDirectory();

}  // namespace qide
