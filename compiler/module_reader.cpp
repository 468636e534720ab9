#include "compiler/module_reader.h"

#include <cstdio>
#include <string_view>

#include "compiler/builtins.h"
#include "compiler/module.h"

namespace qide {
namespace {

using B = ModuleByte;

bool IsNumeric(uint8_t type) {
  return type >= kTypeByte && type <= kTypeReal;
}
bool IsStringLike(uint8_t type) {
  return type == kTypeString || type == kTypeChar;
}
bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The type a letter of either case stands for; kTypeNone for anything else.
uint8_t LetterType(uint8_t c) {
  const QplTypeRow* t = FindQplTypeByLetter(static_cast<char>(c));
  return t ? t->Code : kTypeNone;
}

std::string Hex(uint8_t b) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02X", b);
  return s;
}

std::string TypeName(uint8_t type) {
  const QplTypeRow* t = FindQplType(type);
  return t ? std::string(t->Name) : "type " + std::to_string(type);
}

// What the reader knows of an identifier: enough to walk references and calls.
struct Ident {
  uint8_t Type = kTypeNone;  // variable type, routine result
  uint8_t Dims = 0;
  bool Callable = false;
  bool Visible = false;
  std::string Params;  // routine signature letters
};

// An identifier as a reference or call needs it. Params views either the
// built-in table or an Ident's letters; the latter stay put while arguments
// are read, since no declaration can stand inside an expression.
struct IdentView {
  uint8_t Type = kTypeNone;
  uint8_t Dims = 0;
  bool Callable = false;
  std::string_view Params;
};

// The rules that recursion passes through are kept out of line so that a
// deeply nested module costs one small frame per rule taken, not the frames
// of every alternative.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : data_(data) {}

  DecodedModule Run() {
    DecodedModule out;
    if (ReadHeader() && Block(out.Main, 0) && pos_ != data_.size()) {
      Fail(pos_, "bytes after the end of the main block");
    }
    out.Ok = error_.empty();
    out.ErrorOffset = error_offset_;
    out.Error = error_;
    return out;
  }

 private:
  // --- bytes -------------------------------------------------------------

  [[gnu::noinline]] bool Fail(std::size_t offset, std::string message) {
    if (error_.empty()) {
      error_offset_ = offset;
      error_ = std::move(message);
    }
    return false;
  }

  bool AtEnd() const { return pos_ >= data_.size(); }
  int Peek() const { return AtEnd() ? -1 : data_[pos_]; }
  bool PeekIs(B b) const { return Peek() == +b; }

  bool Byte(uint8_t& b) {
    if (AtEnd()) return Fail(pos_, "unexpected end of the module");
    b = data_[pos_++];
    return true;
  }

  bool Word(uint16_t& w) {
    if (data_.size() - pos_ < 2) {
      pos_ = data_.size();
      return Fail(pos_, "unexpected end of the module");
    }
    w = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }

  // A word read ahead without moving; false when fewer than two bytes remain.
  bool PeekWord(uint16_t& w) const {
    if (data_.size() - pos_ < 2) return false;
    w = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    return true;
  }

  bool Text(std::string& text) {
    uint8_t len = 0;
    if (!Byte(len)) return false;
    if (data_.size() - pos_ < len) {
      pos_ = data_.size();
      return Fail(pos_, "unexpected end of the module inside a text");
    }
    text.assign(reinterpret_cast<const char*>(data_.data() + pos_), len);
    pos_ += len;
    return true;
  }

  bool Expect(B b, const char* what) {
    if (AtEnd()) return Fail(pos_, std::string("unexpected end of the module where ") + what + " must stand");
    if (data_[pos_] != +b) {
      return Fail(pos_, "byte " + Hex(data_[pos_]) + " where " + what + " must stand");
    }
    ++pos_;
    return true;
  }

  // Every recursive rule passes through here, so that no input nests deeper
  // than the stack allows.
  class Nest {
   public:
    explicit Nest(Reader& r) : r_(r) { ok_ = ++r_.depth_ <= kMaxModuleNesting; }
    ~Nest() { --r_.depth_; }
    bool Ok() {
      if (!ok_) r_.Fail(r_.pos_, "constructs nested deeper than " + std::to_string(kMaxModuleNesting));
      return ok_;
    }

   private:
    Reader& r_;
    bool ok_;
  };

  // --- identifiers -------------------------------------------------------

  // The identifier an Id names where the reader stands, or nullptr.
  bool Lookup(uint16_t id, IdentView& view) const {
    if (id < kFirstProgramId) {
      if (const BuiltinRoutine* r = FindBuiltinRoutine(id)) {
        view = {r->Result, 0, true, r->Params};
        return true;
      }
      if (const PredefinedVar* v = FindPredefinedVar(id)) {
        view = {v->Type, v->Dims, false, {}};
        return true;
      }
      return false;
    }
    const std::size_t index = id - kFirstProgramId;
    if (index >= idents_.size() || !idents_[index].Visible) return false;
    const Ident& i = idents_[index];
    view = {i.Type, i.Dims, i.Callable, i.Params};
    return true;
  }

