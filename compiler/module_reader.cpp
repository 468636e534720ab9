/*
 * Decodes a compiled module by recursive descent into a tree of ModuleNode and stops at the first
 * inconsistency. DecodeModule runs a Reader over the bytes; Block hands each item to Item, which
 * picks a rule by the first byte, and the rules for compound items come back to blocks for their
 * bodies. The rules share one read position, pos_, and the tables of declared names that
 * declarations fill and later references consult, so a name must be declared before the items that
 * use it. Children are mostly appended to the tree before they are decoded, which leaves a partial
 * tree after an error.
 */
#include "compiler/module_reader.h"

#include "compiler/module_reader_rules.h"

namespace qide {
namespace module_reading {

// Compares byte by byte so that the error carries the offset of the first wrong byte. The end test
// stands before the read of data_[i], so a file shorter than the header is reported at its own
// end.
bool Reader::ReadHeader() {
  for (std::size_t i = 0; i < kModuleHeaderSize; ++i) {
    const uint8_t want =
        i < kModuleSignature.size() ? static_cast<uint8_t>(kModuleSignature[i]) : kModuleHeaderEnd;
    if (i >= data_.size()) {
      return Fail(i, "unexpected end of the module inside the header");
    }
    if (data_[i] != want) {
      return Fail(i, "not a module: the header must be \"[QPX 11247C]\" and 0x1A");
    }
  }
  pos_ = kModuleHeaderSize;
  return true;
}

// Block -> BlockStart Len Item* BlockEnd; Mark is the scope to return to.
bool Reader::Block(ModuleNode& n, std::size_t mark) {
  // Blocks recurse through the statements in them, so each level counts against kMaxModuleNesting;
  // without this, deeply nested input could use up the stack.
  Nest nest(*this);
  if (!nest.Ok()) {
    return false;
  }
  n.Kind = NodeKind::Block;
  n.Offset = static_cast<uint32_t>(pos_);
  if (!Expect(B::BlockStart, "a block")) {
    return false;
  }
  // Kept because CheckLength both measures from the length word and reports a mismatch there, long
  // after pos_ has moved on.
  const std::size_t len_at = pos_;
  if (!Word(n.Size)) {
    return false;
  }
  bool ok = true;
  while (ok) {
    if (AtEnd()) {
      ok = Fail(pos_, "unexpected end of the module inside the block at " + std::to_string(n.Offset));
    } else if (PeekIs(B::BlockEnd)) {
      // The end byte is stepped over before the length is checked, so it counts as part of the
      // block's length.
      ++pos_;
      break;
    } else if (!IsItemStart(data_[pos_])) {
      // Tested before a child is added, so a stray byte leaves no empty node at the end of the
      // partial tree.
      ok = Fail(pos_, "byte " + Hex(data_[pos_]) + " where an item must start");
    } else {
      n.Kids.emplace_back();
      ok = Item(n.Kids.back());
    }
  }
  // Runs after a failed item too. For a routine's body the mark lies before the parameters, so
  // they go out of scope together with the names the block declared.
  Release(mark);
  if (!ok) {
    return false;
  }
  return CheckLength(len_at, n.Size, "block");
}

// Compares a length word with the bytes decoded after it, up to pos_; the 2 is the size of the
// word itself. An empty block with its length word at 14 has its end byte at 16 and leaves pos_ at
// 17, so the length must be 17 - 14 - 2 = 1. The count stays a size_t: cut to 16 bits, 65537 bytes
// would pass for a length of 1.
bool Reader::CheckLength(std::size_t len_at, uint16_t len, const char* what) {
  const std::size_t actual = pos_ - len_at - 2;
  if (actual == len) {
    return true;
  }
  return Fail(len_at, std::string(what) + " length " + std::to_string(len) + ", but the " + what + " takes " +
                          std::to_string(actual) + " bytes");
}

// Must list the same bytes as the switch in Item. A byte missing here is refused by Block before
// Item sees it.
bool Reader::IsItemStart(uint8_t b) {
  switch (static_cast<B>(b)) {
    case B::VarDecl:
    case B::RoutineDecl:
    case B::UsesList:
    case B::Assign:
    case B::Call:
    case B::ForLoop:
    case B::IfStmt:
    case B::WhileLoop:
    case B::RepeatLoop:
    case B::CaseStmt:
    case B::HaltStmt:
    case B::BreakStmt:
    case B::ContinueStmt:
    case B::ExitStmt:
      return true;
    default:
      return false;
  }
}

// Item -> VarDecl | RoutineDecl | UsesList | Assignment | Call | ForStatement | IfStatement
//       | WhileStatement | RepeatStatement | CaseStatement | HaltStmt | BreakStmt | ContinueStmt | ExitStmt
bool Reader::Item(ModuleNode& n) {
  // The byte at pos_ is read without an end test; Block calls this only after AtEnd and
  // IsItemStart have passed.
  n.Offset = static_cast<uint32_t>(pos_);
  const uint8_t b = data_[pos_];
  switch (static_cast<B>(b)) {
    case B::VarDecl:
      return VarDecl(n);
    case B::RoutineDecl:
      return RoutineDecl(n);
    case B::UsesList:
      return UsesList(n);
    case B::Assign:
      return Assignment(n);
    case B::Call: {
      // As a statement a call may name a routine with or without a result, since the result type
      // is dropped here.
      uint8_t result = 0;
      return Call(n, result);
    }
    case B::ForLoop:
      return ForStatement(n);
    case B::IfStmt:
      return IfStatement(n);
    case B::WhileLoop:
      return WhileStatement(n);
    case B::RepeatLoop:
      return RepeatStatement(n);
    case B::CaseStmt:
      return CaseStatement(n);
    case B::HaltStmt:
      return OneByte(n, NodeKind::Halt);
    case B::BreakStmt:
      return OneByte(n, NodeKind::Break);
    case B::ContinueStmt:
      return OneByte(n, NodeKind::Continue);
    case B::ExitStmt:
      return OneByte(n, NodeKind::Exit);
    default:
      return Fail(pos_, "byte " + Hex(b) + " where an item must start");
  }
}

// Cannot fail: Item has already matched the byte, so only the step over it is left.
bool Reader::OneByte(ModuleNode& n, NodeKind kind) {
  n.Kind = kind;
  ++pos_;
  return true;
}

// NumLit -> NumStart Literal text NumEnd
bool Reader::NumLit(ModuleNode& n) {
  // Takes exactly one literal between the marks, with no operators or references, and keeps it as
  // text without working out its value.
  n.Kind = NodeKind::Literal;
  n.Offset = static_cast<uint32_t>(pos_);
  return Expect(B::NumStart, "a numeric literal") && Expect(B::Literal, "a literal") && Text(n.Text) &&
         Expect(B::NumEnd, "the end of a numeric literal");
}

// VarDecl -> VarDecl Letter [StrLenMark NumLit] [RecordMark Size]
//            (ScalarMark | ArrayMark Dims NumLit*Dims) Count Id*Count [RelEqual Value]
bool Reader::VarDecl(ModuleNode& n) {
  n.Kind = NodeKind::VarDecl;
  ++pos_;
  const std::size_t letter_at = pos_;
  uint8_t letter = 0;
  if (!Byte(letter)) {
    return false;
  }
  const uint8_t type = LetterType(letter);
  // Capital letters stand for by-reference parameters and have no place in a variable declaration,
  // hence the second test.
  if (type == kTypeNone || letter < 'a') {
    return Fail(letter_at, "byte " + Hex(letter) + " is not a variable type letter");
  }
  n.Letter = static_cast<char>(letter);
  if (type == kTypeString && PeekIs(B::StrLenMark)) {
    ++pos_;
    // A local node, because only its text is kept. As a child it would be taken for the first
    // array bound.
    ModuleNode len;
    if (!NumLit(len)) {
      return false;
    }
    n.Text = len.Text;
  }
  if (type == kTypeRecord && !(Expect(B::RecordMark, "the record size mark") && Word(n.Size))) {
    return false;
  }
  if (PeekIs(B::ArrayMark)) {
    ++pos_;
    const std::size_t dims_at = pos_;
    if (!Word(n.Aux)) {
      return false;
    }
    // The limit of 3 also makes the later cast of Aux to uint8_t lossless. A scalar leaves Aux at
    // 0, so references to it take no indices.
    if (n.Aux < 1 || n.Aux > 3) {
      return Fail(dims_at, std::to_string(n.Aux) + " array dimensions");
    }
    for (uint16_t i = 0; i < n.Aux; ++i) {
      n.Kids.emplace_back();
      if (!NumLit(n.Kids.back())) {
        return false;
      }
    }
  } else if (!Expect(B::ScalarMark, "the scalar or array mark")) {
    return false;
  }
  uint16_t count = 0;
  if (!Word(count)) {
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t id = 0;
    std::size_t id_at = 0;
    // Every name in the list gets the same type and dimensions, which RefRest later uses to know
    // how many indices to read.
    if (!IdWord(id, id_at) || !Declare(id_at, id, {type, static_cast<uint8_t>(n.Aux), false, true, {}})) {
      return false;
    }
    n.Ids.push_back(id);
  }
  // The byte of the equality relation doubles as the mark of an initial value; any other byte ends
  // the declaration and is left for Block.
  if (!PeekIs(B::RelEqual)) {
    return true;
  }
  if (n.Aux > 0) {
    return Fail(pos_, "initial value for an array");
  }
  if (type == kTypeRecord) {
    return Fail(pos_, "initial value for a record");
  }
  ++pos_;
  n.Kids.emplace_back();
  return Value(n.Kids.back(), type);
}

// RoutineDecl -> RoutineDecl Id ParamGroup* [FuncResult Letter Size] Block
// ParamGroup  -> Letter Count Id*Count
bool Reader::RoutineDecl(ModuleNode& n) {
  n.Kind = NodeKind::RoutineDecl;
  ++pos_;
  std::size_t id_at = 0;
  // Declared before its parameters and body, so the body can call the routine itself. The type
  // starts as none and is filled in below if a FuncResult follows.
  if (!IdWord(n.Id, id_at) || !Declare(id_at, n.Id, {kTypeNone, 0, true, true, {}})) {
    return false;
  }
  // An index and not a reference, since declaring the parameters adds to idents_ and may move its
  // elements.
  const std::size_t routine = n.Id - kFirstProgramId;
  // Taken after the routine's own declaration, so the routine's name stays visible once its body
  // is released.
  const std::size_t mark = scope_.size();  // the parameters go with the body
  while (!AtEnd() && IsLetter(data_[pos_])) {
    ModuleNode& group = n.Kids.emplace_back();
    group.Kind = NodeKind::ParamGroup;
    group.Offset = static_cast<uint32_t>(pos_);
    const uint8_t letter = data_[pos_++];
    const uint8_t type = LetterType(letter);
    if (type == kTypeNone || type == kTypeFile) {
      return Fail(group.Offset, "byte " + Hex(letter) + " is not a parameter type letter");
    }
    group.Letter = static_cast<char>(letter);
    uint16_t count = 0;
    if (!Word(count)) {
      return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t id = 0;
      if (!IdWord(id, id_at) || !Declare(id_at, id, {type, 0, false, true, {}})) {
        return false;
      }
      group.Ids.push_back(id);
      // One letter per parameter, with its case kept, since Call reads from the case whether an
      // argument goes by reference. A group 'x' of two names and a group 'X' of one give "xxX".
      idents_[routine].Params.push_back(static_cast<char>(letter));
    }
  }
  if (PeekIs(B::FuncResult)) {
    ModuleNode& result = n.Kids.emplace_back();
    result.Kind = NodeKind::FuncResult;
    result.Offset = static_cast<uint32_t>(pos_++);
    uint8_t letter = 0;
    if (!Byte(letter) || !Word(result.Size)) {
      return false;
    }
    const uint8_t type = LetterType(letter);
    if (type == kTypeNone || type == kTypeFile || letter < 'a') {
      return Fail(result.Offset + 1, "byte " + Hex(letter) + " is not a result type letter");
    }
    // Only a record's size can vary; for other types the size written must be that of the type.
    if (type != kTypeRecord && result.Size != FindQplType(type)->Size) {
      return Fail(result.Offset + 2,
                  "result size " + std::to_string(result.Size) + " for a " + TypeName(type));
    }
    result.Letter = static_cast<char>(letter);
    idents_[routine].Type = type;
  }
  // Assignment searches this stack to accept a function's result. Outer routines stay on it while
  // a nested one is read, so a nested body may set the result of an enclosing function.
  bodies_.push_back(n.Id);
  ModuleNode& body = n.Kids.emplace_back();
  const bool ok = Block(body, mark);
  bodies_.pop_back();
  return ok;
}

// UsesList -> UsesList Module (ArgEnd [Module])*
// A module named again after a comma leaves its separator and nothing else.
bool Reader::UsesList(ModuleNode& n) {
  n.Kind = NodeKind::UsesList;
  ++pos_;
  if (!LoadModule(n)) {
    return false;
  }
  while (PeekIs(B::ArgEnd)) {
    ++pos_;
    uint16_t number = 0;
    // After a separator the next two bytes may be a module number or already the next item. They
    // are taken only as a known module not yet named; otherwise pos_ stays put and Block goes on
    // from there. FindUsesModule comes before used_ so that the array is indexed by known numbers
    // only.
    if (PeekWord(number) && FindUsesModule(number) && !used_[number] && !LoadModule(n)) {
      return false;
    }
  }
  return true;
}

bool Reader::LoadModule(ModuleNode& list) {
  ModuleNode& m = list.Kids.emplace_back();
  m.Kind = NodeKind::UsesModule;
  m.Offset = static_cast<uint32_t>(pos_);
  if (!Word(m.Aux)) {
    return false;
  }
  const UsesModule* module = FindUsesModule(m.Aux);
  if (!module) {
    return Fail(m.Offset, "unknown module number " + std::to_string(m.Aux));
  }
  if (used_[m.Aux]) {
    return Fail(m.Offset, "module " + std::string(module->Name) + " named again");
  }
  used_[m.Aux] = true;
  // The module's variables take the next free Ids in table order, as if declared at this point.
  // With 5 identifiers known and 3 variables in the module, they get kFirstProgramId + 5 to + 7.
  m.Id = static_cast<uint16_t>(kFirstProgramId + idents_.size());
  m.Size = static_cast<uint16_t>(module->Variables.size());
  for (const PredefinedVar& v : module->Variables) {
    // Summed in a wide type before the cast below, so running past 0xFFFF is noticed and does not
    // wrap to a low Id.
    if (kFirstProgramId + idents_.size() > 0xFFFF) {
      return Fail(m.Offset, "Ids run out");
    }
    Declare(m.Offset, static_cast<uint16_t>(kFirstProgramId + idents_.size()),
            {v.Type, v.Dims, false, true, {}});
  }
  return true;
}

// Assignment -> Assign Id IndexList Selectors [CharIndex NumExpr] Value
//             | Assign RoutineId Value            (a function's result, in its body)
bool Reader::Assignment(ModuleNode& n) {
  n.Kind = NodeKind::Assign;
  ++pos_;
  ModuleNode& target = n.Kids.emplace_back();
  target.Kind = NodeKind::Ref;
  target.Offset = static_cast<uint32_t>(pos_);
  if (!Word(target.Id)) {
    return false;
  }
  IdentView ident;
  if (!Lookup(target.Id, ident)) {
    return Fail(target.Offset, "Id " + std::to_string(target.Id) + " is not declared here");
  }
  uint8_t type = ident.Type;
  if (ident.Callable) {
    bool in_body = false;
    for (uint16_t r : bodies_) {
      in_body = in_body || r == target.Id;
    }
    if (!in_body) {
      return Fail(target.Offset, "routine " + std::to_string(target.Id) + " assigned outside its body");
    }
    // A routine without a result has no value after its Id, so the node keeps the target as its
    // only child.
    if (type == kTypeNone) {
      return true;
    }
  } else {
    // Replaces type with the type at the end of the reference, so a value assigned to a record's
    // field is read by the rule for the field.
    if (!RefRest(target, ident, type)) {
      return false;
    }
    if (PeekIs(B::CharIndex)) {
      ModuleNode& index = n.Kids.emplace_back();
      if (!CharIndex(index)) {
        return false;
      }
    }
  }
  ModuleNode& value = n.Kids.emplace_back();
  return Value(value, type);
}

// ForStatement -> ForLoop Id IndexList Selectors NumExpr (ForTo | ForDownto) NumExpr Block
bool Reader::ForStatement(ModuleNode& n) {
  n.Kind = NodeKind::For;
  ++pos_;
  ModuleNode& control = n.Kids.emplace_back();
  uint8_t type = 0;
  if (!RefByReference(control, type)) {
    return false;
  }
  IdentView ident;
  // Looked up again for the declared type, because RefByReference gives back the type at the end
  // of the reference, and the two differ for a record's field. The lookup succeeds, as the same Id
  // was found a moment ago.
  Lookup(control.Id, ident);
  if (!IsNumeric(ident.Type) && ident.Type != kTypeRecord) {
    return Fail(control.Offset, "for loop over a variable of type " + TypeName(ident.Type));
  }
  // Adding a child may move the earlier ones, so control must not be used from here on.
  if (!NumExpr(n.Kids.emplace_back())) {
    return false;
  }
  if (PeekIs(B::ForTo)) {
    n.Aux = 0;
  } else if (PeekIs(B::ForDownto)) {
    n.Aux = 1;
  } else {
    // Called for its error message: ForTo is already known not to be here.
    return Expect(B::ForTo, "to or downto");
  }
  ++pos_;
  return NumExpr(n.Kids.emplace_back()) && Body(n.Kids.emplace_back());
}

// IfStatement -> IfStmt BoolExpr Block [ElseBranch Block]
bool Reader::IfStatement(ModuleNode& n) {
  n.Kind = NodeKind::If;
  ++pos_;
  // The order of the tests is the order in the file, and a failed condition adds no node for the
  // body.
  if (!BoolExpr(n.Kids.emplace_back()) || !Body(n.Kids.emplace_back())) {
    return false;
  }
  if (!PeekIs(B::ElseBranch)) {
    return true;
  }
  ModuleNode& other = n.Kids.emplace_back();
  other.Kind = NodeKind::Else;
  other.Offset = static_cast<uint32_t>(pos_++);
  return Body(other.Kids.emplace_back());
}

// WhileStatement -> WhileLoop BoolExpr Block
bool Reader::WhileStatement(ModuleNode& n) {
  n.Kind = NodeKind::While;
  ++pos_;
  return BoolExpr(n.Kids.emplace_back()) && Body(n.Kids.emplace_back());
}

// RepeatStatement -> RepeatLoop Block BoolExpr
bool Reader::RepeatStatement(ModuleNode& n) {
  n.Kind = NodeKind::Repeat;
  ++pos_;
  // Children follow the file, so the body comes first here, unlike in a while loop.
  return Body(n.Kids.emplace_back()) && BoolExpr(n.Kids.emplace_back());
}

// CaseStatement -> CaseStmt Len Type Selector Branch+ (ElseBranch Block | BlockEnd)
// Branch        -> Labels Block
bool Reader::CaseStatement(ModuleNode& n) {
  n.Kind = NodeKind::Case;
  ++pos_;
  const std::size_t len_at = pos_;
  if (!Word(n.Size)) {
    return false;
  }
  const std::size_t type_at = pos_;
  uint8_t type = 0;
  if (!Byte(type)) {
    return false;
  }
  n.Aux = type;
  // Relies on the type numbers from kTypeString to kTypeBoolean being the ones a selector may
  // have.
  if (type < kTypeString || type > kTypeBoolean) {
    return Fail(type_at, "case selector of type number " + std::to_string(type));
  }
  if (!Value(n.Kids.emplace_back(), type)) {
    return false;
  }
  // Tests at the bottom, so at least one branch is required even if the end byte follows the
  // selector at once.
  do {
    ModuleNode& branch = n.Kids.emplace_back();
    branch.Kind = NodeKind::Branch;
    branch.Offset = static_cast<uint32_t>(pos_);
    if (!Labels(branch, type) || !Body(branch.Kids.emplace_back())) {
      return false;
    }
  } while (!AtEnd() && !PeekIs(B::ElseBranch) && !PeekIs(B::BlockEnd));
  if (AtEnd()) {
    return Fail(pos_, "unexpected end of the module inside a case statement");
  }
  ModuleNode& end = n.Kids.emplace_back();
  // One byte closes the list of branches. An ElseBranch brings its own block and no further end
  // byte; a BlockEnd belongs to the case statement, and the enclosing block still needs its own.
  end.Offset = static_cast<uint32_t>(pos_++);
  if (data_[end.Offset] == +B::ElseBranch) {
    end.Kind = NodeKind::Else;
    if (!Body(end.Kids.emplace_back())) {
      return false;
    }
  } else {
    end.Kind = NodeKind::CaseEnd;
  }
  return CheckLength(len_at, n.Size, "case statement");
}

// Labels -> NumExpr ((ArgEnd | LabelRange) NumExpr)*   numeric selector
//         | StrExpr (ArgEnd StrExpr)*                  string or char selector
//         | BoolOperand                                boolean selector
bool Reader::Labels(ModuleNode& branch, uint8_t type) {
  // A boolean branch has a single label, with no list or range.
  if (type == kTypeBoolean) {
    return BoolOperand(branch.Kids.emplace_back());
  }
  while (true) {
    ModuleNode& label = branch.Kids.emplace_back();
    if (!(IsNumeric(type) ? NumExpr(label) : StrExpr(label, false))) {
      return false;
    }
    // Ranges exist for numeric selectors only; for a string the range byte ends the labels. Labels
    // 1..3, 7 become five children: 1, '.', 3, ',', 7.
    const bool range = IsNumeric(type) && PeekIs(B::LabelRange);
    if (!range && !PeekIs(B::ArgEnd)) {
      return true;
    }
    ModuleNode& sep = branch.Kids.emplace_back();
    sep.Kind = NodeKind::LabelSep;
    sep.Offset = static_cast<uint32_t>(pos_++);
    sep.Letter = range ? '.' : ',';
  }
}

}  // namespace module_reading

DecodedModule DecodeModule(std::span<const uint8_t> bytes) {
  // The tree holds its own strings and vectors, so the bytes need not outlive the call.
  return module_reading::Reader(bytes).Run();
}

}  // namespace qide
