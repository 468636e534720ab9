/*
 * Turns a decoded module into an indented pascal-style listing with byte offsets, and offers list
 * and check commands that return 0 for a good module and 1 otherwise. Bytes go through
 * DecodeModule into a tree, which Lister walks from the main block down: statement methods append
 * lines to one output string, while expression methods return text for those lines. Names declared
 * by a USES list are recorded during the walk, so items must be visited in module order. A module
 * that fails to decode is still listed as far as the tree reaches, and the error goes to a
 * separate stream.
 */
#include "compiler/module_listing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string_view>

#include "compiler/builtins.h"
#include "compiler/module.h"

namespace qide {
namespace {

std::string TypeName(char letter) {
  const QplTypeRow* t = FindQplTypeByLetter(letter);
  return t ? std::string(t->Name) : "?";
}

// Tests the characters, not the number's form: "-12.5" passes, while "1E5" and an empty text do
// not, so NumItem puts those in quotes.
bool LooksNumeric(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
      return false;
    }
  }
  return true;
}

// A text as a QPL literal: printable runs in quotes (a quote doubled), other
// bytes as #code.
std::string Quote(std::string_view text) {
  // The loop would produce nothing at all for an empty text.
  if (text.empty()) {
    return "''";
  }
  std::string out;
  bool open = false;
  // Read as unsigned, so that a byte of 200 becomes #200 and not a negative code.
  for (unsigned char c : text) {
    const bool printable = c >= 32 && c < 127;
    // A quote is written at each change between printable and other bytes. For a'b followed by
    // bytes 13 and 10 the result is 'a''b'#13#10: the quote opens at a, closes at 13, and stays
    // closed.
    if (printable != open) {
      out += '\'';
      open = printable;
    }
    if (!printable) {
      out += '#' + std::to_string(c);
    } else {
      out += static_cast<char>(c);
      if (c == '\'') {
        out += '\'';
      }
    }
  }
  if (open) {
    out += '\'';
  }
  return out;
}

// A Rel node carries the module byte as its letter, so 0x17 gives ">=". The pascal spelling is
// used whatever syntax the source had.
const char* RelationText(char rel) {
  switch (static_cast<ModuleByte>(rel)) {
    case ModuleByte::RelEqual:
      return "=";
    case ModuleByte::RelNotEqual:
      return "<>";
    case ModuleByte::RelGreater:
      return ">";
    case ModuleByte::RelLess:
      return "<";
    case ModuleByte::RelGreaterEqual:
      return ">=";
    case ModuleByte::RelLessEqual:
      return "<=";
    default:
      return "?";
  }
}

// Undoes the one-character coding of the keyword operators. '<' and '>' are shifts here;
// comparisons are Rel nodes and go through RelationText.
std::string OperatorText(char op) {
  switch (op) {
    case '&':
      return "and";
    case '|':
      return "or";
    case '@':
      return "xor";
    case '<':
      return "shl";
    case '>':
      return "shr";
    default:
      return std::string(1, op);
  }
}

// Like the reader, the lister keeps its rules out of line so that deep
// nesting costs one small frame per level.
class Lister {
 public:
  // With a good module the limit is out of reach, so no end line is held back. The names pointer
  // may be null and must stay valid while the Lister is in use.
  Lister(const DecodedModule& module, const IdNames* names)
      : names_(names), limit_(module.Ok ? SIZE_MAX : module.ErrorOffset) {}

  std::string Run(const DecodedModule& module) {
    Line(0, 0, "header \"" + std::string(kModuleSignature) + "\"");
    // An error at offset 13 or before means that not even the main block's first byte was
    // accepted, so there is no block to show.
    if (module.Ok || module.ErrorOffset > kModuleHeaderSize) {
      Block(module.Main, 0);
    }
    return out_;
  }

 private:
  void Line(uint32_t offset, int depth, const std::string& text) {
    // Large enough for any offset: ten digits, two blanks and the closing zero make 13.
    char number[16];
    std::snprintf(number, sizeof number, "%6u  ", offset);
    out_ += number;
    out_.append(2 * static_cast<std::size_t>(depth), ' ');
    out_ += text;
    out_ += '\n';
  }

  // The first source that knows the id wins, so names given by the caller cannot replace a
  // built-in or a variable of a used module. An id unknown to all of them shows as its number,
  // such as #812.
  std::string Name(uint16_t id) const {
    if (const BuiltinRoutine* r = FindBuiltinRoutine(id)) {
      return std::string(r->Name);
    }
    if (const PredefinedVar* v = FindPredefinedVar(id)) {
      return std::string(v->Name);
    }
    if (auto it = module_vars_.find(id); it != module_vars_.end()) {
      return it->second;
    }
    if (names_) {
      if (auto it = names_->find(id); it != names_->end()) {
        return it->second;
      }
    }
    return "#" + std::to_string(id);
  }

