/*
 * Checks TFileBuffer, which reads a file byte by byte through a block of chosen size, and
 * NormalizeDir, which tidies a directory's name. Tests that need files make them in a ScratchDir,
 * open them and compare what comes back with what was written. Small buffers of 1, 4, 16 or 64
 * bytes bring block edges into play, while 16384 holds a whole small file at once. Open and Close
 * also report through the global LastIoError, so a test that checks it after an earlier call gives
 * it another value first where a stale one could pass.
 */
#include "support/file_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace qide {
namespace {

using testing::BusyExecutable;
using testing::ScratchDir;

constexpr uint8_t kShared = 66;  // read and write access, shared

// Neighbouring blocks must differ, or a wrong block would go unnoticed. Multiplying by 7 gives 256
// different values in a row, and i / 256 shifts the next run by one: byte 0 is 0, byte 64 is 192
// and byte 256 is 1.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  }
  return bytes;
}

// Everything up to AtEnd, testing it before every byte as the compiler does.
std::string ReadRest(TFileBuffer& reader) {
  std::string bytes;
  // ReadByte gives 0 past the end, which is also a valid byte in Pattern's data, so only AtEnd can
  // tell where the file stops.
  while (!reader.AtEnd()) {
    bytes.push_back(static_cast<char>(reader.ReadByte()));
  }
  return bytes;
}

TEST(FileBuffer, TenByteFileEndsAfterTenReads) {
  ScratchDir dir;
  const std::string name = dir.Write("ten.qps", "0123456789");
  TFileBuffer reader(16384);
  ASSERT_TRUE(reader.Open(name, kOpenExisting, kShared, 0));
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(reader.FileSize(), 10);
  for (char want = '0'; want <= '9'; ++want) {
    ASSERT_FALSE(reader.AtEnd());
    EXPECT_EQ(reader.ReadByte(), static_cast<uint8_t>(want));
  }
  EXPECT_TRUE(reader.AtEnd());
  // The offset counts the bytes handed out, not those loaded into the block.
  EXPECT_EQ(reader.Offset(), 10);
}

TEST(FileBuffer, EmptyFileOpensAndIsAtEndAtOnce) {
  ScratchDir dir;
  TFileBuffer reader(16384);
  // An empty file is a successful open with nothing to read, unlike a missing one, which fails.
  ASSERT_TRUE(reader.Open(dir.Write("empty.qps", ""), kOpenExisting, kShared, 0));
  EXPECT_EQ(LastIoError, kIoOk);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.FileSize(), 0);
}

TEST(FileBuffer, ReadsEveryByteAcrossBlockBoundaries) {
  // Sizes around whole blocks: a file ending exactly at a block's end must
  // not deliver a byte from an empty refill.
  for (const std::size_t size : {1u, 63u, 64u, 65u, 128u, 1000u}) {
    ScratchDir dir;
    const std::string bytes = Pattern(size);
    TFileBuffer reader(64);
    ASSERT_TRUE(reader.Open(dir.Write("blocks.bin", bytes), kOpenExisting, kShared, 0));
    EXPECT_EQ(ReadRest(reader), bytes) << size;
    EXPECT_EQ(reader.Offset(), static_cast<int32_t>(size));
  }
}

TEST(FileBuffer, SeekInsideTheBlockDoesNotTouchTheFile) {
  ScratchDir dir;
  const std::string name = dir.Write("seek.qps", "abcdefghij");
  TFileBuffer reader(16384);
  ASSERT_TRUE(reader.Open(name, kOpenExisting, kShared, 0));
  // Reading to the end puts the ten bytes in the block, which is large enough to hold them all.
  // The file is then overwritten at the same length, so lower-case letters afterwards can only
  // come from the block.
  ReadRest(reader);
  dir.Write("seek.qps", "ABCDEFGHIJ");  // only a re-read would see this

  ASSERT_TRUE(reader.SeekTo(3));
  EXPECT_EQ(reader.Offset(), 3);
  EXPECT_EQ(reader.ReadByte(), 'd');
  ASSERT_TRUE(reader.SeekTo(0));
  EXPECT_EQ(ReadRest(reader), "abcdefghij");
}

