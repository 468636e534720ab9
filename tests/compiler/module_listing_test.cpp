// The list and check commands on module files.

#include "compiler/module_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/module_bytes.h"

namespace qide {
namespace {

using test::ModuleBytes;
using B = ModuleByte;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Gives each test a directory of its own for the module files it writes. The tests call the
// commands as functions and look at the returned status and the two output streams.
class ModuleFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time in separate processes
    // out of each other's files.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("qide_module_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = (dir_ / name).string();
    // Binary mode keeps the bytes unchanged. The stream is a local, so it is closed before the
    // caller uses the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The 32 bytes are the header at 0 to 12, the block start at 13, its length word at 14, the
  // declaration at 16, the assignment at 23 and the block end at 31. Tests below patch and cut at
  // these offsets, so a change here moves their numbers too.
  static std::vector<uint8_t> Good() {
    ModuleBytes m;
    m.Begin().Var('i', 597).Op(B::Assign).Word(597).Num("5").End();
    return m.Module();
  }

  std::filesystem::path dir_;
};

TEST_F(ModuleFiles, CheckIsSilentForAWellFormedModule) {
  const std::string path = Write("good.qpx", Good());
  std::ostringstream err;
  EXPECT_EQ(CheckModule(path, err), 0);
  EXPECT_EQ(err.str(), "");
}

TEST_F(ModuleFiles, CheckReportsFileOffsetAndMessage) {
  std::vector<uint8_t> bytes = Good();
  // The low byte comes first, so this reads as 32. The true length, 16, covers bytes 16 to 31 with
  // the end byte included.
  bytes[14] = 0x20;  // the main block's length word
  const std::string path = Write("bad.qpx", bytes);
  std::ostringstream err;
  EXPECT_EQ(CheckModule(path, err), 1);
  EXPECT_EQ(err.str(), path + ":14: block length 32, but the block takes 16 bytes\n");
}

TEST_F(ModuleFiles, CheckReportsATruncatedFileAtItsEnd) {
  std::vector<uint8_t> bytes = Good();
  // Bytes 24 and 25 hold the Id of the assignment, so the cut splits that word and the error
  // stands at the file size.
  bytes.resize(25);
  const std::string path = Write("cut.qpx", bytes);
  std::ostringstream err;
  EXPECT_EQ(CheckModule(path, err), 1);
  EXPECT_THAT(err.str(), StartsWith(path + ":25: unexpected end"));
}

TEST_F(ModuleFiles, AnOversizedFileIsRefusedAfterItsMainBlock) {
  std::vector<uint8_t> bytes = Good();
  // The good module ends at 31, so the first filler byte, at 32, is the one reported.
  bytes.resize(kMaxModuleSize + 5000, 0x01);
  const std::string path = Write("big.qpx", bytes);
  std::ostringstream err;
  EXPECT_EQ(CheckModule(path, err), 1);
  EXPECT_EQ(err.str(), path + ":32: bytes after the end of the main block\n");
}

TEST_F(ModuleFiles, AMissingFileCannotBeRead) {
  const std::string path = (dir_ / "none.qpx").string();
  std::ostringstream out, err;
  EXPECT_EQ(CheckModule(path, err), 1);
  EXPECT_THAT(err.str(), StartsWith(path + ": cannot read: "));
  // This call writes to the same err as the one above; only its status and the empty listing are
  // compared.
  EXPECT_EQ(ListModule(path, out, err), 1);
  EXPECT_EQ(out.str(), "");
}

TEST_F(ModuleFiles, ListPrintsTheListing) {
  const std::string path = Write("good.qpx", Good());
  std::ostringstream out, err;
  EXPECT_EQ(ListModule(path, out, err), 0);
  EXPECT_EQ(out.str(),
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 16}\n"
            "    16    var integer #597\n"
            "    23    #597 := 5\n"
            "    31  end\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(ModuleFiles, ListShowsWhatCameBeforeAnError) {
  std::vector<uint8_t> bytes = Good();
  // The items before offset 23 are still listed. There is no end line, because decoding stopped
  // inside the block.
  bytes[23] = 0x0A;  // the assignment's first byte
  std::ostringstream out, err;
  EXPECT_EQ(ListModule(bytes, "m.qpx", out, err), 1);
  EXPECT_EQ(out.str(),
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 16}\n"
            "    16    var integer #597\n");
  EXPECT_EQ(err.str(), "m.qpx:23: byte 0x0A where an item must start\n");
}

TEST_F(ModuleFiles, ListUsesTheNamesTheCompilerSupplies) {
  const IdNames names = {{597, "counter"}};
  std::ostringstream out, err;
  EXPECT_EQ(ListModule(Good(), "m.qpx", out, err, &names), 0);
  EXPECT_THAT(out.str(), HasSubstr("    23    counter := 5\n"));
}

}  // namespace
}  // namespace qide
