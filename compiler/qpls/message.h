#pragma once

// A message body read into JSON, with the limits a language client never
// comes near and a hostile one would use: nesting deeper than the protocol
// has (its deepest messages hold about ten levels) and more values than any
// of its messages needs are refused before a tree is built, so the tree a
// body makes stays within a small multiple of the body.
//
// The texts of documents are the long strings of the protocol. Any string
// of a "text" member longer than a few kilobytes is decoded here, in runs
// between its escapes instead of a character at a time, and given to the
// tree whole. A "text" member may also hold bytes that are not UTF-8 (a
// client that sends a file's own bytes): they are kept as they are, where
// any other string with such bytes makes the body no JSON.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/qpls/protocol.h"

namespace qide::qpls {

struct MessageLimits {
  size_t max_depth = 64;                // arrays and objects inside each other
  size_t max_values = size_t{1} << 18;  // values of every kind in one body
};

// The body as JSON, or nothing with `problem` saying why not.
std::optional<Json> ParseMessage(std::string_view body, std::string& problem, MessageLimits limits = {});

}  // namespace qide::qpls
