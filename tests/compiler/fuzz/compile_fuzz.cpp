// One whole compile from arbitrary bytes: the bytes become main.qps in a
// private directory, the compiler compiles it, and everything is removed. Any
// input must end in a success or a recorded error: no crash, no hang, no
// sanitizer report. Beyond not crashing, the outcome is checked against what
// every compile promises (one final report, an error code the compiler can
// raise, no module after an error, a module that starts with the header and
// a main block whose length word covers the rest of the file, and a module
// the decoder reads completely). The same bytes are also checked from memory
// with the program's names recorded, as an editor checks while the user
// types: that compile touches no file and comes to the same outcome, and
// every name it reports lies within the text.
//
// The same function runs under libFuzzer (fuzz build) and under the replay
// driver (every other build).

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/compile.h"
#include "compiler/module.h"
#include "compiler/module_reader.h"
#include "tests/compiler/fuzz/compile_fuzz.h"

namespace {

// A library the inputs may include by this name: the seeds do, so the
// include path (open, library token, end of file, return) is reached.
constexpr std::string_view kPartName = "part.qps";
constexpr std::string_view kPartText =
    "library\n"
    "// declarations shared by the programs that include this file\n"
    "var part_count: integer;\n"
    "    part_name: string[20];\n";

[[noreturn]] void Fail(const char* what, const qide::CompileStatus& status) {
  std::fprintf(stderr, "compile fuzz: %s (error %u \"%s\" at %d:%u in %s)\n", what,
               static_cast<unsigned>(status.ErrorCode), status.ErrorText.c_str(), status.ErrorLine,
               static_cast<unsigned>(status.ErrorColumn), status.FileName.c_str());
  std::abort();
}

bool WriteFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == bytes.size();
}

std::string ReadFile(const std::string& path, bool& exists) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  exists = fd >= 0;
  if (fd < 0) {
    return bytes;
  }
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n <= 0) {
      break;
    }
    bytes.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

struct Report {
  uint8_t mode;
  uint8_t percent;
};

bool KnownError(unsigned code) {
  return (code >= 1 && code <= 23) || (code >= 27 && code <= 33);
}

// Everything the compile of one input promises, checked after the engine has
// finished with the files.
void CheckOutcome(bool compiled, const qide::CompileStatus& status, const std::vector<Report>& reports,
                  const std::string& module_path) {
  // Below 100 percent progress comes in steps of at least ten percent, so a
  // file makes at most ten such reports; at 100 percent every character read
  // is reported, which happens only at the end of a file.
  size_t opened = 0;
  size_t progress = 0;
  for (const Report& report : reports) {
    opened += report.mode == qide::kStatusMainOpened || report.mode == qide::kStatusIncludeOpened ? 1 : 0;
    progress += report.mode == qide::kStatusProgress && report.percent < 100 ? 1 : 0;
  }
  if (progress > 10 * opened) {
    Fail("progress reported more often than every ten percent", status);
  }
  if (reports.empty() || reports.back().mode != qide::kStatusFinished) {
    Fail("the last report is not the final one", status);
  }
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    if (reports[i].mode == qide::kStatusFinished) {
      Fail("a final report before the end", status);
    }
  }
  if (compiled != (status.ErrorCode == 0)) {
    Fail("the result disagrees with the error code", status);
  }

  bool exists = false;
  const std::string module = ReadFile(module_path, exists);
  if (!compiled) {
    if (!KnownError(status.ErrorCode)) {
      Fail("an error number the compiler does not raise", status);
    }
    if (status.ErrorText.empty()) {
      Fail("an error without a message", status);
    }
    if (status.ErrorLine < 1) {
      Fail("an error before line 1", status);
    }
    if (exists) {
      Fail("a module left behind after an error", status);
    }
    return;
  }
  if (!exists) {
    return;  // a library
  }
  const std::string_view signature = qide::kModuleSignature;
  constexpr size_t block = qide::kModuleHeaderSize;
  if (module.size() < block + 4 || module.compare(0, signature.size(), signature) != 0 ||
      static_cast<uint8_t>(module[signature.size()]) != qide::kModuleHeaderEnd) {
    Fail("a module without its header", status);
  }
  const auto byte_at = [&module](size_t i) { return static_cast<uint8_t>(module[i]); };
  if (byte_at(block) != +qide::ModuleByte::BlockStart) {
    Fail("the main block does not start the module", status);
  }
  const size_t length = byte_at(block + 1) | (size_t{byte_at(block + 2)} << 8);
  if (length != module.size() - block - 3) {
    Fail("the main block's length word disagrees with the module", status);
  }
  if (byte_at(module.size() - 1) != +qide::ModuleByte::BlockEnd) {
    Fail("the main block is not closed", status);
  }

  // Every module that compiled decodes completely, each length word matching
  // what it encloses: a module the interpreter cannot walk is a wrong byte
  // even when nothing crashed.
  const qide::DecodedModule decoded = qide::DecodeModule(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(module.data()), module.size()));
  if (!decoded.Ok) {
    std::fprintf(stderr, "compile fuzz: the module does not decode at offset %zu: %s\n", decoded.ErrorOffset,
                 decoded.Error.c_str());
    Fail("a compiled module that does not decode", status);
  }
}