  // A new identifier takes the next Id, as the compiler hands them out.
  bool Declare(std::size_t offset, uint16_t id, Ident ident) {
    if (id != kFirstProgramId + idents_.size()) {
      return Fail(offset, "Id " + std::to_string(id) + " declared where " +
                              std::to_string(kFirstProgramId + idents_.size()) + " is the next Id");
    }
    ident.Visible = true;
    idents_.push_back(std::move(ident));
    scope_.push_back(id);
    return true;
  }

  // Releases what was declared since the scope had Mark entries.
  void Release(std::size_t mark) {
    while (scope_.size() > mark) {
      idents_[scope_.back() - kFirstProgramId].Visible = false;
      scope_.pop_back();
    }
  }

  bool IdWord(uint16_t& id, std::size_t& offset) {
    offset = pos_;
    return Word(id);
  }

  // --- header and blocks -------------------------------------------------

  bool ReadHeader() {
    for (std::size_t i = 0; i < kModuleHeaderSize; ++i) {
      const uint8_t want =
          i < kModuleSignature.size() ? static_cast<uint8_t>(kModuleSignature[i]) : kModuleHeaderEnd;
      if (i >= data_.size()) return Fail(i, "unexpected end of the module inside the header");
      if (data_[i] != want) return Fail(i, "not a module: the header must be \"[QPX 11247C]\" and 0x1A");
    }
    pos_ = kModuleHeaderSize;
    return true;
  }

  // Block -> BlockStart Len Item* BlockEnd; Mark is the scope to return to.
  bool Block(ModuleNode& n, std::size_t mark) {
    Nest nest(*this);
    if (!nest.Ok()) return false;
    n.Kind = NodeKind::Block;
    n.Offset = static_cast<uint32_t>(pos_);
    if (!Expect(B::BlockStart, "a block")) return false;
    const std::size_t len_at = pos_;
    if (!Word(n.Size)) return false;
    bool ok = true;
    while (ok) {
      if (AtEnd()) {
        ok = Fail(pos_, "unexpected end of the module inside the block at " + std::to_string(n.Offset));
      } else if (PeekIs(B::BlockEnd)) {
        ++pos_;
        break;
      } else if (!IsItemStart(data_[pos_])) {
        ok = Fail(pos_, "byte " + Hex(data_[pos_]) + " where an item must start");
      } else {
        n.Kids.emplace_back();
        ok = Item(n.Kids.back());
      }
    }
    Release(mark);
    if (!ok) return false;
    return CheckLength(len_at, n.Size, "block");
  }

  [[gnu::noinline]] bool CheckLength(std::size_t len_at, uint16_t len, const char* what) {
    const std::size_t actual = pos_ - len_at - 2;
    if (actual == len) return true;
    return Fail(len_at, std::string(what) + " length " + std::to_string(len) + ", but the " + what +
                            " takes " + std::to_string(actual) + " bytes");
  }

  // A block whose entries are released when it ends: every statement body.
  bool Body(ModuleNode& n) { return Block(n, scope_.size()); }

