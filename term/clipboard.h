#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The terminal's clipboard, set with OSC 52: ESC ] 52 ; c ; BASE64 BEL.
// Terminals (and tmux with set-clipboard on) take it over ssh as well; the
// text goes as UTF-8, translated from code page 437, which the screen shows.
namespace qide {

// Above this many bytes of base64 the text is not sent: terminals cut or
// drop such sequences, and writing it would hold up the screen.
inline constexpr size_t kMaxOsc52Encoded = size_t{1024} * 1024;

std::string Base64(std::string_view bytes);

// The sequence that puts the text on the terminal's clipboard; empty when
// its encoding would pass kMaxOsc52Encoded.
std::string Osc52Sequence(std::string_view cp437_text);

}  // namespace qide