// Removes the input's directory and everything the compile may have left.
void RemoveAll(const std::string& dir, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    ::unlink((dir + '/').append(file).c_str());
  }
  ::rmdir(dir.c_str());
}

// Line and column of a byte offset by the compiler's count: lines by line
// feeds, a column for every byte but tabs and carriage returns.
std::pair<int32_t, int32_t> PlaceOf(std::string_view text, int32_t offset) {
  int32_t line = 1;
  int32_t column = 1;
  for (int32_t i = 0; i < offset; ++i) {
    const char c = text[static_cast<size_t>(i)];
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (c != '\t' && c != '\r') {
      ++column;
    }
  }
  return {line, column};
}

// The span of an error in the main file lies in the text, in order, and its
// lines and columns are those of its offsets.
void CheckSpan(const qide::CompileFailure& e, const std::string& main_path, std::string_view text,
               const qide::CompileStatus& status) {
  if (e.Code == 0 || e.At.File != main_path) {
    return;
  }
  const int32_t start = e.SpanStart.Offset;
  const int32_t end = e.SpanEnd.Offset;
  if (start < 0 || start > end || static_cast<size_t>(end) > text.size()) {
    std::fprintf(stderr, "compile fuzz: span %d..%d of a text of %zu bytes\n", start, end, text.size());
    Fail("an error's span outside its text or out of order", status);
  }
  if (PlaceOf(text, start) != std::make_pair(e.SpanStart.Line, e.SpanStart.Column) ||
      PlaceOf(text, end) != std::make_pair(e.SpanEnd.Line, e.SpanEnd.Column)) {
    Fail("an error's span placed at lines and columns that are not its offsets'", status);
  }
}

// The check an editor makes of its text: from memory, no module, names recorded.
qide::CompileRequest MemoryCheck(const std::string& main_path, std::string_view text) {
  qide::CompileRequest request;
  request.FileName = main_path;
  request.FromText = true;
  request.Text = text;
  request.Output = qide::CompileOutput::CheckOnly;
  request.WantSymbols = true;
  return request;
}

// That check must leave the directory as it was, and each name it reports
// must lie within the file it names.
qide::CompileResult CheckFromMemory(const std::string& main_path, std::string_view text,
                                    const std::string& dir) {
  qide::CompileResult result = qide::Compile(MemoryCheck(main_path, text));
  bool exists = false;
  ReadFile(dir + "/main.qpx", exists);
  if (exists) {
    Fail("a check from memory wrote a module", result.Status);
  }
  CheckSpan(result.Error, main_path, text, result.Status);
  for (const qide::Symbol& symbol : result.Symbols) {
    const bool in_main = symbol.Declared.File == main_path;
    const size_t limit = in_main ? text.size() : kPartText.size();
    if (symbol.Declared.Line < 1 || symbol.Declared.Column < 1 || symbol.Declared.Offset < 0 ||
        static_cast<size_t>(symbol.Declared.Offset) + static_cast<size_t>(symbol.Length) > limit) {
      std::fprintf(stderr, "compile fuzz: name %s at offset %d in %s\n", symbol.Name.c_str(),
                   symbol.Declared.Offset, symbol.Declared.File.c_str());
      Fail("a name placed outside its file", result.Status);
    }
    if (symbol.Parent >= static_cast<int>(result.Symbols.size())) {
      Fail("a name declared in a routine that does not exist", result.Status);
    }
  }
  return result;
}

}  // namespace