  // --- items -------------------------------------------------------------

  void Block(const ModuleNode& n, int depth) {
    Line(n.Offset, depth, "begin  {len " + std::to_string(n.Size) + "}");
    for (const ModuleNode& item : n.Kids) {
      Item(item, depth + 1);
    }
    // The length counts what follows the length word, the end byte included. A block at offset 13
    // with length 10 has its items from 16 and its end byte at 13 + 2 + 10 = 25.
    const std::size_t end = std::size_t{n.Offset} + 2 + n.Size;
    // After a failed decode, an end at or past the error was never reached and gets no line.
    if (end < limit_) {
      Line(static_cast<uint32_t>(end), depth, "end");
    }
  }

  void Item(const ModuleNode& n, int depth) {
    switch (n.Kind) {
      case NodeKind::VarDecl:
        return Line(n.Offset, depth, VarDeclText(n));
      case NodeKind::RoutineDecl:
        return Routine(n, depth);
      case NodeKind::UsesList:
        // Besides giving the text, UsesText registers the module's variables, which later items
        // need for their names.
        return Line(n.Offset, depth, UsesText(n));
      case NodeKind::Assign:
        return Line(n.Offset, depth, AssignText(n));
      case NodeKind::Call:
        // A call statement has the same text as a call inside an expression.
        return Line(n.Offset, depth, Expr(n));
      case NodeKind::For:
        return For(n, depth);
      case NodeKind::If:
        return If(n, depth);
      case NodeKind::While:
        return Headed(n, depth, "while " + Kid(n, 0) + " do", 1);
      case NodeKind::Repeat:
        return Repeat(n, depth);
      case NodeKind::Case:
        return Case(n, depth);
      case NodeKind::Halt:
        return Line(n.Offset, depth, "halt");
      case NodeKind::Break:
        return Line(n.Offset, depth, "break");
      case NodeKind::Continue:
        return Line(n.Offset, depth, "continue");
      case NodeKind::Exit:
        return Line(n.Offset, depth, "exit");
      default:
        return Line(n.Offset, depth, "?");
    }
  }

  // The text of kid I as an expression, empty when decoding stopped before it.
  std::string Kid(const ModuleNode& n, std::size_t i) const {
    return i < n.Kids.size() ? Expr(n.Kids[i]) : "";
  }

  // A statement line followed by the block in kid I.
  [[gnu::noinline]] void Headed(const ModuleNode& n, int depth, const std::string& head, std::size_t i) {
    Line(n.Offset, depth, head);
    // If decoding stopped in the header, the header line stands alone.
    if (i < n.Kids.size()) {
      Block(n.Kids[i], depth);
    }
  }

  // Aux is the number of dimensions, and the first Aux kids hold their bounds. Letter 's' with
  // Text "20", Aux 2 and bounds 5 and 9 gives "array[..5, ..9] of string[20]".
  std::string VarTypeText(const ModuleNode& n) const {
    std::string base;
    if (n.Letter == 's') {
      base = "string[" + (n.Text.empty() ? std::string("0") : n.Text) + "]";
    } else if (n.Letter == 'x') {
      base = "record(" + std::to_string(n.Size) + ")";
    } else {
      base = TypeName(n.Letter);
    }
    if (n.Aux == 0) {
      return base;
    }
    std::string dims = "array[";
    // Both limits are needed, as a declaration cut short can have fewer kids than dimensions.
    for (std::size_t i = 0; i < n.Aux && i < n.Kids.size(); ++i) {
      if (i > 0) {
        dims += ", ";
      }
      dims += ".." + n.Kids[i].Text;
    }
    return dims + "] of " + base;
  }

