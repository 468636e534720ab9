/*
 * Builds the outgoing JSON-RPC messages and reads incoming ones field by field. The readers rest
 * on Member, which gives null both for a missing key and for a value that is no object, so a wrong
 * shape at any depth ends as an empty result instead of an exception.
 */
#include "compiler/qpls/protocol.h"

#include <limits>
#include <utility>

namespace qide::qpls {

namespace {
constexpr std::string_view kVersion = "2.0";
}  // namespace

std::string Serialize(const Json& message) {
  // Indent -1 puts the message on one line, and ensure_ascii false leaves non-ASCII text as UTF-8
  // bytes. Without the replace handler, dump would throw on invalid UTF-8.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json Response(const Json& id, Json result) {
  // The JSON library turns a braced list into an object when each element is a pair that begins
  // with a string.
  return Json{{"jsonrpc", kVersion}, {"id", id}, {"result", std::move(result)}};
}

Json ErrorResponse(const Json& id, ErrorCode code, std::string_view message) {
  return Json{{"jsonrpc", kVersion},
              {"id", id},
              {"error", {{"code", static_cast<int32_t>(code)}, {"message", std::string(message)}}}};
}

Json Notification(std::string_view method, Json params) {
  return Json{{"jsonrpc", kVersion}, {"method", std::string(method)}, {"params", std::move(params)}};
}

const Json* Member(const Json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  // The pointer leads into the caller's message, so it must not outlive that message or a change
  // to it.
  return found != object.end() ? &*found : nullptr;
}

std::optional<std::string> StringMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<int64_t> IntegerMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (value->is_number_integer()) {
    return value->get<int64_t>();
  }
  // An unsigned value above the signed range is no version or id qpls uses.
  if (value->is_number_unsigned()) {
    const auto number = value->get<uint64_t>();
    if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(number);
    }
  }
  return std::nullopt;
}

std::optional<Position> PositionMember(const Json& object, std::string_view key) {
  const Json* value = Member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  const std::optional<int64_t> line = IntegerMember(*value, "line");
  const std::optional<int64_t> character = IntegerMember(*value, "character");
  constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
  if (!line || !character || *line < 0 || *character < 0 || *line > kMax || *character > kMax) {
    return std::nullopt;
  }
  return Position{static_cast<uint32_t>(*line), static_cast<uint32_t>(*character)};
}

std::optional<std::string> DocumentUri(const Json& params) {
  const Json* document = Member(params, "textDocument");
  return document != nullptr ? StringMember(*document, "uri") : std::nullopt;
}

Json ToJson(Position position) {
  return Json{{"line", position.line}, {"character", position.character}};
}

Json ToJson(const Range& range) {
  return Json{{"start", ToJson(range.start)}, {"end", ToJson(range.end)}};
}

Json Location(std::string_view uri, const Range& range) {
  return Json{{"uri", std::string(uri)}, {"range", ToJson(range)}};
}

}  // namespace qide::qpls
