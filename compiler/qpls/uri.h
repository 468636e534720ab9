#pragma once

// file URIs, as the protocol names documents, and the paths the compiler
// opens.

#include <optional>
#include <string>
#include <string_view>

namespace qide::qpls {

// The path of a file URI ("file:///home/s/a%20b.qps" is "/home/s/a b.qps"),
// the host empty or "localhost". Nothing for other schemes and hosts, and
// for a path that would hold a NUL byte.
std::optional<std::string> PathOfUri(std::string_view uri);

// The value of a hexadecimal digit in either case; -1 for another byte.
int HexDigitValue(char c);

// The file URI of an absolute path: every byte but the unreserved characters
// and '/' percent-encoded.
std::string UriOfPath(std::string_view path);

}  // namespace qide::qpls
