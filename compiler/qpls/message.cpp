#include "compiler/qpls/message.h"

#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

#include "compiler/qpls/encoding.h"
#include "compiler/qpls/uri.h"

namespace qide::qpls {

namespace {

// Shorter texts cost the parser too little to be worth taking apart.
constexpr size_t kLongText = 4096;
constexpr std::string_view kTextKey = "text";
// What stands for a text taken out of the body: a string no client sends
// for a reason, a NUL and the text's number.
constexpr char kStandInMark = '\0';
constexpr std::string_view kStandInEscape = "\\u0000";

bool IsJsonBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::optional<uint32_t> Hex4(std::string_view raw, size_t at) {
  if (raw.size() - at < 4) {
    return std::nullopt;
  }
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    const int digit = HexDigitValue(raw[at + i]);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// The content of a JSON string (between its quotes, known to hold no
// control byte) in runs between its escapes; nothing for a bad escape.
std::optional<std::string> DecodeString(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  size_t at = 0;
  while (at < raw.size()) {
    const size_t escape = raw.find('\\', at);
    if (escape == std::string_view::npos) {
      out.append(raw, at);
      break;
    }
    out.append(raw, at, escape - at);
    if (escape + 1 >= raw.size()) {
      return std::nullopt;
    }
    at = escape + 2;
    switch (raw[escape + 1]) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        std::optional<uint32_t> code = Hex4(raw, at);
        if (!code || (*code >= 0xDC00 && *code <= 0xDFFF)) {
          return std::nullopt;
        }
        at += 4;
        if (*code >= 0xD800 && *code <= 0xDBFF) {
          // A high surrogate is half of a pair: its low half must follow.
          if (raw.substr(at, 2) != "\\u") {
            return std::nullopt;
          }
          const std::optional<uint32_t> low = Hex4(raw, at + 2);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) {
            return std::nullopt;
          }
          at += 6;
          *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        }
        AppendUtf8(out, *code);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// What a walk over the body finds.
struct Scan {
  std::string_view problem;  // empty: within the limits
  // The document texts to take out: each string's bytes with its quotes.
  struct Taken {
    size_t begin = 0;
    size_t end = 0;
    std::string text;
  };
  std::vector<Taken> taken;
};

// One string from its opening quote at `at`: where it ends (past its
// closing quote, or the body's end when it does not close), whether it
// holds a control byte or bytes that are not UTF-8.
struct StringExtent {
  size_t end = 0;
  bool closed = false;
  bool control = false;
  bool not_utf8 = false;
};

StringExtent ScanString(std::string_view body, size_t at) {
  StringExtent extent;
  size_t i = at + 1;
  while (i < body.size()) {
    const auto c = static_cast<unsigned char>(body[i]);
    if (c == '"') {
      extent.end = i + 1;
      extent.closed = true;
      return extent;
    }
    if (c == '\\') {
      i += 2;
    } else if (c < 0x20) {
      extent.control = true;
      ++i;
    } else if (c < 0x80) {
      ++i;
    } else {
      const size_t length = Utf8SequenceLength(body, i);
      extent.not_utf8 = extent.not_utf8 || length == 0;
      i += length == 0 ? 1 : length;
    }
  }
  extent.end = body.size();
  return extent;
}

Scan ScanBody(std::string_view body, const MessageLimits& limits) {
  Scan scan;
  size_t depth = 0;
  size_t values = 1;
  bool text_value_next = false;  // the last thing read was the key "text" and its colon
  bool text_key = false;         // the last string read was "text"
  for (size_t at = 0; at < body.size();) {
    const char c = body[at];
    if (c == '"') {
      const StringExtent extent = ScanString(body, at);
      const bool closed = extent.closed;
      const std::string_view content = body.substr(at + 1, closed ? extent.end - at - 2 : body.size());
      if (text_value_next && closed && !extent.control && (content.size() >= kLongText || extent.not_utf8)) {
        if (std::optional<std::string> text = DecodeString(content)) {
          scan.taken.push_back({at, extent.end, std::move(*text)});
        }
      }
      text_key = content == kTextKey;
      text_value_next = false;
      at = extent.end;
      continue;
    }
    text_value_next = c == ':' ? text_key : text_value_next && IsJsonBlank(c);
    if (!IsJsonBlank(c) && c != ':') {
      text_key = false;
    }
    if (c == '[' || c == '{') {
      if (++depth > limits.max_depth) {
        scan.problem = "the message nests arrays and objects too deeply";
        return scan;
      }
      ++values;
    } else if (c == ']' || c == '}') {
      depth = depth > 0 ? depth - 1 : 0;
    } else if (c == ',' || c == ':') {
      ++values;
    }
    if (values > limits.max_values) {
      scan.problem = "the message holds too many values";
      return scan;
    }
    ++at;
  }
  return scan;
}

// Puts the taken texts back in place of their stand-ins.
void PutBack(Json& value, std::vector<Scan::Taken>& taken) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text.size() < 2 || text[0] != kStandInMark) {
      return;
    }
    size_t number = 0;
    const auto [end, failed] = std::from_chars(text.data() + 1, text.data() + text.size(), number);
    if (failed == std::errc() && end == text.data() + text.size() && number < taken.size()) {
      value = std::move(taken[number].text);
    }
  } else if (value.is_structured()) {
    for (Json& inner : value) {
      PutBack(inner, taken);
    }
  }
}

}  // namespace

std::optional<Json> ParseMessage(std::string_view body, std::string& problem, MessageLimits limits) {
  Scan scan = ScanBody(body, limits);
  if (!scan.problem.empty()) {
    problem = scan.problem;
    return std::nullopt;
  }
  std::string shortened;
  std::string_view parsed = body;
  if (!scan.taken.empty()) {
    size_t at = 0;
    for (size_t i = 0; i < scan.taken.size(); ++i) {
      shortened.append(body, at, scan.taken[i].begin - at);
      shortened += '"';
      shortened += kStandInEscape;
      shortened += std::to_string(i);
      shortened += '"';
      at = scan.taken[i].end;
    }
    shortened.append(body, at);
    parsed = shortened;
  }
  Json message = Json::parse(parsed, nullptr, false);
  if (message.is_discarded()) {
    problem = "the message is not valid JSON (in UTF-8)";
    return std::nullopt;
  }
  if (!scan.taken.empty()) {
    PutBack(message, scan.taken);
  }
  return message;
}

}  // namespace qide::qpls
