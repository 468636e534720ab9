#pragma once

// TFileBuffer reads a file byte by byte through a block of memory and jumps
// back and forth cheaply while the target stays inside that block. The
// compiler reads every source byte through it, so ReadByte, AtEnd and Offset
// are inline: one comparison and one memory read per byte.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/files.h"
#include "support/object.h"

namespace qide {

// Open modes of TFileBuffer::Open.
inline constexpr int kOpenExisting = 1;     // the file must exist
inline constexpr int kOpenOrCreate = 2;     // use the file, or create it
inline constexpr int kOpenAtEnd = 3;        // like kOpenOrCreate, then go to the end
inline constexpr int kOpenCreateEmpty = 4;  // create the file, emptying an existing one

class TFileBuffer : public TObject {
 public:
  // A size below 1 counts as 1.
  explicit TFileBuffer(int32_t buf_size);
  ~TFileBuffer() override;
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  // The pause between retries of the file operations; set before Open.
  SleepFn RetrySleep = SleepMs;

  // Closes a file still open, then opens `file_name` by `open_mode` (the
  // kOpen* values; others fail). `file_mode` is the access and sharing byte
  // given to the open; the reader only reads, so an existing file is opened
  // for reading whatever access it asks for. Starts at byte `start_pos`. On
  // success the first block is read; on failure the reader is closed and
  // LastIoError holds the reason. Only a regular file opens: anything else
  // (a directory, a pipe, a device, also through a link) fails at once as
  // not found.
  bool Open(std::string_view file_name, int open_mode, uint8_t file_mode, int32_t start_pos);
  // Closes the file when one is open and leaves the close's result in
  // LastIoError.
  void Close();
  bool IsOpen() const { return File.IsOpen(); }

  // The byte at the current offset, which moves on by one. Test AtEnd first:
  // at the end of the file the value is not defined (but reading is safe).
  uint8_t ReadByte() {
    if (cur_ < end_) [[likely]] {
      return *cur_++;
    }
    return ReadPastBlock();
  }
  // True at the end of the file, and whenever no file is open.
  bool AtEnd() const { return cur_ >= end_ && FileEnded; }
  int32_t Offset() const {
    return static_cast<int32_t>(static_cast<uint32_t>(BufStart) + static_cast<uint32_t>(cur_ - data_));
  }
  // Moves the current offset; inside the buffered block without touching the
  // file. On failure the offset stays where it was.
  bool SeekTo(int32_t pos);
  // The buffered block, for a caller that walks it itself instead of calling
  // ReadByte for each byte: BlockData()[i] is the file's byte at offset
  // BlockStart() + i for i below BlockCount(). Such a caller gives its place
  // back with SeekInBlock before the reader's own operations run again.
  const uint8_t* BlockData() const { return data_; }
  int32_t BlockStart() const { return BufStart; }
  int32_t BlockCount() const { return static_cast<int32_t>(end_ - data_); }
  // Moves the current offset inside the buffered block or to just past its
  // last byte, never touching the file; false (nothing moved) elsewhere.
  bool SeekInBlock(int32_t pos) {
    if (pos < BufStart || int64_t{pos} - BufStart > BlockCount()) {
      return false;
    }
    cur_ = data_ + (pos - BufStart);
    return true;
  }
  // Asked from the file system each time; 0 when no file is open.
  int32_t FileSize() const;
  int32_t BufferSize() const { return BufSize; }

 private:
  uint8_t ReadPastBlock();
  void Fill();
  void Release();

  int32_t BufSize;
  std::unique_ptr<uint8_t[]> Buffer;
  int32_t BufCount = 0;  // bytes the last fill placed in Buffer
  int32_t BufStart = 0;  // file offset of Buffer[0]
  int32_t BufEnd = 0;    // BufStart + BufCount
  bool FileEnded = true;
  TFile File;

  // The hot path works on pointers: data_ is Buffer (a single zero byte while
  // closed), cur_ the next byte to deliver (Buffer + BufPos), end_ the end of
  // the bytes filled. Past end_ only a file that has ended delivers more: the
  // stale bytes up to the block's size, as reading on from a short last block
  // always did, then a refill.
  static constexpr uint8_t kNoByte = 0;
  const uint8_t* data_ = &kNoByte;
  const uint8_t* cur_ = &kNoByte;
  const uint8_t* end_ = &kNoByte;
};

// `text` with "/" appended unless it ends in "/" or "\", then every "\"
// turned into "/". An empty text stays empty, so a name joined to it keeps
// pointing where it did instead of into the root directory.
std::string NormalizeDir(std::string_view text);

}  // namespace qide
