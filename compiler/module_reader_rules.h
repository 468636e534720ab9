#pragma once

// The module reader's rules and state, shared by the two files that hold its
// rules: blocks, declarations and statements (module_reader.cpp), and
// references, calls and expressions (module_reader_expr.cpp).

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/module.h"
#include "compiler/module_reader.h"

namespace qide::module_reading {

using B = ModuleByte;

inline bool IsNumeric(uint8_t type) {
  return type >= kTypeByte && type <= kTypeReal;
}
inline bool IsStringLike(uint8_t type) {
  return type == kTypeString || type == kTypeChar;
}
inline bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The type a letter of either case stands for; kTypeNone for anything else.
inline uint8_t LetterType(uint8_t c) {
  const QplTypeRow* t = FindQplTypeByLetter(static_cast<char>(c));
  return t ? t->Code : kTypeNone;
}

inline std::string Hex(uint8_t b) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02X", b);
  return s;
}

inline std::string TypeName(uint8_t type) {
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
    if (AtEnd()) {
      return Fail(pos_, "unexpected end of the module");
    }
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
    if (data_.size() - pos_ < 2) {
      return false;
    }
    w = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    return true;
  }

  bool Text(std::string& text) {
    uint8_t len = 0;
    if (!Byte(len)) {
      return false;
    }
    if (data_.size() - pos_ < len) {
      pos_ = data_.size();
      return Fail(pos_, "unexpected end of the module inside a text");
    }
    text.assign(reinterpret_cast<const char*>(data_.data() + pos_), len);
    pos_ += len;
    return true;
  }

  bool Expect(B b, const char* what) {
    if (AtEnd()) {
      return Fail(pos_, std::string("unexpected end of the module where ") + what + " must stand");
    }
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
      if (!ok_) {
        r_.Fail(r_.pos_, "constructs nested deeper than " + std::to_string(kMaxModuleNesting));
      }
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
    if (index >= idents_.size() || !idents_[index].Visible) {
      return false;
    }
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
  bool ReadHeader();
  bool Block(ModuleNode& n, std::size_t mark);
  [[gnu::noinline]] bool CheckLength(std::size_t len_at, uint16_t len, const char* what);
  // A block whose entries are released when it ends: every statement body.
  bool Body(ModuleNode& n) { return Block(n, scope_.size()); }
  static bool IsItemStart(uint8_t b);
  bool Item(ModuleNode& n);
  bool OneByte(ModuleNode& n, NodeKind kind);

  // --- declarations ------------------------------------------------------
  bool NumLit(ModuleNode& n);
  [[gnu::noinline]] bool VarDecl(ModuleNode& n);
  [[gnu::noinline]] bool RoutineDecl(ModuleNode& n);
  [[gnu::noinline]] bool UsesList(ModuleNode& n);
  [[gnu::noinline]] bool LoadModule(ModuleNode& list);

  // --- statements --------------------------------------------------------
  [[gnu::noinline]] bool Assignment(ModuleNode& n);
  [[gnu::noinline]] bool ForStatement(ModuleNode& n);
  [[gnu::noinline]] bool IfStatement(ModuleNode& n);
  [[gnu::noinline]] bool WhileStatement(ModuleNode& n);
  [[gnu::noinline]] bool RepeatStatement(ModuleNode& n);
  [[gnu::noinline]] bool CaseStatement(ModuleNode& n);
  [[gnu::noinline]] bool Labels(ModuleNode& branch, uint8_t type);

  // --- references and calls ----------------------------------------------
  [[gnu::noinline]] bool RefRest(ModuleNode& n, const IdentView& ident, uint8_t& type);
  bool RefByReference(ModuleNode& n, uint8_t& type);
  bool VarRef(ModuleNode& n, uint8_t& type, uint8_t& declared);
  [[gnu::noinline]] bool Call(ModuleNode& n, uint8_t& result);

  // --- expressions -------------------------------------------------------
  bool Value(ModuleNode& n, uint8_t type);
  bool CharIndex(ModuleNode& n);
  bool NumExpr(ModuleNode& n);
  bool NumItems(ModuleNode& n, B stop);
  bool StrExpr(ModuleNode& n, bool char_rules);
  [[gnu::noinline]] bool StrOperand(ModuleNode& n, bool char_rules);
  bool StrRest(ModuleNode& n);
  bool BoolExpr(ModuleNode& n);
  bool BoolFactor(ModuleNode& n, uint8_t& type);
  [[gnu::noinline]] bool BoolFactorBody(ModuleNode& n, uint8_t& type);
  [[gnu::noinline]] bool BoolOperand(ModuleNode& n);
  [[gnu::noinline]] bool RecordArg(ModuleNode& n);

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

}  // namespace qide::module_reading
