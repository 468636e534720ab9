// The reader's sources: the stack of open files and the cursor in the
// current one, characters with one step of look-back, blanks, comments and
// directives, and the include directive.

#include <algorithm>
#include <cstring>

#include "compiler/chars.h"
#include "compiler/source_reader.h"
#include "support/file_buffer.h"
#include "support/files.h"
#include "support/strings.h"

namespace qide {

// ---- the cursor

// The current file's reader becomes the cursor: its block, at its offset.
void SourceReader::AttachCursor() {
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
  if (texts_ != nullptr) {
    KeepBlock();
  }
}

// The current file is left: its position is kept in its entry, its reader
// takes the cursor's place.
void SourceReader::DetachCursor() {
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
void SourceReader::KeepPositions() {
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
void SourceReader::SeekCursor(int32_t Offset) {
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
void SourceReader::UpdateStop() {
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
void SourceReader::ReadCharSlow() {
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

void SourceReader::UnreadCharSlow() {
  const int32_t position = CurPosition();
  if (reader_ == nullptr || position <= 1) {
    return;
  }
  SeekCursor(position - 2);
}

// The source of a file: the text given, or the text the caller's provider
// holds for an include, or the file read in blocks as it is parsed. When
// names are recorded the bytes read are kept as they are read (their lines
// are found in them afterwards): a file is read no further than the compile
// reads it. Null when it cannot be read.
std::unique_ptr<SourceFile> SourceReader::FindSource(const std::string& Name, const std::string_view* Text) {
  if (Text != nullptr) {
    return std::make_unique<SourceFile>(*Text);
  }
  if (Depth > 0 && sources_) {
    if (std::optional<std::string> provided = sources_(Name)) {
      provided_.push_back(std::move(*provided));
      return std::make_unique<SourceFile>(std::string_view(provided_.back()));
    }
  }
  auto file = std::make_unique<SourceFile>(kSourceBufSize);
  return file->Open(Name) ? std::move(file) : nullptr;
}

// The file just opened as the current source joins the texts kept.
void SourceReader::KeepText(const std::string& Name, const SourceFile& Reader) {
  if (texts_ == nullptr) {
    return;
  }
  Current().FileIndex = static_cast<uint16_t>(texts_->FileNames.size());
  texts_->FileNames.push_back(Name);
  if (Reader.InMemory()) {
    texts_->Texts.emplace_back(reinterpret_cast<const char*>(Reader.BlockData()),
                               static_cast<size_t>(Reader.BlockCount()));
    texts_->Growing.push_back(nullptr);
  } else {
    texts_->Texts.emplace_back();
    texts_->Growing.push_back(&texts_->Owned.emplace_back());
  }
}

// The bytes of the cursor's block that the texts kept do not hold yet.
void SourceReader::KeepBlock() {
  if (texts_ == nullptr || Depth == 0 || reader_ == nullptr) {
    return;
  }
  std::string* kept = texts_->Growing[Current().FileIndex];
  if (kept == nullptr) {
    return;
  }
  const int64_t have = static_cast<int64_t>(kept->size());
  const int64_t end = int64_t{block_start_} + (end_ - block_);
  if (block_start_ <= have && end > have) {
    kept->append(reinterpret_cast<const char*>(block_ + (have - block_start_)),
                 static_cast<size_t>(end - have));
  }
}

void SourceTexts::Settle() {
  for (size_t i = 0; i < Growing.size(); ++i) {
    if (Growing[i] != nullptr) {
      Texts[i] = *Growing[i];
    }
  }
}

bool SourceReader::OpenSource(const std::string& Name, const std::string_view* Text) {
  if (Text != nullptr && Text->size() > SourceFile::kMaxTextSize) {
    return OpenFound(Name, nullptr, true);
  }
  return OpenFound(Name, FindSource(Name, Text), false);
}

bool SourceReader::OpenFound(const std::string& Name, std::unique_ptr<SourceFile> Reader, bool TooLarge) {
  Status.FileName = Name.substr(0, kMaxTextLength);
  Status.Percent = 0;
  if (Depth == kMaxSourceDepth) {
    ReportError(kErrTooManyIncludes);
    return false;
  }
  DetachCursor();
  ++Depth;
  ++SourceSwitches;
  SourceEntry& src = Current();
  src = SourceEntry{};
  src.Name = Name;
  ReportStatus(Depth == 1 ? kStatusMainOpened : kStatusIncludeOpened);
  if (TooLarge) {
    ReportError(kErrSyntax, "Source too large");
    AttachCursor();
    return false;
  }
  src.Reader = std::move(Reader);
  if (src.Reader == nullptr) {
    ReportError(kErrFileNotFound, Name);
    if (Depth > 1) {
      --Depth;
      ++SourceSwitches;
    }
    AttachCursor();
    return false;
  }
  KeepText(Name, *src.Reader);
  src.FileSize = src.Reader->FileSize();
  AttachCursor();
  NoteProgressThreshold();
  return MatchToken(Kw(Tok::Library), false, false);
}

void SourceReader::CloseSource() {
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
void SourceReader::ReadPastEnd() {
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

void SourceReader::RestoreMarkedPosition() {
  if (Depth == 0) {
    return;
  }
  SourceEntry& src = Current();
  if (src.Reader == nullptr || src.Mark < 1) {
    return;
  }
  SeekCursor(src.Mark - 1);
}

ReadPoint SourceReader::SaveReadPoint() const {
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
void SourceReader::RestoreReadPoint(const ReadPoint& Point) {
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

void SourceReader::SkipBlanksFrom() {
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
void SourceReader::SkipBlockComment(char Opener) {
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

void SourceReader::SkipLineComment() {
  for (;;) {
    // What the quick read can reach is searched for the line's end at once:
    // a long note after the code of every line is most of some programs.
    if (cur_ < stop_) {
      const auto* lf = static_cast<const uint8_t*>(std::memchr(cur_, 10, static_cast<size_t>(stop_ - cur_)));
      const uint8_t* limit = lf != nullptr ? lf : stop_;
      const auto* cr = static_cast<const uint8_t*>(std::memchr(cur_, 13, static_cast<size_t>(limit - cur_)));
      if (const uint8_t* found = cr != nullptr ? cr : lf; found != nullptr) {
        Ch = static_cast<char>(*found);
        cur_ = found + 1;
        return;
      }
      cur_ = stop_;
    }
    ReadChar();
    if (Ch == 10 || Ch == 13 || (Ch == 0 && Failed())) {
      return;
    }
  }
}

// {$name argument}: the only directive is "syntax pascal" / "syntax iplc".
void SourceReader::ParseDirective() {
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

std::string SourceReader::ReadLineArgument(std::string* AsWritten) {
  std::string text;
  for (;;) {
    ReadChar();
    if (Failed() || Ch == 10 || Ch == 13 || Ch == '}') {
      break;
    }
    text += Ch;  // not cut: an include name cut short would name another file
  }
  text = TrimChar(text, ' ');
  if (AsWritten != nullptr) {
    *AsWritten = text;
  }
  for (char& c : text) {
    c = FoldLower(c);
  }
  return text;
}

// include name: the rest of the line. The name is looked for as it always
// was: lower case, beside the main file (its own directory part dropped when
// the main file's name has one). Where no file is found so, it is looked for
// as written: its letter case and directory part kept, relative to the
// including file's directory. A program that compiled before finds the same
// files; an include that cannot be followed is an error at its directive.
void SourceReader::ParseInclude() {
  // The directive's word was read just now: where it began, for an error
  // inside the file it names, or about it.
  const int32_t directive =
      std::max<int32_t>(CurPosition() - 1 - static_cast<int32_t>(Kw(Tok::Include).size()), 0);
  std::string as_written;
  std::string name = ReadLineArgument(&as_written);
  if (Failed()) {
    return;
  }
  if (Depth == kMaxSourceDepth) {
    ReportErrorAt(directive + 1, kErrTooManyIncludes, {});
    return;
  }
  const std::string dir = PathPart(SourceName);
  if (!dir.empty()) {
    name = NormalizeDir(dir) + NamePart(name);
  }
  std::unique_ptr<SourceFile> found = FindSource(name, nullptr);
  if (found == nullptr) {
    const std::string written = IncludeAsWritten(as_written);
    if (written != name) {
      name = written;
      found = FindSource(name, nullptr);
    }
  }
  if (found == nullptr) {
    ReportErrorAt(directive + 1, kErrFileNotFound, name);
    return;
  }
  MarkPosition();  // reading resumes here, after the directive's line
  if (Depth > 0) {
    Current().SavedStatus = Status;
    Current().IncludeAt = directive;
  }
  OpenFound(name, std::move(found), false);
}

// An include's name as written, relative to the directory of the file that
// names it; an absolute name stands for itself.
std::string SourceReader::IncludeAsWritten(const std::string& Written) const {
  if (Depth == 0 || Written.empty() || Written[0] == '/') {
    return Written;
  }
  const std::string dir = PathPart(SourceStack[Depth - 1].Name);
  return dir.empty() ? Written : NormalizeDir(dir) + Written;
}

}  // namespace qide
