/*
 * Cuts an incoming byte stream into message bodies and puts the length header on outgoing ones.
 * Feed buffers bytes, and Next works through them by state: first discarding an oversized body,
 * then waiting for an announced one, else reading header lines up to a blank one. Since one Feed
 * may complete several messages, call Next until it returns nothing. The read offsets all index
 * the same buffer, so Compact must shift them together.
 */
#include "compiler/qpls/framing.h"

#include <algorithm>

#include "compiler/chars.h"

namespace qide::qpls {

namespace {

// Must stay in lower case, because IsHeader folds only the line's characters.
constexpr std::string_view kLengthName = "content-length:";
// More digits than this cannot be a length the reader would take.
constexpr size_t kMaxLengthDigits = 18;

// Whether `line` is the header `name`: the name whole, in any letter case,
// at the line's start ("X-Content-Length: 3" is another header).
bool IsHeader(std::string_view line, std::string_view name) {
  if (line.size() < name.size()) {
    return false;
  }
  for (size_t i = 0; i < name.size(); ++i) {
    if (FoldLower(line[i]) != name[i]) {
      return false;
    }
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Decimal digits with blanks around them, nothing else.
std::optional<size_t> ParseLength(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  size_t value = 0;
  size_t digits = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // Eighteen digits stay below 10^18, so the sum cannot overflow a 64-bit size_t. Leading zeros
    // count as digits too.
    if (++digits > kMaxLengthDigits) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<size_t>(text[at] - '0');
    ++at;
  }
  while (at < text.size() && IsBlank(text[at])) {
    ++at;
  }
  // Refuses an empty value as well as leftovers such as "12x" or "1 2".
  if (digits == 0 || at != text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Bytes may bypass the buffer only when nothing unread is in it; otherwise the buffered ones
// belong to the skipped body first, and Next discards them. With 100 left to skip, a feed of 130
// bytes stores the last 30.
void MessageReader::Feed(std::string_view bytes) {
  // An oversized body is dropped as it comes instead of being held.
  if (skip_ > 0 && buffer_.size() == start_) {
    const size_t dropped = std::min(skip_, bytes.size());
    skip_ -= dropped;
    bytes.remove_prefix(dropped);
  }
  buffer_.append(bytes);
}

void MessageReader::TakeHeaderLine(std::string_view line) {
  block_has_lines_ = true;
  if (!IsHeader(line, kLengthName)) {
    return;  // another header (Content-Type) or garbage before a message
  }
  // An unusable value leaves an earlier length of the same block in force; of several valid ones
  // the last wins.
  if (const std::optional<size_t> length = ParseLength(line.substr(kLengthName.size()))) {
    length_ = length;
  }
}

void MessageReader::EndHeaderBlock(std::vector<std::string>& problems) {
  block_has_lines_ = false;
  start_ = line_;
  if (!length_) {
    problems.emplace_back("skipped a header block without a valid Content-Length");
    return;
  }
  const size_t length = *length_;
  // Cleared so that the next block cannot inherit this length.
  length_.reset();
  if (length > max_body_) {
    problems.push_back("skipped a message of " + std::to_string(length) + " bytes (the limit is " +
                       std::to_string(max_body_) + ")");
    skip_ = length;
    return;
  }
  body_ = length;
}

std::optional<std::string> MessageReader::Next(std::vector<std::string>& problems) {
  for (;;) {
    if (skip_ > 0) {
      const size_t dropped = std::min(skip_, buffer_.size() - start_);
      start_ += dropped;
      skip_ -= dropped;
      line_ = start_;
      if (skip_ > 0) {
        Compact();
        return std::nullopt;
      }
    }
    if (body_) {
      // A length of 0 passes at once and yields an empty string, which is distinct from nothing.
      if (buffer_.size() - start_ < *body_) {
        Compact();
        return std::nullopt;
      }
      std::string body = buffer_.substr(start_, *body_);
      start_ += *body_;
      line_ = start_;
      body_.reset();
      Compact();
      return body;
    }
    // Resumes where the last search ended, so a long line arriving in small pieces is not scanned
    // again from its start.
    const size_t feed = buffer_.find('\n', std::max(line_, searched_));
    if (feed == std::string::npos) {
      searched_ = buffer_.size();
      if (buffer_.size() - start_ > kMaxHeaderBytes) {
        problems.push_back("dropped " + std::to_string(buffer_.size() - start_) +
                           " bytes that do not end a header block");
        start_ = buffer_.size();
        line_ = start_;
        block_has_lines_ = false;
        length_.reset();
      }
      Compact();
      return std::nullopt;
    }
    std::string_view line(buffer_.data() + line_, feed - line_);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    line_ = feed + 1;
    if (!line.empty()) {
      TakeHeaderLine(line);
    } else if (block_has_lines_) {
      EndHeaderBlock(problems);
    } else {
      start_ = line_;  // blank lines between messages
    }
  }
}

void MessageReader::Compact() {
  // Waiting until at least half the buffer is consumed keeps the bytes moved in proportion to
  // those dropped.
  if (start_ == 0 || start_ < buffer_.size() / 2) {
    return;
  }
  buffer_.erase(0, start_);
  line_ -= start_;
  // Taking a body does not advance searched_, so it can lie before start_; a plain subtraction
  // would wrap around.
  searched_ = searched_ > start_ ? searched_ - start_ : 0;
  start_ = 0;
}

std::string FrameMessage(std::string_view body) {
  std::string message = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  message.append(body);
  return message;
}

}  // namespace qide::qpls
