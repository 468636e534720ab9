#pragma once

// Small source files in a temporary directory, an engine reading them, and a
// record of every status report the engine made.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "compiler/engine.h"

namespace qide::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qide-compiler-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` to `name` (directories created) and returns its path.
  std::string Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path p = File(name);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    return p.string();
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

 private:
  std::string path_;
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

  TempDir dir;
  std::vector<CompileStatus> reports;
  std::unique_ptr<TParserEngine> engine;
};

}  // namespace qide::testing
