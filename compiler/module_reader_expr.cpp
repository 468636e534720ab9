// The module reader's rules for references, calls and expressions.

#include "compiler/module_reader_rules.h"

namespace qide::module_reading {

// The rest of a Ref after its Id: IndexList Selectors. Type becomes the
// type at the end of the reference.
bool Reader::RefRest(ModuleNode& n, const IdentView& ident, uint8_t& type) {
  // An index may hold a reference with indices of its own, so this recursion is counted too.
  Nest nest(*this);
  if (!nest.Ok()) {
    return false;
  }
  const uint8_t dims = ident.Dims;
  type = ident.Type;
  // The module writes no count of indices; the number comes from the declaration alone. With wrong
  // dimensions, every byte after this point would be misread.
  for (uint8_t i = 0; i < dims; ++i) {
    if (!NumExpr(n.Kids.emplace_back())) {
      return false;
    }
  }
  if (type != kTypeRecord) {
    return true;
  }
  // Selectors: FieldDesc* ending at WholeRecord or at a field that is no record.
  while (true) {
    // A selector opens with 7 bytes: the letter at 0, the size at 1, Aux at 3 and the number of
    // dimensions at 5. The errors below point at these places.
    ModuleNode& field = n.Kids.emplace_back();
    field.Offset = static_cast<uint32_t>(pos_);
    uint8_t letter = 0;
    uint16_t dims_count = 0;
    if (!Byte(letter) || !Word(field.Size) || !Word(field.Aux) || !Word(dims_count)) {
      return false;
    }
    field.Letter = static_cast<char>(letter);
    const uint8_t field_type = LetterType(letter);
    // Must come before the field checks: kWholeRecord in Aux is a marker here and not an offset.
    // It ends the reference with the record itself as its type.
    if (letter == 'x' && field.Aux == kWholeRecord) {
      field.Kind = NodeKind::WholeRecord;
      if (dims_count != 0) {
        return Fail(field.Offset + 5, "whole-record selector with dimensions");
      }
      type = kTypeRecord;
      return true;
    }
    field.Kind = NodeKind::Field;
    if (field_type == kTypeNone || field_type == kTypeFile || letter < 'a') {
      return Fail(field.Offset, "byte " + Hex(letter) + " is not a field type letter");
    }
    // A string field may have any size up to 255 and a record any size at all; every other type
    // has one fixed size, which must match.
    if (field_type == kTypeString
            ? field.Size > 255
            : field_type != kTypeRecord && field.Size != FindQplType(field_type)->Size) {
      return Fail(field.Offset + 1,
                  "field size " + std::to_string(field.Size) + " for a " + TypeName(field_type));
    }
    if (dims_count > 3) {
      return Fail(field.Offset + 5, std::to_string(dims_count) + " field dimensions");
    }
    for (uint16_t i = 0; i < dims_count; ++i) {
      ModuleNode& index = field.Kids.emplace_back();
      index.Kind = NodeKind::FieldIndex;
      index.Offset = static_cast<uint32_t>(pos_);
      if (!Word(index.Size) || !Word(index.Aux) || !NumExpr(index.Kids.emplace_back())) {
        return false;
      }
    }
    // A field that is itself a record needs another selector after it. Choosing field b of record
    // field a gives two Field nodes; taking a as a whole gives a Field and then a WholeRecord.
    if (field_type != kTypeRecord) {
      type = field_type;
      return true;
    }
  }
}

// A Ref without VarRef: a by-reference argument or a for loop's control.
bool Reader::RefByReference(ModuleNode& n, uint8_t& type) {
  n.Kind = NodeKind::Ref;
  n.Offset = static_cast<uint32_t>(pos_);
  if (!Word(n.Id)) {
    return false;
  }
  IdentView ident;
  // A routine's Id is refused even for a function, since only a variable can be referred to here.
  if (!Lookup(n.Id, ident) || ident.Callable) {
    return Fail(n.Offset, "Id " + std::to_string(n.Id) + " is not a variable here");
  }
  return RefRest(n, ident, type);
}

// VarRef Ref, inside an expression.
bool Reader::VarRef(ModuleNode& n, uint8_t& type, uint8_t& declared) {
  // Callers have already matched the VarRef byte, so it is stepped over untested.
  ++pos_;
  if (!RefByReference(n, type)) {
    return false;
  }
  IdentView ident;
  // Gives the type of the variable itself beside the type at the end of the reference. For a
  // numeric field of a record, declared is the record type and type the numeric one; StrOperand
  // and RecordArg need the former.
  Lookup(n.Id, ident);
  declared = ident.Type;
  return true;
}

// Call -> Call Id (Argument ArgEnd)*; Result becomes the routine's result type.
bool Reader::Call(ModuleNode& n, uint8_t& result) {
  // Arguments may contain further calls, so each call counts as a level.
  Nest nest(*this);
  if (!nest.Ok()) {
    return false;
  }
  n.Kind = NodeKind::Call;
  n.Offset = static_cast<uint32_t>(pos_++);
  const std::size_t id_at = pos_;
  if (!Word(n.Id)) {
    return false;
  }
  IdentView ident;
  if (!Lookup(n.Id, ident) || !ident.Callable) {
    return Fail(id_at, "Id " + std::to_string(n.Id) + " is not a routine here");
  }
  // For a routine without a result this is kTypeNone, which the expression rules then refuse. A
  // function calling itself finds its type here because RoutineDecl stores it before reading the
  // body.
  result = ident.Type;
  // A view into the routine's entry, walked while the arguments are decoded. It stays valid
  // because no rule for an argument declares a name.
  const std::string_view params = ident.Params;
  for (char letter : params) {
    ModuleNode& arg = n.Kids.emplace_back();
    // A capital letter asks for a variable of that type, '*' for a variable of whatever type; the
    // remaining letters take a value.
    const bool by_reference = letter == '*' || (letter >= 'A' && letter <= 'Z');
    if (by_reference) {
      uint8_t type = 0;
      const std::size_t arg_at = pos_;
      if (!RefByReference(arg, type)) {
        return false;
      }
      IdentView var;
      Lookup(arg.Id, var);
      // The declared type of the variable is compared with the parameter's, not the type its
      // selectors lead to.
      const uint8_t declared = var.Type;
      if (letter != '*' && declared != LetterType(static_cast<uint8_t>(letter))) {
        return Fail(arg_at, "a " + TypeName(declared) + " variable passed as " + std::string(1, letter));
      }
    } else if (!Value(arg, LetterType(static_cast<uint8_t>(letter)))) {
      return false;
    }
    // The mark follows each argument, the last one included: three arguments have three marks, and
    // a routine without parameters has none.
    if (!Expect(B::ArgEnd, "the end of an argument")) {
      return false;
    }
  }
  return true;
}

// Value of type T: NumExpr, StrExpr, CharExpr, BoolExpr or RecordArg.
bool Reader::Value(ModuleNode& n, uint8_t type) {
  // Set before the type is looked at, so the node has its place in the file even when the type
  // admits no value.
  n.Offset = static_cast<uint32_t>(pos_);
  if (IsNumeric(type)) {
    return NumExpr(n);
  }
  switch (type) {
    case kTypeString:
      return StrExpr(n, false);
    case kTypeChar:
      // Char values share the string rule; the flag changes only which first operand is accepted.
      return StrExpr(n, true);
    case kTypeBoolean:
      return BoolExpr(n);
    case kTypeRecord:
      return RecordArg(n);
    default:
      return Fail(pos_, "no value can be given for a " + TypeName(type));
  }
}

bool Reader::CharIndex(ModuleNode& n) {
  n.Kind = NodeKind::CharIndex;
  // Steps over the mark without testing it, as both callers have just seen it.
  n.Offset = static_cast<uint32_t>(pos_++);
  return NumExpr(n.Kids.emplace_back());
}

// NumExpr -> NumStart NumItem+ NumEnd
bool Reader::NumExpr(ModuleNode& n) {
  Nest nest(*this);
  if (!nest.Ok()) {
    return false;
  }
  n.Kind = NodeKind::NumExpr;
  n.Offset = static_cast<uint32_t>(pos_);
  // NumItems consumes the closing mark as well, so nothing is left to expect afterwards.
  return Expect(B::NumStart, "a numeric expression") && NumItems(n, B::NumEnd);
}

// NumItem+ up to and including Stop.
// NumItem -> Literal text | VarRef Ref | Call | operator | ParenOpen NumItem+ ParenClose
bool Reader::NumItems(ModuleNode& n, B stop) {
  // Remembered so that an end mark met at once is told from one after some items. The items stay
  // flat in source order and precedence is not worked out: 2*(a+1) gives a Literal, an Operator
  // and a Paren, which holds three items.
  const std::size_t start = pos_;
  while (true) {
    if (AtEnd()) {
      return Fail(pos_, "unexpected end of the module inside a numeric expression");
    }
    const uint8_t b = data_[pos_];
    // Only the mark that closes this level ends it. A NumEnd inside an open parenthesis is not the
    // stop byte there and is reported as misplaced.
    if (b == +stop) {
      if (pos_ == start) {
        return Fail(pos_, "empty numeric expression");
      }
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
      if (!Text(item.Text)) {
        return false;
      }
    } else if (b == +B::VarRef) {
      if (!VarRef(item, type, declared)) {
        return false;
      }
      // The type at the end of the reference counts, so a numeric field of a record is accepted.
      if (!IsNumeric(type)) {
        return Fail(item.Offset + 1, "a " + TypeName(type) + " in a numeric expression");
      }
    } else if (b == +B::Call) {
      if (!Call(item, type)) {
        return false;
      }
      if (!IsNumeric(type)) {
        return Fail(item.Offset + 1, "a " + TypeName(type) + " in a numeric expression");
      }
    } else if (kNumOperators.find(static_cast<char>(b)) != std::string_view::npos) {
      item.Kind = NodeKind::Operator;
      item.Letter = static_cast<char>(b);
      ++pos_;
    } else if (b == +B::ParenOpen) {
      // NumItems does not count itself, so a parenthesis has to, or a long run of opening ones
      // would recurse without bound.
      Nest nest(*this);
      if (!nest.Ok()) {
        return false;
      }
      item.Kind = NodeKind::Paren;
      ++pos_;
      if (!NumItems(item, B::ParenClose)) {
        return false;
      }
    } else {
      return Fail(pos_, "byte " + Hex(b) + " inside a numeric expression");
    }
  }
}

// StrExpr, CharExpr -> Operand [CharIndex NumExpr] [Concat StrExpr]
// Operand           -> Literal text | VarRef Ref | Call
// The first operand of a char expression may also be a record (its
// declared type is what the compiler checks there).
bool Reader::StrExpr(ModuleNode& n, bool char_rules) {
  Nest nest(*this);
  if (!nest.Ok()) {
    return false;
  }
  n.Kind = NodeKind::StrExpr;
  n.Offset = static_cast<uint32_t>(pos_);
  // Concatenation is a loop, so a long chain adds no nesting. With s, the second character of t
  // and a literal joined, the children are Ref, Concat, Ref, CharIndex, Concat, Literal.
  while (true) {
    ModuleNode& operand = n.Kids.emplace_back();
    if (!StrOperand(operand, char_rules) || !StrRest(n)) {
      return false;
    }
    if (!PeekIs(B::Concat)) {
      return true;
    }
    ModuleNode& concat = n.Kids.emplace_back();
    concat.Kind = NodeKind::Concat;
    concat.Offset = static_cast<uint32_t>(pos_++);
    // The looser rule for records holds for the first operand only; what follows a Concat must be
    // a string or char.
    char_rules = false;
  }
}

bool Reader::StrOperand(ModuleNode& n, bool char_rules) {
  n.Offset = static_cast<uint32_t>(pos_);
  uint8_t type = 0;
  uint8_t declared = 0;
  if (PeekIs(B::Literal)) {
    n.Kind = NodeKind::Literal;
    ++pos_;
    return Text(n.Text);
  }
  if (PeekIs(B::VarRef)) {
    if (!VarRef(n, type, declared)) {
      return false;
    }
  } else if (PeekIs(B::Call)) {
    if (!Call(n, type)) {
      return false;
    }
    // A call has no selectors, so its result type serves as both types in the test below.
    declared = type;
  } else if (AtEnd()) {
    return Fail(pos_, "unexpected end of the module where a string operand must stand");
  } else {
    return Fail(pos_, "byte " + Hex(data_[pos_]) + " where a string operand must stand");
  }
  // Under the char rule the variable's declared type decides, and a record passes whichever field
  // is chosen. Otherwise the type at the end of the reference decides, so a string field of a
  // record fits too.
  const bool fits = char_rules ? IsStringLike(declared) || declared == kTypeRecord : IsStringLike(type);
  if (!fits) {
    return Fail(n.Offset + 1, "a " + TypeName(type) + " in a string expression");
  }
  return true;
}

// The optional character index after a string operand.
bool Reader::StrRest(ModuleNode& n) {
  if (!PeekIs(B::CharIndex)) {
    return true;
  }
  return CharIndex(n.Kids.emplace_back());
}

// BoolExpr -> BoolFactor [RelOp BoolFactor] [(AndOp | OrOp) BoolExpr]
bool Reader::BoolExpr(ModuleNode& n) {
  Nest nest(*this);
  if (!nest.Ok()) {
    return false;
  }
  n.Kind = NodeKind::BoolExpr;
  n.Offset = static_cast<uint32_t>(pos_);
  while (true) {
    // Each round reads one factor or one comparison. The children form a flat chain in source
    // order, without grouping And before Or: a = 1 and b gives a, Rel, 1, And, b.
    uint8_t left = 0;
    const std::size_t left_at = pos_;
    if (!BoolFactor(n.Kids.emplace_back(), left)) {
      return false;
    }
    const int b = Peek();
    // Relies on the relation bytes being consecutive. Peek gives a negative number at the end of
    // the module, which matches neither this range nor the operators below.
    if (b >= +B::RelEqual && b <= +B::RelLessEqual) {
      ModuleNode& rel = n.Kids.emplace_back();
      rel.Kind = NodeKind::Rel;
      rel.Offset = static_cast<uint32_t>(pos_++);
      rel.Letter = static_cast<char>(b);
      uint8_t right = 0;
      const std::size_t right_at = pos_;
      if (!BoolFactor(n.Kids.emplace_back(), right)) {
        return false;
      }
      // Strings and chars compare with each other, and so do all numeric types. What is left for
      // the last case is a boolean, which compares only with a boolean.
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
    if (c != +B::AndOp && c != +B::OrOp) {
      return true;
    }
    ModuleNode& op = n.Kids.emplace_back();
    op.Kind = c == +B::AndOp ? NodeKind::And : NodeKind::Or;
    op.Offset = static_cast<uint32_t>(pos_++);
  }
}

// BoolFactor -> [NotOp] (ParenOpen BoolExpr ParenClose | NumExpr | StrExpr | BoolOperand)
bool Reader::BoolFactor(ModuleNode& n, uint8_t& type) {
  n.Offset = static_cast<uint32_t>(pos_);
  if (PeekIs(B::NotOp)) {
    n.Kind = NodeKind::Not;
    ++pos_;
    // The type passes through Not unchanged. BoolFactorBody does not take a second NotOp, so at
    // most one can stand before a factor.
    return BoolFactorBody(n.Kids.emplace_back(), type);
  }
  return BoolFactorBody(n, type);
}

bool Reader::BoolFactorBody(ModuleNode& n, uint8_t& type) {
  n.Offset = static_cast<uint32_t>(pos_);
  const int b = Peek();
  // A parenthesis met here is a boolean one; numeric parentheses lie behind a NumStart.
  if (b == +B::ParenOpen) {
    n.Kind = NodeKind::Paren;
    ++pos_;
    type = kTypeBoolean;
    return BoolExpr(n.Kids.emplace_back()) && Expect(B::ParenClose, "a closing parenthesis");
  }
  if (b == +B::NumStart) {
    // Stands for every numeric type, since NumExpr reports none and BoolExpr only asks whether
    // both sides are numeric.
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
    if (b < 0) {
      return Fail(pos_, "unexpected end of the module where a boolean factor must stand");
    }
    return Fail(pos_, "byte " + Hex(static_cast<uint8_t>(b)) + " where a boolean factor must stand");
  }
  // A reference or call: its type decides whether it is a string operand
  // (which may go on with an index and a concatenation) or a boolean one.
  ModuleNode operand;
  // The operand is read into a node of its own because its place in the tree depends on its type:
  // a boolean becomes n itself, a string the first child of a StrExpr.
  uint8_t declared = 0;
  const bool ok = b == +B::VarRef ? VarRef(operand, type, declared) : Call(operand, type);
  if (!ok) {
    // Moved into the tree even on failure, so that the part decoded before the error can still be
    // listed.
    n = std::move(operand);
    return false;
  }
  if (type == kTypeBoolean) {
    n = std::move(operand);
    return true;
  }
  if (!IsStringLike(type)) {
    return Fail(n.Offset + 1, "a " + TypeName(type) + " as a boolean factor");
  }
  n.Kind = NodeKind::StrExpr;
  n.Kids.push_back(std::move(operand));
  // From here on this continues as StrExpr would, whose first operand has already been read.
  if (!StrRest(n)) {
    return false;
  }
  if (!PeekIs(B::Concat)) {
    return true;
  }
  ModuleNode& concat = n.Kids.emplace_back();
  concat.Kind = NodeKind::Concat;
  concat.Offset = static_cast<uint32_t>(pos_++);
  ModuleNode rest;
  if (!StrExpr(rest, false)) {
    for (ModuleNode& k : rest.Kids) {
      n.Kids.push_back(std::move(k));
    }
    return false;
  }
  // The operands move up into n, so the tree is as flat as one built by StrExpr alone. For s + t +
  // 'x', rest holds t, Concat and 'x', and n ends with five children.
  for (ModuleNode& k : rest.Kids) {
    n.Kids.push_back(std::move(k));
  }
  return true;
}

// BoolOperand -> TrueConst | FalseConst | VarRef Ref | Call
bool Reader::BoolOperand(ModuleNode& n) {
  n.Offset = static_cast<uint32_t>(pos_);
  uint8_t type = 0;
  uint8_t declared = 0;
  if (PeekIs(B::TrueConst) || PeekIs(B::FalseConst)) {
    // The kind is chosen before the step, because PeekIs looks at the byte at pos_.
    n.Kind = PeekIs(B::TrueConst) ? NodeKind::True : NodeKind::False;
    ++pos_;
    return true;
  }
  if (PeekIs(B::VarRef)) {
    if (!VarRef(n, type, declared)) {
      return false;
    }
  } else if (PeekIs(B::Call)) {
    if (!Call(n, type)) {
      return false;
    }
  } else if (AtEnd()) {
    return Fail(pos_, "unexpected end of the module where a boolean operand must stand");
  } else {
    return Fail(pos_, "byte " + Hex(data_[pos_]) + " where a boolean operand must stand");
  }
  // Tests the type at the end of the reference, so a boolean array element or record field is
  // accepted.
  if (type != kTypeBoolean) {
    return Fail(n.Offset + 1, "a " + TypeName(type) + " as a boolean operand");
  }
  return true;
}

// RecordArg -> VarRef Ref | Call, of a record variable or function.
bool Reader::RecordArg(ModuleNode& n) {
  uint8_t type = 0;
  uint8_t declared = 0;
  if (PeekIs(B::VarRef)) {
    if (!VarRef(n, type, declared)) {
      return false;
    }
  } else if (PeekIs(B::Call)) {
    // The result type goes straight into declared, so the one test below serves variables and
    // functions alike. There is no node for the argument itself: n becomes the Ref or the Call.
    if (!Call(n, declared)) {
      return false;
    }
  } else if (AtEnd()) {
    return Fail(pos_, "unexpected end of the module where a record must stand");
  } else {
    return Fail(pos_, "byte " + Hex(data_[pos_]) + " where a record must stand");
  }
  if (declared != kTypeRecord) {
    return Fail(n.Offset + 1, "a " + TypeName(declared) + " where a record must stand");
  }
  return true;
}

}  // namespace qide::module_reading
