#include "support/file_buffer.h"

#include <algorithm>
#include <limits>
#include <string>

namespace qide {

namespace {

// Offsets are 32-bit; a position past that range wraps, as the offset sums do.
int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

TFileBuffer::TFileBuffer(int32_t buf_size) : BufSize(std::max<int32_t>(buf_size, 1)) {}

TFileBuffer::~TFileBuffer() {
  if (IsOpen()) {
    Close();
  }
}

bool TFileBuffer::Open(std::string_view file_name, int open_mode, uint8_t file_mode, int32_t start_pos) {
  if (IsOpen()) {
    Close();
  }
  File.Assign(std::string(file_name));

  // Asking for write access would refuse a file that may only be read, and
  // nothing here ever writes; the sharing bits are kept.
  const uint32_t read_mode = file_mode & ~3u;
  bool opened = false;
  switch (open_mode) {
    case kOpenExisting:
      opened = OpenRetry(File, 1, read_mode, RetrySleep);
      break;
    case kOpenOrCreate:
    case kOpenAtEnd:
      opened = OpenRetry(File, 1, read_mode, RetrySleep);
      if (!opened && !PathExists(file_name)) {
        opened = CreateRetry(File, 1, file_mode, RetrySleep);
      }
      break;
    case kOpenCreateEmpty:
      opened = CreateRetry(File, 1, file_mode, RetrySleep);
      break;
    default:
      LastIoError = kIoInvalidAccess;
      break;
  }
  if (!opened) {
    return false;
  }
  LastIoError = File.KeepIfRegular();
  if (LastIoError != kIoOk) {
    return false;
  }

  // On a failure below, the file is closed without recording that close, so
  // LastIoError keeps the reason for the failure.
  if (open_mode == kOpenAtEnd && !SeekRetry(File, FileSize(), RetrySleep)) {
    File.Close();
    return false;
  }
  if (start_pos != 0 && !SeekRetry(File, start_pos, RetrySleep)) {
    File.Close();
    return false;
  }

  Buffer = std::make_unique<uint8_t[]>(static_cast<std::size_t>(BufSize));
  data_ = Buffer.get();
  Fill();
  if (LastIoError != kIoOk) {
    File.Close();
    Release();
    return false;
  }
  return true;
}

void TFileBuffer::Close() {
  if (!IsOpen()) {
    return;
  }
  LastIoError = File.Close();
  Release();
}

void TFileBuffer::Release() {
  Buffer.reset();
  data_ = &kNoByte;
  cur_ = data_;
  end_ = data_;
  BufCount = 0;
  BufStart = 0;
  BufEnd = 0;
  FileEnded = true;
}

uint8_t TFileBuffer::ReadPastBlock() {
  // A block is refilled once all of its BufSize bytes have been passed.
  if (!IsOpen() || cur_ >= data_ + BufSize) {
    Fill();
  }
  return *cur_++;
}

void TFileBuffer::Fill() {
  cur_ = data_;
  end_ = data_;
  if (!IsOpen()) {
    BufCount = 0;
    BufEnd = BufStart;
    FileEnded = true;
    return;
  }
  BufStart = Wrap32(File.Position());
  uint32_t done = 0;
  ReadRetry(File, Buffer.get(), static_cast<uint32_t>(BufSize), done, RetrySleep);
  BufCount = static_cast<int32_t>(done);
  BufEnd = Wrap32(int64_t{BufStart} + BufCount);
  end_ = data_ + BufCount;
  // A short block also ends the file: past it there is nothing to deliver
  // until a seek, whatever the file does meanwhile.
  FileEnded = BufCount < BufSize || File.AtEof();
}

bool TFileBuffer::SeekTo(int32_t pos) {
  if (BufStart <= pos && pos < BufEnd) {
    cur_ = data_ + (pos - BufStart);
    return true;
  }
  if (!IsOpen() || !SeekRetry(File, pos, RetrySleep)) {
    return false;
  }
  Fill();
  return true;
}

int32_t TFileBuffer::FileSize() const {
  const int64_t size = File.Size();
  if (size < 0) {
    return 0;
  }
  return static_cast<int32_t>(std::min<int64_t>(size, std::numeric_limits<int32_t>::max()));
}

std::string NormalizeDir(std::string_view text) {
  if (text.empty()) {
    return std::string();
  }
  std::string result = WithSlash(text);
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

}  // namespace qide
