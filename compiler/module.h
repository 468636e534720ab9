#pragma once

// The bytes of a compiled QPL module (.qpx).
//
// A module is the header below followed by one Block, the main program. Words
// are 16-bit unsigned, low byte first; a text is a length byte and that many
// characters. The same byte value means different things in different
// contexts (0x2A starts a break statement but multiplies inside a numeric
// expression); reader and writer always know which context they are in.
//
// These values are shared with the board's module interpreter and must never
// change.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "support/version.h"

namespace qide {

enum class ModuleByte : uint8_t {
  BlockStart = 0x00,       // Len word, items, BlockEnd
  BlockEnd = 0x01,         // also ends a case statement without else part
  VarDecl = 0x02,          // variable declaration
  NumStart = 0x03,         // opens a numeric expression
  NumEnd = 0x04,           // closes a numeric expression
  Assign = 0x05,           // assignment
  ParenOpen = 0x06,        // inside an expression
  ParenClose = 0x07,       // inside an expression
  VarRef = 0x08,           // variable reference inside an expression
  Literal = 0x09,          // a text follows: a number in decimal, or string characters
  RoutineDecl = 0x0B,      // procedure or function declaration
  Call = 0x0C,             // routine call
  ArgEnd = 0x0D,           // after every argument; separator in USES and case label lists
  ForLoop = 0x0E,          // for statement
  ForTo = 0x0F,            // upward for loop
  ForDownto = 0x10,        // downward for loop
  TrueConst = 0x11,        // boolean true
  FalseConst = 0x12,       // boolean false
  RelEqual = 0x13,         // equal; in a variable declaration: the initial value follows
  RelNotEqual = 0x14,      // not equal
  RelGreater = 0x15,       // greater
  RelLess = 0x16,          // less
  RelGreaterEqual = 0x17,  // greater or equal
  RelLessEqual = 0x18,     // less or equal
  Concat = 0x19,           // string concatenation: another string expression follows
  FuncResult = 0x1A,       // result type of a function
  IfStmt = 0x1B,           // if statement
  ElseBranch = 0x1C,       // else part of if or case
  WhileLoop = 0x1D,        // while statement
  RepeatLoop = 0x1E,       // repeat statement
  NotOp = 0x1F,            // negates the boolean factor that follows
  AndOp = 0x20,            // logical and: another boolean expression follows
  OrOp = 0x21,             // logical or: another boolean expression follows
  CharIndex = 0x22,        // character index of a string operand or target: a numeric expression follows
  ArrayMark = 0x23,        // in a variable declaration: dimensions follow
  StrLenMark = 0x24,       // in a variable declaration: the string length follows
  ScalarMark = 0x25,       // in a variable declaration: no dimensions
  HaltStmt = 0x26,         // halt statement
  CaseStmt = 0x27,         // case statement
  LabelRange = 0x28,       // between the two values of a case label range
  RecordMark = 0x29,       // in a variable declaration: the record size follows
  BreakStmt = 0x2A,        // break statement
  ContinueStmt = 0x2B,     // continue statement
  UsesList = 0x2C,         // USES list
  ExitStmt = 0x2D,         // exit statement
};

// +ModuleByte::VarDecl is the byte itself, for writing and comparing.
constexpr uint8_t operator+(ModuleByte b) {
  return static_cast<uint8_t>(b);
}

// Operator bytes inside a numeric expression are the operator characters
// themselves; the keyword operators and, or, xor, shl and shr are written as
// '&', '|', '@', '<' and '>'.
inline constexpr std::string_view kNumOperators = "%*+-/^&|@<>";

// The offset word of a field descriptor that selects a whole record.
inline constexpr uint16_t kWholeRecord = 0xFFFF;

// The header: these 12 characters, then kModuleHeaderEnd.
inline constexpr std::string_view kModuleSignature = "[QPX 11247C]";
inline constexpr uint8_t kModuleHeaderEnd = 0x1A;
inline constexpr std::size_t kModuleHeaderSize = 13;

static_assert(kModuleSignature.size() + 1 == kModuleHeaderSize);

// The largest module there can be: the header, BlockStart, the length word
// and the most a length word can cover.
inline constexpr std::size_t kMaxModuleSize = kModuleHeaderSize + 3 + 0xFFFF;
static_assert(kModuleSignature.substr(5, 6) == std::string_view(kEngineVersion));

}  // namespace qide