  std::string IdList(const std::vector<uint16_t>& ids) const {
    std::string out;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      out += (i > 0 ? ", " : "") + Name(ids[i]);
    }
    return out;
  }

  [[gnu::noinline]] std::string VarDeclText(const ModuleNode& n) const {
    std::string text = "var " + VarTypeText(n);
    if (!n.Ids.empty()) {
      text += " " + IdList(n.Ids);
    }
    // The initial value comes right after the dimensions: with Aux 2 it is the third kid, with a
    // scalar the first.
    if (n.Kids.size() > n.Aux) {
      text += " = " + Expr(n.Kids[n.Aux]);
    }
    return text;
  }

  [[gnu::noinline]] void Routine(const ModuleNode& n, int depth) {
    std::string params;
    std::string result;
    const ModuleNode* body = nullptr;
    // Kids are told apart by kind, not position, so a declaration cut short still shows the parts
    // it has.
    for (const ModuleNode& k : n.Kids) {
      if (k.Kind == NodeKind::ParamGroup) {
        // A capital type letter marks a group passed by reference.
        const bool by_reference = k.Letter >= 'A' && k.Letter <= 'Z';
        params += (params.empty() ? "" : "; ") + std::string(by_reference ? "var " : "") + TypeName(k.Letter);
        if (!k.Ids.empty()) {
          params += " " + IdList(k.Ids);
        }
      } else if (k.Kind == NodeKind::FuncResult) {
        result = k.Letter == 'x' ? "record(" + std::to_string(k.Size) + ")" : TypeName(k.Letter);
      } else {
        body = &k;
      }
    }
    // The word "function" depends only on a result type having been found; TypeName never returns
    // an empty text, so an unknown type still counts.
    std::string head = (result.empty() ? "procedure " : "function ") + Name(n.Id);
    if (!params.empty()) {
      head += "(" + params + ")";
    }
    if (!result.empty()) {
      head += ": " + result;
    }
    Line(n.Offset, depth, head);
    if (body) {
      Block(*body, depth);
    }
  }

  // Not const, unlike the other text methods, because it fills module_vars_.
  [[gnu::noinline]] std::string UsesText(const ModuleNode& n) {
    std::string text = "uses";
    for (const ModuleNode& m : n.Kids) {
      const UsesModule* module = FindUsesModule(m.Aux);
      if (!module) {
        continue;
      }
      text += (&m == &n.Kids.front() ? " " : ", ") + std::string(module->Name);
      // The range has both ends included: first id 300 and size 4 give #300..#303. With size 0 the
      // end would lie before the start, so no range is shown.
      if (m.Size > 0) {
        text += " #" + std::to_string(m.Id) + "..#" + std::to_string(m.Id + m.Size - 1);
      }
      for (std::size_t i = 0; i < module->Variables.size(); ++i) {
        // Variables take consecutive ids in table order from the module's first id, so with 300
        // the third one is 302. A repeated id takes the later name.
        module_vars_[static_cast<uint16_t>(m.Id + i)] = std::string(module->Variables[i].Name);
      }
    }
    return text;
  }

  [[gnu::noinline]] std::string AssignText(const ModuleNode& n) const {
    std::string text = Kid(n, 0);
    std::size_t value = 1;
    // A character index moves the value along by one: for s[1] := 'A' the kids are the target, the
    // index and the value, so the value is kid 2 instead of 1.
    if (n.Kids.size() > 1 && n.Kids[1].Kind == NodeKind::CharIndex) {
      text += Expr(n.Kids[1]);
      value = 2;
    }
    text += " :=";
    if (value < n.Kids.size()) {
      text += " " + Expr(n.Kids[value]);
    }
    return text;
  }

  [[gnu::noinline]] void For(const ModuleNode& n, int depth) {
    const std::string dir = n.Aux ? " downto " : " to ";
    // Kids are the variable, start, limit and body; a nonzero Aux means downward.
    Headed(n, depth, "for " + Kid(n, 0) + " := " + Kid(n, 1) + dir + Kid(n, 2) + " do", 3);
  }

  [[gnu::noinline]] void If(const ModuleNode& n, int depth) {
    Headed(n, depth, "if " + Kid(n, 0) + " then", 1);
    // The third kid exists only when there is an else part.
    if (n.Kids.size() > 2) {
      Else(n.Kids[2], depth);
    }
  }

  [[gnu::noinline]] void Else(const ModuleNode& n, int depth) {
    Line(n.Offset, depth, "else");
    if (!n.Kids.empty()) {
      Block(n.Kids[0], depth);
    }
  }

  [[gnu::noinline]] void Repeat(const ModuleNode& n, int depth) {
    Headed(n, depth, "repeat", 0);
    if (n.Kids.size() > 1) {
      // The condition is stored after the body and gets a line with its own offset.
      Line(n.Kids[1].Offset, depth, "until " + Expr(n.Kids[1]));
    }
  }

  [[gnu::noinline]] void Case(const ModuleNode& n, int depth) {
    // Aux is a type number here, not a type letter, hence the other lookup.
    const QplTypeRow* type = FindQplType(static_cast<uint8_t>(n.Aux));
    Line(n.Offset, depth,
         "case " + std::string(type ? type->Name : "?") + " " + Kid(n, 0) + " of  {len " +
             std::to_string(n.Size) + "}");
    // Kid 0 is the selector, already shown in the header line.
    for (std::size_t i = 1; i < n.Kids.size(); ++i) {
      const ModuleNode& k = n.Kids[i];
      if (k.Kind == NodeKind::Branch) {
        std::string labels;
        const ModuleNode* body = nullptr;
        for (const ModuleNode& part : k.Kids) {
          if (part.Kind == NodeKind::Block) {
            body = &part;
          } else if (part.Kind == NodeKind::LabelSep) {
            // A separator's letter '.' marks a range; any other value separates labels. Labels a,
            // x and z with separators ',' and '.' read 'a', 'x'..'z':
            labels += part.Letter == '.' ? ".." : ", ";
          } else {
            labels += Expr(part);
          }
        }
        Line(k.Offset, depth + 1, labels + ":");
        if (body) {
          Block(*body, depth + 1);
        }
      } else if (k.Kind == NodeKind::Else) {
        Else(k, depth + 1);
      } else if (k.Kind == NodeKind::CaseEnd) {
        // This end comes from a node of its own with its own offset, whereas Block works its end
        // out from the length.
        Line(k.Offset, depth, "end");
      }
    }
  }

  // --- expressions -------------------------------------------------------

  // Numeric items with a blank between them, except after an operator that
  // follows no operand (a sign): "-5 + 3", "x * -1".
  [[gnu::noinline]] std::string NumItems(const std::vector<ModuleNode>& items) const {
    std::string out;
    bool operand_before = false;
    bool sign_before = false;
    for (const ModuleNode& item : items) {
      const bool op = item.Kind == NodeKind::Operator;
      if (!out.empty() && !sign_before) {
        out += ' ';
      }
      out += NumItem(item);
      // Must be set before operand_before is updated. In "x * -1" the star follows an operand and
      // keeps its blank, while the minus follows an operator, so the 1 joins it directly.
      sign_before = op && !operand_before;
      operand_before = !op;
    }
    return out;
  }

  [[gnu::noinline]] std::string NumItem(const ModuleNode& n) const {
    switch (n.Kind) {
      case NodeKind::Literal:
        // Digits are bare only inside a numeric expression; Expr would show the same literal in
        // quotes, as '12'.
        return LooksNumeric(n.Text) ? n.Text : Quote(n.Text);
      case NodeKind::Operator:
        return OperatorText(n.Letter);
      case NodeKind::Paren:
        // Numeric parentheses hold a run of items, while the Paren case in Expr expects a single
        // kid.
        return "(" + NumItems(n.Kids) + ")";
      default:
        return Expr(n);
    }
  }

  // The centre of the recursion: the text methods below come back here for their kids. Kinds that
  // only make sense inside a parent, such as Rel or Concat, would give "?" here, so parents handle
  // them first.
  std::string Expr(const ModuleNode& n) const {
    switch (n.Kind) {
      case NodeKind::NumExpr:
        return NumItems(n.Kids);
      case NodeKind::Literal:
        return Quote(n.Text);
      case NodeKind::Ref:
        return RefText(n);
      case NodeKind::Call:
        return CallText(n);
      case NodeKind::StrExpr:
        return StrText(n);
      case NodeKind::CharIndex:
        return "[" + Kid(n, 0) + "]";
      case NodeKind::BoolExpr:
        return BoolText(n);
      case NodeKind::Paren:
        return "(" + Kid(n, 0) + ")";
      case NodeKind::Not:
        return "not " + Kid(n, 0);
      case NodeKind::True:
        return "true";
      case NodeKind::False:
        return "false";
      default:
        return "?";
    }
  }

  [[gnu::noinline]] std::string StrText(const ModuleNode& n) const {
    std::string out;
    for (const ModuleNode& k : n.Kids) {
      // Only Concat brings blanks; other kids are joined directly to what stands before them.
      out += k.Kind == NodeKind::Concat ? " + " : Expr(k);
    }
    return out;
  }

  [[gnu::noinline]] std::string BoolText(const ModuleNode& n) const {
    std::string out;
    for (const ModuleNode& k : n.Kids) {
      if (k.Kind == NodeKind::Rel) {
        out += std::string(" ") + RelationText(k.Letter) + " ";
      } else if (k.Kind == NodeKind::And) {
        out += " and ";
      } else if (k.Kind == NodeKind::Or) {
        out += " or ";
      } else {
        out += Expr(k);
      }
    }
    return out;
  }

  [[gnu::noinline]] std::string RefText(const ModuleNode& n) const {
    std::string out = Name(n.Id);
    std::string indices;
    for (const ModuleNode& k : n.Kids) {
      if (k.Kind == NodeKind::NumExpr) {
        // Indices are collected until another kind of kid arrives, so two of them become one
        // bracket: a[2, 3].
        indices += (indices.empty() ? "" : ", ") + Expr(k);
        continue;
      }
      if (!indices.empty()) {
        out += "[" + indices + "]";
        indices.clear();
      }
      if (k.Kind == NodeKind::WholeRecord) {
        out += "{x" + std::to_string(k.Size) + "}";
      } else if (k.Kind == NodeKind::Field) {
        out += FieldText(k);
      }
    }
    // A plain array element has no further kid to trigger the output in the loop.
    if (!indices.empty()) {
      out += "[" + indices + "]";
    }
    return out;
  }

  // .{letter size @offset low..high ...}[index, ...]
  [[gnu::noinline]] std::string FieldText(const ModuleNode& k) const {
    // Size and Aux are the field's size and offset, but for each dimension below they are its low
    // and high bound. Letter 's', size 20, offset 4, bounds 1 to 10 and index 3 give .{s20@4
    // 1..10}[3].
    std::string out = ".{" + std::string(1, k.Letter) + std::to_string(k.Size) + "@" + std::to_string(k.Aux);
    std::string field_indices;
    for (const ModuleNode& d : k.Kids) {
      out += " " + std::to_string(d.Size) + ".." + std::to_string(d.Aux);
      field_indices += (field_indices.empty() ? "" : ", ") + Kid(d, 0);
    }
    out += "}";
    if (!k.Kids.empty()) {
      out += "[" + field_indices + "]";
    }
    return out;
  }

  [[gnu::noinline]] std::string CallText(const ModuleNode& n) const {
    std::string out = Name(n.Id);
    // A call without arguments is written without parentheses.
    if (n.Kids.empty()) {
      return out;
    }
    out += "(";
    for (std::size_t i = 0; i < n.Kids.size(); ++i) {
      out += (i > 0 ? ", " : "") + Expr(n.Kids[i]);
    }
    return out + ")";
  }

  const IdNames* names_;
  std::size_t limit_;  // nothing at or after the error offset is complete
  IdNames module_vars_;
  std::string out_;
};

}  // namespace

