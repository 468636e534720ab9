#pragma once

// A small writer of module bytes for tests: modules are put together by hand
// from the layouts, with the length words filled in by Begin/End pairs.

#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler/module.h"

namespace qide::test {

class ModuleBytes {
 public:
  using B = ModuleByte;

  ModuleBytes& Op(B b) { return Byte(+b); }
  ModuleBytes& Byte(uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  ModuleBytes& Letter(char c) { return Byte(static_cast<uint8_t>(c)); }
  ModuleBytes& Word(uint16_t w) {
    bytes_.push_back(static_cast<uint8_t>(w & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(w >> 8));
    return *this;
  }
  ModuleBytes& Text(std::string_view t) {
    Byte(static_cast<uint8_t>(t.size()));
    for (char c : t) {
      Letter(c);
    }
    return *this;
  }

  // BlockStart and a length word that the matching End fills in.
  ModuleBytes& Begin() {
    Op(B::BlockStart);
    return OpenLength();
  }
  ModuleBytes& End() {
    Op(B::BlockEnd);
    return CloseLength();
  }
  // CaseStmt, its length word and type byte; CaseDone fills in the length
  // after the final BlockEnd or else block.
  ModuleBytes& CaseOf(uint8_t type) {
    Op(B::CaseStmt);
    OpenLength();
    return Byte(type);
  }
  ModuleBytes& CaseDone() { return CloseLength(); }

  // Expressions.
  ModuleBytes& Num(std::string_view literal) {
    return Op(B::NumStart).Op(B::Literal).Text(literal).Op(B::NumEnd);
  }
  ModuleBytes& Str(std::string_view literal) { return Op(B::Literal).Text(literal); }
  ModuleBytes& VarRef(uint16_t id) { return Op(B::VarRef).Word(id); }
  ModuleBytes& NumVar(uint16_t id) { return Op(B::NumStart).VarRef(id).Op(B::NumEnd); }
  ModuleBytes& Call(uint16_t id) { return Op(B::Call).Word(id); }
  ModuleBytes& Arg() { return Op(B::ArgEnd); }

  // Declarations: a scalar of a non-string type, or a string of a length.
  ModuleBytes& Var(char letter, uint16_t id) {
    return Op(B::VarDecl).Letter(letter).Op(B::ScalarMark).Word(1).Word(id);
  }
  ModuleBytes& StringVar(std::string_view length, uint16_t id) {
    return Op(B::VarDecl).Letter('s').Op(B::StrLenMark).Num(length).Op(B::ScalarMark).Word(1).Word(id);
  }

  std::size_t Size() const { return kModuleHeaderSize + bytes_.size(); }

  // The whole file: the header and the bytes written.
  std::vector<uint8_t> Module() const {
    std::vector<uint8_t> out(kModuleSignature.begin(), kModuleSignature.end());
    out.push_back(kModuleHeaderEnd);
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
  }

 private:
  ModuleBytes& OpenLength() {
    open_.push_back(bytes_.size());
    return Word(0);
  }
  ModuleBytes& CloseLength() {
    const std::size_t at = open_.back();
    open_.pop_back();
    const std::size_t len = bytes_.size() - at - 2;
    bytes_[at] = static_cast<uint8_t>(len & 0xFF);
    bytes_[at + 1] = static_cast<uint8_t>(len >> 8);
    return *this;
  }

  std::vector<uint8_t> bytes_;
  std::vector<std::size_t> open_;
};

}  // namespace qide::test
