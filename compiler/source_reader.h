#pragma once

// SourceReader: the source side of the compiler. It keeps the stack of open
// sources (the main file and the files it includes, each on disk or in
// memory), gives the parsers one character at a time, skips blanks,
// comments and directives, matches tokens of the current syntax, reads
// identifiers and literals, and records the first error with its place and
// the progress reports. There is no token stream: parsers pull what they
// expect and step back when a guess fails.
//
// The per-character operations are inline below: they run once per source
// character. Their definitions are in reader.cpp (sources, characters,
// blanks, directives), reader_tokens.cpp (tokens, identifiers, literals)
// and reader_status.cpp (errors, progress, the syntax's tables).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/chars.h"
#include "compiler/compile.h"
#include "compiler/keywords.h"
#include "compiler/source_file.h"
#include "compiler/symbols.h"
#include "support/object.h"

namespace qide {

inline constexpr int kMaxSourceDepth = 10;  // the main file and 9 nested includes
inline constexpr int32_t kSourceBufSize = 16384;
inline constexpr int kMaxTextLength = 255;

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
  std::string Name;  // as it was opened
  // 1-based index of the next character. While the file is read, the
  // reader's cursor holds it (CurPosition); here it is kept while another
  // file is read.
  int32_t Position = 1;
  int32_t Mark = -1;  // set by MarkPosition; for the file being read see CurrentMark
  int32_t FileSize = 1;
  CompileStatus SavedStatus;  // this file's status while an include it names is read
  int32_t IncludeAt = 0;      // offset of the include directive whose file is read above this one
  uint16_t FileIndex = 0;     // among the texts kept, while they are
};

// A full read position of the current file, for look-ahead that itself uses
// MarkPosition (which keeps one mark per file).
struct ReadPoint {
  int Depth = 0;
  int32_t Position = 1;
  int32_t Offset = 0;
  int32_t Mark = -1;
};

// The sources of a compile in the order they were opened, with their bytes,
// kept when asked for (every file is then read whole), so that places in
// them can be worked out once the compile is over.
struct SourceTexts {
  std::vector<std::string> FileNames;
  std::vector<std::string_view> Texts;  // each file's bytes read, once Settle has run
  // The bytes of files read from disk, as far as they were read (a deque
  // keeps them in place), and for each file its own, null for a text held
  // in memory.
  std::deque<std::string> Owned;
  std::vector<std::string*> Growing;
  // Points Texts at the bytes read from disk: once reading is over.
  void Settle();
};

class SourceReader : public TObject {
 public:
  explicit SourceReader(StatusProcType StatusProc = nullptr);
  // Releases every source still open.
  ~SourceReader() override;
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // ---- errors and status (reader_status.cpp)
  // Records an error with its message and position. Status keeps the first;
  // while one is pending (Failed) further ones are ignored.
  void ReportError(int N, std::string_view Text = {});
  static std::string ErrorMessage(int N, std::string_view Text);
  bool Failed() const { return failed_; }
  // Every error recorded, the first first: one without recovery.
  const std::vector<CompileFailure>& Errors() const { return errors_; }

  // ---- error recovery (reader_status.cpp). Off unless set before the
  // compile: up to MaxErrors errors are collected, and a parser that can go
  // on after one (the block loop, a routine's header) calls ResumeAfterError.
  void RecoverErrors(int MaxErrors) { max_errors_ = std::max(MaxErrors, 1); }
  bool Recovering() const { return max_errors_ > 0; }
  // The pending error is put aside and reading goes on where it was raised;
  // false (the error stands, the compile ends) without recovery, at the
  // limit, or after an error nothing can follow (the end of the main file,
  // a full table).
  bool ResumeAfterError();
  // Set while text after an error is passed: the end of the file found
  // then is not reported.
  bool QuietEnd = false;
  // An error's description at Position of the current file, the reading
  // left where it is; AddLaterError reports it after the first.
  CompileFailure PlaceError(int32_t Position, int N, std::string_view Text);
  void AddLaterError(CompileFailure Error);
  // Forgets the errors from index First on, the first error of the compile
  // always kept: a text read again reports its own errors anew.
  void ForgetErrorsFrom(size_t First) {
    if (errors_.size() > std::max<size_t>(First, 1)) {
      errors_.resize(std::max<size_t>(First, 1));
    }
  }
  // Whether the character just read (in Ch) is the first significant one on
  // its line.
  bool ReadAtLineStart() const;
  // The names an error has already been reported for as unknown, or whose
  // declaration failed: a later use of one stops its statement silently, so
  // one misspelt name gives one error. The engine drops those of a scope
  // when the scope ends.
  size_t UnknownNamesMark() const { return unknown_names_.size(); }
  void ForgetUnknownNames(size_t Mark) {
    if (unknown_names_.size() > Mark) {
      unknown_names_.resize(Mark);
    }
  }
  void NoteUnknownName(std::string_view Name) {
    if (Recovering() && !Name.empty()) {
      unknown_names_.emplace_back(Name);
    }
  }
  void ReportStatus(uint8_t M);
  // The first error's exact offset in its file, the file its position lies
  // in, and the include directives that led to that file (innermost first).
  int32_t ErrorOffset() const { return error_offset_; }
  const std::string& ErrorFile() const { return error_file_; }
  const std::vector<SourcePosition>& ErrorIncludes() const { return error_includes_; }
  // The token the first error is about, in ErrorFile (File left empty).
  const SourcePosition& ErrorSpanStart() const { return error_span_start_; }
  const SourcePosition& ErrorSpanEnd() const { return error_span_end_; }

