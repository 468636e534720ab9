#pragma once

// TIniReader answers "which value has key K in section S" from a settings
// file in the common INI layout, with a default for every question. Each
// question reads the file again from the top.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "support/files.h"
#include "support/object.h"

namespace qide {

class TIniReader : public TObject {
 public:
  // Opens the file for reading; Opened tells whether that worked and
  // LastIoError holds the result.
  explicit TIniReader(std::string_view file_name);
  ~TIniReader() override;
  TIniReader(const TIniReader&) = delete;
  TIniReader& operator=(const TIniReader&) = delete;

  const std::string& FileName() const { return file_name_; }
  bool Opened() const { return opened_; }

  // The value (at most 255 bytes) of the first line of the first section
  // named `section` whose upper-cased text begins with `key` and holds "=";
  // `default_value` when the file, the section or the key is missing.
  std::string ReadString(std::string_view section, std::string_view key, std::string_view default_value);
  // ReadString converted with TextToInt: a value that is not a number gives
  // 0, a missing one `default_value`.
  int64_t ReadInteger(std::string_view section, std::string_view key, int64_t default_value);

 private:
  static constexpr std::size_t kTextBufferSize = 8192;

  bool Rewind();
  int NextByte();
  bool ReadLine(std::string& line);

  std::string file_name_;
  TFile file_;
  bool opened_ = false;
  std::unique_ptr<char[]> text_buffer_;
  std::size_t buffer_count_ = 0;
  std::size_t buffer_pos_ = 0;
  bool pending_lf_ = false;  // a CR ended the last line; a following LF belongs to it
};

}  // namespace qide