TEST(FileBuffer, SeekOutsideTheBlockRefills) {
  ScratchDir dir;
  const std::string bytes = Pattern(1000);
  TFileBuffer reader(64);
  ASSERT_TRUE(reader.Open(dir.Write("seek.bin", bytes), kOpenExisting, kShared, 0));
  // After 200 bytes the reader is in its fourth block, offsets 192 to 255, so 0 lies before it and
  // 900 beyond it.
  for (int i = 0; i < 200; ++i) {
    reader.ReadByte();
  }

  ASSERT_TRUE(reader.SeekTo(0));  // back before the current block
  EXPECT_EQ(reader.ReadByte(), static_cast<uint8_t>(bytes[0]));
  ASSERT_TRUE(reader.SeekTo(900));  // ahead of it
  EXPECT_EQ(reader.Offset(), 900);
  EXPECT_EQ(ReadRest(reader), bytes.substr(900));
  ASSERT_TRUE(reader.SeekTo(63));  // the last byte of a block, then over the edge
  EXPECT_EQ(ReadRest(reader), bytes.substr(63));
}

// A caller walking the block itself sees the file's bytes at their offsets
// and hands its place back: at the block's end the next read refills.
TEST(FileBuffer, BlockViewAndSeekInBlock) {
  ScratchDir dir;
  const std::string bytes = Pattern(100);
  TFileBuffer reader(64);
  ASSERT_TRUE(reader.Open(dir.Write("view.bin", bytes), kOpenExisting, kShared, 0));
  ASSERT_EQ(reader.BlockStart(), 0);
  // The first block is there right after Open, before any ReadByte.
  ASSERT_EQ(reader.BlockCount(), 64);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.BlockData()), 64), bytes.substr(0, 64));

  // The place after the last byte is a valid one to hand back, though no byte of the block is
  // there. The next read loads the remaining 36 bytes, and the block then starts at 64.
  EXPECT_TRUE(reader.SeekInBlock(64));  // just past the last byte
  EXPECT_EQ(reader.Offset(), 64);
  EXPECT_EQ(reader.ReadByte(), static_cast<uint8_t>(bytes[64]));
  EXPECT_EQ(reader.BlockStart(), 64);
  EXPECT_EQ(reader.BlockCount(), 36);

  // The block now covers 64 to 99, so 64 to 100 are accepted, and 63 and 101 are refused with the
  // offset still at 65.
  EXPECT_FALSE(reader.SeekInBlock(63));  // before this block: nothing moves
  EXPECT_FALSE(reader.SeekInBlock(101));
  EXPECT_EQ(reader.Offset(), 65);
  EXPECT_TRUE(reader.SeekInBlock(100));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(FileBuffer, FailedSeekKeepsTheOffset) {
  ScratchDir dir;
  TFileBuffer reader(4);
  ASSERT_TRUE(reader.Open(dir.Write("s.qps", "abcdefghij"), kOpenExisting, kShared, 0));
  // Five reads with a four-byte buffer leave the reader inside its second block, at the f. The
  // refused seek must disturb neither the offset nor the loaded bytes.
  for (int i = 0; i < 5; ++i) {
    reader.ReadByte();
  }
  EXPECT_FALSE(reader.SeekTo(-1));
  EXPECT_EQ(reader.Offset(), 5);
  EXPECT_EQ(ReadRest(reader), "fghij");
}

TEST(FileBuffer, SeekPastTheEndIsAtEnd) {
  ScratchDir dir;
  TFileBuffer reader(4);
  ASSERT_TRUE(reader.Open(dir.Write("s.qps", "abc"), kOpenExisting, kShared, 0));
  // Unlike a negative offset, one past the end is accepted; there is just nothing to read there,
  // and a seek back works as usual.
  EXPECT_TRUE(reader.SeekTo(10));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_TRUE(reader.SeekTo(1));
  EXPECT_EQ(ReadRest(reader), "bc");
}

TEST(FileBuffer, StartPositionIsTheFirstOffset) {
  ScratchDir dir;
  TFileBuffer reader(4);
  // The start, 5, is not a multiple of the buffer size, so reading must be able to begin away from
  // a whole block.
  ASSERT_TRUE(reader.Open(dir.Write("s.qps", "abcdefghij"), kOpenExisting, kShared, 5));
  EXPECT_EQ(reader.Offset(), 5);
  EXPECT_EQ(ReadRest(reader), "fghij");
}

