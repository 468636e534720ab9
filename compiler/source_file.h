#pragma once

// One source the compiler reads: a file on disk through a TFileBuffer, or a
// text in memory (an editor's lines). Both offer the buffered block that the
// engine walks itself; a text is one block, the whole of it, so the engine
// never calls back while it reads one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/file_buffer.h"

namespace qide {

class SourceFile {
 public:
  // A file, read in blocks of BufSize bytes once Open succeeds.
  explicit SourceFile(int32_t BufSize);
  // A text, which must stay in place while it is read; Open is not called.
  explicit SourceFile(std::string_view Text);
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // False, with LastIoError holding the reason, when the file cannot be read.
  bool Open(const std::string& Name);
  bool IsOpen() const;
  bool AtEnd() const;
  uint8_t ReadByte();
  int32_t Offset() const;
  bool SeekTo(int32_t Pos);
  const uint8_t* BlockData() const;
  int32_t BlockStart() const;
  int32_t BlockCount() const;
  bool SeekInBlock(int32_t Pos);
  int32_t FileSize() const;
  // A text held in memory: its one block is the whole of it.
  bool InMemory() const { return file_ == nullptr; }

  // The largest text the compiler's 32-bit positions can cover.
  static constexpr size_t kMaxTextSize = 0x7FFFFFF0;

 private:
  std::unique_ptr<TFileBuffer> file_;  // null for a text
  std::string_view text_;
  int32_t pos_ = 0;
};

// The whole of a file, read as the compiler reads a source (the same open,
// the same refusals). False, with LastIoError set, when it cannot be read.
bool ReadWholeSource(const std::string& Name, std::string& Text);

}  // namespace qide