// The same bytes checked with recovery, as an editor lists every error: the
// first error is the compile's, no more than the limit are reported, each
// lies in a file of the compile with a place, and the names stay inside
// the text.
void CheckRecovering(const std::string& main_path, std::string_view text, const qide::CompileResult& once) {
  constexpr int kLimit = 7;
  qide::CompileRequest request = MemoryCheck(main_path, text);
  request.Recover = true;
  request.MaxErrors = kLimit;
  const qide::CompileResult all = qide::Compile(request);
  if (all.Ok != once.Ok || all.Errors.size() > static_cast<size_t>(kLimit) ||
      (!all.Ok && all.Errors.empty())) {
    Fail("the recovering check disagrees on the outcome or passes its limit", all.Status);
  }
  if (once.Ok) {
    return;
  }
  const qide::CompileFailure& a = once.Error;
  const qide::CompileFailure& b = all.Errors.front();
  if (a.Code != b.Code || a.Message != b.Message || a.At.File != b.At.File || a.At.Line != b.At.Line ||
      a.At.Column != b.At.Column || a.At.Offset != b.At.Offset) {
    Fail("the recovering check's first error is not the compile's", all.Status);
  }
  for (const qide::CompileFailure& e : all.Errors) {
    if (e.Code < 1 || e.Code > 255 || qide::CompileErrorMessage(e.Code, "").empty() || e.At.Line < 1 ||
        e.At.Offset < 0) {
      Fail("the recovering check reports an error without a place or a number", all.Status);
    }
    CheckSpan(e, main_path, text, all.Status);
  }
  for (const qide::Symbol& symbol : all.Symbols) {
    if (symbol.Declared.File == main_path &&
        static_cast<size_t>(symbol.Declared.Offset) + static_cast<size_t>(symbol.Length) > text.size()) {
      Fail("the recovering check places a name outside its file", all.Status);
    }
  }
}

// True when the input compiled (a library included); aborts on a broken promise.
bool CompileFuzzInput(const uint8_t* data, size_t size) {
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/qide-fuzz-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) {
    std::perror("compile fuzz: mkdtemp");
    std::abort();
  }
  const std::string main_path = dir + "/main.qps";
  const std::vector<std::string> files = {"main.qps", "main.qpx", std::string(kPartName)};
  if (!WriteFile(main_path, {reinterpret_cast<const char*>(data), size}) ||
      !WriteFile(dir + "/" + std::string(kPartName), kPartText)) {
    std::perror("compile fuzz: writing the input");
    RemoveAll(dir, files);
    std::abort();
  }

  const qide::CompileResult checked =
      CheckFromMemory(main_path, {reinterpret_cast<const char*>(data), size}, dir);

  std::vector<Report> reports;
  qide::CompileRequest request;
  request.FileName = main_path;
  request.Progress = [&reports](qide::CompileStatus& status) {
    reports.push_back({status.Mode, status.Percent});
  };
  const qide::CompileResult result = qide::Compile(request);
  CheckOutcome(result.Ok, result.Status, reports, dir + "/main.qpx");
  if (checked.Ok != result.Ok || checked.Status.ErrorCode != result.Status.ErrorCode ||
      checked.Status.ErrorText != result.Status.ErrorText ||
      checked.Status.ErrorLine != result.Status.ErrorLine ||
      checked.Status.ErrorColumn != result.Status.ErrorColumn) {
    std::fprintf(stderr, "compile fuzz: from memory: error %u \"%s\" at %d:%u\n",
                 static_cast<unsigned>(checked.Status.ErrorCode), checked.Status.ErrorText.c_str(),
                 checked.Status.ErrorLine, static_cast<unsigned>(checked.Status.ErrorColumn));
    Fail("the check from memory disagrees with the compile of the file", result.Status);
  }
  CheckRecovering(main_path, {reinterpret_cast<const char*>(data), size}, checked);
  const bool compiled = result.Ok;
  RemoveAll(dir, files);
  return compiled;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CompileFuzzInput(data, size);
  return 0;
}
