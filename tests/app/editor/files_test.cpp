// Reading source files into documents and writing them back, on real files
// in a private directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/document.h"
#include "app/editor/editor_harness.h"
#include "app/editor/file_save.h"
#include "app/editor/windows.h"
#include "app/window_files.h"
#include "support/files.h"
#include "support/scratch_dir.h"

namespace qide {
namespace {

using Lines = std::vector<std::string>;
using qide::testing::ScratchDir;

// Each case goes through a real file, so the reader sees raw bytes. In the mixed case
// "a\r\r\nb\n\nc" the first CR ends "a" alone, the second pairs with the LF and yields an empty
// line, and the final "c" needs no line end. In the tail case the first 255 bytes are 254 x's and
// one blank; the blank is trimmed, so the line fits and "tail" is dropped without an error.
TEST(ReadSourceFile, LineEndsTabsAndBlanks) {
  const struct {
    const char* name;
    std::string content;
    // Blanks put in for each tab, whatever its column: with 2, "abc\tx\t\ty" gets two, then four.
    // In the 130-tab case the 260 blanks overrun the 255 bytes kept, so "y" is lost and trimming
    // leaves just "x".
    uint8_t tab_spaces;
    Lines lines;
  } cases[] = {
      {"LF", "a\nb\n", 2, {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", 2, {"a", "b"}},
      {"lone CR", "a\rb\r", 2, {"a", "b"}},
      {"mixed, CR then CR LF", "a\r\r\nb\n\nc", 2, {"a", "", "b", "", "c"}},
      {"last line without a line end", "a\nlast", 2, {"a", "last"}},
      {"empty file", "", 2, {""}},
      {"a single line end", "\n", 2, {""}},
      {"tab with tab_spaces 4", "a\tb", 4, {"a    b"}},
      {"tab with tab_spaces 0 disappears", "a\tb", 0, {"ab"}},
      {"tabs are not expanded to stops", "abc\tx\t\ty", 2, {"abc  x    y"}},
      {"trailing spaces and tabs go", "a  \t \nb", 3, {"a", "b"}},
      {"leading spaces stay", "   a", 2, {"   a"}},
      {"other bytes are kept", std::string("\x01\xB3\xFF\0z", 5), 2, {std::string("\x01\xB3\xFF\0z", 5)}},
      {"a line of 254 bytes", std::string(254, 'x') + "\n", 2, {std::string(254, 'x')}},
      {"bytes past 255 are skipped: trailing blanks there do not count",
       std::string(254, 'x') + std::string(100, ' ') + "tail\nnext",
       2,
       {std::string(254, 'x'), "next"}},
      {"tabs expand to at most 255 bytes, then the blanks go", "x" + std::string(130, '\t') + "y", 2, {"x"}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    EXPECT_EQ(ReadSourceFile(dir.Write("f.qps", c.content), c.tab_spaces, lines), LoadResult::kOk);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(ReadSourceFile, LimitsAndFailures) {
  ScratchDir dir;
  Lines lines;
  // 255 is one byte over the longest line accepted.
  EXPECT_EQ(ReadSourceFile(dir.Write("long", std::string(255, 'x')), 2, lines), LoadResult::kLineTooLong);
  EXPECT_TRUE(lines.empty());
  // The limit applies after tab expansion: the file holds 253 bytes, but 250 + 4 + 2 makes 256.
  EXPECT_EQ(ReadSourceFile(dir.Write("tabbed", std::string(250, 'x') + "\tyz"), 4, lines),
            LoadResult::kLineTooLong);
  std::string many;
  for (int i = 0; i < kMaxLines; ++i) {
    many += "line\n";
  }
  // The line end after the last line opens no further line, so exactly kMaxLines lines are read;
  // the extra "\n" below adds an empty one, which is one too many.
  EXPECT_EQ(ReadSourceFile(dir.Write("exact", many), 2, lines), LoadResult::kOk);
  EXPECT_EQ(lines.size(), static_cast<size_t>(kMaxLines));
  EXPECT_EQ(ReadSourceFile(dir.Write("over", many + "\n"), 2, lines), LoadResult::kTooManyLines);
  EXPECT_TRUE(lines.empty());
  // A missing file and a directory give different results; for the missing one the I/O code is
  // left in LastIoError as well.
  EXPECT_EQ(ReadSourceFile(dir.File("missing"), 2, lines), LoadResult::kUnreadable);
  EXPECT_EQ(LastIoError, kIoFileNotFound);
  EXPECT_EQ(ReadSourceFile(dir.Path(), 2, lines), LoadResult::kNotAFile);
}

TEST(ReadSourceFile, LinesCrossingTheReadBlocks) {
  // Line ends fall on every position of the 64 KiB blocks the reader uses,
  // a CR LF among them split across two blocks.
  std::string content;
  Lines expected;
  int n = 0;
  // 200 KiB spans more than three blocks. Line lengths run from 1 to 250, within the limit, and
  // the letters leave nothing to trim or expand, so what is read must equal what was written.
  while (content.size() < size_t{200} * 1024) {
    // Never empty: an empty line after a lone CR would read as CR LF.
    const std::string line(static_cast<size_t>(n % 250 + 1), static_cast<char>('a' + n % 26));
    // The three line ends take turns: n = 0 gives CR LF, 1 a lone CR, 2 LF, then again from the
    // start.
    content += line + (n % 3 == 0 ? "\r\n" : n % 3 == 1 ? "\r" : "\n");
    expected.push_back(line);
    ++n;
  }
  ScratchDir dir;
  Lines lines;
  ASSERT_EQ(ReadSourceFile(dir.Write("blocks", content), 2, lines), LoadResult::kOk);
  EXPECT_EQ(lines, expected);
}

class LoadFileTest : public ::testing::Test {
 protected:
  // Declared before the harness, so it is destroyed after it: the IDE is gone before the directory
  // object.
  ScratchDir dir;
  test::EditorHarness h{80, 25};
};

TEST_F(LoadFileTest, TheLimitsAreReportedAndOpenNoWindow) {
  // Must come before the opens: a message box then finds the input ended and is answered at once,
  // while with the pipe still open and empty it would wait for a key.
  h.EndInput();
  // The good first line does not save the file; one long line anywhere rejects it whole.
  OpenWindow(*h.ide, dir.Write("long.qps", "ok\n" + std::string(300, 'x') + "\n"));
  std::string many;
  // The <= is deliberate: it makes kMaxLines + 1 lines, the smallest count refused.
  for (int i = 0; i <= kMaxLines; ++i) {
    many += "x\n";
  }
  OpenWindow(*h.ide, dir.Write("many.qps", many));
  OpenWindow(*h.ide, dir.File("missing.qps"));
  // Only the two limits leave a prompt; the missing file adds none. The harness drops a text equal
  // to the one before it, so two equal messages in a row would show up here as one.
  EXPECT_EQ(h.Prompts, (std::vector<std::string>{"Line length cannot be more than 254 chars",
                                                 "File cannot be more than 10000 lines"}));
  // Window slots count from 1, so 0 means that no window is current.
  EXPECT_EQ(h.ide->WindowCount, 0);
  EXPECT_EQ(h.ide->CurWindow, 0);
}

TEST_F(LoadFileTest, AFailedOpenLeavesTheOtherWindows) {
  h.EndInput();
  OpenWindow(*h.ide, dir.Write("a.qps", "a\n"));
  OpenWindow(*h.ide, dir.Write("b.qps", "b\n"));
  OpenWindow(*h.ide, dir.File("missing.qps"));
  EXPECT_EQ(h.ide->WindowCount, 2);
  // The failed third open neither takes slot 3 nor moves the current window away from the last one
  // opened.
  EXPECT_EQ(h.ide->CurWindow, 2);
  ASSERT_TRUE(h.ide->Windows[2]);
  EXPECT_EQ(h.ide->Windows[2]->Lines, Lines{"b"});
  EXPECT_FALSE(h.ide->Windows[3]);
  const TEditWindow& w = *h.ide->Windows[1];
  EXPECT_EQ(w.FileName, dir.File("a.qps"));
  EXPECT_FALSE(w.Modified);
  EXPECT_EQ(w.CurLine, 1);
  EXPECT_EQ(w.TopLine, 1);
  EXPECT_TRUE(w.Box);
}

TEST_F(LoadFileTest, NoEleventhWindow) {
  h.EndInput();
  // Eleven different files: the same file twice would not make a second window.
  for (int i = 0; i < 11; ++i) {
    // The loop count has to stay above kMaxWindows, or the refusal is never reached.
    OpenWindow(*h.ide, dir.Write(std::to_string(i) + ".qps", "a\n"));
  }
  EXPECT_EQ(h.ide->WindowCount, kMaxWindows);
  EXPECT_EQ(h.ide->CurWindow, kMaxWindows);
}

// Saving writes the lines as they stand: trailing blanks and tabs, which reading would trim or
// expand, reach the file. A document of one empty line becomes a single line end, not an empty
// file.
TEST(SaveTextFile, EveryLineEndsInLineFeed) {
  ScratchDir dir;
  std::string reason;
  const struct {
    Lines lines;
    std::string bytes;
  } cases[] = {
      {{""}, "\n"},
      {{"a", "b"}, "a\nb\n"},
      {{"trailing  ", "", "\tkept"}, "trailing  \n\n\tkept\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SaveTextFile(dir.File("out.qps"), c.lines, reason)) << reason;
    EXPECT_EQ(ScratchDir::Read(dir.File("out.qps")), c.bytes);
  }
  // Nothing is left beside the file.
  EXPECT_EQ(ScratchDir::Names(dir.Path()), Lines{"out.qps"});
}

// The first line end decides: a CR LF file is saved with CR LF after every
// line, anything else with LF.
TEST(SaveTextFile, LoadAndSaveKeepsCrLfAndGivesLineFeedOtherwise) {
  const struct {
    const char* name;
    std::string content;
    // What the reader should report. For "one\r\r\ntwo" the first line end is a lone CR, so the
    // result is kLf even though a CR LF follows, and that pair is saved as an empty line.
    LineEnd end;
    std::string saved;
  } cases[] = {
      {"CR LF throughout", "one\r\ntwo\r\n", LineEnd::kCrLf, "one\r\ntwo\r\n"},
      {"CR LF first, then others", "one\r\ntwo\rthree\nfour", LineEnd::kCrLf,
       "one\r\ntwo\r\nthree\r\nfour\r\n"},
      {"LF first, then CR LF", "one\ntwo\r\n", LineEnd::kLf, "one\ntwo\n"},
      {"lone CR", "one\rtwo\r", LineEnd::kLf, "one\ntwo\n"},
      {"CR then CR LF", "one\r\r\ntwo", LineEnd::kLf, "one\n\ntwo\n"},
      {"no line end at all", "one", LineEnd::kLf, "one\n"},
      {"an empty file", "", LineEnd::kLf, "\n"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir.Write("f.qps", c.content);
    Lines lines;
    // Starts as the opposite of the expected value, so the check below passes only if the reader
    // really set it.
    LineEnd end = c.end == LineEnd::kLf ? LineEnd::kCrLf : LineEnd::kLf;
    ASSERT_EQ(ReadSourceFile(name, 2, lines, nullptr, &end), LoadResult::kOk);
    EXPECT_EQ(end, c.end);
    std::string reason;
    ASSERT_TRUE(SaveTextFile(name, lines, reason, end)) << reason;
    EXPECT_EQ(ScratchDir::Read(name), c.saved);
  }
}

// A tab inside a string constant is part of what the program prints; every
// other tab becomes spaces. Strings and comments are read in both syntaxes.
TEST(ReadSourceFile, TabsInsideStringConstantsAreKept) {
  const struct {
    const char* name;
    std::string content;
    // Comment state carries over to the next line, string state does not. In "(* (* *) 'a\t' *)
    // '\t'" the first "*)" closes only the inner comment, so the first tab becomes two blanks and
    // the second, in a real string, stays. The directive's name is matched by case, its value is
    // not: "$Syntax" switches nothing, "PASCAL" does.
    Lines lines;
  } cases[] = {
      {"in a string", "writeln('a\tb');\tx", {"writeln('a\tb');  x"}},
      {"after a doubled quote", "s := 'it''s\t';", {"s := 'it''s\t';"}},
      {"an empty string, then code", "s := '';\tx", {"s := '';  x"}},
      {"a string left open runs to the line's end", "s := 'a\tb\nc\td", {"s := 'a\tb", "c  d"}},
      {"a double quote is no string in the pascal syntax", "\"a\tb\"", {"\"a  b\""}},
      {"line comment", "x // 'a\tb'", {"x // 'a  b'"}},
      {"block comment over lines", "(* 'a\n\tb' *) '\t'", {"(* 'a", "  b' *) '\t'"}},
      {"comments nest by kind", "(* (* *) 'a\t' *) '\t'", {"(* (* *) 'a  ' *) '\t'"}},
      {"the other kind is plain text", "/* (* */ '\t'", {"/* (* */ '\t'"}},
      {"iplc syntax: double quotes",
       "{$syntax iplc}\n\"a\tb\" 'c\td'",
       {"{$syntax iplc}", "\"a\tb\" 'c  d'"}},
      {"back to pascal", "{$syntax iplc}{$syntax PASCAL} 'a\tb'", {"{$syntax iplc}{$syntax PASCAL} 'a\tb'"}},
      {"a directive of another name", "{$Syntax iplc} \"a\tb\"", {"{$Syntax iplc} \"a  b\""}},
      {"a tab in a directive", "{$syntax\tiplc}\t\"\t\"", {"{$syntax  iplc}  \"\t\""}},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    EXPECT_EQ(ReadSourceFile(dir.Write("f.qps", c.content), 2, lines), LoadResult::kOk);
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(SaveTextFile, KeepsThePermissionBits) {
  ScratchDir dir;
  const std::string name = dir.Write("p.qps", "old\n");
  // 0640 differs from the 0644 a new file gets under the common mask 022, so default permissions
  // would not pass for kept ones.
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  std::string reason;
  ASSERT_TRUE(SaveTextFile(name, {"new"}, reason));
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ScratchDir::Read(name), "new\n");
}

TEST(SaveTextFile, ANewFileGetsTheUsualPermissions) {
  ScratchDir dir;
  // The mask belongs to the whole process, so it is fixed for the save and put back before any
  // assertion can leave the test. 0666 without 022 gives the expected 0644.
  const mode_t old_mask = umask(022);
  std::string reason;
  const bool saved = SaveTextFile(dir.File("fresh.qps"), {"x"}, reason);
  umask(old_mask);
  ASSERT_TRUE(saved);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("fresh.qps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST(SaveTextFile, WritesThroughSymbolicLinks) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.File("real"));
  // The target lies in another directory than the links, and a relative link is resolved from the
  // directory holding it, not from the working directory.
  const std::string target = dir.Write("real/target.qps", "old\n");
  // A relative link to a relative link.
  ASSERT_EQ(symlink("real/target.qps", dir.File("hop.qps").c_str()), 0);
  ASSERT_EQ(symlink("hop.qps", dir.File("link.qps").c_str()), 0);
  std::string reason;
  ASSERT_TRUE(SaveTextFile(dir.File("link.qps"), {"through"}, reason)) << reason;
  EXPECT_EQ(ScratchDir::Read(target), "through\n");
  // Replacing the link itself with a new file would also make the text readable by that name;
  // these checks make sure both links survive.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.qps")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("hop.qps")));
  // A link to a file not made yet makes it.
  ASSERT_EQ(symlink("real/later.qps", dir.File("dangling.qps").c_str()), 0);
  ASSERT_TRUE(SaveTextFile(dir.File("dangling.qps"), {"made"}, reason)) << reason;
  EXPECT_EQ(ScratchDir::Read(dir.File("real/later.qps")), "made\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.qps")));
}

TEST(SaveTextFile, ARemovedDirectoryIsReported) {
  ScratchDir dir;
  const std::string gone = dir.File("gone");
  std::filesystem::create_directory(gone);
  std::filesystem::remove(gone);
  std::string reason;
  EXPECT_FALSE(SaveTextFile(gone + "/x.qps", {"text"}, reason));
  EXPECT_EQ(reason, "No such file or directory");
  EXPECT_EQ(LastIoError, kIoFileNotFound);
  // A directory as the target fails with its own reason, which replaces the one from the call
  // before.
  EXPECT_FALSE(SaveTextFile(dir.Path(), {"text"}, reason));
  EXPECT_EQ(reason, "Is a directory");
}

TEST(SaveTextFile, AFullDeviceIsReported) {
  // Writes to this Linux device fail with "no space"; where it is absent or not writable there is
  // nothing to test.
  if (access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  std::string reason;
  EXPECT_FALSE(SaveTextFile("/dev/full", {"text"}, reason));
  EXPECT_EQ(reason, "No space left on device");
  EXPECT_EQ(LastIoError, kIoDiskFull);
}

// A write that runs out of room part way leaves the old file whole and no
// temporary file behind. The file-size limit stands in for a full disk (it
// holds for root too); it is set in a child process of its own.
TEST(SaveTextFile, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  ScratchDir dir;
  const std::string name = dir.Write("keep.qps", "the old text\n");
  // 2000 lines of 101 bytes make 202000 bytes, well past the 65536 allowed below, so the save
  // fails after part of the text could be written.
  const Lines big(2000, std::string(100, 'n'));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default SIGXFSZ kills the process; ignored, it lets the write fail with an error that the
    // save can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t{64} * 1024, rlim_t{64} * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string reason;
    const bool saved = SaveTextFile(name, big, reason);
    // The exit status carries the verdict, since a failed expectation in the child would not reach
    // the parent. _exit also keeps the child from running on into the remaining tests and from
    // flushing output buffers copied from the parent.
    _exit(!saved && reason == "File too large" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Fails if a signal ended the child, in which case the exit status would mean nothing.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ScratchDir::Read(name), "the old text\n");
  EXPECT_EQ(ScratchDir::Names(dir.Path()), Lines{"keep.qps"});
}

TEST(RecoveryCopy, NumberedWhenTheNameIsTaken) {
  ScratchDir dir;
  const std::string name = dir.Write("w.qps", "original\n");
  dir.Write("w.qps.save", "older copy\n");
  std::string written;
  // ".save" exists, so the first free number is used; the second call finds ".save.1" taken by
  // this one and moves on to ".save.2". The source and the earlier copies stay untouched.
  ASSERT_TRUE(WriteRecoveryCopy(name, {"changed"}, written));
  EXPECT_EQ(written, name + ".save.1");
  ASSERT_TRUE(WriteRecoveryCopy(name, {"again"}, written));
  EXPECT_EQ(written, name + ".save.2");
  EXPECT_EQ(ScratchDir::Read(name), "original\n");
  EXPECT_EQ(ScratchDir::Read(name + ".save"), "older copy\n");
  EXPECT_EQ(ScratchDir::Read(name + ".save.1"), "changed\n");
  EXPECT_EQ(ScratchDir::Read(name + ".save.2"), "again\n");
  // A link in the way is not followed.
  ASSERT_EQ(symlink(dir.File("elsewhere").c_str(), dir.File("v.qps.save").c_str()), 0);
  // The dangling link counts as a taken name although its target does not exist. "v.qps" itself
  // was never made: the copy needs only its name.
  ASSERT_TRUE(WriteRecoveryCopy(dir.File("v.qps"), {"v"}, written));
  EXPECT_EQ(written, dir.File("v.qps.save.1"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
}

}  // namespace
}  // namespace qide
