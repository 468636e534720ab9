// The reader's errors and progress reports, and the tables of the current
// syntax.

#include <algorithm>

#include "compiler/error_span.h"
#include "compiler/source_reader.h"

namespace qide {

namespace {

std::string CutText(std::string text) {
  if (text.size() > static_cast<size_t>(kMaxTextLength)) {
    text.resize(kMaxTextLength);
  }
  return text;
}

// Lines and columns up to, not including, byte Stop of a file, by the
// compiler's count: lines by line feeds, a column for every byte but tabs
// and carriage returns.
struct LineCount {
  int32_t Line = 1;
  int32_t Column = 0;         // columns taken on the last line
  int32_t LineEndColumn = 0;  // columns the line before it took
};

// Continues Count from the reader's offset up to Stop.
void CountLinesOn(SourceFile& Reader, int32_t Stop, LineCount& count) {
  while (!Reader.AtEnd() && Reader.Offset() < Stop) {
    const uint8_t b = Reader.ReadByte();
    if (b == '\n') {
      ++count.Line;
      count.LineEndColumn = count.Column;
      count.Column = 0;
    } else if (b != '\t' && b != '\r') {
      ++count.Column;
    }
  }
}

LineCount CountLines(SourceFile& Reader, int32_t Stop) {
  LineCount count;
  CountLinesOn(Reader, Stop, count);
  return count;
}

// The bytes of the file from Start, at most Count of them.
std::string ReadWindow(SourceFile& Reader, int32_t Start, int32_t Count) {
  std::string bytes;
  if (!Reader.SeekTo(Start)) {
    return bytes;
  }
  bytes.reserve(static_cast<size_t>(Count));
  while (static_cast<int32_t>(bytes.size()) < Count && !Reader.AtEnd()) {
    bytes.push_back(static_cast<char>(Reader.ReadByte()));
  }
  return bytes;
}

}  // namespace

SourceReader::SourceReader(StatusProcType StatusProc)
    : StatusProc(std::move(StatusProc)), Keywords(PascalKeywords) {
  NoteTokenStarts();
}

SourceReader::~SourceReader() {
  reader_ = nullptr;
  while (Depth > 0) {
    Current().Reader.reset();
    --Depth;
  }
}

// ---- the syntax

void SourceReader::SetSyntax(Syntax Mode) {
  SyntaxMode = Mode;
  Keywords = KeywordsOf(Mode);
  NoteTokenStarts();
}

void SourceReader::NoteTokenStarts() {
  for (int t = 0; t < kTokenCount; ++t) {
    token_starts_[t] = Keywords[t].empty() ? '\0' : FoldUpper(Keywords[t][0]);
    token_delimited_[t] = TokenNeedsDelimiter(static_cast<Tok>(t), SyntaxMode);
  }
  start_flags_ = {};
  const auto note = [this](Tok t, uint8_t flag) {
    const char first = token_starts_[TokIndex(t)];
    start_flags_[static_cast<unsigned char>(first)] |= flag;
    start_flags_[static_cast<unsigned char>(FoldLower(first))] |= flag;
  };
  for (const Tok t : {Tok::BitAnd, Tok::BitOr, Tok::BitXor, Tok::Shl, Tok::Shr}) {
    note(t, kStartsKeywordOperator);
  }
  for (const Tok t : kItemTokens) {
    note(t, kStartsItemToken);
  }
}

// ---- errors

std::string CompileErrorMessage(int N, std::string_view Text) {
  return SourceReader::ErrorMessage(N, Text);
}

std::string SourceReader::ErrorMessage(int N, std::string_view Text) {
  const std::string t(Text);
  switch (N) {
    case 1:
      return "Unexpected end of file";
    case 2:
      return "File not found: " + t;
    case 3:
      return "Too many include files: Max " + std::to_string(kMaxSourceDepth);
    case 4:
      return "Error writing output file: " + t;
    case 5:
      return "Expected: " + t;
    case 6:
      return "Unknown identifier: " + t;
    case 7:
      return "Error in statement";
    case 8:
      return "Identifier too long: " + t + " (Max " + std::to_string(kMaxIdentLength) + ")";
    case 9:
      return "Identifier expected";
    case 10:
      return "Too many variables: Max " + std::to_string(kMaxIdents);
    case 11:
      return "Duplicate identifier: " + t;
    case 12:
      return "Too many vars in statement: Max " + std::to_string(kMaxNamesPerDecl);
    case 13:
      return "Type mismatch";
    case 14:
      return "Syntax error " + t;
    case 15:
      return "String exceeds end of line";
    case 16:
      return "String too long: Max 255 characters";
    case 17:
      return "Too many parameters: Max " + std::to_string(kMaxParams);
    case 18:
      return "Invalid procedure reference";
    case 19:
      return "Numeric variable expected";
    case 20:
      return "Expected TO or DOWNTO";
    case 21:
      return "Operator expected";
    case 22:
      return "Too many dimensions in array: Max " + std::to_string(kMaxDims);
    case 23:
      return "Cannot init array with value";
    case 27:
      return "File parameters must be type FILE";
    case 28:
      return "Invalid function result type";
    case 29:
      return "Operand types do not match";
    case 30:
      return "Too many vars in one case statement: Max " + std::to_string(kMaxCaseValues);
    case 31:
      return "Too many fields in record: Max " + std::to_string(kMaxFields);
    case 32:
      return "Structure too large: Max " + std::to_string(kMaxItemSize) + " bytes";
    case 33:
      return "Too many const vars: Max " + std::to_string(kMaxConsts);
    default:
      return {};
  }
}

void SourceReader::ReportError(int N, std::string_view Text) {
  ReportErrorAt(CurPosition(), N, Text);
}

// The error lies at Position of the current file (a required token that is
// missing lies where its blanks began). The first error of a compile is its
// status; with recovery each later one is collected beside it.
void SourceReader::ReportErrorAt(int32_t Position, int N, std::string_view Text) {
  if (Failed() || N <= 0 || N > 255) {
    return;
  }
  failed_ = true;
  resume_depth_ = Depth;
  resume_switches_ = SourceSwitches;
  resume_position_ = Position;
  // A name already reported, or one whose declaration failed: the statement
  // stops, and no second error is told.
  // The end of the file met while passing text after an error is no error
  // of its own: the error that started the pass stands for it.
  // A text read again after a block was closed late raises its errors again.
  const bool repeated =
      Recovering() && ((N == kErrUnknownIdent && IsKnownUnknown(Text)) || (N == kErrEndOfFile && QuietEnd) ||
                       IsReported(N, std::max<int32_t>(Position - 1, 0), Status.FileName));
  if (!repeated && (errors_.empty() || static_cast<int>(errors_.size()) < max_errors_)) {
    CompileFailure& error = errors_.emplace_back(DescribeError(Position, N, Text));
    if (errors_.size() == 1) {
      Status.ErrorCode = static_cast<uint8_t>(N);
      Status.ErrorText = error.Message;
      Status.ErrorLine = error.At.Line;
      Status.ErrorColumn = static_cast<uint8_t>(error.At.Column);
      error_offset_ = error.At.Offset;
      error_file_ = error.At.File;
      error_includes_ = error.IncludedFrom;
      error_span_start_ = error.SpanStart;
      error_span_end_ = error.SpanEnd;
    }
    if (N == kErrUnknownIdent) {
      NoteUnknownName(Text);
    }
  }
  error_string_start_ = -1;
  if (Depth > 0) {
    Current().Position = Position;
  }
  AttachCursor();  // ReadChar delivers 0 from now on
}

CompileFailure SourceReader::DescribeError(int32_t Position, int N, std::string_view Text) {
  CompileFailure error;
  error.Code = N;
  error.Message = CutText(ErrorMessage(N, Text));
  error.At.File = Status.FileName;
  error.At.Offset = std::max<int32_t>(Position - 1, 0);
  const LineColumn place = LocateError(Position);
  error.At.Line = place.Line;
  error.At.Column = place.Column;
  NoteIncludeChain(error.IncludedFrom);
  LocateSpan(error.At.Offset, N, place, error.SpanStart, error.SpanEnd);
  error.SpanStart.File = error.At.File;
  error.SpanEnd.File = error.At.File;
  return error;
}

// An error found to be one only later (an "end" that was missing shows when
// the file ends): placed now, reported only if the compile fails.
CompileFailure SourceReader::PlaceError(int32_t Position, int N, std::string_view Text) {
  const int32_t here = CurPosition();
  DetachCursor();
  CompileFailure error = DescribeError(Position, N, Text);
  if (Depth > 0 && Current().Reader != nullptr) {
    Current().Reader->SeekTo(here - 1);
  }
  AttachCursor();
  return error;
}

void SourceReader::AddLaterError(CompileFailure Error) {
  if (!IsReported(Error.Code, Error.At.Offset, Error.At.File) && !errors_.empty() &&
      static_cast<int>(errors_.size()) < max_errors_) {
    errors_.push_back(std::move(Error));
  }
}

bool SourceReader::IsReported(int N, int32_t Offset, const std::string& File) const {
  return std::any_of(errors_.begin(), errors_.end(), [&](const CompileFailure& e) {
    return e.Code == N && e.At.Offset == Offset && e.At.File == File;
  });
}

bool SourceReader::IsKnownUnknown(std::string_view Name) const {
  return std::any_of(unknown_names_.begin(), unknown_names_.end(),
                     [&](const std::string& known) { return SameName(known, Name); });
}

// The errors after which nothing can be read on: the main file has ended, or
// a table is full and every further declaration would fail the same way.
bool SourceReader::ResumeAfterError() {
  if (!failed_ || !Recovering() || static_cast<int>(errors_.size()) >= max_errors_ || Depth == 0) {
    return false;
  }
  switch (errors_.back().Code) {
    case kErrEndOfFile:
    case kErrWritingOutput:
    case kErrTooManyVars:
    case kErrTooManyNames:
    case kErrTooManyConsts:
      return false;
    default:
      break;
  }
  failed_ = false;
  if (Depth == resume_depth_ && SourceSwitches == resume_switches_) {
    mark_at_ = nullptr;
    SeekCursor(std::max<int32_t>(resume_position_ - 1, 0));
  }
  UpdateStop();
  return true;
}

bool SourceReader::ReadAtLineStart() const {
  if (reader_ == nullptr || cur_ == nullptr || cur_ == block_) {
    return false;
  }
  for (const uint8_t* p = cur_ - 1; p > block_;) {
    const char c = static_cast<char>(*--p);
    if (c == '\n') {
      return true;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != ';') {
      return false;
    }
  }
  return block_start_ == 0;  // blanks back to the start of the file
}

// Line and column of the character at Position, found by reading the file
// again from its start: tabs and carriage returns take no column, and a line
// feed counts as the column after the last character of its line.
SourceReader::LineColumn SourceReader::LocateError(int32_t Position) {
  LineColumn place{1, 0};
  if (Depth == 0) {
    return place;
  }
  SourceEntry& src = Current();
  SourceFile* reader = src.Reader.get();
  if (reader == nullptr || !reader->IsOpen()) {
    return place;
  }
  reader->SeekTo(0);
  const LineCount count = CountLines(*reader, Position);
  int32_t line = count.Line;
  // Columns are an 8-bit count, as the status record holds them.
  auto column = static_cast<uint8_t>(count.Column);
  if (column == 0 && line > 1) {
    --line;
    column = static_cast<uint8_t>(static_cast<uint8_t>(count.LineEndColumn) + 1);
  }
  place.Line = line;
  place.Column = column;
  return place;
}

// The token the error is about, around the error's offset, and its lines
// and columns (exact, unlike the status record's 8-bit column).
void SourceReader::LocateSpan(int32_t Offset, int Code, const LineColumn& At, SourcePosition& Start,
                              SourcePosition& End) {
  Start = SourcePosition{};
  Start.Line = At.Line;
  Start.Column = At.Column;
  Start.Offset = Offset;
  End = Start;
  SourceFile* reader = Depth > 0 ? Current().Reader.get() : nullptr;
  if (reader == nullptr || !reader->IsOpen()) {
    return;
  }
  const int32_t resume = reader->Offset();  // the reader is left where it was
  ErrorAround around;
  around.Offset = Offset;
  around.Code = Code;
  around.Quote = Kw(Tok::QuoteOpen).empty() ? '\'' : Kw(Tok::QuoteOpen)[0];
  around.StringStart = error_string_start_;
  around.WindowStart = std::max<int32_t>(Offset - kSpanLookBehind, 0);
  const std::string window = ReadWindow(*reader, around.WindowStart, kSpanLookBehind + kSpanLookAhead);
  around.Window = window;
  const ByteRange range = ErrorTokenRange(around);
  if (reader->SeekTo(0)) {
    LineCount count;
    CountLinesOn(*reader, range.Start, count);
    Start = SourcePosition{{}, count.Line, count.Column + 1, range.Start};
    CountLinesOn(*reader, range.End, count);
    End = SourcePosition{{}, count.Line, count.Column + 1, range.End};
  }
  reader->SeekTo(resume);
}

// The include directives that led to the file being read, innermost first:
// each including file is open below the current one, its directive's
// offset kept in its entry.
void SourceReader::NoteIncludeChain(std::vector<SourcePosition>& Chain) {
  Chain.clear();
  for (int d = Depth - 2; d >= 0; --d) {
    SourceEntry& includer = SourceStack[static_cast<size_t>(d)];
    SourcePosition at;
    at.File = includer.SavedStatus.FileName;
    at.Offset = includer.IncludeAt;
    at.Line = 1;
    at.Column = 1;
    SourceFile* reader = includer.Reader.get();
    if (reader != nullptr && reader->IsOpen() && reader->SeekTo(0)) {
      const LineCount count = CountLines(*reader, at.Offset);
      at.Line = count.Line;
      at.Column = count.Column + 1;
    }
    Chain.push_back(std::move(at));
  }
}

// ---- status

void SourceReader::ReportStatus(uint8_t M) {
  if (!StatusProc) {
    return;
  }
  if (M == kStatusProgress && Depth == 0) {
    return;  // no file to report on
  }
  Status.Mode = M;
  if (M == kStatusProgress) {
    const SourceEntry& src = Current();
    const int32_t position = CurPosition();
    const int64_t percent = src.FileSize > 0 ? int64_t{position} * 100 / src.FileSize : 0;
    if (percent < 100 && percent < Status.Percent + 10) {
      return;
    }
    // Above 100 for a file of a few bytes: reading its last character counts
    // one past its size.
    Status.Percent = static_cast<uint8_t>(std::clamp<int64_t>(percent, 0, 255));
    Status.Position = position;
    Status.FileSize = src.FileSize;
    NoteProgressThreshold();
  }
  StatusProc(Status);
}

// The smallest Position whose percentage reaches min(Percent + 10, 100):
// percentages only grow with Position, so below it every report is throttled.
void SourceReader::NoteProgressThreshold() {
  progress_at_ = std::numeric_limits<int64_t>::max();
  const int64_t size = Depth > 0 ? Current().FileSize : 0;
  if (StatusProc && size > 0) {
    const int64_t target = std::min<int64_t>(Status.Percent + 10, 100);
    progress_at_ = (target * size + 99) / 100;
  }
  UpdateStop();
}

bool SourceReader::NestingTooDeep() {
  ReportError(kErrSyntax, "Nesting too deep: Max " + std::to_string(kMaxNesting));
  return false;
}

}  // namespace qide
