#include "compiler/qplc/compile_command.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "support/files.h"

namespace qide {

namespace {

// Bytes below 32 and 127 as \xNN; everything else (code page 437 text
// included) as it is.
std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) {
      shown += "\\x";
      shown += kHex[b >> 4];
      shown += kHex[b & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

// The engine drops everything from the last '.' of the whole name, directory
// included. A file part without an extension gets ".qps" here, so that
// "../prog" or "v1.2/prog" name prog.qps in their own directory instead of
// a file cut out of the directory's name.
std::string EngineName(const std::string& file) {
  if (NamePart(file).find('.') == std::string::npos) {
    return file + ".qps";
  }
  return file;
}

void Print(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
}

}  // namespace

std::string CompileDiagnostic(const CompileStatus& status, const std::string& fallback_source) {
  // Before any source is opened (the module could not be created) the
  // compiler names no file; the diagnostic then names the module.
  const std::string& source = status.FileName.empty() ? fallback_source : status.FileName;
  return Printable(source) + ":" + std::to_string(status.ErrorLine) + ":" +
         std::to_string(static_cast<unsigned>(status.ErrorColumn)) + ": error " +
         std::to_string(static_cast<unsigned>(status.ErrorCode)) + ": " + Printable(status.ErrorText);
}

bool CompileSourceFile(const std::string& file, bool verbose, std::FILE* out, std::FILE* err,
                       std::string* module_written, IdNames* names) {
  CompileRequest request;
  request.FileName = EngineName(file);
  request.WantIdNames = names != nullptr;
  if (verbose) {
    request.Progress = [out](CompileStatus& status) {
      if (status.Mode == kStatusMainOpened) {
        Print(out, "Compiling " + Printable(status.FileName));
      } else if (status.Mode == kStatusIncludeOpened) {
        Print(out, "  including " + Printable(status.FileName));
      }
    };
  }
  CompileResult result = Compile(request);
  if (names != nullptr) {
    *names = std::move(result.Names);
  }
  if (!result.Ok) {
    // The diagnostic follows the progress lines of the same file.
    std::fflush(out);
    Print(err, CompileDiagnostic(result.Status, result.ModulePath));
    std::fflush(err);
    return false;
  }
  if (module_written != nullptr) {
    *module_written = result.ModuleWritten ? result.ModulePath : std::string();
  }
  if (verbose) {
    if (result.Library) {
      Print(out, Printable(result.Status.FileName) + ": library, no module written");
    } else {
      std::error_code error;
      const auto size = std::filesystem::file_size(result.ModulePath, error);
      Print(out, Printable(result.ModulePath) + ": " + std::to_string(size) + " bytes");
    }
  }
  return true;
}

bool CompileSourceFiles(const std::vector<std::string>& files, bool verbose, std::FILE* out, std::FILE* err) {
  bool all_compiled = true;
  for (const std::string& file : files) {
    if (!CompileSourceFile(file, verbose, out, err)) {
      all_compiled = false;
    }
  }
  return all_compiled;
}

}  // namespace qide
