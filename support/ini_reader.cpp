#include "support/ini_reader.h"

#include "support/strings.h"

namespace qide {

namespace {

// Only this much of a line is looked at; the rest of a longer line is skipped.
constexpr std::size_t kMaxLineLength = 255;

// A line as the search sees it: `text` without surrounding spaces, `folded`
// that text without control characters and upper-cased.
struct PreparedLine {
  std::string text;
  std::string folded;
  bool Ignored() const { return text.empty() || text[0] == ';'; }
};

PreparedLine Prepare(const std::string& line) {
  PreparedLine prepared;
  prepared.text = TrimChar(line, ' ');
  prepared.folded = UpperText(StripControl(prepared.text));
  return prepared;
}

}  // namespace

TIniReader::TIniReader(std::string_view file_name)
    : file_name_(file_name), file_(file_name_), text_buffer_(new char[kTextBufferSize]) {
  LastIoError = file_.Open(1, 0);
  // Every question reads the file from the start to its end.
  if (LastIoError == kIoOk) {
    LastIoError = file_.KeepIfRegular();
  }
  opened_ = LastIoError == kIoOk;
}

TIniReader::~TIniReader() {
  if (opened_) {
    file_.Close();
  }
}

bool TIniReader::Rewind() {
  buffer_count_ = 0;
  buffer_pos_ = 0;
  pending_lf_ = false;
  return file_.Seek(0) == kIoOk;
}

int TIniReader::NextByte() {
  if (buffer_pos_ >= buffer_count_) {
    uint32_t done = 0;
    // A read error ends the file as far as the search is concerned.
    file_.Read(text_buffer_.get(), static_cast<uint32_t>(kTextBufferSize), done);
    buffer_count_ = done;
    buffer_pos_ = 0;
    if (buffer_count_ == 0) {
      return -1;
    }
  }
  return static_cast<unsigned char>(text_buffer_[buffer_pos_++]);
}

// Lines end in LF, CR LF or CR.
bool TIniReader::ReadLine(std::string& line) {
  line.clear();
  int c = NextByte();
  if (c == '\n' && pending_lf_) {
    c = NextByte();
  }
  pending_lf_ = false;
  if (c < 0) {
    return false;
  }
  while (c >= 0 && c != '\n' && c != '\r') {
    if (line.size() < kMaxLineLength) {
      line.push_back(static_cast<char>(c));
    }
    c = NextByte();
  }
  pending_lf_ = c == '\r';
  return true;
}

std::string TIniReader::ReadString(std::string_view section, std::string_view key,
                                   std::string_view default_value) {
  std::string result = ShortText(default_value);
  if (!opened_ || !Rewind()) {
    return result;
  }
  const std::string header = "[" + UpperText(section) + "]";
  const std::string wanted_key = UpperText(key);

  std::string line;
  bool in_section = false;
  while (!in_section && ReadLine(line)) {
    const PreparedLine prepared = Prepare(line);
    in_section = !prepared.Ignored() && prepared.folded.find(header) != std::string::npos;
  }
  if (!in_section) {
    return result;
  }

  while (ReadLine(line)) {
    const PreparedLine prepared = Prepare(line);
    if (prepared.Ignored()) {
      continue;
    }
    if (prepared.text[0] == '[') {
      break;
    }
    if (prepared.folded.starts_with(wanted_key) && prepared.folded.find('=') != std::string::npos) {
      return TrimChar(prepared.text.substr(prepared.text.find('=') + 1), ' ');
    }
  }
  return result;
}

int64_t TIniReader::ReadInteger(std::string_view section, std::string_view key, int64_t default_value) {
  return TextToInt(ReadString(section, key, IntToText(default_value)));
}

}  // namespace qide