  // The one nesting counter: a parser that may recurse calls EnterNesting on
  // entry (false, with the error recorded, past kMaxNesting) and LeaveNesting
  // on every way out; NestingGuard does both.
  bool EnterNesting() { return ++NestDepth <= kMaxNesting || NestingTooDeep(); }
  void LeaveNesting() { --NestDepth; }

  // ---- the names a required identifier must be one of (the identifier
  // table's index, kept by its owner); without them every required name is
  // unknown.
  void KnowNames(const NameIndex* Names) { known_names_ = Names; }
  // Keeps every source's bytes from now on, as far as they are read.
  void KeepTexts() { texts_ = std::make_unique<SourceTexts>(); }
  // The texts kept, settled: call once reading is over.
  const SourceTexts* Texts() const {
    if (texts_ != nullptr) {
      texts_->Settle();
    }
    return texts_.get();
  }
  // Include files are asked of Sources first, then read from disk.
  void ReadIncludesFrom(SourceProvider Sources) { sources_ = std::move(Sources); }

  // ---- sources and characters (reader.cpp; the per-character operations are inline below)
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
  // The rest of the directive's line, trimmed, in lower case; AsWritten,
  // when given, gets it with its case kept.
  std::string ReadLineArgument(std::string* AsWritten = nullptr);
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

  // ---- tokens, identifiers and literals (reader_tokens.cpp)
  inline bool MatchToken(std::string_view S, bool Required, bool NeedDelimiter);
  // Matches entry `t` of the current table with the delimiter rule of the current mode.
  [[gnu::always_inline]] bool MatchToken(Tok t, bool Required) {
    return MatchToken(Kw(t), Required, token_delimited_[TokIndex(t)]);
  }
  bool ReadIdentifier(bool Required);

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

  // ---- the current syntax (reader_status.cpp)
  std::string_view Kw(Tok t) const { return Keywords[TokIndex(t)]; }
  const SyntaxRules& Rules() const { return RulesOf(SyntaxMode); }
  void SetSyntax(Syntax Mode);
  // Whole-word comparison of a read identifier with a table entry (statement
  // words, booleans): ASCII case ignored.
  bool IsWord(std::string_view Word, Tok t) const { return SameName(Word, Kw(t)); }

  // ---- state
  std::string SourceName;  // the main file's name, normalised; include files are looked for beside it
  int Depth = 0;           // open source files
  char Ch = 0;
  IdentText Ident;  // the last identifier read, case kept
  StatusProcType StatusProc;
  CompileStatus Status;
  TokenTable Keywords;
  Syntax SyntaxMode = Syntax::Pascal;
  int NestDepth = 0;
  uint32_t IncludeEnds = 0;     // include files that ended and returned to their includer
  uint32_t SourceSwitches = 0;  // files opened or closed: a read position names a file only in between

 protected:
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
  // The tokens a block item may start with, in the order they are tried.
  static constexpr std::array<Tok, 14> kItemTokens = {
      Tok::Include,  Tok::Begin, Tok::End,      Tok::Const, Tok::Var,  Tok::Type, Tok::Procedure,
      Tok::Function, Tok::Break, Tok::Continue, Tok::Until, Tok::Halt, Tok::Exit, Tok::Uses};
  // Where the identifier just read begins in its file (0-based).
  int32_t IdentStart() const {
    return std::max<int32_t>(CurPosition() - 1 - static_cast<int32_t>(Ident.size()), 0);
  }
  // The current source's place among the texts kept.
  uint16_t CurrentFileIndex() const { return Depth > 0 ? SourceStack[Depth - 1].FileIndex : 0; }

 private:
  std::array<SourceEntry, kMaxSourceDepth> SourceStack;

