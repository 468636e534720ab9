#pragma once

// A notation for writing expected module bytes by hand, one construct per
// line with a comment, as the golden files and the parser tests do:
//
//   VarDecl 'i' ScalarMark w1 w597     # var n: integer
//   BlockStart L( ... BlockEnd )       # a block and its length
//
//   #...          comment to the end of the line
//   2A            a byte, two hex digits
//   'c'           the byte of one character
//   "text"        the bytes of the characters, no length
//   t"text"       a text: its length byte, then the characters
//   wN            a 16-bit word, N in decimal, low byte first
//   num"5"        NumStart Literal t"5" NumEnd: a numeric expression of one literal
//   Name          a module byte by its name (BlockStart, VarDecl, ... ExitStmt)
//   L( ... )      a word holding the number of bytes up to the matching ")",
//                 then those bytes
//
// The byte names are listed here once more, independently of the compiler's
// own header, so that the expected modules do not take their values from the
// code under test.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qide::testing {

// The bytes the notation stands for; on a malformed text `error` says where.
std::vector<uint8_t> ParseModuleNotation(std::string_view text, std::string* error);

// The header every module starts with.
std::vector<uint8_t> ModuleHeader();

// Bytes as the notation would write them, for failure messages.
std::string DescribeBytes(const std::vector<uint8_t>& bytes);

}  // namespace qide::testing
