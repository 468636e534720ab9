#include "compiler/source_file.h"

#include <algorithm>

namespace qide {

namespace {

// How a source file is opened: it must exist; the access byte asks for
// reading with the sharing the compiler has always used.
constexpr uint8_t kSourceFileMode = 66;
constexpr int32_t kWholeReadBlock = 65536;

}  // namespace

SourceFile::SourceFile(int32_t BufSize) : file_(std::make_unique<TFileBuffer>(BufSize)) {}

SourceFile::SourceFile(std::string_view Text) : text_(Text.substr(0, kMaxTextSize)) {}

bool SourceFile::Open(const std::string& Name) {
  return file_ != nullptr && file_->Open(Name, kOpenExisting, kSourceFileMode, 0);
}

bool SourceFile::IsOpen() const {
  return file_ == nullptr || file_->IsOpen();
}

bool SourceFile::AtEnd() const {
  return file_ != nullptr ? file_->AtEnd() : static_cast<size_t>(pos_) >= text_.size();
}

uint8_t SourceFile::ReadByte() {
  if (file_ != nullptr) {
    return file_->ReadByte();
  }
  if (static_cast<size_t>(pos_) >= text_.size()) {
    return 0;
  }
  return static_cast<uint8_t>(text_[static_cast<size_t>(pos_++)]);
}

int32_t SourceFile::Offset() const {
  return file_ != nullptr ? file_->Offset() : pos_;
}

// A text behaves as a file does: a position past its end reads nothing.
bool SourceFile::SeekTo(int32_t Pos) {
  if (file_ != nullptr) {
    return file_->SeekTo(Pos);
  }
  if (Pos < 0) {
    return false;
  }
  pos_ = std::min(Pos, BlockCount());
  return true;
}

const uint8_t* SourceFile::BlockData() const {
  return file_ != nullptr ? file_->BlockData() : reinterpret_cast<const uint8_t*>(text_.data());
}

int32_t SourceFile::BlockStart() const {
  return file_ != nullptr ? file_->BlockStart() : 0;
}

int32_t SourceFile::BlockCount() const {
  return file_ != nullptr ? file_->BlockCount() : static_cast<int32_t>(text_.size());
}

bool SourceFile::SeekInBlock(int32_t Pos) {
  if (file_ != nullptr) {
    return file_->SeekInBlock(Pos);
  }
  if (Pos < 0 || Pos > BlockCount()) {
    return false;
  }
  pos_ = Pos;
  return true;
}

int32_t SourceFile::FileSize() const {
  return file_ != nullptr ? file_->FileSize() : static_cast<int32_t>(text_.size());
}

bool ReadWholeSource(const std::string& Name, std::string& Text) {
  Text.clear();
  TFileBuffer file(kWholeReadBlock);
  if (!file.Open(Name, kOpenExisting, kSourceFileMode, 0)) {
    return false;
  }
  for (;;) {
    const int32_t count = file.BlockCount();
    Text.append(reinterpret_cast<const char*>(file.BlockData()), static_cast<size_t>(count));
    // A short block is the file's last; so is one past the positions' range.
    if (count < file.BufferSize() || Text.size() > SourceFile::kMaxTextSize) {
      break;
    }
    const int32_t next = file.BlockStart() + count;
    if (!file.SeekTo(next) || file.BlockStart() != next || file.BlockCount() == 0) {
      break;
    }
  }
  if (Text.size() > SourceFile::kMaxTextSize) {
    Text.resize(SourceFile::kMaxTextSize);
  }
  return true;
}

}  // namespace qide
