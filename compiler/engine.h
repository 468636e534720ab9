#pragma once

// TParserEngine: the QPL compiler. Single pass, recursive descent: it reads the
// source (and the files it includes) through its SourceReader one character
// at a time and writes the module while it parses. Every bit of compile
// state lives in this object, so two compiles in one process never see each
// other. Callers compile through compile.h; this header is the compiler's
// own.
//
// The member functions are grouped by phase, one source file each:
//   engine.cpp       lifecycle, Compile, module output
//   symbols.cpp      tables, lookups, declarations' names, types and bounds
//   references.cpp   variable references with indices and selectors, calls
//   expressions.cpp  the numeric, string, char, boolean and record parsers
//   statements.cpp   assignments and the structured statements
//   declarations.cpp the block loop, declarations and USES
//   recording.cpp    the program's names, when they are asked for
// The reader's are in source_reader.h.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/compile.h"
#include "compiler/module.h"
#include "compiler/module_output.h"
#include "compiler/source_reader.h"
#include "compiler/symbol_log.h"
#include "compiler/symbols.h"

namespace qide {

inline constexpr int kModuleCount = 6;

// The reader is the engine's own: a caller sees what a compile leaves.
class TParserEngine : protected SourceReader {
 public:
  // Create: pascal syntax, empty tables, then the built-in routines and
  // predefined variables.
  explicit TParserEngine(StatusProcType StatusProc = nullptr);
  // Destroy: releases what the tables still hold.
  ~TParserEngine() override;
  TParserEngine(const TParserEngine&) = delete;
  TParserEngine& operator=(const TParserEngine&) = delete;

  // How a compile runs: the main source from memory (Text, which stands for
  // the file named itself) or from NAME.qps, a module or none at all, the
  // program's names recorded or not.
  struct Options {
    const std::string_view* Text = nullptr;
    bool CheckOnly = false;
    bool RecordSymbols = false;
    SourceProvider Sources;  // include files from the caller; empty: from disk
  };
  // Compiles FileName's ".qps" (or the text) into its ".qpx"; true when no
  // error occurred. Called once per engine.
  bool Compile(const std::string& FileName, const Options& With);
  bool Compile(const std::string& FileName);
  bool WasLibrary() const { return library_; }
  // NAME.qpx: where the module of the source goes.
  std::string ModulePath() const;
  // After Compile: the names recorded, their positions placed.
  std::vector<Symbol> TakeSymbols();
  // The outcome (the last status report), the main file's name and where
  // the first error lies.
  using SourceReader::ErrorFile;
  using SourceReader::ErrorIncludes;
  using SourceReader::ErrorOffset;
  using SourceReader::ErrorSpanEnd;
  using SourceReader::ErrorSpanStart;
  using SourceReader::SourceName;
  using SourceReader::Status;

  // Off unless set before Compile: every name NewIdent enters from then on
  // (the program's routines, parameters and variables, those of USES
  // modules) by its Id, for a listing of the module. Ids are never reused,
  // so the names outlive their scopes.
  bool RecordNames = false;
  IdNames RecordedNames;

 private:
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
  bool AddDimension(DeclGroup& Group);  // false, with the error, past kMaxDims
  void CheckBounds(const DeclGroup& Group);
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
  ModuleOutput Output;
  bool OutputEnabled = true;
  bool StatementSeen = false;
  // Reserved for kMaxIdents entries at creation and never beyond, so the
  // entries stay in place: the name index refers to their names.
  std::vector<IdentEntry> IdentTable;
  NameIndex IdentNames;  // IdentTable's entry numbers by name, kept by NewIdent and ReleaseScope
  std::vector<RecordType> RecordTypeTable;
  std::vector<ConstEntry> ConstTable;
  // Next identifier number. Held wider than the 16-bit Ids so that running
  // out of numbers is an error rather than a wrap onto the built-ins.
  uint32_t NextId = 0;
  std::array<bool, kModuleCount + 1> UsedModules{};  // indexed by module number 1..6
  bool check_only_ = false;
  bool library_ = false;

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

  // ---- the program's names (recording.cpp); every step is a no-op unless
  // the compile records them
  int NoteSymbol(SymbolKind Kind, std::string_view Name, int32_t Start);
  void NoteGroupName(const DeclGroup& Group, size_t Index, SymbolKind Kind, uint16_t Id, int Parent,
                     bool ByReference);
  void NoteConstant(const ConstEntry& Constant, int32_t Start);
  void NoteRoutineHeader(int Symbol, const IdentEntry& Routine);
  void NoteBodyEnd(int Symbol);
  // The type of a value as declarations write it: a record type's name.
  std::string TypeText(uint8_t TypeCode, uint16_t RecordIndex) const;
  // A declaration's type, a string's length with it: "string[20]".
  std::string GroupTypeText(const DeclGroup& Group) const;
  std::unique_ptr<SymbolLog> symbols_;
  int routine_symbol_ = -1;  // the routine whose parameters are being read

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
};

}  // namespace qide
