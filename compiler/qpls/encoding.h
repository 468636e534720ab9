#pragma once

// The bytes a QPL source has on disk and the text an editor shows of them.
// The compiler counts bytes (a string's length, a column), the client sends
// and receives UTF-8 (and counts positions in UTF-16 units): qpls maps the
// client's text to the bytes the saved file will hold, so that what it
// reports matches qplc on that file.
//
//   cp437   the IDE's code page, and the default: each character one byte
//   latin1  ISO 8859-1: each character up to U+00FF one byte
//   utf-8   the bytes are the client's text
//
// A character the code page has no byte for becomes one '?' per UTF-16
// unit, so that positions still agree. Bytes that are not UTF-8 in the
// client's text (a client that sent the file's own bytes) stay as they are.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/qpls/text_lines.h"

namespace qide::qpls {

enum class SourceEncoding : uint8_t { kCp437, kLatin1, kUtf8 };

// "cp437", "latin1" or "utf-8", in any letter case (with the usual other
// spellings "ibm437", "iso-8859-1", "utf8"); nothing for another name.
std::optional<SourceEncoding> EncodingNamed(std::string_view name);
std::string_view EncodingName(SourceEncoding encoding);

// The client's text as the file's bytes.
std::string FileBytes(std::string_view client_text, SourceEncoding encoding);
// The file's bytes as UTF-8 for the client.
std::string ClientText(std::string_view bytes, SourceEncoding encoding);

// Appends the UTF-8 form of a code point (up to U+10FFFF).
void AppendUtf8(std::string& out, uint32_t code);

// How positions count in the file's bytes: one unit a byte in a code page.
TextEncoding LinesEncoding(SourceEncoding encoding);

}  // namespace qide::qpls