  bool NestingTooDeep();  // reports the error; false
  void NoteTokenStarts();
  SourceEntry& Current() { return SourceStack[Depth - 1]; }
  std::unique_ptr<SourceFile> FindSource(const std::string& Name, const std::string_view* Text);
  bool OpenFound(const std::string& Name, std::unique_ptr<SourceFile> Reader, bool TooLarge);
  void KeepText(const std::string& Name, const SourceFile& Reader);
  void KeepBlock();
  std::string IncludeAsWritten(const std::string& Written) const;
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
  struct LineColumn {
    int32_t Line;
    uint8_t Column;
  };
  LineColumn LocateError(int32_t Position);
  void NoteIncludeChain(std::vector<SourcePosition>& Chain);
  // The token error Code at Offset is about, as Start and End, the lines and
  // columns exact (unlike the status record's 8-bit column).
  void LocateSpan(int32_t Offset, int Code, const LineColumn& At, SourcePosition& Start, SourcePosition& End);
  void SkipBlockComment(char Opener);
  void SkipLineComment();
  void ParseDirective();

  bool IsKnownUnknown(std::string_view Name) const;
  bool IsReported(int N, int32_t Offset, const std::string& File) const;
  CompileFailure DescribeError(int32_t Position, int N, std::string_view Text);

  const NameIndex* known_names_ = nullptr;
  std::unique_ptr<SourceTexts> texts_;
  bool failed_ = false;  // an error is pending: the parsers unwind
  std::vector<CompileFailure> errors_;
  int max_errors_ = 0;  // 0: no recovery
  // Where the pending error was raised, for reading to go on there.
  int resume_depth_ = 0;
  uint32_t resume_switches_ = 0;
  int32_t resume_position_ = 0;
  std::vector<std::string> unknown_names_;
  SourceProvider sources_;
  std::deque<std::string> provided_;  // the texts the provider gave, in place while they are read
  int32_t error_offset_ = 0;
  std::string error_file_;
  std::vector<SourcePosition> error_includes_;
  SourcePosition error_span_start_;
  SourcePosition error_span_end_;

 protected:
  // Set by the string reader just before it reports a string it cannot end:
  // where its quote stands.
  int32_t error_string_start_ = -1;

 private:
  // The first character of each token of the current syntax, folded, and
  // whether MatchToken(Tok) asks for a delimiter after it.
  std::array<char, kTokenCount> token_starts_{};
  std::array<bool, kTokenCount> token_delimited_{};
  enum : uint8_t { kStartsKeywordOperator = 1, kStartsItemToken = 2 };
  std::array<uint8_t, 256> start_flags_{};  // by character, either case

  // ReadChar calls ReportStatus(1) only once Position reaches this; the
  // threshold is where the percentage first passes the throttle, so the
  // calls made are exactly those of a per-character check.
  int64_t progress_at_ = std::numeric_limits<int64_t>::max();

  // The cursor in the current file: the reader walks the source's buffered
  // block itself, so a character costs one comparison and one load, and
  // stepping back or returning to a mark inside the block is pointer
  // arithmetic. cur_ is the next byte; the file offset of block_[0] is
  // block_start_. ReadChar's fast path runs while cur_ < stop_: stop_ is the
  // end of the block, or earlier the byte whose reading reaches the next
  // progress report, or block_ while nothing may be delivered (an error).
  // All null while no source is current.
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
  explicit NestingGuard(SourceReader& Reader) : reader_(Reader) { ok_ = reader_.EnterNesting(); }
  ~NestingGuard() { reader_.LeaveNesting(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool Ok() const { return ok_; }

 private:
  SourceReader& reader_;
  bool ok_ = false;
};

// The per-character reader operations: inline on the buffered block, the file
// is touched only when a block is used up. Forced inline because they run once
// per source character and both compilers otherwise decide differently.

[[gnu::always_inline]] inline void SourceReader::ReadChar() {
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
[[gnu::always_inline]] inline const uint8_t* SourceReader::QuietSkip(const uint8_t* P) const {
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
[[gnu::always_inline]] inline bool SourceReader::MatchToken(std::string_view S, bool Required,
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

[[gnu::always_inline]] inline void SourceReader::SkipBlanks() {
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

[[gnu::always_inline]] inline void SourceReader::UnreadChar() {
  if (cur_ > block_) [[likely]] {
    --cur_;
    return;
  }
  UnreadCharSlow();
}

[[gnu::always_inline]] inline void SourceReader::MarkPosition() {
  if (reader_ != nullptr) {
    mark_at_ = cur_;
  }
}

}  // namespace qide
