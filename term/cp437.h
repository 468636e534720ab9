#pragma once

#include <cstdint>
#include <string_view>

// Code page 437 on its way to a UTF-8 terminal.
namespace qide {

// The UTF-8 bytes of the character the byte stands for in code page 437;
// bytes below 0x80 are themselves.
std::string_view Cp437ToUtf8(uint8_t b);

// The glyph that code page 437 shows for a control byte (1..31, 127), as
// UTF-8. Used where a drawn cell holds such a byte: sending the byte itself
// would make the terminal act on it.
std::string_view Cp437ControlGlyph(uint8_t b);

}  // namespace qide
