#pragma once

// Small source files in a temporary directory, a reader reading them, and a
// record of every status report it made.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compiler/source_reader.h"
#include "support/scratch_dir.h"

namespace qide::testing {

// A scratch directory whose files may lie in subdirectories.
class SourceDir : public ScratchDir {
 public:
  // Writes `content` to `name`, creating its directories, and returns its path.
  std::string Write(const std::string& name, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path());
    return ScratchDir::Write(name, content);
  }
  std::string Read(const std::string& name) const { return ScratchDir::Read(File(name)); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
};

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : reader(std::make_unique<SourceReader>(Recorder())) {
    // The names a required identifier may be: here a single one.
    known.Add(kKnownName, 1);
    reader->KnowNames(&known);
  }

  StatusProcType Recorder() {
    return [this](CompileStatus& s) { reports.push_back(s); };
  }

  // Opens `content` as the main source file of the reader.
  void Open(const std::string& content, const std::string& name = "main.qps") {
    ASSERT_FALSE(reader->OpenSource(dir.Write(name, content))) << "file starts with library";
  }

  std::string ErrorText() const { return reader->Status.ErrorText; }
  int ErrorCode() const { return reader->Status.ErrorCode; }

  static constexpr std::string_view kKnownName = "writeln";
  SourceDir dir;
  std::vector<CompileStatus> reports;
  NameIndex known;
  std::unique_ptr<SourceReader> reader;
};

}  // namespace qide::testing
