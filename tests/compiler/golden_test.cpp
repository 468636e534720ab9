// Golden modules: every program of the corpus compiles to the bytes written
// by hand for it in golden/NAME.hex. A program written in both syntaxes
// (NAME_pascal.qps and NAME_iplc.qps) must give the same bytes in both.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/module_listing.h"
#include "compiler/module_reader.h"
#include "module_notation.h"
#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(QIDE_COMPILER_TEST_DIR) / "corpus";
const fs::path kGolden = fs::path(QIDE_COMPILER_TEST_DIR) / "golden";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The corpus copied to a scratch directory, where the modules are written.
class GoldenTest : public ::testing::Test {
 protected:
  GoldenTest() {
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
      fs::copy_file(entry.path(), fs::path(dir.Path()) / entry.path().filename());
    }
  }

  // Compiles one corpus file; the module's bytes, or empty with the error
  // added as a failure. `names`, when given, receives the names the compiler
  // entered by Id.
  std::vector<uint8_t> CompileCorpus(const std::string& file, IdNames* names = nullptr) {
    CompileRequest request;
    request.FileName = dir.File(file);
    request.WantIdNames = names != nullptr;
    CompileResult result = Compile(request);
    if (names != nullptr) {
      *names = std::move(result.Names);
    }
    if (!result.Ok) {
      ADD_FAILURE() << file << ": error " << result.Error.Code << " " << result.Error.Message << " (line "
                    << result.Error.At.Line << ", col " << result.Error.At.Column << ")";
      return {};
    }
    return Bytes(ReadFile(result.ModulePath));
  }

  ScratchDir dir;
};

// Every .qps of the corpus compiles, in either syntax; the include parts are
// libraries and write no module.
TEST_F(GoldenTest, EveryCorpusProgramCompiles) {
  int programs = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    if (entry.path().extension() != ".qps") {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    CompileRequest request;
    request.FileName = dir.File(entry.path().filename().string());
    const CompileResult result = Compile(request);
    EXPECT_TRUE(result.Ok) << result.Error.Message;
    ++programs;
  }
  EXPECT_GT(programs, 0);
}

TEST_F(GoldenTest, ModulesMatchTheBytesWrittenByHand) {
  int checked = 0;
  for (const auto& golden : fs::directory_iterator(kGolden)) {
    if (golden.path().extension() != ".hex") {
      continue;
    }
    const std::string name = golden.path().stem().string();
    SCOPED_TRACE(name);
    std::string error;
    std::vector<uint8_t> expected = ModuleHeader();
    const std::vector<uint8_t> body = ParseModuleNotation(ReadFile(golden.path()), &error);
    ASSERT_EQ(error, "") << golden.path();
    expected.insert(expected.end(), body.begin(), body.end());

    int sources = 0;
    for (const std::string& file : {name + ".qps", name + "_pascal.qps", name + "_iplc.qps"}) {
      if (!fs::exists(kCorpus / file)) {
        continue;
      }
      ++sources;
      SCOPED_TRACE(file);
      const std::vector<uint8_t> actual = CompileCorpus(file);
      EXPECT_EQ(actual, expected) << "expected:\n"
                                  << DescribeBytes(expected) << "\nactual:\n"
                                  << DescribeBytes(actual);
    }
    EXPECT_GT(sources, 0) << "no corpus program for " << golden.path();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The module decoder reads the modules back against the grammar of the
// format on its own: every corpus module must pass it.
TEST_F(GoldenTest, CorpusModulesDecode) {
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() != ".qps" || file.find("_part_") != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(file);
    const std::vector<uint8_t> module = CompileCorpus(file);
    const DecodedModule decoded = DecodeModule(module);
    EXPECT_TRUE(decoded.Ok) << "at " << decoded.ErrorOffset << ": " << decoded.Error;
  }
}

// Listings kept as text (golden/NAME.listing): what qplc --list prints for
// the corpus program NAME in either syntax, its own names included. Each was
// read line by line against its source.
TEST_F(GoldenTest, ListingsMatchTheGoldenText) {
  int checked = 0;
  for (const auto& golden : fs::directory_iterator(kGolden)) {
    if (golden.path().extension() != ".listing") {
      continue;
    }
    const std::string name = golden.path().stem().string();
    const std::string expected = ReadFile(golden.path());
    int sources = 0;
    for (const std::string& file : {name + ".qps", name + "_pascal.qps", name + "_iplc.qps"}) {
      if (!fs::exists(kCorpus / file)) {
        continue;
      }
      ++sources;
      SCOPED_TRACE(file);
      IdNames names;
      const DecodedModule decoded = DecodeModule(CompileCorpus(file, &names));
      EXPECT_TRUE(decoded.Ok) << "at " << decoded.ErrorOffset << ": " << decoded.Error;
      EXPECT_EQ(ModuleListing(decoded, &names), expected);
    }
    EXPECT_GT(sources, 0) << "no corpus program for " << golden.path();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The pairs once more, directly against each other: whatever the golden
// files say, one program in two syntaxes is one module.
TEST_F(GoldenTest, BothSyntaxesGiveTheSameModule) {
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = "_pascal.qps";
    if (file.size() <= suffix.size() ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    const std::string name = file.substr(0, file.size() - suffix.size());
    if (!fs::exists(kCorpus / (name + "_iplc.qps"))) {
      continue;
    }
    SCOPED_TRACE(name);
    const std::vector<uint8_t> pascal = CompileCorpus(name + "_pascal.qps");
    const std::vector<uint8_t> iplc = CompileCorpus(name + "_iplc.qps");
    EXPECT_EQ(pascal, iplc);
  }
}

}  // namespace
}  // namespace qide::testing