// One reader goes through the modes in turn, so each Open must also cope with what the one before
// it left behind, whether a failure or a file still open.
TEST(FileBuffer, OpenModes) {
  ScratchDir dir;
  TFileBuffer reader(16);

  const std::string missing = dir.File("missing.qps");
  EXPECT_FALSE(reader.Open(missing, kOpenExisting, kShared, 0));
  EXPECT_EQ(LastIoError, kIoFileNotFound);
  EXPECT_FALSE(reader.IsOpen());
  // The failed open must not leave a new file behind.
  EXPECT_FALSE(PathExists(missing));

  const std::string created = dir.File("created.qps");
  ASSERT_TRUE(reader.Open(created, kOpenOrCreate, kShared, 0));
  EXPECT_TRUE(PathExists(created));
  EXPECT_TRUE(reader.AtEnd());

  const std::string existing = dir.Write("existing.qps", "keep");
  ASSERT_TRUE(reader.Open(existing, kOpenOrCreate, kShared, 0));
  EXPECT_EQ(ReadRest(reader), "keep");

  // This mode only chooses where reading starts, here after the four bytes of "keep"; the earlier
  // bytes can still be reached by a seek.
  ASSERT_TRUE(reader.Open(existing, kOpenAtEnd, kShared, 0));
  EXPECT_EQ(reader.Offset(), 4);
  EXPECT_TRUE(reader.AtEnd());
  ASSERT_TRUE(reader.SeekTo(1));
  EXPECT_EQ(ReadRest(reader), "eep");

  const std::string appended = dir.File("appended.qps");
  ASSERT_TRUE(reader.Open(appended, kOpenAtEnd, kShared, 0));
  EXPECT_TRUE(PathExists(appended));

  ASSERT_TRUE(reader.Open(existing, kOpenCreateEmpty, kShared, 0));
  EXPECT_TRUE(reader.AtEnd());
  // Closed first, then the file itself is read, to show that it was emptied on disk and not just
  // in the reader's view.
  reader.Close();
  EXPECT_EQ(ScratchDir::Read(existing), "");

  // Values outside the known modes are refused before anything is created.
  for (const int bad_mode : {0, 5, -1}) {
    const std::string never = dir.File("never.qps");
    EXPECT_FALSE(reader.Open(never, bad_mode, kShared, 0)) << bad_mode;
    EXPECT_NE(LastIoError, kIoOk);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(PathExists(never));
  }
}

// A named pipe would hold the open (or the reads) until someone writes, a
// device like /dev/zero never ends: each counts as missing, at once.
TEST(FileBuffer, OnlyARegularFileOpens) {
  ScratchDir dir;
  const std::string fifo = dir.File("fifo.qps");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket_name = dir.File("socket.qps");
  // The listener is kept open until the cases are done and closed at the end of the test.
  const int listener = dir.Socket("socket.qps");
  ASSERT_GE(listener, 0);
  // Links are judged by what they lead to: these two end at a device and at the pipe, and are
  // refused like them.
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero.qps").c_str()), 0);
  ASSERT_EQ(symlink("fifo.qps", dir.File("to-fifo.qps").c_str()), 0);
  std::filesystem::create_directory(dir.File("sub.qps"));

  const struct {
    const char* what;
    std::string name;
    int open_mode;
  } cases[] = {
      {"named pipe", fifo, kOpenExisting},
      {"named pipe, open or create", fifo, kOpenOrCreate},
      {"named pipe, create empty", fifo, kOpenCreateEmpty},
      {"link to a named pipe", dir.File("to-fifo.qps"), kOpenExisting},
      {"socket", socket_name, kOpenExisting},
      {"link to /dev/zero", dir.File("zero.qps"), kOpenExisting},
      {"/dev/null", "/dev/null", kOpenExisting},
      {"directory", dir.File("sub.qps"), kOpenExisting},
  };
  TFileBuffer reader(16);
  for (const auto& c : cases) {
    // Reset for each case, so that the code checked below comes from this Open and not from the
    // case before.
    LastIoError = kIoOk;
    EXPECT_FALSE(reader.Open(c.name, c.open_mode, kShared, 0)) << c.what;
    EXPECT_EQ(LastIoError, kIoFileNotFound) << c.what;
    EXPECT_FALSE(reader.IsOpen()) << c.what;
    EXPECT_TRUE(reader.AtEnd()) << c.what;
  }
  close(listener);
}