std::string ModuleListing(const DecodedModule& module, const IdNames* names) {
  // A fresh Lister for each listing, since neither its output nor the names it gathers are ever
  // cleared.
  return Lister(module, names).Run(module);
}

bool ReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  // One byte more than the largest module: memory stays bounded, yet a file that is too long still
  // yields more than kMaxModuleSize bytes.
  bytes.resize(kMaxModuleSize + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A shorter file sets the end and fail flags, which is normal here; only bad() means a real read
  // error.
  if (in.bad()) {
    error = "read error";
    return false;
  }
  // Cuts the buffer to what was read. An empty file gives no bytes and still counts as read.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

namespace {

void ReportError(std::ostream& err, const std::string& file, const DecodedModule& module) {
  err << file << ':' << module.ErrorOffset << ": " << module.Error << '\n';
}

// Runs Command on the bytes of the file at Path, or reports why it cannot be read.
template <typename Command>
int WithModuleFile(const std::string& path, std::ostream& err, Command command) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadModuleFile(path, bytes, error)) {
    err << path << ": cannot read: " << error << '\n';
    return 1;
  }
  // The span points into the local vector, so the command must not keep it after returning. Its
  // result becomes the exit value.
  return command(std::span<const uint8_t>(bytes));
}

}  // namespace

