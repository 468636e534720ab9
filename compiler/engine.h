#pragma once

// TParserEngine: the QPL compiler. Single pass, recursive descent: it reads the
// source (and the files it includes) one character at a time and writes the
// module while it parses. Every bit of compile state lives in this object, so
// two compiles in one process never see each other.
//
// The member functions are grouped by phase, one source file each:
//   engine.cpp       lifecycle, Compile, module output, errors, status reports
//   reader.cpp       source stack, characters, blanks, comments, directives, tokens
//   keywords.cpp     the token tables of the two syntaxes
//   symbols.cpp      tables, lookups, declarations' names, types and bounds
//   references.cpp   variable references with indices and selectors, calls
//   expressions.cpp  the numeric, string, char, boolean and record parsers
//   statements.cpp   assignments and the structured statements
//   declarations.cpp the block loop, declarations and USES

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/chars.h"
#include "compiler/compile.h"
#include "compiler/keywords.h"
#include "compiler/module.h"
#include "compiler/module_output.h"
#include "compiler/source_file.h"
#include "compiler/symbol_log.h"
#include "compiler/symbols.h"
#include "support/object.h"

namespace qide {

inline constexpr int kMaxSourceDepth = 10;  // the main file and 9 nested includes
inline constexpr int32_t kSourceBufSize = 16384;
inline constexpr int kMaxTextLength = 255;
inline constexpr int kModuleCount = 6;

// How deep the parsers (and the directive reader) may recurse. Hostile input
// such as ten thousand nested parentheses ends in a compile error instead of
// exhausting the stack; real programs stay far below it.
inline constexpr int kMaxNesting = 256;

// The last identifier read, case kept, at most kMaxTextLength characters.
// Held in place with the hash of its text: reading a name copies its bytes
// without a call, and looking it up does not hash it again.
class IdentText {
 public:
  operator std::string_view() const { return {text_.data(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint32_t Hash() const { return hash_; }
  void clear() {
    size_ = 0;
    hash_ = kNameHashStart;
  }
  // Appends C unless the text is full.
  void Append(char C) {
    if (size_ < kMaxTextLength) {
      text_[size_++] = C;
      hash_ = NameHashStep(hash_, C);
    }
  }
  // The whole text at once: N characters (at most kMaxTextLength) and their
  // NameHash, found while they were read. When kCopyRoom bytes can be read
  // at S, a name shorter than that is copied as one fixed-size block.
  static constexpr size_t kCopyRoom = 32;
  void Assign(const char* S, size_t N, uint32_t Hash, bool Room) {
    if (Room && N <= kCopyRoom) {
      std::memcpy(text_.data(), S, kCopyRoom);
    } else {
      std::memcpy(text_.data(), S, N);
    }
    size_ = static_cast<uint8_t>(N);
    hash_ = Hash;
  }
  IdentText& operator=(std::string_view S) {
    clear();
    for (const char c : S) {
      Append(c);
    }
    return *this;
  }
  friend bool operator==(const IdentText& A, std::string_view B) { return std::string_view(A) == B; }

 private:
  std::array<char, kMaxTextLength> text_{};
  uint8_t size_ = 0;
  uint32_t hash_ = kNameHashStart;
};
static_assert(kMaxTextLength <= 255, "IdentText keeps its size in a byte");

// One open source file.
struct SourceEntry {
  std::unique_ptr<SourceFile> Reader;
  // 1-based index of the next character. While the file is read, the engine's
  // cursor holds it (CurPosition); here it is kept while another file is read.
  int32_t Position = 1;
  int32_t Mark = -1;  // set by MarkPosition; for the file being read see CurrentMark
  int32_t FileSize = 1;
  CompileStatus SavedStatus;  // this file's status while an include it names is read
  int32_t IncludeAt = 0;      // offset of the include directive whose file is read above this one
  uint16_t FileIndex = 0;     // in the files of the compile, while names are recorded
};

// A full read position of the current file, for look-ahead that itself uses
// MarkPosition (which keeps one mark per file).
struct ReadPoint {
  int Depth = 0;
  int32_t Position = 1;
  int32_t Offset = 0;
  int32_t Mark = -1;
};

class TParserEngine : public TObject {
 public:
  // Create: pascal syntax, empty tables, then the built-in routines and
  // predefined variables.
  explicit TParserEngine(StatusProcType StatusProc = nullptr);
  // Destroy: releases what the tables still hold.
  ~TParserEngine() override;
  TParserEngine(const TParserEngine&) = delete;
  TParserEngine& operator=(const TParserEngine&) = delete;

  // Compiles FileName's ".qps" into its ".qpx"; true when no error occurred.
  // Called once per engine.
  bool Compile(const std::string& FileName);
  // How else a compile may run: the main source from memory (Text, which
  // stands for FileName itself), no module at all, the program's names.
  struct Options {
    const std::string_view* Text = nullptr;
    bool CheckOnly = false;
    bool RecordSymbols = false;
  };
  bool Compile(const std::string& FileName, const Options& With);
  // After Compile: the names recorded, their positions placed.
  std::vector<Symbol> TakeSymbols();
  // The first error's exact offset in its file, and the include directives
  // that led to that file (innermost first).
  int32_t ErrorOffset() const { return error_offset_; }
  const std::string& ErrorFile() const { return error_file_; }
  bool WasLibrary() const { return library_; }
  const std::vector<SourcePosition>& ErrorIncludes() const { return error_includes_; }

  // ---- module output (engine.cpp); silent while !OutputEnabled or after an error
  // Inline: a module is written a byte at a time, and Create reserves room
  // for the largest module, so a byte costs a test and a store.
  void EmitBytes(std::string_view S);
  [[gnu::always_inline]] void EmitByte(uint8_t B) {
    if (RoomFor(1)) [[likely]] {
      Output.Bytes.push_back(B);
    }
  }
  [[gnu::always_inline]] void EmitByte(ModuleByte B) { EmitByte(static_cast<uint8_t>(B)); }
  [[gnu::always_inline]] void EmitWord(uint16_t W) {
    if (RoomFor(2)) [[likely]] {
      Output.Bytes.push_back(static_cast<uint8_t>(W & 0xFF));
      Output.Bytes.push_back(static_cast<uint8_t>(W >> 8));
    }
  }
  // A text: its length byte, then its characters (at most 255 of them).
  [[gnu::always_inline]] void EmitText(std::string_view S) {
    const std::string_view text = S.substr(0, kMaxTextLength);
    if (OutputEnabled && !Failed() && Output.Bytes.size() + 1 + text.size() <= kMaxModuleSize) [[likely]] {
      Output.Bytes.push_back(static_cast<uint8_t>(text.size()));
      for (const char c : text) {  // texts are short: a loop beats a call
        Output.Bytes.push_back(static_cast<uint8_t>(c));
      }
    } else {
      EmitTextSlow(text);
    }
  }
  uint32_t OutputPos() const { return static_cast<uint32_t>(Output.Bytes.size()); }
  void PatchWord(uint32_t Pos, uint16_t W);

  // ---- errors and status (engine.cpp)
  // Records the first error with its message and position; later ones are ignored.
  void ReportError(int N, std::string_view Text = {});
  static std::string ErrorMessage(int N, std::string_view Text);
  bool Failed() const { return Status.ErrorCode != 0; }
  void ReportStatus(uint8_t M);

  // The one nesting counter: a parser that may recurse calls EnterNesting on
  // entry (false, with the error recorded, past kMaxNesting) and LeaveNesting
  // on every way out; NestingGuard does both.
  bool EnterNesting() { return ++NestDepth <= kMaxNesting || NestingTooDeep(); }
  void LeaveNesting() { --NestDepth; }

  // ---- reader (reader.cpp; the per-character operations are inline below)
  // True when the file starts with "library". With Text, the file's bytes
  // are that text instead.
  bool OpenSource(const std::string& Name, const std::string_view* Text = nullptr);
  void CloseSource();
  inline void ReadChar();
  inline void UnreadChar();
  inline void MarkPosition();
  // Inline where the mark lies in the block, as it nearly always does.
  void RestorePosition() {
    if (Depth != 0 && mark_at_ != nullptr) {
      cur_ = mark_at_;
      return;
    }
    RestoreMarkedPosition();
  }
  inline void SkipBlanks();
  // SkipBlanks that also passes the ends of include files, for the start of a
  // block item: files that end together deliver one character 0 each, and
  // none of them is a token.
  [[gnu::always_inline]] void SkipToItem() {
    uint32_t ends = IncludeEnds;
    SkipBlanks();
    while (Ch == 0 && !Failed() && IncludeEnds != ends) {
      ends = IncludeEnds;
      SkipBlanks();
    }
  }
  inline bool MatchToken(std::string_view S, bool Required, bool NeedDelimiter);
  // Matches entry `t` of the current table with the delimiter rule of the current mode.
  [[gnu::always_inline]] bool MatchToken(Tok t, bool Required) {
    return MatchToken(Kw(t), Required, token_delimited_[TokIndex(t)]);
  }
  bool ReadIdentifier(bool Required);
  std::string ReadLineArgument();
  // The include directive, after its token: opens the named file in place.
  void ParseInclude();
  ReadPoint SaveReadPoint() const;
  void RestoreReadPoint(const ReadPoint& Point);
  // Position of the next character in the current file (0 with none open).
  int32_t CurPosition() const {
    if (reader_ != nullptr) {
      return PositionAt(cur_);
    }
    return Depth > 0 ? SourceStack[Depth - 1].Position : 0;
  }

  // Literal forms. Each leaves the character that ended it unread.
  // Decimal number, its first digit in Ch: digits and at most one '.'.
  std::string ReadDecimalNumber();
  // ReadDecimalNumber where the number is digits only and lies in the fast
  // region: the same text, as it stands in the block (valid until the next
  // read), without building a string. False, nothing read, elsewhere.
  bool ReadDigitsInPlace(std::string_view& Text) {
    const uint8_t* end = cur_;
    while (end < stop_ && IsDigit(static_cast<char>(*end))) {
      ++end;
    }
    if (end >= stop_ || *end == '.' || cur_ == block_ || static_cast<char>(cur_[-1]) != Ch) {
      return false;
    }
    Text = std::string_view(reinterpret_cast<const char*>(cur_ - 1), static_cast<size_t>(end - cur_) + 1)
               .substr(0, kMaxTextLength);
    Ch = static_cast<char>(*end);
    cur_ = end;  // the character after the number is read again next
    return true;
  }
  // Hexadecimal digits after '$' (entry 59), as decimal text of their 64-bit value.
  std::string ReadHexNumber();
  // Decimal digits after '#' (entry 10): the character with that code modulo 256.
  char ReadCharCode();
  // String literal in the quotes of entries 7/8; error 16 past MaxLen characters.
  std::string ReadStringLiteral(size_t MaxLen);
  // The same text where it stands in the block when it lies there whole
  // (valid until the next read), else built in Storage: no string is made
  // for most texts.
  std::string_view ReadStringText(size_t MaxLen, std::string& Storage);

  // ---- keywords (keywords.cpp)
  std::string_view Kw(Tok t) const { return Keywords[TokIndex(t)]; }
  const SyntaxRules& Rules() const { return RulesOf(SyntaxMode); }
  void SetSyntax(Syntax Mode);
  // Whole-word comparison of a read identifier with a table entry (statement
  // words, booleans): ASCII case ignored.
  bool IsWord(std::string_view Word, Tok t) const { return SameName(Word, Kw(t)); }

  // ---- symbol tables (symbols.cpp); entry numbers are 1-based, 0 = none
  int FindIdent(std::string_view Name) const;
  int FindIdent(const IdentText& Name) const { return IdentNames.First(Name, Name.Hash()); }
  // Most programs declare few constants, or none.
  int FindConst(std::string_view Name) const { return ConstTable.empty() ? 0 : FindConstIn(Name); }
  int FindRecordType(std::string_view Name) const;
  bool NameInUse(std::string_view Name) const;
  bool NameInUse(const IdentText& Name) const {
    return FindIdent(Name) != 0 || FindConst(Name) != 0 || FindRecordType(Name) != 0;
  }
  IdentEntry& IdentAt(int N) { return IdentTable[N - 1]; }
  ConstEntry& ConstAt(int N) { return ConstTable[N - 1]; }
  RecordType& RecordTypeAt(int N) { return RecordTypeTable[N - 1]; }
  // New entries. Each refuses (nullptr, error recorded) when its table is full;
  // NewIdent gives the entry the next Id.
  IdentEntry* NewIdent(std::string_view Name);
  ConstEntry* NewConst(std::string_view Name);
  RecordType* NewRecordType(std::string_view Name);
  ScopeMark MarkScope() const;
  void ReleaseScope(const ScopeMark& Mark);
  void ParseNameList(DeclGroup& Group);
  void ParseTypeName(DeclGroup& Group, bool IsParam, bool InRecord);
  int32_t ParseConstInt();
  void ParseDeclGroup(bool IsParam, bool InRecord, DeclGroup& Group);
  // Enters the built-in routines and variables of module 0, or the variables
  // of USES module 1..6; other numbers enter nothing.
  void FillBuiltins(int Module);

  // ---- expressions (expressions.cpp). Each writes its module bytes as it reads.
  // RightOperand: the expression is the operand after a relational operator,
  // where a keyword operator spelt like the logical "and"/"or" is left to the
  // boolean parser (see expressions.cpp).
  void ParseNumExpr(bool Wrap, bool RightOperand = false);
  void ParseStringExpr();
  void ParseCharExpr();
  void ParseBoolExpr();
  uint8_t ParseBoolFactor(bool RightOperand = false);  // the factor's type number
  void ParseBoolOperand();
  void ParseRecordArg();
  // The expression parser for a value of type T (inline: every assignment,
  // argument and initial value starts here).
  void ParseExprOfType(uint8_t T) {
    if (IsNumericType(T)) {
      ParseNumExpr(true);
    } else if (T == kTypeString) {
      ParseStringExpr();
    } else if (T == kTypeChar) {
      ParseCharExpr();
    } else if (T == kTypeBoolean) {
      ParseBoolExpr();
    } else if (T == kTypeRecord) {
      ParseRecordArg();
    } else if (T == kTypeFile) {
      ReportError(kErrStatement);  // files are passed by reference only
    }
  }
  // The common cases inline: most names have no indices and are no records.
  void ParseIndices(const IdentEntry& Entry) {
    if (Entry.Dims != 0) {
      ParseIndexList(Entry);
    }
  }
  // The type at the end of the reference.
  uint8_t EmitSelectors(const IdentEntry& Entry) {
    return Entry.TypeCode == kTypeRecord ? EmitRecordSelectors(Entry) : Entry.TypeCode;
  }
  // The type a reference ends with, found without writing and without moving
  // the read position.
  uint8_t PeekRefType(const IdentEntry& Entry, bool ReadName) {
    return Entry.TypeCode == kTypeRecord ? PeekRecordRefType(Entry, ReadName) : Entry.TypeCode;
  }
  void ParseCall(const IdentEntry& Entry, bool InExpression);

  // ---- statements (statements.cpp)
  void ParseStatement();  // after SkipBlanks found a letter or '_'
  bool AssignResult(const IdentEntry& Entry);
  void ParseIf();
  void ParseFor();
  void ParseWhile();
  void ParseRepeat();
  void ParseCase();

  // ---- declarations and program structure (declarations.cpp)
  void ParseBlock(uint16_t Mark, bool Single, bool InBegin, bool UntilMode);
  void ParseVarDecl();
  void ParseConstDecl();
  void ParseTypeDecl();
  void ParseRoutineDecl();
  void ParseUses();

  // ---- state
  std::string SourceName;
  std::array<SourceEntry, kMaxSourceDepth> SourceStack;
  ModuleOutput Output;
  int Depth = 0;  // open source files
  char Ch = 0;
  // Position where the last SkipBlanks began.
  int32_t TokenStart() const { return token_at_ != nullptr ? PositionAt(token_at_) : token_start_; }
  void SetTokenStart(int32_t Position) {
    token_start_ = Position;
    token_at_ = nullptr;
  }
  // The Mark of the current file.
  int32_t CurrentMark() const {
    return mark_at_ != nullptr ? PositionAt(mark_at_) : SourceStack[Depth - 1].Mark;
  }
  IdentText Ident;  // the last identifier read, case kept
  bool OutputEnabled = true;
  bool StatementSeen = false;
  StatusProcType StatusProc;
  CompileStatus Status;
  // Reserved for kMaxIdents entries at creation and never beyond, so the
  // entries stay in place: the name index refers to their names.
  std::vector<IdentEntry> IdentTable;
  NameIndex IdentNames;  // IdentTable's entry numbers by name, kept by NewIdent and ReleaseScope
  // Off unless set before Compile: every name NewIdent enters from then on
  // (the program's routines, parameters and variables, those of USES
  // modules) by its Id, for a listing of the module. Ids are never reused,
  // so the names outlive their scopes.
  bool RecordNames = false;
  std::unordered_map<uint16_t, std::string> RecordedNames;
  std::vector<RecordType> RecordTypeTable;
  std::vector<ConstEntry> ConstTable;
  // Next identifier number. Held wider than the 16-bit Ids so that running
  // out of numbers is an error rather than a wrap onto the built-ins.
  uint32_t NextId = 0;
  std::array<bool, kModuleCount + 1> UsedModules{};  // indexed by module number 1..6
  TokenTable Keywords;
  Syntax SyntaxMode = Syntax::Pascal;
  int NestDepth = 0;
  uint32_t IncludeEnds = 0;     // include files that ended and returned to their includer
  uint32_t SourceSwitches = 0;  // files opened or closed: a read position names a file only in between

 private:
  // What PeekRefType found at one read position, to answer a second look at
  // the same text without reading it again. A reference's indices may hold
  // further references, each looked at before it is written; without this
  // every level of such nesting would double the reading.
  struct PeekKey {
    uint32_t Switches;
    int32_t Position;
    uint16_t Idents;
    uint8_t Mode;
    bool ReadName;
    bool operator==(const PeekKey&) const = default;
  };
  struct PeekKeyHash {
    size_t operator()(const PeekKey& k) const;
  };
  // Everything a look leaves behind besides its answer, so that a remembered
  // look has exactly the effect of reading again.
  struct PeekResult {
    uint8_t Type;
    Syntax Mode;
    char Ch;
    int32_t TokenStart;
    IdentText Ident;
  };
  std::unordered_map<PeekKey, PeekResult, PeekKeyHash> peeks_;
  void ForgetPeeks() {
    if (!peeks_.empty()) {
      peeks_.clear();
    }
  }

  // The modes of the block being compiled.
  struct BlockModes {
    bool Single;     // exactly one item
    bool InBegin;    // the opening token has been read
    bool UntilMode;  // a repeat body, ended by "until"
    bool VarMode;    // bare names continue a var section
    bool ConstMode;  // bare names continue a const section
  };

  // What a numeric expression has read so far.
  struct NumState {
    bool JustOperand = false;  // the last item was an operand
    bool AnyOperand = false;
  };

  // Steps of the parsers (expressions.cpp, statements.cpp, declarations.cpp).
  // Entry t can start with C: what matching it would find out first.
  bool StartsToken(Tok t, char C) const { return token_starts_[TokIndex(t)] == FoldUpper(C); }
  // Whether any keyword operator, or any token that begins a block item
  // other than a name, can start with C: one look-up instead of a chain.
  bool MayStartKeywordOperator(char C) const {
    return (start_flags_[static_cast<unsigned char>(C)] & kStartsKeywordOperator) != 0;
  }
  bool MayStartItemToken(char C) const {
    return (start_flags_[static_cast<unsigned char>(C)] & kStartsItemToken) != 0;
  }
  // Entry t tried where a block item starts with First.
  [[gnu::always_inline]] bool ItemToken(char First, Tok t) {
    return StartsToken(t, First) && MatchToken(t, false);
  }
  char PeekSignificant();  // the next significant character, not taken
  void EmitNumLiteral(std::string_view Text);
  // ref -> name [ indices ] { "." field [ indices ] }
  [[gnu::always_inline]] void EmitRef(const IdentEntry& Entry) {
    EmitWord(Entry.Id);
    ParseIndices(Entry);
    EmitSelectors(Entry);
  }
  // A reference inside an expression is marked as one.
  [[gnu::always_inline]] void EmitVarRef(const IdentEntry& Entry) {
    EmitByte(ModuleByte::VarRef);
    EmitRef(Entry);
  }
  // operand -> call | ref
  [[gnu::always_inline]] void EmitOperand(const IdentEntry& Entry) {
    if (Entry.Callable) {
      ParseCall(Entry, true);
    } else {
      EmitVarRef(Entry);
    }
  }
  void ParseIndexList(const IdentEntry& Entry);
  uint8_t EmitRecordSelectors(const IdentEntry& Entry);
  uint8_t PeekRecordRefType(const IdentEntry& Entry, bool ReadName);
  int FindConstIn(std::string_view Name) const;
  bool NestingTooDeep();  // reports the error; false

  // ---- the program's names (recording.cpp); every step is a no-op unless
  // the compile records them
  int32_t IdentStart() const {
    return std::max<int32_t>(CurPosition() - 1 - static_cast<int32_t>(Ident.size()), 0);
  }
  int NoteSymbol(SymbolKind Kind, std::string_view Name, int32_t Start);
  void NoteGroupName(const DeclGroup& Group, size_t Index, SymbolKind Kind, uint16_t Id, int Parent,
                     bool ByReference);
  void NoteConstant(const ConstEntry& Constant, int32_t Start);
  void NoteRoutineHeader(int Symbol, const IdentEntry& Routine);
  void NoteBodyEnd(int Symbol);
  std::string GroupTypeText(const DeclGroup& Group) const;
  void NoteIncludeChain();
  std::unique_ptr<SourceFile> OpenReader(const std::string& Name, const std::string_view* Text);
  std::unique_ptr<SymbolLog> symbols_;
  bool check_only_ = false;
  bool library_ = false;
  int routine_symbol_ = -1;  // the routine whose parameters are being read
  int32_t error_offset_ = 0;
  std::string error_file_;
  std::vector<SourcePosition> error_includes_;
  void EmitTextSlow(std::string_view Text);
  void EmitFieldDescriptor(const DeclGroup& Field, uint32_t Offset);
  const RecordType* RecordOf(uint16_t Index) const;
  bool ReadOperandName(const ConstEntry*& Constant, const IdentEntry*& Entry);
  uint8_t MatchKeywordOperator(char First, bool RightOperand);
  uint8_t MatchRelOp();
  bool ParseNumStep(NumState& State, bool RightOperand);
  bool ParseNumOperand(char C);
  void ParseNumName();
  void ParseStrOperands(bool CharFirst);
  void ParseStrOperand(bool CharOperand);
  void ParseStrName(bool CharOperand);
  uint8_t ParseBoolNamed(bool RightOperand);
  void ParseRefArg(char Letter);
  void ParseAssignment(const IdentEntry& Entry);
  void ParseBody();
  void ParseLabels(uint8_t T);
  void PatchLength(uint32_t Pos);
  bool ParseBlockItem(BlockModes& Modes);
  void ParseNamedItem(const BlockModes& Modes);
  void EmitVarHeader(const DeclGroup& Group);
  void ParseConstValue(ConstEntry& Constant);
  std::string ReadConstText();
  void ParseParamGroup(int Routine);
  void ParseResultType(int Routine);
  void EnterUsesModule(int Module, bool& Added);

  // False, with error 32 once the module would outgrow kMaxModuleSize:
  // everything after the header is the main block, whose length word cannot
  // cover more, so the error is raised the moment it does, and the bytes
  // collected stay bounded whatever the source.
  [[gnu::always_inline]] bool RoomFor(size_t N) {
    if (!OutputEnabled || Failed()) {
      return false;
    }
    return Output.Bytes.size() + N <= kMaxModuleSize || ModuleTooLarge();
  }
  bool ModuleTooLarge();  // reports error 32; false
  void NoteTokenStarts();
  SourceEntry& Current() { return SourceStack[Depth - 1]; }
  // Position of the block's byte at P.
  int32_t PositionAt(const uint8_t* P) const { return block_start_ + static_cast<int32_t>(P - block_) + 1; }
  void AttachCursor();
  void DetachCursor();
  void KeepPositions();
  void SeekCursor(int32_t Offset);
  void UpdateStop();
  void ReadCharSlow();
  void UnreadCharSlow();
  void RestoreMarkedPosition();
  [[gnu::noinline]] size_t ReadIdentifierRest();
  [[gnu::noinline]] bool CheckIdentifier(size_t Length, bool Required);
  inline const uint8_t* QuietSkip(const uint8_t* P) const;
  // MatchToken where the token lies in the fast region: kUndecided (nothing
  // changed) where the full form must decide.
  enum class QuickMatch : uint8_t { kNo, kYes, kUndecided };
  QuickMatch MatchTokenQuick(std::string_view S, bool Required, bool NeedDelimiter);
  bool MatchTokenSlow(std::string_view S, bool Required, bool NeedDelimiter);
  void ReportErrorAt(int32_t Position, int N, std::string_view Text);
  void SkipBlanksFrom();  // the rest of SkipBlanks once Ch opens a comment or directive
  void ReadPastEnd();
  void NoteProgressThreshold();
  void LocateError(int32_t Position);
  void SkipBlockComment(char Opener);
  void SkipLineComment();
  void ParseDirective();

  // The first character of each token of the current syntax, folded, and
  // whether MatchToken(Tok) asks for a delimiter after it.
  std::array<char, kTokenCount> token_starts_{};
  std::array<bool, kTokenCount> token_delimited_{};
  enum : uint8_t { kStartsKeywordOperator = 1, kStartsItemToken = 2 };
  // The tokens a block item may start with, tried by ParseBlockItem.
  static constexpr std::array<Tok, 14> kItemTokens = {
      Tok::Include,  Tok::Begin, Tok::End,      Tok::Const, Tok::Var,  Tok::Type, Tok::Procedure,
      Tok::Function, Tok::Break, Tok::Continue, Tok::Until, Tok::Halt, Tok::Exit, Tok::Uses};
  std::array<uint8_t, 256> start_flags_{};  // by character, either case

  // ReadChar calls ReportStatus(1) only once Position reaches this; the
  // threshold is where the percentage first passes the throttle, so the
  // calls made are exactly those of a per-character check.
  int64_t progress_at_ = std::numeric_limits<int64_t>::max();

  // The cursor in the current file: the engine walks the reader's buffered
  // block itself, so a character costs one comparison and one load, and
  // stepping back or returning to a mark inside the block is pointer
  // arithmetic. cur_ is the next byte; the file offset of block_[0] is
  // block_start_. ReadChar's fast path runs while cur_ < stop_: stop_ is the
  // end of the block, or earlier the byte whose reading reaches the next
  // progress report, or block_ while nothing may be delivered (an error).
  // All null while no file with a reader is current.
  SourceFile* reader_ = nullptr;
  const uint8_t* block_ = nullptr;
  const uint8_t* cur_ = nullptr;
  const uint8_t* end_ = nullptr;
  const uint8_t* stop_ = nullptr;
  int32_t block_start_ = 0;
  // TokenStart and the current file's Mark are set far more often than
  // they are read: while they lie in the block they are held as the byte
  // they name, and become numbers (token_start_, the entry's Mark) only
  // when the block is left.
  const uint8_t* token_at_ = nullptr;
  int32_t token_start_ = 0;
  const uint8_t* mark_at_ = nullptr;
};

class NestingGuard {
 public:
  explicit NestingGuard(TParserEngine& Engine) : engine_(Engine) { ok_ = engine_.EnterNesting(); }
  ~NestingGuard() { engine_.LeaveNesting(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool Ok() const { return ok_; }

 private:
  TParserEngine& engine_;
  bool ok_ = false;
};

// The per-character reader operations: inline on the buffered block, the file
// is touched only when a block is used up. Forced inline because they run once
// per source character and both compilers otherwise decide differently.

[[gnu::always_inline]] inline void TParserEngine::ReadChar() {
  if (cur_ < stop_) [[likely]] {
    Ch = static_cast<char>(*cur_++);
    return;
  }
  ReadCharSlow();
}

namespace reader_detail {
// What SkipBlanks makes of a character: blanks (';' among them) are passed,
// the openers of comments and directives need a closer look, everything else
// (0..8 included) is significant and stops it.
enum : uint8_t { kSignificant = 0, kBlank = 1, kOpener = 2 };
constexpr std::array<uint8_t, 256> kSkipClass = [] {
  std::array<uint8_t, 256> table{};
  for (const char c : {'\t', '\n', '\r', ' ', ';'}) {
    table[static_cast<unsigned char>(c)] = kBlank;
  }
  for (const char c : {'(', '/', '{'}) {
    table[static_cast<unsigned char>(c)] = kOpener;
  }
  return table;
}();

// An opener followed by `next` that starts a comment or a directive.
constexpr bool OpensComment(uint8_t opener, uint8_t next) {
  return (next == '*' && opener != '{') || (opener == '/' && next == '/') || (opener == '{' && next == '$');
}
}  // namespace reader_detail

// The significant character at or after P when reaching it has no effect
// but passing blanks: no comment or directive on the way, no progress report
// due and the block not ended. Null where SkipBlanks must take the long way.
[[gnu::always_inline]] inline const uint8_t* TParserEngine::QuietSkip(const uint8_t* P) const {
  using namespace reader_detail;
  for (; P < stop_; ++P) {
    const uint8_t kind = kSkipClass[*P];
    if (kind == kSignificant) {
      return P;
    }
    if (kind == kOpener) {
      return P + 1 < stop_ && !OpensComment(P[0], P[1]) ? P : nullptr;
    }
  }
  return nullptr;
}

// The commonest outcomes without a call, each leaving what the full match
// leaves: a token that cannot start with the next significant character
// fails (the mark and TokenStart here, that character in Ch), a one- or
// two-character token without a delimiter matches where its characters
// directly follow each other, and an optional token whose second character
// differs from the one that directly follows fails there (TokenStart at
// that character).
[[gnu::always_inline]] inline bool TParserEngine::MatchToken(std::string_view S, bool Required,
                                                             bool NeedDelimiter) {
  const uint8_t* p = S.empty() ? nullptr : QuietSkip(cur_);
  if (p != nullptr) [[likely]] {
    const char c = static_cast<char>(*p);
    const bool first = c == S[0] || FoldUpper(c) == FoldUpper(S[0]);
    if (first ? S.size() == 1 && !NeedDelimiter : !Required) {
      if (!Required) {
        mark_at_ = cur_;
      }
      token_at_ = cur_;
      Ch = c;
      if (first) {
        cur_ = p + 1;
      }
      return first;
    }
    if (first && S.size() > 1 && p + 1 < stop_ &&
        reader_detail::kSkipClass[p[1]] == reader_detail::kSignificant) {
      const char second = static_cast<char>(p[1]);
      const bool both = second == S[1] || FoldUpper(second) == FoldUpper(S[1]);
      if (both ? S.size() == 2 && !NeedDelimiter : !Required) {
        if (!Required) {
          mark_at_ = cur_;
        }
        token_at_ = p + 1;
        Ch = second;
        if (both) {
          cur_ = p + 2;
        }
        return both;
      }
    }
  }
  return MatchTokenSlow(S, Required, NeedDelimiter);
}

[[gnu::always_inline]] inline void TParserEngine::SkipBlanks() {
  if (const uint8_t* p = QuietSkip(cur_)) [[likely]] {
    token_at_ = cur_;
    Ch = static_cast<char>(*p);
    cur_ = p + 1;
    return;
  }
  SetTokenStart(CurPosition());
  ReadChar();
  for (;;) {
    const uint8_t kind = reader_detail::kSkipClass[static_cast<unsigned char>(Ch)];
    if (kind == reader_detail::kSignificant) {
      return;
    }
    if (kind == reader_detail::kOpener) {
      SkipBlanksFrom();
      return;
    }
    ReadChar();
  }
}

[[gnu::always_inline]] inline void TParserEngine::UnreadChar() {
  if (cur_ > block_) [[likely]] {
    --cur_;
    return;
  }
  UnreadCharSlow();
}

[[gnu::always_inline]] inline void TParserEngine::MarkPosition() {
  if (reader_ != nullptr) {
    mark_at_ = cur_;
  }
}

}  // namespace qide