  static bool IsItemStart(uint8_t b) {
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
  bool Item(ModuleNode& n) {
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

  bool OneByte(ModuleNode& n, NodeKind kind) {
    n.Kind = kind;
    ++pos_;
    return true;
  }

  // --- declarations ------------------------------------------------------

  // NumLit -> NumStart Literal text NumEnd
  bool NumLit(ModuleNode& n) {
    n.Kind = NodeKind::Literal;
    n.Offset = static_cast<uint32_t>(pos_);
    return Expect(B::NumStart, "a numeric literal") && Expect(B::Literal, "a literal") && Text(n.Text) &&
           Expect(B::NumEnd, "the end of a numeric literal");
  }

  // VarDecl -> VarDecl Letter [StrLenMark NumLit] [RecordMark Size]
  //            (ScalarMark | ArrayMark Dims NumLit*Dims) Count Id*Count [RelEqual Value]
  [[gnu::noinline]] bool VarDecl(ModuleNode& n) {
    n.Kind = NodeKind::VarDecl;
    ++pos_;
    const std::size_t letter_at = pos_;
    uint8_t letter = 0;
    if (!Byte(letter)) return false;
    const uint8_t type = LetterType(letter);
    if (type == kTypeNone || letter < 'a') {
      return Fail(letter_at, "byte " + Hex(letter) + " is not a variable type letter");
    }
    n.Letter = static_cast<char>(letter);
    if (type == kTypeString && PeekIs(B::StrLenMark)) {
      ++pos_;
      ModuleNode len;
      if (!NumLit(len)) return false;
      n.Text = len.Text;
    }
    if (type == kTypeRecord && !(Expect(B::RecordMark, "the record size mark") && Word(n.Size))) return false;
    if (PeekIs(B::ArrayMark)) {
      ++pos_;
      const std::size_t dims_at = pos_;
      if (!Word(n.Aux)) return false;
      if (n.Aux < 1 || n.Aux > 3) return Fail(dims_at, std::to_string(n.Aux) + " array dimensions");
      for (uint16_t i = 0; i < n.Aux; ++i) {
        n.Kids.emplace_back();
        if (!NumLit(n.Kids.back())) return false;
      }
    } else if (!Expect(B::ScalarMark, "the scalar or array mark")) {
      return false;
    }
    uint16_t count = 0;
    if (!Word(count)) return false;
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t id = 0;
      std::size_t id_at = 0;
      if (!IdWord(id, id_at) || !Declare(id_at, id, {type, static_cast<uint8_t>(n.Aux), false, true, {}})) {
        return false;
      }
      n.Ids.push_back(id);
    }
    if (!PeekIs(B::RelEqual)) return true;
    if (n.Aux > 0) return Fail(pos_, "initial value for an array");
    if (type == kTypeRecord) return Fail(pos_, "initial value for a record");
    ++pos_;
    n.Kids.emplace_back();
    return Value(n.Kids.back(), type);
  }

  // RoutineDecl -> RoutineDecl Id ParamGroup* [FuncResult Letter Size] Block
  // ParamGroup  -> Letter Count Id*Count
  [[gnu::noinline]] bool RoutineDecl(ModuleNode& n) {
    n.Kind = NodeKind::RoutineDecl;
    ++pos_;
    std::size_t id_at = 0;
    if (!IdWord(n.Id, id_at) || !Declare(id_at, n.Id, {kTypeNone, 0, true, true, {}})) return false;
    const std::size_t routine = n.Id - kFirstProgramId;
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
      if (!Word(count)) return false;
      for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        if (!IdWord(id, id_at) || !Declare(id_at, id, {type, 0, false, true, {}})) return false;
        group.Ids.push_back(id);
        idents_[routine].Params.push_back(static_cast<char>(letter));
      }
    }
    if (PeekIs(B::FuncResult)) {
      ModuleNode& result = n.Kids.emplace_back();
      result.Kind = NodeKind::FuncResult;
      result.Offset = static_cast<uint32_t>(pos_++);
      uint8_t letter = 0;
      if (!Byte(letter) || !Word(result.Size)) return false;
      const uint8_t type = LetterType(letter);
      if (type == kTypeNone || type == kTypeFile || letter < 'a') {
        return Fail(result.Offset + 1, "byte " + Hex(letter) + " is not a result type letter");
      }
      if (type != kTypeRecord && result.Size != FindQplType(type)->Size) {
        return Fail(result.Offset + 2,
                    "result size " + std::to_string(result.Size) + " for a " + TypeName(type));
      }
      result.Letter = static_cast<char>(letter);
      idents_[routine].Type = type;
    }
    bodies_.push_back(n.Id);
    ModuleNode& body = n.Kids.emplace_back();
    const bool ok = Block(body, mark);
    bodies_.pop_back();
    return ok;
  }

  // UsesList -> UsesList Module (ArgEnd [Module])*
  // A module named again after a comma leaves its separator and nothing else.
  [[gnu::noinline]] bool UsesList(ModuleNode& n) {
    n.Kind = NodeKind::UsesList;
    ++pos_;
    if (!LoadModule(n)) return false;
    while (PeekIs(B::ArgEnd)) {
      ++pos_;
      uint16_t number = 0;
      if (PeekWord(number) && FindUsesModule(number) && !used_[number] && !LoadModule(n)) return false;
    }
    return true;
  }

  [[gnu::noinline]] bool LoadModule(ModuleNode& list) {
    ModuleNode& m = list.Kids.emplace_back();
    m.Kind = NodeKind::UsesModule;
    m.Offset = static_cast<uint32_t>(pos_);
    if (!Word(m.Aux)) return false;
    const UsesModule* module = FindUsesModule(m.Aux);
    if (!module) return Fail(m.Offset, "unknown module number " + std::to_string(m.Aux));
    if (used_[m.Aux]) return Fail(m.Offset, "module " + std::string(module->Name) + " named again");
    used_[m.Aux] = true;
    m.Id = static_cast<uint16_t>(kFirstProgramId + idents_.size());
    m.Size = static_cast<uint16_t>(module->Variables.size());
    for (const PredefinedVar& v : module->Variables) {
      if (kFirstProgramId + idents_.size() > 0xFFFF) return Fail(m.Offset, "Ids run out");
      Declare(m.Offset, static_cast<uint16_t>(kFirstProgramId + idents_.size()),
              {v.Type, v.Dims, false, true, {}});
    }
    return true;
  }

  // --- statements --------------------------------------------------------

  // Assignment -> Assign Id IndexList Selectors [CharIndex NumExpr] Value
  //             | Assign RoutineId Value            (a function's result, in its body)
  [[gnu::noinline]] bool Assignment(ModuleNode& n) {
    n.Kind = NodeKind::Assign;
    ++pos_;
    ModuleNode& target = n.Kids.emplace_back();
    target.Kind = NodeKind::Ref;
    target.Offset = static_cast<uint32_t>(pos_);
    if (!Word(target.Id)) return false;
    IdentView ident;
    if (!Lookup(target.Id, ident))
      return Fail(target.Offset, "Id " + std::to_string(target.Id) + " is not declared here");
    uint8_t type = ident.Type;
    if (ident.Callable) {
      bool in_body = false;
      for (uint16_t r : bodies_)
        in_body = in_body || r == target.Id;
      if (!in_body)
        return Fail(target.Offset, "routine " + std::to_string(target.Id) + " assigned outside its body");
      if (type == kTypeNone) return true;
    } else {
      if (!RefRest(target, ident, type)) return false;
      if (PeekIs(B::CharIndex)) {
        ModuleNode& index = n.Kids.emplace_back();
        if (!CharIndex(index)) return false;
      }
    }
    ModuleNode& value = n.Kids.emplace_back();
    return Value(value, type);
  }

  // ForStatement -> ForLoop Id IndexList Selectors NumExpr (ForTo | ForDownto) NumExpr Block
  [[gnu::noinline]] bool ForStatement(ModuleNode& n) {
    n.Kind = NodeKind::For;
    ++pos_;
    ModuleNode& control = n.Kids.emplace_back();
    uint8_t type = 0;
    if (!RefByReference(control, type)) return false;
    IdentView ident;
    Lookup(control.Id, ident);
    if (!IsNumeric(ident.Type) && ident.Type != kTypeRecord) {
      return Fail(control.Offset, "for loop over a variable of type " + TypeName(ident.Type));
    }
    if (!NumExpr(n.Kids.emplace_back())) return false;
    if (PeekIs(B::ForTo)) {
      n.Aux = 0;
    } else if (PeekIs(B::ForDownto)) {
      n.Aux = 1;
    } else {
      return Expect(B::ForTo, "to or downto");
    }
    ++pos_;
    return NumExpr(n.Kids.emplace_back()) && Body(n.Kids.emplace_back());
  }

  // IfStatement -> IfStmt BoolExpr Block [ElseBranch Block]
  [[gnu::noinline]] bool IfStatement(ModuleNode& n) {
    n.Kind = NodeKind::If;
    ++pos_;
    if (!BoolExpr(n.Kids.emplace_back()) || !Body(n.Kids.emplace_back())) return false;
    if (!PeekIs(B::ElseBranch)) return true;
    ModuleNode& other = n.Kids.emplace_back();
    other.Kind = NodeKind::Else;
    other.Offset = static_cast<uint32_t>(pos_++);
    return Body(other.Kids.emplace_back());
  }

  // WhileStatement -> WhileLoop BoolExpr Block
  [[gnu::noinline]] bool WhileStatement(ModuleNode& n) {
    n.Kind = NodeKind::While;
    ++pos_;
    return BoolExpr(n.Kids.emplace_back()) && Body(n.Kids.emplace_back());
  }

  // RepeatStatement -> RepeatLoop Block BoolExpr
  [[gnu::noinline]] bool RepeatStatement(ModuleNode& n) {
    n.Kind = NodeKind::Repeat;
    ++pos_;
    return Body(n.Kids.emplace_back()) && BoolExpr(n.Kids.emplace_back());
  }

  // CaseStatement -> CaseStmt Len Type Selector Branch+ (ElseBranch Block | BlockEnd)
  // Branch        -> Labels Block
  [[gnu::noinline]] bool CaseStatement(ModuleNode& n) {
    n.Kind = NodeKind::Case;
    ++pos_;
    const std::size_t len_at = pos_;
    if (!Word(n.Size)) return false;
    const std::size_t type_at = pos_;
    uint8_t type = 0;
    if (!Byte(type)) return false;
    n.Aux = type;
    if (type < kTypeString || type > kTypeBoolean) {
      return Fail(type_at, "case selector of type number " + std::to_string(type));
    }
    if (!Value(n.Kids.emplace_back(), type)) return false;
    do {
      ModuleNode& branch = n.Kids.emplace_back();
      branch.Kind = NodeKind::Branch;
      branch.Offset = static_cast<uint32_t>(pos_);
      if (!Labels(branch, type) || !Body(branch.Kids.emplace_back())) return false;
    } while (!AtEnd() && !PeekIs(B::ElseBranch) && !PeekIs(B::BlockEnd));
    if (AtEnd()) return Fail(pos_, "unexpected end of the module inside a case statement");
    ModuleNode& end = n.Kids.emplace_back();
    end.Offset = static_cast<uint32_t>(pos_++);
    if (data_[end.Offset] == +B::ElseBranch) {
      end.Kind = NodeKind::Else;
      if (!Body(end.Kids.emplace_back())) return false;
    } else {
      end.Kind = NodeKind::CaseEnd;
    }
    return CheckLength(len_at, n.Size, "case statement");
  }

  // Labels -> NumExpr ((ArgEnd | LabelRange) NumExpr)*   numeric selector
  //         | StrExpr (ArgEnd StrExpr)*                  string or char selector
  //         | BoolOperand                                boolean selector
  [[gnu::noinline]] bool Labels(ModuleNode& branch, uint8_t type) {
    if (type == kTypeBoolean) return BoolOperand(branch.Kids.emplace_back());
    while (true) {
      ModuleNode& label = branch.Kids.emplace_back();
      if (!(IsNumeric(type) ? NumExpr(label) : StrExpr(label, false))) return false;
      const bool range = IsNumeric(type) && PeekIs(B::LabelRange);
      if (!range && !PeekIs(B::ArgEnd)) return true;
      ModuleNode& sep = branch.Kids.emplace_back();
      sep.Kind = NodeKind::LabelSep;
      sep.Offset = static_cast<uint32_t>(pos_++);
      sep.Letter = range ? '.' : ',';
    }
  }

  // --- references and calls ----------------------------------------------

  // The rest of a Ref after its Id: IndexList Selectors. Type becomes the
  // type at the end of the reference.
  [[gnu::noinline]] bool RefRest(ModuleNode& n, const IdentView& ident, uint8_t& type) {
    Nest nest(*this);
    if (!nest.Ok()) return false;
    const uint8_t dims = ident.Dims;
    type = ident.Type;
    for (uint8_t i = 0; i < dims; ++i) {
      if (!NumExpr(n.Kids.emplace_back())) return false;
    }
    if (type != kTypeRecord) return true;
    // Selectors: FieldDesc* ending at WholeRecord or at a field that is no record.
    while (true) {
      ModuleNode& field = n.Kids.emplace_back();
      field.Offset = static_cast<uint32_t>(pos_);
      uint8_t letter = 0;
      uint16_t dims_count = 0;
      if (!Byte(letter) || !Word(field.Size) || !Word(field.Aux) || !Word(dims_count)) return false;
      field.Letter = static_cast<char>(letter);
      const uint8_t field_type = LetterType(letter);
      if (letter == 'x' && field.Aux == kWholeRecord) {
        field.Kind = NodeKind::WholeRecord;
        if (dims_count != 0) return Fail(field.Offset + 5, "whole-record selector with dimensions");
        type = kTypeRecord;
        return true;
      }
      field.Kind = NodeKind::Field;
      if (field_type == kTypeNone || field_type == kTypeFile || letter < 'a') {
        return Fail(field.Offset, "byte " + Hex(letter) + " is not a field type letter");
      }
      if (field_type == kTypeString
              ? field.Size > 255
              : field_type != kTypeRecord && field.Size != FindQplType(field_type)->Size) {
        return Fail(field.Offset + 1,
                    "field size " + std::to_string(field.Size) + " for a " + TypeName(field_type));
      }
      if (dims_count > 3) return Fail(field.Offset + 5, std::to_string(dims_count) + " field dimensions");
      for (uint16_t i = 0; i < dims_count; ++i) {
        ModuleNode& index = field.Kids.emplace_back();
        index.Kind = NodeKind::FieldIndex;
        index.Offset = static_cast<uint32_t>(pos_);
        if (!Word(index.Size) || !Word(index.Aux) || !NumExpr(index.Kids.emplace_back())) return false;
      }
      if (field_type != kTypeRecord) {
        type = field_type;
        return true;
      }
    }
  }

  // A Ref without VarRef: a by-reference argument or a for loop's control.
  bool RefByReference(ModuleNode& n, uint8_t& type) {
    n.Kind = NodeKind::Ref;
    n.Offset = static_cast<uint32_t>(pos_);
    if (!Word(n.Id)) return false;
    IdentView ident;
    if (!Lookup(n.Id, ident) || ident.Callable)
      return Fail(n.Offset, "Id " + std::to_string(n.Id) + " is not a variable here");
    return RefRest(n, ident, type);
  }

  // VarRef Ref, inside an expression.
  bool VarRef(ModuleNode& n, uint8_t& type, uint8_t& declared) {
    ++pos_;
    if (!RefByReference(n, type)) return false;
    IdentView ident;
    Lookup(n.Id, ident);
    declared = ident.Type;
    return true;
  }

  // Call -> Call Id (Argument ArgEnd)*; Result becomes the routine's result type.
  [[gnu::noinline]] bool Call(ModuleNode& n, uint8_t& result) {
    Nest nest(*this);
    if (!nest.Ok()) return false;
    n.Kind = NodeKind::Call;
    n.Offset = static_cast<uint32_t>(pos_++);
    const std::size_t id_at = pos_;
    if (!Word(n.Id)) return false;
    IdentView ident;
    if (!Lookup(n.Id, ident) || !ident.Callable)
      return Fail(id_at, "Id " + std::to_string(n.Id) + " is not a routine here");
    result = ident.Type;
    const std::string_view params = ident.Params;
    for (char letter : params) {
      ModuleNode& arg = n.Kids.emplace_back();
      const bool by_reference = letter == '*' || (letter >= 'A' && letter <= 'Z');
      if (by_reference) {
        uint8_t type = 0;
        const std::size_t arg_at = pos_;
        if (!RefByReference(arg, type)) return false;
        IdentView var;
        Lookup(arg.Id, var);
        const uint8_t declared = var.Type;
        if (letter != '*' && declared != LetterType(static_cast<uint8_t>(letter))) {
          return Fail(arg_at, "a " + TypeName(declared) + " variable passed as " + std::string(1, letter));
        }
      } else if (!Value(arg, LetterType(static_cast<uint8_t>(letter)))) {
        return false;
      }
      if (!Expect(B::ArgEnd, "the end of an argument")) return false;
    }
    return true;
  }

  // --- expressions -------------------------------------------------------

  // Value of type T: NumExpr, StrExpr, CharExpr, BoolExpr or RecordArg.
  bool Value(ModuleNode& n, uint8_t type) {
    n.Offset = static_cast<uint32_t>(pos_);
    if (IsNumeric(type)) return NumExpr(n);
    switch (type) {
      case kTypeString:
        return StrExpr(n, false);
      case kTypeChar:
        return StrExpr(n, true);
      case kTypeBoolean:
        return BoolExpr(n);
      case kTypeRecord:
        return RecordArg(n);
      default:
        return Fail(pos_, "no value can be given for a " + TypeName(type));
    }
  }

  bool CharIndex(ModuleNode& n) {
    n.Kind = NodeKind::CharIndex;
    n.Offset = static_cast<uint32_t>(pos_++);
    return NumExpr(n.Kids.emplace_back());
  }

  // NumExpr -> NumStart NumItem+ NumEnd
  bool NumExpr(ModuleNode& n) {
    Nest nest(*this);
    if (!nest.Ok()) return false;
    n.Kind = NodeKind::NumExpr;
    n.Offset = static_cast<uint32_t>(pos_);
    return Expect(B::NumStart, "a numeric expression") && NumItems(n, B::NumEnd);
  }

  // NumItem+ up to and including Stop.
  // NumItem -> Literal text | VarRef Ref | Call | operator | ParenOpen NumItem+ ParenClose
  bool NumItems(ModuleNode& n, B stop) {
    const std::size_t start = pos_;
    while (true) {
      if (AtEnd()) return Fail(pos_, "unexpected end of the module inside a numeric expression");
      const uint8_t b = data_[pos_];
      if (b == +stop) {
        if (pos_ == start) return Fail(pos_, "empty numeric expression");
        ++pos_;
        return true;
      }
      ModuleNode& item = n.Kids.emplace_back();
      item.Offset = static_cast<uint32_t>(pos_);
      uint8_t type = 0;
      uint8_t declared = 0;
      if (b == +B::Literal) {
        item.Kind = NodeKind::Literal;
        ++pos_;
        if (!Text(item.Text)) return false;
      } else if (b == +B::VarRef) {
        if (!VarRef(item, type, declared)) return false;
        if (!IsNumeric(type))
          return Fail(item.Offset + 1, "a " + TypeName(type) + " in a numeric expression");
      } else if (b == +B::Call) {
        if (!Call(item, type)) return false;
        if (!IsNumeric(type))
          return Fail(item.Offset + 1, "a " + TypeName(type) + " in a numeric expression");
      } else if (kNumOperators.find(static_cast<char>(b)) != std::string_view::npos) {
        item.Kind = NodeKind::Operator;
        item.Letter = static_cast<char>(b);
        ++pos_;
      } else if (b == +B::ParenOpen) {
        Nest nest(*this);
        if (!nest.Ok()) return false;
        item.Kind = NodeKind::Paren;
        ++pos_;
        if (!NumItems(item, B::ParenClose)) return false;
      } else {
        return Fail(pos_, "byte " + Hex(b) + " inside a numeric expression");
      }
    }
  }

  // StrExpr, CharExpr -> Operand [CharIndex NumExpr] [Concat StrExpr]
  // Operand           -> Literal text | VarRef Ref | Call
  // The first operand of a char expression may also be a record (its
  // declared type is what the compiler checks there).
  bool StrExpr(ModuleNode& n, bool char_rules) {
    Nest nest(*this);
    if (!nest.Ok()) return false;
    n.Kind = NodeKind::StrExpr;
    n.Offset = static_cast<uint32_t>(pos_);
    while (true) {
      ModuleNode& operand = n.Kids.emplace_back();
      if (!StrOperand(operand, char_rules) || !StrRest(n)) return false;
      if (!PeekIs(B::Concat)) return true;
      ModuleNode& concat = n.Kids.emplace_back();
      concat.Kind = NodeKind::Concat;
      concat.Offset = static_cast<uint32_t>(pos_++);
      char_rules = false;
    }
  }

  [[gnu::noinline]] bool StrOperand(ModuleNode& n, bool char_rules) {
    n.Offset = static_cast<uint32_t>(pos_);
    uint8_t type = 0;
    uint8_t declared = 0;
    if (PeekIs(B::Literal)) {
      n.Kind = NodeKind::Literal;
      ++pos_;
      return Text(n.Text);
    }
    if (PeekIs(B::VarRef)) {
      if (!VarRef(n, type, declared)) return false;
    } else if (PeekIs(B::Call)) {
      if (!Call(n, type)) return false;
      declared = type;
    } else if (AtEnd()) {
      return Fail(pos_, "unexpected end of the module where a string operand must stand");
    } else {
      return Fail(pos_, "byte " + Hex(data_[pos_]) + " where a string operand must stand");
    }
    const bool fits = char_rules ? IsStringLike(declared) || declared == kTypeRecord : IsStringLike(type);
    if (!fits) return Fail(n.Offset + 1, "a " + TypeName(type) + " in a string expression");
    return true;
  }

  // The optional character index after a string operand.
  bool StrRest(ModuleNode& n) {
    if (!PeekIs(B::CharIndex)) return true;
    return CharIndex(n.Kids.emplace_back());
  }

  // BoolExpr -> BoolFactor [RelOp BoolFactor] [(AndOp | OrOp) BoolExpr]
  bool BoolExpr(ModuleNode& n) {
    Nest nest(*this);
    if (!nest.Ok()) return false;
    n.Kind = NodeKind::BoolExpr;
    n.Offset = static_cast<uint32_t>(pos_);
    while (true) {
      uint8_t left = 0;
      const std::size_t left_at = pos_;
      if (!BoolFactor(n.Kids.emplace_back(), left)) return false;
      const int b = Peek();
      if (b >= +B::RelEqual && b <= +B::RelLessEqual) {
        ModuleNode& rel = n.Kids.emplace_back();
        rel.Kind = NodeKind::Rel;
        rel.Offset = static_cast<uint32_t>(pos_++);
        rel.Letter = static_cast<char>(b);
        uint8_t right = 0;
        const std::size_t right_at = pos_;
        if (!BoolFactor(n.Kids.emplace_back(), right)) return false;
        const bool comparable = IsStringLike(left) ? IsStringLike(right)
                                : IsNumeric(left)  ? IsNumeric(right)
                                                   : left == right;
        if (!comparable) {
          return Fail(right_at, "a " + TypeName(left) + " compared with a " + TypeName(right));
        }
      } else if (left != kTypeBoolean) {
        return Fail(left_at, "a " + TypeName(left) + " without a comparison in a boolean expression");
      }
      const int c = Peek();
      if (c != +B::AndOp && c != +B::OrOp) return true;
      ModuleNode& op = n.Kids.emplace_back();
      op.Kind = c == +B::AndOp ? NodeKind::And : NodeKind::Or;
      op.Offset = static_cast<uint32_t>(pos_++);
    }
  }

  // BoolFactor -> [NotOp] (ParenOpen BoolExpr ParenClose | NumExpr | StrExpr | BoolOperand)
  bool BoolFactor(ModuleNode& n, uint8_t& type) {
    n.Offset = static_cast<uint32_t>(pos_);
    if (PeekIs(B::NotOp)) {
      n.Kind = NodeKind::Not;
      ++pos_;
      return BoolFactorBody(n.Kids.emplace_back(), type);
    }
    return BoolFactorBody(n, type);
  }

  [[gnu::noinline]] bool BoolFactorBody(ModuleNode& n, uint8_t& type) {
    n.Offset = static_cast<uint32_t>(pos_);
    const int b = Peek();
    if (b == +B::ParenOpen) {
      n.Kind = NodeKind::Paren;
      ++pos_;
      type = kTypeBoolean;
      return BoolExpr(n.Kids.emplace_back()) && Expect(B::ParenClose, "a closing parenthesis");
    }
    if (b == +B::NumStart) {
      type = kTypeReal;
      return NumExpr(n);
    }
    if (b == +B::Literal) {
      type = kTypeString;
      return StrExpr(n, false);
    }
    if (b == +B::TrueConst || b == +B::FalseConst) {
      type = kTypeBoolean;
      return BoolOperand(n);
    }
    if (b != +B::VarRef && b != +B::Call) {
      if (b < 0) return Fail(pos_, "unexpected end of the module where a boolean factor must stand");
      return Fail(pos_, "byte " + Hex(static_cast<uint8_t>(b)) + " where a boolean factor must stand");
    }
    // A reference or call: its type decides whether it is a string operand
    // (which may go on with an index and a concatenation) or a boolean one.
    ModuleNode operand;
    uint8_t declared = 0;
    const bool ok = b == +B::VarRef ? VarRef(operand, type, declared) : Call(operand, type);
    if (!ok) {
      n = std::move(operand);
      return false;
    }
    if (type == kTypeBoolean) {
      n = std::move(operand);
      return true;
    }
    if (!IsStringLike(type)) return Fail(n.Offset + 1, "a " + TypeName(type) + " as a boolean factor");
    n.Kind = NodeKind::StrExpr;
    n.Kids.push_back(std::move(operand));
    if (!StrRest(n)) return false;
    if (!PeekIs(B::Concat)) return true;
    ModuleNode& concat = n.Kids.emplace_back();
    concat.Kind = NodeKind::Concat;
    concat.Offset = static_cast<uint32_t>(pos_++);
    ModuleNode rest;
    if (!StrExpr(rest, false)) {
      for (ModuleNode& k : rest.Kids)
        n.Kids.push_back(std::move(k));
      return false;
    }
    for (ModuleNode& k : rest.Kids)
      n.Kids.push_back(std::move(k));
    return true;
  }

  // BoolOperand -> TrueConst | FalseConst | VarRef Ref | Call
  [[gnu::noinline]] bool BoolOperand(ModuleNode& n) {
    n.Offset = static_cast<uint32_t>(pos_);
    uint8_t type = 0;
    uint8_t declared = 0;
    if (PeekIs(B::TrueConst) || PeekIs(B::FalseConst)) {
      n.Kind = PeekIs(B::TrueConst) ? NodeKind::True : NodeKind::False;
      ++pos_;
      return true;
    }
    if (PeekIs(B::VarRef)) {
      if (!VarRef(n, type, declared)) return false;
    } else if (PeekIs(B::Call)) {
      if (!Call(n, type)) return false;
    } else if (AtEnd()) {
      return Fail(pos_, "unexpected end of the module where a boolean operand must stand");
    } else {
      return Fail(pos_, "byte " + Hex(data_[pos_]) + " where a boolean operand must stand");
    }
    if (type != kTypeBoolean) return Fail(n.Offset + 1, "a " + TypeName(type) + " as a boolean operand");
    return true;
  }

  // RecordArg -> VarRef Ref | Call, of a record variable or function.
  [[gnu::noinline]] bool RecordArg(ModuleNode& n) {
    uint8_t type = 0;
    uint8_t declared = 0;
    if (PeekIs(B::VarRef)) {
      if (!VarRef(n, type, declared)) return false;
    } else if (PeekIs(B::Call)) {
      if (!Call(n, declared)) return false;
    } else if (AtEnd()) {
      return Fail(pos_, "unexpected end of the module where a record must stand");
    } else {
      return Fail(pos_, "byte " + Hex(data_[pos_]) + " where a record must stand");
    }
    if (declared != kTypeRecord)
      return Fail(n.Offset + 1, "a " + TypeName(declared) + " where a record must stand");
    return true;
  }

  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  std::size_t error_offset_ = 0;
  std::string error_;
  int depth_ = 0;
  std::vector<Ident> idents_;     // the program's identifiers, by Id - kFirstProgramId
  std::vector<uint16_t> scope_;   // the visible ones, in order of declaration
  std::vector<uint16_t> bodies_;  // routines whose bodies are being read
  bool used_[7] = {};             // USES modules already loaded
};

}  // namespace

DecodedModule DecodeModule(std::span<const uint8_t> bytes) {
  return Reader(bytes).Run();
}

}  // namespace qide
