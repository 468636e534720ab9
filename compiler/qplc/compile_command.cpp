#include "compiler/qplc/compile_command.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <tuple>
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
  CompileFailure failure;
  failure.Code = status.ErrorCode;
  failure.Message = status.ErrorText;
  failure.At.File = status.FileName;
  failure.At.Line = status.ErrorLine;
  failure.At.Column = status.ErrorColumn;
  return FailureDiagnostic(failure, fallback_source);
}

std::string FailureDiagnostic(const CompileFailure& failure, const std::string& fallback_source) {
  // Before any source is opened (the module could not be created) the
  // compiler names no file; the diagnostic then names the module.
  const std::string& source = failure.At.File.empty() ? fallback_source : failure.At.File;
  return Printable(source) + ":" + std::to_string(failure.At.Line) + ":" + std::to_string(failure.At.Column) +
         ": error " + std::to_string(failure.Code) + ": " + Printable(failure.Message);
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

namespace {

// The errors in order of position: by file, in the order the files first
// show up among them, then by line and column.
std::vector<CompileFailure> ByPosition(std::vector<CompileFailure> errors) {
  std::vector<std::string> files;
  const auto file_rank = [&files](const std::string& file) {
    const auto at = std::find(files.begin(), files.end(), file);
    return static_cast<size_t>(at - files.begin());
  };
  for (const CompileFailure& e : errors) {
    if (file_rank(e.At.File) == files.size()) {
      files.push_back(e.At.File);
    }
  }
  std::stable_sort(errors.begin(), errors.end(), [&](const CompileFailure& a, const CompileFailure& b) {
    return std::tuple(file_rank(a.At.File), a.At.Line, a.At.Column) <
           std::tuple(file_rank(b.At.File), b.At.Line, b.At.Column);
  });
  return errors;
}

}  // namespace

bool CheckSourceFile(const std::string& file, const ErrorReport& report, bool verbose, std::FILE* out,
                     std::FILE* err) {
  if (!report.SyntaxOnly && !report.AllErrors) {
    return CompileSourceFile(file, verbose, out, err);
  }
  // The compile that writes the module stops at its first error; the check
  // that follows a failure finds the others. An error of the module itself
  // (it cannot be written) is the compile's own line.
  std::string first_line;
  if (!report.SyntaxOnly) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* captured = open_memstream(&text, &size);
    const bool compiled = CompileSourceFile(file, verbose, out, captured != nullptr ? captured : err);
    if (captured != nullptr) {
      std::fclose(captured);
      first_line.assign(text, size);
      std::free(text);  // NOLINT(cppcoreguidelines-no-malloc): open_memstream's buffer
    }
    if (compiled) {
      return true;
    }
  }
  CompileRequest request;
  request.FileName = EngineName(file);
  request.Output = CompileOutput::CheckOnly;
  request.Recover = true;
  request.MaxErrors = report.MaxErrors;
  if (verbose && report.SyntaxOnly) {
    request.Progress = [out](CompileStatus& status) {
      if (status.Mode == kStatusMainOpened) {
        Print(out, "Checking " + Printable(status.FileName));
      } else if (status.Mode == kStatusIncludeOpened) {
        Print(out, "  including " + Printable(status.FileName));
      }
    };
  }
  const CompileResult result = Compile(request);
  if (!report.SyntaxOnly &&
      (result.Ok || result.Errors.front().Code == kErrWritingOutput ||
       FailureDiagnostic(result.Errors.front(), result.ModulePath) + "\n" != first_line)) {
    std::fwrite(first_line.data(), 1, first_line.size(), err);
    std::fflush(err);
    return false;
  }
  if (result.Ok) {
    return true;
  }
  std::fflush(out);
  for (const CompileFailure& error : ByPosition(result.Errors)) {
    Print(err, FailureDiagnostic(error, result.ModulePath));
  }
  std::fflush(err);
  return false;
}

bool CheckSourceFiles(const std::vector<std::string>& files, const ErrorReport& report, bool verbose,
                      std::FILE* out, std::FILE* err) {
  bool all_passed = true;
  for (const std::string& file : files) {
    if (!CheckSourceFile(file, report, verbose, out, err)) {
      all_passed = false;
    }
  }
  return all_passed;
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
