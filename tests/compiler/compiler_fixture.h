#pragma once

// Small source files in a temporary directory, an engine reading them, and a
// record of every status report the engine made.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compiler/engine.h"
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

class CompilerTest : public ::testing::Test {
 protected:
  CompilerTest() : engine(std::make_unique<TParserEngine>(Recorder())) {}

  StatusProcType Recorder() {
    return [this](CompileStatus& s) { reports.push_back(s); };
  }

  // Opens `content` as the main source file of the engine.
  void Open(const std::string& content, const std::string& name = "main.qps") {
    ASSERT_FALSE(engine->OpenSource(dir.Write(name, content))) << "file starts with library";
  }

  std::string ErrorText() const { return engine->Status.ErrorText; }
  int ErrorCode() const { return engine->Status.ErrorCode; }

  SourceDir dir;
  std::vector<CompileStatus> reports;
  std::unique_ptr<TParserEngine> engine;
};

}  // namespace qide::testing
