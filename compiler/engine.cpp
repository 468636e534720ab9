#include "compiler/engine.h"

#include <algorithm>

#include "compiler/module.h"
#include "support/file_buffer.h"
#include "support/files.h"

namespace qide {

namespace {

std::string CutText(std::string text) {
  if (text.size() > static_cast<size_t>(kMaxTextLength)) {
    text.resize(kMaxTextLength);
  }
  return text;
}

// "dir\sub\prog.txt" -> "dir/sub/prog.txt": the directory part with '/' as
// separator, the file part as given. A name without a directory stays as it is.
std::string NormalisedSourceName(const std::string& name) {
  const std::string dir = PathPart(name);
  if (dir.empty()) {
    return name;
  }
  return NormalizeDir(dir) + NamePart(name);
}

}  // namespace

// ---- lifecycle

TParserEngine::TParserEngine(StatusProcType StatusProc)
    : StatusProc(std::move(StatusProc)), Keywords(PascalKeywords) {
  NoteTokenStarts();
  IdentTable.reserve(kMaxIdents);
  FillBuiltins(0);
}

TParserEngine::~TParserEngine() {
  reader_ = nullptr;
  while (Depth > 0) {
    Current().Reader.reset();
    --Depth;
  }
  IdentTable.clear();
  IdentNames.Clear();
  RecordTypeTable.clear();
}

void TParserEngine::SetSyntax(Syntax Mode) {
  SyntaxMode = Mode;
  Keywords = KeywordsOf(Mode);
  NoteTokenStarts();
}

void TParserEngine::NoteTokenStarts() {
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

bool TParserEngine::Compile(const std::string& FileName) {
  return Compile(FileName, Options{});
}

bool TParserEngine::Compile(const std::string& FileName, const Options& With) {
  // Paths are never cut: a cut name would be another file.
  SourceName = NormalisedSourceName(FileName);
  UsedModules = {};
  StatementSeen = false;
  check_only_ = With.CheckOnly;
  if (With.RecordSymbols) {
    symbols_ = std::make_unique<SymbolLog>();
  }

  const std::string base = StripExtension(SourceName);
  if (check_only_) {
    Output.Collect();
  } else if (!Output.Create(base + ".qpx")) {
    ReportError(kErrWritingOutput, "File could be in use");
    // The IDE learns of every outcome from the final report, this one too.
    ReportStatus(kStatusFinished);
    return false;
  }
  EmitBytes(kModuleSignature);
  EmitByte(kModuleHeaderEnd);

  // A text in memory is the file it stands for, under that file's own name.
  if (OpenSource(With.Text != nullptr ? SourceName : base + ".qps", With.Text)) {
    // A library is only ever included: no module of its own.
    CloseSource();
    library_ = true;
    if (!check_only_) {
      Output.Erase();
    }
    ReportStatus(kStatusFinished);
    return true;
  }

  ParseBlock(static_cast<uint16_t>(IdentTable.size()), false, false, false);
  while (Depth > 0) {
    CloseSource();
  }
  // The files are settled before the final report (which waits for a key
  // in the IDE), so that a full disk is reported as the error it is
  // instead of a success with a truncated module. After an error no module
  // of this source remains, an older one included.
  if (!check_only_) {
    if (!Failed() && !Output.Flush()) {
      ReportError(kErrWritingOutput, "Write failed");
    }
    if (Failed()) {
      Output.Erase();
    }
  }
  ReportStatus(kStatusFinished);
  return !Failed();
}

// ---- output

bool TParserEngine::ModuleTooLarge() {
  ReportError(kErrTooLarge);
  return false;
}

void TParserEngine::EmitBytes(std::string_view S) {
  if (!RoomFor(S.size())) {
    return;
  }
  Output.Bytes.insert(Output.Bytes.end(), S.begin(), S.end());
}

// Where the text finds no room: its length byte may still fit (the error
// is raised by the first write that does not).
void TParserEngine::EmitTextSlow(std::string_view Text) {
  EmitByte(static_cast<uint8_t>(Text.size()));
  EmitBytes(Text);
}

void TParserEngine::PatchWord(uint32_t Pos, uint16_t W) {
  if (!OutputEnabled || Failed()) {
    return;
  }
  // Only placeholders already written are ever patched.
  if (static_cast<size_t>(Pos) + 2 > Output.Bytes.size()) {
    return;
  }
  Output.Bytes[Pos] = static_cast<uint8_t>(W & 0xFF);
  Output.Bytes[Pos + 1] = static_cast<uint8_t>(W >> 8);
}

// ---- errors

std::string CompileErrorMessage(int N, std::string_view Text) {
  return TParserEngine::ErrorMessage(N, Text);
}

std::string TParserEngine::ErrorMessage(int N, std::string_view Text) {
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

void TParserEngine::ReportError(int N, std::string_view Text) {
  ReportErrorAt(CurPosition(), N, Text);
}

// The error lies at Position of the current file (a required token that is
// missing lies where its blanks began).
void TParserEngine::ReportErrorAt(int32_t Position, int N, std::string_view Text) {
  if (Failed() || N <= 0 || N > 255) {
    return;
  }
  Status.ErrorCode = static_cast<uint8_t>(N);
  Status.ErrorText = CutText(ErrorMessage(N, Text));
  error_offset_ = std::max<int32_t>(Position - 1, 0);
  error_file_ = Status.FileName;
  NoteIncludeChain();
  LocateError(Position);
  if (Depth > 0) {
    Current().Position = Position;
  }
  AttachCursor();  // ReadChar delivers 0 from now on
}

// Line and column of the character at Position, found by reading the file
// again from its start: tabs and carriage returns take no column, and a line
// feed counts as the column after the last character of its line.
void TParserEngine::LocateError(int32_t Position) {
  Status.ErrorLine = 1;
  Status.ErrorColumn = 0;
  if (Depth == 0) {
    return;
  }
  SourceEntry& src = Current();
  SourceFile* reader = src.Reader.get();
  if (reader == nullptr || !reader->IsOpen()) {
    return;
  }
  reader->SeekTo(0);
  int32_t line = 1;
  uint8_t column = 0;
  uint8_t line_end_column = 0;
  while (!reader->AtEnd() && reader->Offset() < Position) {
    const uint8_t b = reader->ReadByte();
    if (b == 10) {
      ++line;
      line_end_column = column;
      column = 0;
    } else if (b != 9 && b != 13) {
      ++column;  // an 8-bit count, as the status record holds it
    }
  }
  if (column == 0 && line > 1) {
    --line;
    column = static_cast<uint8_t>(line_end_column + 1);
  }
  Status.ErrorLine = line;
  Status.ErrorColumn = column;
}

// ---- status

void TParserEngine::ReportStatus(uint8_t M) {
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
void TParserEngine::NoteProgressThreshold() {
  progress_at_ = std::numeric_limits<int64_t>::max();
  const int64_t size = Depth > 0 ? Current().FileSize : 0;
  if (StatusProc && size > 0) {
    const int64_t target = std::min<int64_t>(Status.Percent + 10, 100);
    progress_at_ = (target * size + 99) / 100;
  }
  UpdateStop();
}

bool TParserEngine::NestingTooDeep() {
  ReportError(kErrSyntax, "Nesting too deep: Max " + std::to_string(kMaxNesting));
  return false;
}

}  // namespace qide