int ListModule(std::span<const uint8_t> bytes, const std::string& file, std::ostream& out, std::ostream& err,
               const IdNames* names) {
  const DecodedModule module = DecodeModule(bytes);
  // The listing is written before the result is looked at, so a damaged module shows its readable
  // part ahead of the error.
  out << ModuleListing(module, names);
  if (module.Ok) {
    return 0;
  }
  ReportError(err, file, module);
  return 1;
}

int ListModule(const std::string& path, std::ostream& out, std::ostream& err, const IdNames* names) {
  // The inner call gets a span and so picks the overload above; the path serves only as the name
  // in error messages.
  return WithModuleFile(
      path, err, [&](std::span<const uint8_t> bytes) { return ListModule(bytes, path, out, err, names); });
}

// Success writes nothing; the return value alone tells.
int CheckModule(std::span<const uint8_t> bytes, const std::string& file, std::ostream& err) {
  const DecodedModule module = DecodeModule(bytes);
  if (module.Ok) {
    return 0;
  }
  ReportError(err, file, module);
  return 1;
}

int CheckModule(const std::string& path, std::ostream& err) {
  return WithModuleFile(path, err,
                        [&](std::span<const uint8_t> bytes) { return CheckModule(bytes, path, err); });
}

}  // namespace qide
