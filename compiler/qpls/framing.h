#pragma once

// The protocol's base layer: each message is a block of header lines, an
// empty line, and a body of exactly Content-Length bytes.
//
//   Content-Length: 52\r\n
//   \r\n
//   {"jsonrpc":"2.0","id":1,"method":"shutdown"}...
//
// The reader never trusts the stream: a header block without a usable
// length is skipped with a note, a body over the limit is discarded as it
// arrives instead of being held, and header bytes that never end in an
// empty line are dropped once they pass a limit of their own. After garbage
// it finds its way back at the next line that names a length.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qide::qpls {

// The largest body taken: the largest document the IDE edits (10000 lines
// of 254 bytes and their line ends) with every byte written as a six-byte
// escape, and room for the message around it; a hostile length cannot make
// the server hold more.
inline constexpr size_t kMaxDocumentBytes = size_t{10000} * 256;
inline constexpr size_t kMaxBodyBytes = kMaxDocumentBytes * 6 + (size_t{64} << 10);
// The largest header block; real ones hold one or two short lines.
inline constexpr size_t kMaxHeaderBytes = size_t{64} << 10;

class MessageReader {
 public:
  explicit MessageReader(size_t max_body = kMaxBodyBytes) : max_body_(max_body) {}

  // The next bytes of the stream.
  void Feed(std::string_view bytes);
  // The next whole body, or nothing until more bytes are fed. What was
  // skipped on the way is described in `problems`, one line each.
  std::optional<std::string> Next(std::vector<std::string>& problems);
  // Bytes held for a message not yet complete (a stream that ends here ends
  // in the middle of one).
  bool Pending() const { return buffer_.size() > start_ || skip_ > 0; }

 private:
  // Takes one header line: a Content-Length in it is the coming body's.
  void TakeHeaderLine(std::string_view line);
  // The header block has ended: the body it announces is awaited next.
  void EndHeaderBlock(std::vector<std::string>& problems);
  void Compact();

  size_t max_body_;
  std::string buffer_;
  size_t start_ = 0;     // bytes of buffer_ already taken (the header block being read starts here)
  size_t line_ = 0;      // start of the next header line not yet taken
  size_t searched_ = 0;  // bytes before this hold no line feed after line_
  bool block_has_lines_ = false;
  std::optional<size_t> length_;  // named by the header block being read
  std::optional<size_t> body_;    // the length of the body being awaited
  size_t skip_ = 0;               // bytes of an oversized body still to discard
};

// A body with its header.
std::string FrameMessage(std::string_view body);

}  // namespace qide::qpls
