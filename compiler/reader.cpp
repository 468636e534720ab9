// The source reader: a stack of open files, characters with one step of
// look-back, blanks, comments and directives, and tokens matched on demand.
// There is no token stream; parsers pull what they expect and step back when
// a guess fails.

#include <algorithm>

#include "compiler/chars.h"
#include "compiler/engine.h"
#include "support/file_buffer.h"
#include "support/files.h"
#include "support/strings.h"

namespace qide {

namespace {

// What may follow a token that needs a delimiter.
constexpr bool IsDelimiter(char c) {
  return c == 9 || c == 10 || c == 13 || c == ' ' || c == '.' || c == ';';
}

int HexValue(char c) {
  if (IsDigit(c)) {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

void AppendCut(std::string& text, char c) {
  if (text.size() < static_cast<size_t>(kMaxTextLength)) {
    text += c;
  }
}

}  // namespace

// ---- the source stack

// ---- the cursor

// The current file's reader becomes the cursor: its block, at its offset.
void TParserEngine::AttachCursor() {
  KeepPositions();
  reader_ = Depth > 0 ? Current().Reader.get() : nullptr;
  if (reader_ == nullptr) {
    block_ = cur_ = end_ = stop_ = nullptr;
    return;
  }
  block_ = reader_->BlockData();
  block_start_ = reader_->BlockStart();
  end_ = block_ + reader_->BlockCount();
  cur_ = block_ + (reader_->Offset() - block_start_);
  UpdateStop();
}

// The current file is left: its position is kept in its entry, its reader
// takes the cursor's place.
void TParserEngine::DetachCursor() {
  KeepPositions();
  if (reader_ != nullptr) {
    const int32_t position = CurPosition();
    reader_->SeekInBlock(position - 1);
    Current().Position = position;
  }
  reader_ = nullptr;
  block_ = cur_ = end_ = stop_ = nullptr;
}

// The block is about to be left: TokenStart and the mark become numbers.
void TParserEngine::KeepPositions() {
  if (token_at_ != nullptr) {
    SetTokenStart(PositionAt(token_at_));
  }
  if (mark_at_ != nullptr) {
    Current().Mark = PositionAt(mark_at_);
    mark_at_ = nullptr;
  }
}

// Moves the cursor to a file offset: inside the block by arithmetic, else
// through the reader, which reads the block there.
void TParserEngine::SeekCursor(int32_t Offset) {
  const int64_t index = int64_t{Offset} - block_start_;
  if (index >= 0 && index <= end_ - block_) {
    cur_ = block_ + index;
    return;
  }
  reader_->SeekTo(Offset);
  AttachCursor();
}

// Where the fast path of ReadChar must stop: reading the byte at offset o
// makes Position o + 2, which must stay below the progress threshold.
void TParserEngine::UpdateStop() {
  if (reader_ == nullptr || Failed()) {
    stop_ = block_;
    return;
  }
  const int64_t quiet = progress_at_ - 2 - block_start_;
  stop_ = block_ + std::clamp<int64_t>(quiet, 0, end_ - block_);
}

// ReadChar past the fast path: an error (0 from now on), no file, a progress
// report due, or the end of the block, where the reader reads the next one
// or the file has ended.
void TParserEngine::ReadCharSlow() {
  Ch = 0;
  if (Failed()) {
    return;
  }
  if (reader_ == nullptr) {
    ReadPastEnd();
    return;
  }
  if (cur_ < end_) {
    Ch = static_cast<char>(*cur_++);
  } else {
    reader_->SeekInBlock(CurPosition() - 1);
    if (reader_->AtEnd()) {
      ReadPastEnd();
      return;
    }
    Ch = static_cast<char>(reader_->ReadByte());
    AttachCursor();
  }
  if (CurPosition() >= progress_at_) {
    ReportStatus(kStatusProgress);
  }
}

void TParserEngine::UnreadCharSlow() {
  const int32_t position = CurPosition();
  if (reader_ == nullptr || position <= 1) {
    return;
  }
  SeekCursor(position - 2);
}

// The source of a file: the text given, or the file read whole when names
// are recorded (their lines are found in the same bytes afterwards), or the
// file read in blocks as it is parsed. Null when it cannot be read.
std::unique_ptr<SourceFile> TParserEngine::OpenReader(const std::string& Name, const std::string_view* Text) {
  std::string_view text;
  if (Text != nullptr) {
    text = *Text;
  } else if (symbols_ != nullptr) {
    std::string& whole = symbols_->Owned.emplace_back();
    if (!ReadWholeSource(Name, whole)) {
      symbols_->Owned.pop_back();
      return nullptr;
    }
    text = whole;
  } else {
    auto file = std::make_unique<SourceFile>(kSourceBufSize);
    return file->Open(Name) ? std::move(file) : nullptr;
  }
  if (symbols_ != nullptr) {
    Current().FileIndex = static_cast<uint16_t>(symbols_->FileNames.size());
    symbols_->FileNames.push_back(Name);
    symbols_->Texts.push_back(text);
  }
  return std::make_unique<SourceFile>(text);
}

bool TParserEngine::OpenSource(const std::string& Name, const std::string_view* Text) {
  Status.FileName = Name.substr(0, kMaxTextLength);
  Status.Percent = 0;
  if (Depth == kMaxSourceDepth) {
    ReportError(kErrTooManyIncludes);
    // The status names the file that could not be opened; the error's
    // position is that of its directive, in the file that is read.
    error_file_ = Current().SavedStatus.FileName;
    return false;
  }
  DetachCursor();
  ++Depth;
  ++SourceSwitches;
  SourceEntry& src = Current();
  src = SourceEntry{};
  ReportStatus(Depth == 1 ? kStatusMainOpened : kStatusIncludeOpened);
  if (Text != nullptr && Text->size() > SourceFile::kMaxTextSize) {
    ReportError(kErrSyntax, "Source too large");
    AttachCursor();
    return false;
  }
  src.Reader = OpenReader(Name, Text);
  if (src.Reader == nullptr) {
    ReportError(kErrFileNotFound, Name);
    if (Depth > 1) {
      --Depth;
      ++SourceSwitches;
    }
    AttachCursor();
    return false;
  }
  src.FileSize = src.Reader->FileSize();
  AttachCursor();
  NoteProgressThreshold();
  return MatchToken(Kw(Tok::Library), false, false);
}

void TParserEngine::CloseSource() {
  if (Depth == 0) {
    return;
  }
  DetachCursor();
  SourceEntry& src = Current();
  src.Position = src.FileSize;  // the final progress of a file is 100 percent
  if (!Failed()) {
    ReportStatus(kStatusProgress);
  }
  src.Reader.reset();
  --Depth;
  ++SourceSwitches;
  AttachCursor();
}

// ReadChar found no character: the end of the main file is an error; the end
// of an include file returns to the file that named it, just after the
// directive. Either way Ch stays 0, which ends the token being read.
void TParserEngine::ReadPastEnd() {
  if (Depth <= 1) {
    ReportError(kErrEndOfFile);
    return;
  }
  CloseSource();
  ++IncludeEnds;
  const CompileStatus& saved = Current().SavedStatus;
  Status.FileName = saved.FileName;
  Status.Position = saved.Position;
  Status.FileSize = saved.FileSize;
  Status.Percent = saved.Percent;
  Status.Mode = saved.Mode;
  RestorePosition();
  NoteProgressThreshold();
  if (CurPosition() >= progress_at_) {
    ReportStatus(kStatusProgress);
  }
}

void TParserEngine::RestoreMarkedPosition() {
  if (Depth == 0) {
    return;
  }
  SourceEntry& src = Current();
  if (src.Reader == nullptr || src.Mark < 1) {
    return;
  }
  SeekCursor(src.Mark - 1);
}

ReadPoint TParserEngine::SaveReadPoint() const {
  ReadPoint point;
  point.Depth = Depth;
  if (Depth == 0) {
    return point;
  }
  point.Position = CurPosition();
  point.Offset = reader_ != nullptr ? point.Position - 1 : 0;
  point.Mark = CurrentMark();
  return point;
}

// A look-ahead that ran past the end of an include file cannot be undone (the
// file is closed); reading then simply goes on in the including file.
void TParserEngine::RestoreReadPoint(const ReadPoint& Point) {
  if (Depth == 0 || Point.Depth != Depth) {
    return;
  }
  if (reader_ == nullptr) {
    return;
  }
  mark_at_ = nullptr;
  Current().Mark = Point.Mark;
  SeekCursor(Point.Offset);
}

// ---- blanks, comments, directives

void TParserEngine::SkipBlanksFrom() {
  for (;;) {
    switch (Ch) {
      case 9:
      case 10:
      case 13:
      case ' ':
      case ';':  // a blank in both syntaxes: no separator is ever required
        ReadChar();
        continue;
      case '(':
      case '/': {
        const char first = Ch;
        ReadChar();
        if (Ch == '*') {
          SkipBlockComment(first);
        } else if (first == '/' && Ch == '/') {
          SkipLineComment();
        } else {
          UnreadChar();
          Ch = first;
          return;
        }
        break;
      }
      case '{':
        ReadChar();
        if (Ch != '$') {
          UnreadChar();
          Ch = '{';  // significant: in the iplc syntax it opens a block
          return;
        }
        ParseDirective();
        break;
      default:
        return;  // the significant character, or 0..8 (0 after an end or an error)
    }
    ReadChar();
  }
}

// (* ... *) and /* ... */ nest by kind: inside one kind the other kind's
// brackets are plain text. The closing character is left in Ch, consumed.
// ReadChar delivers 0 after an error, so the error is tested only on a 0.
void TParserEngine::SkipBlockComment(char Opener) {
  const char closer = Opener == '(' ? ')' : '/';
  int64_t level = 1;
  ReadChar();
  for (;;) {
    if (Ch == '*') {
      ReadChar();
      if (Ch == closer) {
        if (--level == 0) {
          return;
        }
        ReadChar();
      }
      // any other character after '*' is examined again in its own right
    } else if (Ch == Opener) {
      ReadChar();
      if (Ch == '*') {
        ++level;
        ReadChar();
      }
    } else if (Ch == 0 && Failed()) {
      return;
    } else {
      ReadChar();
    }
  }
}

void TParserEngine::SkipLineComment() {
  do {
    ReadChar();
  } while (Ch != 10 && Ch != 13 && !(Ch == 0 && Failed()));
}

// {$name argument}: the only directive is "syntax pascal" / "syntax iplc".
void TParserEngine::ParseDirective() {
  // The name is read with SkipBlanks, which may meet another "{$": bounded.
  NestingGuard guard(*this);
  if (!guard.Ok()) {
    return;
  }
  if (!ReadIdentifier(false)) {
    ReportError(kErrExpected, "compiler directive");
    return;
  }
  const std::string name(Ident);
  const std::string argument = ReadLineArgument();
  if (name != "syntax") {
    ReportError(kErrExpected, "valid directive");
  } else if (argument == "pascal") {
    SetSyntax(Syntax::Pascal);
  } else if (argument == "iplc") {
    SetSyntax(Syntax::Iplc);
  } else {
    ReportError(kErrSyntax);
  }
}

std::string TParserEngine::ReadLineArgument() {
  std::string text;
  for (;;) {
    ReadChar();
    if (Failed() || Ch == 10 || Ch == 13 || Ch == '}') {
      break;
    }
    text += FoldLower(Ch);  // not cut: an include name cut short would name another file
  }
  return TrimChar(text, ' ');
}

// ---- tokens and identifiers

// The same steps on the block's bytes, without the reader's calls: most
// tokens are tried where blanks and their characters lie in the fast region.
// A missing required token is left to the full form, which reports it.
// Inline into its one caller, MatchTokenSlow.
[[gnu::always_inline]] inline TParserEngine::QuickMatch TParserEngine::MatchTokenQuick(std::string_view S,
                                                                                       bool Required,
                                                                                       bool NeedDelimiter) {
  if (S.empty()) {
    return QuickMatch::kUndecided;
  }
  const uint8_t* p = cur_;
  const uint8_t* skip_from = cur_;  // where the blanks before the current character begin
  char ch = 0;
  bool matched = true;
  for (const char c : S) {
    skip_from = p;
    p = QuietSkip(p);
    if (p == nullptr) {
      return QuickMatch::kUndecided;
    }
    ch = static_cast<char>(*p++);
    if (ch != c && FoldUpper(ch) != FoldUpper(c)) {
      matched = false;
      break;
    }
  }
  if (matched && NeedDelimiter) {
    if (p >= stop_) {
      return QuickMatch::kUndecided;
    }
    ch = static_cast<char>(*p);  // read, then given back
    matched = IsDelimiter(ch);
  }
  if (!matched && Required) {
    return QuickMatch::kUndecided;
  }
  if (!Required) {
    mark_at_ = cur_;
  }
  token_at_ = skip_from;
  Ch = ch;
  if (matched) {
    cur_ = p;
  }
  return matched ? QuickMatch::kYes : QuickMatch::kNo;
}

bool TParserEngine::MatchTokenSlow(std::string_view S, bool Required, bool NeedDelimiter) {
  if (const QuickMatch quick = MatchTokenQuick(S, Required, NeedDelimiter); quick != QuickMatch::kUndecided) {
    return quick == QuickMatch::kYes;
  }
  const int32_t start = TokenStart();
  if (!Required) {
    MarkPosition();
  }
  for (const char c : S) {
    SkipBlanks();  // blanks and comments may stand between a token's characters
    if (FoldUpper(Ch) != FoldUpper(c)) {
      if (Required) {
        ReportErrorAt(start, kErrExpected, S);
      } else {
        RestorePosition();
      }
      return false;
    }
  }
  if (NeedDelimiter) {
    ReadChar();
    if (IsDelimiter(Ch)) {
      UnreadChar();
    } else if (Required) {
      ReportError(kErrSyntax);
    } else {
      RestorePosition();
      return false;
    }
  }
  return !Failed();
}

bool TParserEngine::ReadIdentifier(bool Required) {
  Ident.clear();
  SkipBlanks();
  if (!IsIdentStart(Ch)) {
    if (Required) {
      ReportError(kErrIdentExpected);
    }
    return false;  // the character is consumed; callers that go on restore a mark
  }
  size_t length = 0;
  // The rest of the name in the fast region: hashed as it is passed and
  // taken in one piece.
  const uint8_t* end = cur_;
  uint32_t hash = NameHashStep(kNameHashStart, Ch);
  while (end < stop_ && IsIdentChar(static_cast<char>(*end))) {
    hash = NameHashStep(hash, static_cast<char>(*end));
    ++end;
  }
  length = 1 + static_cast<size_t>(end - cur_);
  if (end < stop_ && Ident.empty() && length <= static_cast<size_t>(kMaxTextLength) && cur_ > block_ &&
      static_cast<char>(cur_[-1]) == Ch) {
    // The first character stands before the rest (its value does, at least).
    const bool room = end_ - (cur_ - 1) >= static_cast<ptrdiff_t>(IdentText::kCopyRoom);
    Ident.Assign(reinterpret_cast<const char*>(cur_ - 1), length, hash, room);
    Ch = static_cast<char>(*end);
    cur_ = end;  // the character that ended it is read again next
  } else {
    return CheckIdentifier(ReadIdentifierRest(), Required);
  }
  if (length > static_cast<size_t>(kMaxIdentLength) || Required) {
    return CheckIdentifier(length, Required);
  }
  return !Failed();
}

// The name's characters one at a time. Appended: a directive among the
// blanks has read a name of its own into Ident, and the name read here
// follows it. Apart from the fast path: it would otherwise make every read
// pay for the registers it needs.
size_t TParserEngine::ReadIdentifierRest() {
  size_t length = 0;
  while (!Failed() && IsIdentChar(Ch)) {
    Ident.Append(Ch);
    ++length;
    ReadChar();
  }
  UnreadChar();
  return length;
}

bool TParserEngine::CheckIdentifier(size_t Length, bool Required) {
  if (Length == 0) {
    ReportError(kErrIdentExpected);
  } else if (Length > static_cast<size_t>(kMaxIdentLength)) {
    ReportError(kErrIdentTooLong, Ident);
  } else if (Required && FindIdent(Ident) == 0) {
    ReportError(kErrUnknownIdent, Ident);
  }
  return !Failed();
}

// include name: the rest of the line. With a directory in the main file's
// name, the file is looked for there.
void TParserEngine::ParseInclude() {
  // The directive's word was read just now: where it began, for an error
  // inside the file it names.
  const int32_t directive =
      std::max<int32_t>(CurPosition() - 1 - static_cast<int32_t>(Kw(Tok::Include).size()), 0);
  std::string name = ReadLineArgument();
  if (Failed()) {
    return;
  }
  const std::string dir = PathPart(SourceName);
  if (!dir.empty()) {
    name = NormalizeDir(dir) + NamePart(name);
  }
  MarkPosition();  // reading resumes here, after the directive's line
  if (Depth > 0) {
    Current().SavedStatus = Status;
    Current().IncludeAt = directive;
  }
  OpenSource(name);
}

// ---- literal forms

std::string TParserEngine::ReadDecimalNumber() {
  std::string text(1, Ch);
  bool seen_point = false;
  ReadChar();
  for (;;) {
    if (IsDigit(Ch)) {
      AppendCut(text, Ch);
      ReadChar();
    } else if (Ch == '.') {
      ReadChar();
      if (Ch == '.') {  // "1..5": both dots belong to the range token
        UnreadChar();
        break;
      }
      if (seen_point) {
        ReportError(kErrStatement);
        return text;
      }
      seen_point = true;
      AppendCut(text, '.');
    } else {
      break;
    }
  }
  UnreadChar();
  return text;
}

std::string TParserEngine::ReadHexNumber() {
  uint64_t value = 0;  // digits past the sixteenth push the oldest out
  for (;;) {
    ReadChar();
    const int digit = HexValue(Ch);
    if (digit < 0) {
      break;
    }
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  UnreadChar();
  return std::to_string(static_cast<int64_t>(value));
}

char TParserEngine::ReadCharCode() {
  uint8_t code = 0;  // kept modulo 256 as the digits come
  for (;;) {
    ReadChar();
    if (!IsDigit(Ch)) {
      break;
    }
    code = static_cast<uint8_t>(code * 10 + (Ch - '0'));
  }
  UnreadChar();
  return static_cast<char>(code);
}

std::string TParserEngine::ReadStringLiteral(size_t MaxLen) {
  std::string text;
  const std::string_view found = ReadStringText(MaxLen, text);
  return found.data() == text.data() ? text : std::string(found);
}

std::string_view TParserEngine::ReadStringText(size_t MaxLen, std::string& Storage) {
  std::string& text = Storage;
  text.clear();
  if (!MatchToken(Kw(Tok::QuoteOpen), true, false)) {
    return text;
  }
  const char quote = Kw(Tok::QuoteClose)[0];
  // A text without doubled quotes that ends on its line in the fast region
  // is left where it stands.
  const auto quote_byte = static_cast<uint8_t>(quote);
  const uint8_t* end = cur_;
  while (end < stop_ && *end != quote_byte && *end != 10 && *end != 13) {
    ++end;
  }
  if (end + 1 < stop_ && *end == quote_byte && end[1] != quote_byte &&
      static_cast<size_t>(end - cur_) <= MaxLen) {
    const std::string_view in_place(reinterpret_cast<const char*>(cur_), static_cast<size_t>(end - cur_));
    Ch = static_cast<char>(end[1]);
    cur_ = end + 1;  // the character after the closing quote is read again next
    return in_place;
  }
  for (;;) {
    ReadChar();
    if (Failed()) {
      break;
    }
    if (Ch == quote) {
      ReadChar();
      if (Ch != quote) {  // a doubled quote stands for one quote character
        UnreadChar();
        break;
      }
    } else if (Ch == 10 || Ch == 13) {
      ReportError(kErrStringEol);
      break;
    }
    if (text.size() >= MaxLen) {
      ReportError(kErrStringTooLong);
      break;
    }
    text += Ch;
  }
  return text;
}

}  // namespace qide
