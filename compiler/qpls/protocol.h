#pragma once

// JSON-RPC 2.0 as the language protocol uses it: the error codes, the three
// kinds of outgoing message, and reading fields of a client's message
// without trusting their presence or type.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/qpls/text_lines.h"

namespace qide::qpls {

using Json = nlohmann::json;

enum class ErrorCode : int32_t {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
};

// The text of a message: invalid UTF-8 (a file name, a message quoting a
// source's bytes) is replaced rather than refused, so a reply is always sent.
std::string Serialize(const Json& message);

Json Response(const Json& id, Json result);
Json ErrorResponse(const Json& id, ErrorCode code, std::string_view message);
Json Notification(std::string_view method, Json params);

// Fields of a client's message: nothing where the field is missing or of
// another type.
const Json* Member(const Json& object, std::string_view key);
std::optional<std::string> StringMember(const Json& object, std::string_view key);
std::optional<int64_t> IntegerMember(const Json& object, std::string_view key);
// A protocol Position (line and character, both unsigned integers).
std::optional<Position> PositionMember(const Json& object, std::string_view key);
// The `textDocument.uri` of a request's params.
std::optional<std::string> DocumentUri(const Json& params);

Json ToJson(Position position);
Json ToJson(const Range& range);
Json Location(std::string_view uri, const Range& range);

}  // namespace qide::qpls
