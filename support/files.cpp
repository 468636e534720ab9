#include "support/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace qide {

int32_t LastIoError = kIoOk;

int32_t IoErrorFromErrno(int error_number) {
  switch (error_number) {
    case 0:
      return kIoOk;
    case ENOENT:
    // A socket, or a pipe nobody writes to: nothing there to open.
    case ENXIO:
      return kIoFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kIoPathNotFound;
    case EMFILE:
    case ENFILE:
      return kIoTooManyOpenFiles;
    // Everything that means "not now, not by you": a lock or another process
    // holding the file is among them, which is why these are retried.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return kIoAccessDenied;
    case EBADF:
      return kIoInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kIoDiskFull;
    default:
      return kIoFailed;
  }
}

void SleepMs(uint32_t ms) {
  // Resumes after signals until the whole time has passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TFile::TFile(std::string name) : name_(std::move(name)) {}

TFile::~TFile() {
  if (IsOpen()) {
    Close();
  }
}

TFile::TFile(TFile&& other) noexcept
    : name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)), record_size_(other.record_size_) {}

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) {
      Close();
    }
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    record_size_ = other.record_size_;
  }
  return *this;
}

void TFile::Assign(std::string name) {
  if (IsOpen()) {
    Close();
  }
  name_ = std::move(name);
}

namespace {

// A name with a NUL byte in it would reach the system cut at that byte and
// name a different file.
bool UsableName(const std::string& name) {
  return name.find('\0') == std::string::npos;
}

int32_t OpenFd(const std::string& name, int flags, int& fd) {
  if (!UsableName(name)) {
    return kIoFileNotFound;
  }
  // Without O_NONBLOCK, opening a named pipe waits for the other end and a
  // device may wait for a carrier; nothing here may hang in an open. Reads
  // and writes block as usual afterwards.
  do {
    fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return IoErrorFromErrno(errno);
  }
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags >= 0) {
    ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  }
  return kIoOk;
}

}  // namespace

int32_t TFile::Open(uint32_t record_size, uint32_t access_mode) {
  if (IsOpen()) {
    Close();
  }
  int flags = 0;
  switch (access_mode & 3u) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kIoInvalidAccess;
  }
  record_size_ = record_size == 0 ? 1 : record_size;
  return OpenFd(name_, flags, fd_);
}

int32_t TFile::Create(uint32_t record_size) {
  if (IsOpen()) {
    Close();
  }
  record_size_ = record_size == 0 ? 1 : record_size;
  return OpenFd(name_, O_RDWR | O_CREAT | O_TRUNC, fd_);
}

int32_t TFile::Seek(int32_t record) {
  if (!IsOpen()) {
    return kIoFileNotOpen;
  }
  if (record < 0) {
    return kIoFailed;
  }
  const off_t offset = static_cast<off_t>(record) * static_cast<off_t>(record_size_);
  return ::lseek(fd_, offset, SEEK_SET) < 0 ? IoErrorFromErrno(errno) : kIoOk;
}

namespace {

// Moves `count` records between the buffer and the file with `transfer` (a
// read or a write of up to n bytes), going on after short transfers, which
// pipes and signals cause. A transfer of 0 bytes ends it: the end of the
// file for reading, `stalled` for writing.
template <typename Transfer>
int32_t TransferRecords(uint32_t count, uint32_t record_size, uint32_t& done, int32_t stalled,
                        Transfer transfer) {
  const uint64_t wanted = uint64_t{count} * record_size;
  uint64_t moved = 0;
  int32_t result = kIoOk;
  while (moved < wanted) {
    const ssize_t n = transfer(moved, wanted - moved);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      result = n < 0 ? IoErrorFromErrno(errno) : stalled;
      break;
    }
    moved += static_cast<uint64_t>(n);
  }
  done = static_cast<uint32_t>(moved / record_size);
  return result;
}

}  // namespace

int32_t TFile::Read(void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!IsOpen()) {
    return kIoFileNotOpen;
  }
  return TransferRecords(count, record_size_, done, kIoOk, [&](uint64_t at, uint64_t n) {
    return ::read(fd_, static_cast<char*>(buffer) + at, n);
  });
}

int32_t TFile::Write(const void* buffer, uint32_t count, uint32_t& done) {
  done = 0;
  if (!IsOpen()) {
    return kIoFileNotOpen;
  }
  return TransferRecords(count, record_size_, done, kIoDiskFull, [&](uint64_t at, uint64_t n) {
    return ::write(fd_, static_cast<const char*>(buffer) + at, n);
  });
}