TEST(FileBuffer, OpenClosesTheFileStillOpen) {
  ScratchDir dir;
  TFileBuffer reader(16);
  ASSERT_TRUE(reader.Open(dir.Write("one.qps", "one"), kOpenExisting, kShared, 0));
  // Moves the offset and leaves "ne" unread in the block; the second Open must drop both.
  reader.ReadByte();
  ASSERT_TRUE(reader.Open(dir.Write("two.qps", "two"), kOpenExisting, kShared, 0));
  EXPECT_EQ(reader.Offset(), 0);
  EXPECT_EQ(ReadRest(reader), "two");
}

TEST(FileBuffer, CloseRecordsItsResultAndLeavesASafeReader) {
  ScratchDir dir;
  TFileBuffer reader(16);
  ASSERT_TRUE(reader.Open(dir.Write("c.qps", "abc"), kOpenExisting, kShared, 0));
  // A value that Close has to overwrite, which proves that it records its own result.
  LastIoError = 99;
  reader.Close();
  EXPECT_EQ(LastIoError, kIoOk);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.AtEnd());
  // With no file open even offset 0 is refused.
  EXPECT_FALSE(reader.SeekTo(0));
  EXPECT_EQ(reader.FileSize(), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reader.ReadByte(), 0);  // defined, not a crash
  }
  reader.Close();  // twice is harmless
}

TEST(FileBuffer, NeverOpenedReaderIsSafe) {
  TFileBuffer reader(0);  // a size below 1 counts as 1
  EXPECT_EQ(reader.BufferSize(), 1);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadByte(), 0);
}

TEST(FileBuffer, OneByteBufferStillReadsEverything) {
  ScratchDir dir;
  TFileBuffer reader(1);
  // With one byte per block, each byte needs a refill of its own, so any slip at a block's edge
  // would show here.
  ASSERT_TRUE(reader.Open(dir.Write("b.qps", "xyz"), kOpenExisting, kShared, 0));
  EXPECT_EQ(ReadRest(reader), "xyz");
  ASSERT_TRUE(reader.SeekTo(1));
  EXPECT_EQ(ReadRest(reader), "yz");
}

TEST(FileBuffer, FileSizeIsAskedEachTime) {
  ScratchDir dir;
  const std::string name = dir.Write("grow.qps", "ab");
  TFileBuffer reader(16);
  ASSERT_TRUE(reader.Open(name, kOpenExisting, kShared, 0));
  EXPECT_EQ(reader.FileSize(), 2);
  dir.Write("grow.qps", "abcdef");
  // The same open reader now reports the new length, so the size is not one remembered from Open.
  EXPECT_EQ(reader.FileSize(), 6);
}

TEST(FileBuffer, ReadsAFileThatMayNotBeWritten) {
  // A running program's executable refuses write access even to root. The
  // reader asks only to read, so such a file opens at once.
  ScratchDir dir;
  BusyExecutable busy(dir);
  // Where the system lets such a file be opened for writing, the test could not tell a read-only
  // open from a read-write one, so it is skipped.
  if (!busy.RefusesOpen(O_RDWR)) {
    GTEST_SKIP() << "no running program here holds its file against writing";
  }

  TFileBuffer reader(16384);
  int pauses = 0;
  // Stands in for the wait between attempts and counts the calls; a count of 0 means the first
  // attempt succeeded.
  reader.RetrySleep = [&pauses](uint32_t) { ++pauses; };
  ASSERT_TRUE(reader.Open(busy.Path(), kOpenExisting, kShared, 0));
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(reader.FileSize(), static_cast<int32_t>(ScratchDir::Read(busy.Path()).size()));
  EXPECT_EQ(reader.ReadByte(), 0x7F);  // the executable's signature
}

TEST(NormalizeDir, EndsWithOneForwardSlash) {
  struct Case {
    std::string text, want;
  };
  // Backslashes turn into slashes, and one is added only where the end has none. Two separators in
  // a row stay two, and an empty name stays empty, since a slash added to it would make it the
  // root directory.
  const std::vector<Case> cases = {
      {"src\\inc", "src/inc/"}, {"lib/", "lib/"}, {"a\\", "a/"}, {"/", "/"}, {"a", "a/"}, {"", ""},
      {"\\\\", "//"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeDir(c.text), c.want) << c.text;
  }
}

}  // namespace
}  // namespace qide
