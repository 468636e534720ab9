#pragma once

// Reads a compiled module (.qpx) back into a tree, checking it on the way.
//
// The module has no symbol table, so the reader keeps one as the board's
// interpreter must: the built-in routines and variables from the built-in
// tables, and the program's own routines, parameters and variables from the
// declarations met earlier in the module, visible to the end of the block
// that declares them. Their signatures and dimensions say how many arguments
// a call has and how many indices a reference takes; every length word is
// compared with the bytes decoded under it. The first inconsistency stops the
// reader with its offset. No input can make it read past the end or recurse
// without bound.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compiler/module.h"

namespace qide {

// What a node of the decoded tree is, with the meaning of its fields.
enum class NodeKind : uint8_t {
  // Items of a block.
  Block,        // Size: the length word. Kids: the items.
  VarDecl,      // Letter; Text: the string length, empty when none is written; Size: the record size;
                // Aux: dimensions. Kids: one Literal per upper bound, then the initial value if any.
                // Ids: the declared names.
  RoutineDecl,  // Id. Kids: ParamGroup..., FuncResult for a function, the body Block.
  ParamGroup,   // Letter (upper case: by reference). Ids.
  FuncResult,   // Letter; Size.
  UsesList,     // Kids: UsesModule...
  UsesModule,   // Aux: module number; Id: the Id of its first variable; Size: its number of variables.
  Assign,       // Kids: the target Ref, CharIndex if one character is assigned, the value.
  Call,         // Id. Kids: one argument each (a Ref when passed by reference, else the value).
  For,          // Aux: 0 upward, 1 downward. Kids: the control Ref, start, final value, body Block.
  If,           // Kids: condition, Block, Else if present.
  Else,         // Kids: Block.
  While,        // Kids: condition, body Block.
  Repeat,       // Kids: body Block, condition.
  Case,         // Size: the length word; Aux: the selector's type number. Kids: selector, Branch...,
                // then Else or CaseEnd.
  Branch,       // Kids: label values with LabelSep between them, then the Block.
  LabelSep,     // Letter: ',' for a list, '.' for a range.
  CaseEnd,      // the BlockEnd closing a case statement without else part.
  Halt,
  Break,
  Continue,
  Exit,
  // Expressions.
  NumExpr,      // Kids: Literal, Ref, Call, Operator and Paren items in source order.
  Paren,        // Kids: numeric items, or one BoolExpr inside a boolean expression.
  Literal,      // Text.
  Operator,     // Letter: the operator byte.
  Ref,          // Id. Kids: one NumExpr per dimension, then Field... and WholeRecord selectors.
  Field,        // Letter; Size; Aux: offset in the outermost record. Kids: FieldIndex per dimension.
  FieldIndex,   // Size: low bound; Aux: high bound (low 16 bits). Kids: the index NumExpr.
  WholeRecord,  // Size: the record's size.
  StrExpr,      // Kids: operands (Literal, Ref, Call), each maybe followed by CharIndex, Concat between.
  CharIndex,    // Kids: NumExpr.
  Concat,
  BoolExpr,  // Kids: factors with Rel, And and Or between them.
  Not,       // Kids: the factor.
  Rel,       // Letter: the relation byte (0x13 to 0x18).
  And,
  Or,
  True,
  False,
};

struct ModuleNode {
  NodeKind Kind = NodeKind::Block;
  uint32_t Offset = 0;  // of the construct's first byte in the file
  uint16_t Id = 0;
  uint16_t Size = 0;
  uint16_t Aux = 0;
  char Letter = 0;
  std::string Text;
  std::vector<uint16_t> Ids;
  std::vector<ModuleNode> Kids;
};

// The result of reading a module. When Ok is false, Main holds what was
// decoded before ErrorOffset.
struct DecodedModule {
  bool Ok = false;
  std::size_t ErrorOffset = 0;
  std::string Error;
  ModuleNode Main;
};

// Nesting of blocks and expressions deeper than this is refused as an error.
inline constexpr int kMaxModuleNesting = 1000;

DecodedModule DecodeModule(std::span<const uint8_t> bytes);

}  // namespace qide