int32_t TFile::Close() {
  if (!IsOpen()) {
    return kIoFileNotOpen;
  }
  // Not retried on EINTR: the descriptor is gone either way on this system.
  const int rc = ::close(std::exchange(fd_, -1));
  return rc < 0 && errno != EINTR ? IoErrorFromErrno(errno) : kIoOk;
}

int64_t TFile::Size() const {
  struct stat info {};
  if (!IsOpen() || ::fstat(fd_, &info) != 0) {
    return -1;
  }
  return static_cast<int64_t>(info.st_size);
}

bool TFile::IsRegularFile() const {
  struct stat info {};
  return IsOpen() && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

int32_t TFile::KeepIfRegular() {
  if (IsRegularFile()) {
    return kIoOk;
  }
  Close();
  return kIoFileNotFound;
}

int64_t TFile::Position() const {
  if (!IsOpen()) {
    return -1;
  }
  return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

bool TFile::AtEof() const {
  const int64_t position = Position();
  const int64_t size = Size();
  return position < 0 || size < 0 || position >= size;
}

bool RunRetrying(const std::function<int32_t()>& attempt, const SleepFn& sleep) {
  LastIoError = kIoAccessDenied;
  int attempts = 0;
  while (attempts < RetryCount && LastIoError == kIoAccessDenied) {
    LastIoError = attempt();
    ++attempts;
    if (LastIoError == kIoAccessDenied && sleep) {
      sleep(RetryDelayMs);
    }
  }
  return LastIoError == kIoOk;
}

bool OpenRetry(TFile& file, uint32_t record_size, uint32_t access_mode, const SleepFn& sleep) {
  return RunRetrying([&] { return file.Open(record_size, access_mode); }, sleep);
}

bool CreateRetry(TFile& file, uint32_t record_size, uint32_t /*access_mode*/, const SleepFn& sleep) {
  return RunRetrying([&] { return file.Create(record_size); }, sleep);
}

bool SeekRetry(TFile& file, int32_t record, const SleepFn& sleep) {
  return RunRetrying([&] { return file.Seek(record); }, sleep);
}

bool ReadRetry(TFile& file, void* buffer, uint32_t count, uint32_t& done, const SleepFn& sleep) {
  return RunRetrying([&] { return file.Read(buffer, count, done); }, sleep);
}

bool WriteRetry(TFile& file, const void* buffer, uint32_t count, uint32_t& done, const SleepFn& sleep) {
  return RunRetrying([&] { return file.Write(buffer, count, done); }, sleep);
}

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

std::size_t LastSeparator(std::string_view path) {
  return path.find_last_of("/\\");
}

}  // namespace

std::string WithSlash(std::string_view path) {
  std::string result(path);
  if (result.empty() || !IsSeparator(result.back())) {
    result.push_back('/');
  }
  return result;
}

std::string PathPart(std::string_view path) {
  const std::size_t pos = LastSeparator(path);
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string SystemDirectoryOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string SystemNameOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool WriteAll(int fd, std::string_view data, int& error_number) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error_number = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string NamePart(std::string_view path) {
  const std::size_t pos = LastSeparator(path);
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string StripExtension(std::string_view name) {
  return std::string(name.substr(0, name.rfind('.')));
}

bool PathExists(std::string_view name) {
  const std::string text(name);
  return UsableName(text) && ::access(text.c_str(), F_OK) == 0;
}

bool NameExists(std::string_view name) {
  const std::string text(name);
  struct stat info {};
  return UsableName(text) && ::lstat(text.c_str(), &info) == 0;
}

bool IsDirectory(std::string_view path) {
  if (path.empty()) {
    return false;
  }
  const std::size_t last = path.find_last_not_of('/');
  // Asking for "<path>/." makes the system itself check that every part of
  // the path, the last one included, is a directory.
  std::string probe(last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1));
  probe += "/.";
  struct stat info {};
  return UsableName(probe) && ::stat(probe.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string CurrentDirectory() {
  // The system allocates a buffer as long as the name needs.
  const std::unique_ptr<char, decltype(&std::free)> dir(::getcwd(nullptr, 0), &std::free);
  return dir ? std::string(dir.get()) : std::string();
}

}  // namespace qide
