#include "compiler/engine.h"

#include "compiler/module.h"
#include "support/file_buffer.h"
#include "support/files.h"

namespace qide {

namespace {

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

TParserEngine::TParserEngine(StatusProcType StatusProc) : SourceReader(std::move(StatusProc)) {
  IdentTable.reserve(kMaxIdents);
  KnowNames(&IdentNames);
  FillBuiltins(0);
}

TParserEngine::~TParserEngine() {
  IdentTable.clear();
  IdentNames.Clear();
  RecordTypeTable.clear();
}

std::string TParserEngine::ModulePath() const {
  return StripExtension(SourceName) + ".qpx";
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
  ReadIncludesFrom(With.Sources);
  if (With.RecordSymbols) {
    symbols_ = std::make_unique<SymbolLog>();
    KeepTexts();
  }

  if (check_only_) {
    Output.Collect();
  } else if (!Output.Create(ModulePath())) {
    ReportError(kErrWritingOutput, "File could be in use");
    // The IDE learns of every outcome from the final report, this one too.
    ReportStatus(kStatusFinished);
    return false;
  }
  EmitBytes(kModuleSignature);
  EmitByte(kModuleHeaderEnd);

  // A text in memory is the file it stands for, under that file's own name.
  if (OpenSource(With.Text != nullptr ? SourceName : StripExtension(SourceName) + ".qps", With.Text)) {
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
    if (std::string failure; !Failed() && !Output.Flush(failure)) {
      ReportError(kErrWritingOutput, failure);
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

}  // namespace qide
