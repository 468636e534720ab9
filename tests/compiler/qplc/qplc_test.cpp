// The qplc program as a user runs it: exit status, what it prints on each
// stream, and which module files it leaves behind.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace qide::testing {
namespace {

// Thirteen bytes: the twelve printable characters and the closing 0x1a. This is the 13 that
// kEmptyProgramModuleSize starts from, and the offset at which the listings below place the first
// begin.
constexpr std::string_view kModuleHeader = "[QPX 11247C]\x1a";
// Help output must start with this text, while a usage error only has to contain it somewhere on
// standard error.
constexpr const char* kUsageLine =
    "usage: qplc [-v] FILE... | qplc [-v] --list FILE | qplc --check FILE.qpx\n";

// An exit_status of -1 means the program was never started. A program ended by a signal gets 128
// plus the signal number, so the 0, 1 and 2 that the tests expect cannot be mistaken for a crash.
struct Outcome {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// The result always contains a slash, so posix_spawnp takes it as a path and does not search PATH
// for another qplc.
std::string QplcPath() {
  const char* dir = std::getenv("QIDE_BIN_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/qplc";
}

// Googletest builds a new fixture object for each test, so files are shared only between the runs
// inside one test. Tests that run qplc in a loop therefore have to clear or rename what the
// previous round left.
class QplcTest : public ::testing::Test {
 protected:
  // Runs qplc with `args` in the scratch directory, standard input empty.
  Outcome Run(const std::vector<std::string>& args) { return RunIn(dir.Path(), {}, args); }

  // Runs qplc in `cwd` through the program and arguments of `prefix` (none:
  // directly), which end with qplc's own path.
  Outcome RunIn(const std::string& cwd, const std::vector<std::string>& prefix,
                const std::vector<std::string>& args) {
    // The command line is the prefix, then qplc's path, then args. With the prefix {"/bin/sh",
    // "-c", script} the shell receives qplc's path as $0 and the args from $1 onwards.
    std::vector<std::string> words = prefix;
    words.push_back(QplcPath());
    words.insert(words.end(), args.begin(), args.end());
    // The first word is what gets started: the wrapper if there is a prefix, otherwise qplc
    // itself.
    const std::string program = words.front();
    // exec wants writable, null-terminated strings. These pointers lead into the strings of words,
    // so words must neither grow nor be changed from here until the spawn has returned.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
      argv.push_back(word.data());
    }
    // The null pointer marks the end of the argument list; the reserve above counted one extra
    // place for it.
    argv.push_back(nullptr);

    // Output goes to files and not to pipes, so the child cannot block on a full pipe while the
    // parent sits in waitpid, and both streams can be read after it has ended.
    const std::string out_path = streams.File("out");
    const std::string err_path = streams.File("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child before the exec. A wrapper that then gives up its user id still
    // writes through descriptors opened earlier, whatever the rights on the streams directory.
    // O_TRUNC empties the two files, so a second run in one test sees none of the first run's
    // output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = -1;
    Outcome outcome;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number and does not report through errno. ADD_FAILURE is used
    // because the fatal assertions need a function returning void; the caller goes on with
    // exit_status -1.
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return outcome;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, hence the choice. A segmentation fault,
    // signal 11, comes out as 139.
    outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ScratchDir::Read(out_path);
    outcome.err = ScratchDir::Read(err_path);
    return outcome;
  }

  // Creates the directories in the name first, so that "sub/main.qps" can be written into an empty
  // scratch directory. Directories that are already there are no error.
  std::string Write(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(name)).parent_path());
    return dir.Write(name, content);
  }
  // Follows symbolic links: a dangling link counts as not existing. Tests that care about the link
  // itself ask is_symlink.
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.File(name)); }
  std::string Read(const std::string& name) const { return ScratchDir::Read(dir.File(name)); }

  // Some tests count the entries of this directory to find leftovers, which works only because the
  // captured output lives elsewhere.
  ScratchDir dir;      // the sources and modules; qplc runs here
  ScratchDir streams;  // what it printed, kept apart from its files
};

// header, BlockStart, a zero length word patched to 1, BlockEnd
constexpr int kEmptyProgramModuleSize = 13 + 1 + 2 + 1;

// The 17 bytes are the header at 0 to 12, BlockStart at 13, the length word at 14 and 15, and
// BlockEnd at 16.
TEST_F(QplcTest, CompilesAProgramSilently) {
  Write("good.qps", "begin\nend.\n");
  const Outcome run = Run({"good.qps"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const std::string module = Read("good.qpx");
  ASSERT_EQ(module.size(), static_cast<size_t>(kEmptyProgramModuleSize));
  EXPECT_EQ(module.substr(0, kModuleHeader.size()), kModuleHeader);
}

// Cutting "v1.2/prog" at its last dot would give "v1.qps"; the extension has to be looked for in
// the last path component alone. The module appears beside its source, not in the current
// directory.
TEST_F(QplcTest, ReadsNameQpsWhateverExtensionIsGiven) {
  Write("prog.qps", "begin end.\n");
  Write("v1.2/prog.qps", "begin end.\n");
  const Outcome run = Run({"prog.txt", "v1.2/prog"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(Exists("prog.qpx"));
  EXPECT_FALSE(Exists("prog.txt"));
  // The directory's dot is no extension of the file.
  EXPECT_TRUE(Exists("v1.2/prog.qpx"));
}

// The files are pairs of name and content, written before the run; an empty list makes the source
// itself the missing file.
struct DiagnosticCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::string argument;
  std::string line;  // the whole of standard error
};

TEST_F(QplcTest, ReportsTheFirstErrorAsOneLine) {
  const DiagnosticCase cases[] = {
      {"closing token first", {{"bad.qps", "end.\n"}}, "bad", "bad.qps:1:4: error 5: Expected: begin\n"},
      {"missing source", {}, "none.qps", "none.qps:1:0: error 2: File not found: none.qps\n"},
      {"error inside an include, named as the compiler opened it",
       {{"sub/main.qps", "begin\ninclude inc.qps\nend.\n"}, {"sub/inc.qps", "\n{$syntax foo}"}},
       "sub/main.qps",
       "sub/inc.qps:2:13: error 14: Syntax error \n"},
      {"control bytes of an include name stay on the line",
       {{"ctl.qps", "begin\ninclude a\x1b[2Jb\nend.\n"}},
       "ctl.qps",
       "ctl.qps:2:1: error 2: File not found: a\\x1b[2Jb\n"},
  };
  for (const DiagnosticCase& c : cases) {
    for (const auto& [name, content] : c.files) {
      Write(name, content);
    }
    const Outcome run = Run({c.argument});
    EXPECT_EQ(run.exit_status, 1) << c.what;
    EXPECT_EQ(run.err, c.line) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
  }
}

// The old module is there beforehand so that the test tells removal apart from merely not writing:
// after a failure no stale module may pass for the result of this source.
TEST_F(QplcTest, LeavesNoModuleAfterAnError) {
  Write("bad.qps", "begin\n{$syntax foo}\nend.\n");
  Write("bad.qpx", "an old module");
  const Outcome run = Run({"bad.qps"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_FALSE(Exists("bad.qpx"));
}

// A file cannot be renamed over a directory, whatever the user's rights. The diagnostic names
// busy.qpx here, whereas the write failures in the later tests are reported under the source's
// name.
TEST_F(QplcTest, ModuleThatCannotBeCreatedIsNamedInTheDiagnostic) {
  Write("busy.qps", "begin end.\n");
  std::filesystem::create_directory(dir.File("busy.qpx"));  // refused even to root
  const Outcome run = Run({"busy"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "busy.qpx:1:0: error 4: Error writing output file: File could be in use\n");
}

// A library compiles without yielding a module, and an older lib.qpx is still removed. This is the
// one outcome where success leaves no module file.
TEST_F(QplcTest, LibraryWritesNothingAndSucceeds) {
  Write("lib.qps", "library\nvar shared: integer;\n");
  Write("lib.qpx", "left from before");
  const Outcome run = Run({"lib.qps"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(Exists("lib.qpx"));
}

// One failure fixes the exit status at 1 even though the last file compiles. Diagnostics come in
// argument order, and the good files on either side keep their modules.
TEST_F(QplcTest, GoesOnAfterAFailedFile) {
  Write("one.qps", "begin end.\n");
  Write("bad.qps", "end.\n");
  Write("two.qps", "begin end.\n");
  const Outcome run = Run({"one", "bad", "missing", "two"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err,
            "bad.qps:1:4: error 5: Expected: begin\n"
            "missing.qps:1:0: error 2: File not found: missing.qps\n");
  EXPECT_TRUE(Exists("one.qpx"));
  EXPECT_TRUE(Exists("two.qpx"));
  EXPECT_FALSE(Exists("bad.qpx"));
  EXPECT_FALSE(Exists("missing.qpx"));
}

// Progress goes to standard output and diagnostics to standard error, so the failed file has its
// "Compiling" line but no result line. The included file holds only a comment and adds no bytes:
// main.qpx has the size of an empty program.
TEST_F(QplcTest, VerboseShowsFilesReadAndModuleSizes) {
  Write("main.qps", "begin\ninclude part.qps\nend.\n");
  Write("part.qps", "// nothing but a comment\n");
  Write("lib.qps", "library\n");
  Write("bad.qps", "end.\n");
  const Outcome run = Run({"-v", "main", "lib", "bad"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out,
            "Compiling main.qps\n"
            "  including part.qps\n"
            "main.qpx: " +
                std::to_string(kEmptyProgramModuleSize) +
                " bytes\n"
                "Compiling lib.qps\n"
                "lib.qps: library, no module written\n"
                "Compiling bad.qps\n");
  EXPECT_EQ(run.err, "bad.qps:1:4: error 5: Expected: begin\n");
}

// The engine number printed here is the one that stands in kModuleHeader.
TEST_F(QplcTest, VersionLines) {
  const Outcome run = Run({"--version"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out, "qplc (QIDE) 2.0.0\nQPL Engine: 11247C\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(QplcTest, HelpNamesEveryOption) {
  const Outcome run = Run({"--help"});
  EXPECT_EQ(run.exit_status, 0);
  // rfind with position 0 tests for a prefix: it can match only at the very start.
  EXPECT_EQ(run.out.rfind(kUsageLine, 0), 0u) << run.out;
  // The trailing blank matters: "-v " is found neither in "--version" nor in the "[-v]" of the
  // usage line.
  for (const char* option : {"-v ", "--list FILE ", "--check FILE.qpx ", "--help ", "--version "}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(run.err, "");
}

// Status 2 is kept for a wrong command line, 1 for a failed compile or check. good.qps would
// compile, so a good.qpx after {"good", "--list-all"} would show that work began before all
// arguments had been examined.
TEST_F(QplcTest, UsageErrorsExitTwoAndCompileNothing) {
  Write("good.qps", "begin end.\n");
  const std::vector<std::string> lines[] = {{},
                                            {"-v"},
                                            {"-x", "good"},
                                            {"good", "--list-all"},
                                            {"-"},
                                            {"--list"},
                                            {"--check"},
                                            {"--list", "good", "good"},
                                            {"--check", "good.qpx", "--list", "good"},
                                            {"good", "--check", "x.qpx"}};
  for (const auto& args : lines) {
    const Outcome run = Run(args);
    const std::string shown = args.empty() ? "(none)" : args[0];
    EXPECT_EQ(run.exit_status, 2) << shown;
    EXPECT_NE(run.err.find(kUsageLine), std::string::npos) << shown << ": " << run.err;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_FALSE(Exists("good.qpx")) << shown;
  }
}

// Without the "--", the argument would be the verbose option with no file, a usage error in the
// test above. The empty output shows that it was not taken as the option as well.
TEST_F(QplcTest, DoubleDashEndsTheOptions) {
  Write("-v.qps", "begin end.\n");
  const Outcome run = Run({"--", "-v"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(Exists("-v.qpx"));
}

// A source is compiled and listed with the names the compiler entered; the
// module alone holds only numbers, so its listing shows them instead.
TEST_F(QplcTest, ListsAModuleOrCompilesASourceFirst) {
  // Two routines each declare a local named doubled, so the numeric listing can show that they are
  // separate entries: #625 in twice and #628 in show.
  Write("named.qps",
        "uses user;\n"
        "var total: integer;\n"
        "function twice(n: integer): integer;\n"
        "var doubled: integer;\n"
        "begin\n"
        "  doubled := n * 2;\n"
        "  twice := doubled;\n"
        "end;\n"
        "procedure show(var count: integer);\n"
        "var doubled: string;\n"
        "begin\n"
        "  doubled := int2str(count);\n"
        "  writeln(doubled);\n"
        "end;\n"
        "begin\n"
        "  total := twice(21);\n"
        "  show(total);\n"
        "end.\n");
  // The left column is the byte offset. A block's len counts from behind its length word through
  // its end: the outer block starts at 13, its content at 16, and 16 + 121 = 137 is one past the
  // end at 136. For twice, 41 + 28 = 69, where show begins.
  const Outcome compiled_and_listed = Run({"--list", "named.qps"});
  EXPECT_EQ(compiled_and_listed.exit_status, 0) << compiled_and_listed.err;
  EXPECT_EQ(compiled_and_listed.err, "");
  EXPECT_EQ(compiled_and_listed.out,
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 121}\n"
            "    16    uses USER #597..#621\n"
            "    19    var integer total\n"
            "    26    function twice(integer n): integer\n"
            "    38    begin  {len 28}\n"
            "    41      var integer doubled\n"
            "    48      doubled := n * 2\n"
            "    60      twice := doubled\n"
            "    68    end\n"
            "    69    procedure show(var integer count)\n"
            "    77    begin  {len 35}\n"
            "    80      var string[255] doubled\n"
            "    95      doubled := int2str(count)\n"
            "   107      writeln(doubled)\n"
            "   114    end\n"
            "   115    total := twice(21)\n"
            "   130    show(total)\n"
            "   136  end\n");
  ASSERT_TRUE(Exists("named.qpx"));

  // Reads the module that the run above left behind. Declared names turn into numbers, counted
  // upwards in order of declaration from #622, just after the range of USER. Offsets and lengths
  // must be identical, and int2str and writeln keep their names.
  const Outcome listed = Run({"--list", "named.qpx"});
  EXPECT_EQ(listed.exit_status, 0);
  EXPECT_EQ(listed.err, "");
  EXPECT_EQ(listed.out,
            "     0  header \"[QPX 11247C]\"\n"
            "    13  begin  {len 121}\n"
            "    16    uses USER #597..#621\n"
            "    19    var integer #622\n"
            "    26    function #623(integer #624): integer\n"
            "    38    begin  {len 28}\n"
            "    41      var integer #625\n"
            "    48      #625 := #624 * 2\n"
            "    60      #623 := #625\n"
            "    68    end\n"
            "    69    procedure #626(var integer #627)\n"
            "    77    begin  {len 35}\n"
            "    80      var string[255] #628\n"
            "    95      #628 := int2str(#627)\n"
            "   107      writeln(#628)\n"
            "   114    end\n"
            "   115    #622 := #623(21)\n"
            "   130    #626(#622)\n"
            "   136  end\n");
}

// The listing is printed only after a successful compile, so standard output stays empty and no
// module is left. A name without an extension is taken as a source here too.
TEST_F(QplcTest, ListOfASourceWithAnErrorIsTheDiagnostic) {
  Write("bad.qps", "end.\n");
  const Outcome run = Run({"--list", "bad"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "bad.qps:1:4: error 5: Expected: begin\n");
  EXPECT_FALSE(Exists("bad.qpx"));
}

TEST_F(QplcTest, ChecksModules) {
  Write("good.qps", "begin end.\n");
  ASSERT_EQ(Run({"good"}).exit_status, 0);
  const std::string module = Read("good.qpx");
  // Dropping the last byte removes BlockEnd, while the length word still promises one byte of
  // content.
  Write("truncated.qpx", module.substr(0, module.size() - 1));
  Write("other.qpx", "not a module at all");

  const Outcome good = Run({"--check", "good.qpx"});
  EXPECT_EQ(good.exit_status, 0);
  EXPECT_EQ(good.out + good.err, "");
  for (const char* bad : {"truncated.qpx", "other.qpx", "missing.qpx"}) {
    const Outcome run = Run({"--check", bad});
    EXPECT_EQ(run.exit_status, 1) << bad;
    EXPECT_EQ(run.out, "") << bad;
    // This prefix check also guards the next one: for empty output find gives npos, and size() - 1
    // wraps round to the same value, so the newline test alone would pass.
    EXPECT_EQ(run.err.rfind(std::string(bad) + ":", 0), 0u) << run.err;
    // The first newline is the last character, so the report is exactly one line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  // The text differs from a module header in its first byte, so the error is placed at 0.
  EXPECT_EQ(Run({"--check", "other.qpx"}).err.rfind("other.qpx:0: ", 0), 0u);
}

// ---- the module file: written beside its name and renamed into place

constexpr const char* kGoodSource = "begin end.\n";
constexpr const char* kBadSource = "begin\n  ?\nend.\n";

// A link planted at the module's name never leads the write elsewhere: a
// module replaces the link, an error removes the link, and the file it
// points to (or would create) is never touched.
TEST_F(QplcTest, APlantedLinkIsReplacedOrRemovedNeverWrittenThrough) {
  // The four rows pair a compile that succeeds or fails with a link whose target exists or does
  // not.
  const struct {
    const char* what;
    const char* source;
    const char* target;  // relative to the scratch directory
    bool target_exists;
    int exit_status;
  } cases[] = {
      {"a module over a link to a file", kGoodSource, "victim/evil.qpx", true, 0},
      {"an error over a link to a file", kBadSource, "victim/evil.qpx", true, 1},
      {"a module over a dangling link", kGoodSource, "victim/new.qpx", false, 0},
      {"an error over a dangling link", kBadSource, "victim/new.qpx", false, 1},
  };
  std::filesystem::create_directory(dir.File("victim"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // remove deletes a link itself, not what it points to, and a missing name is no error. Both
    // names must be free: x.qpx may be a module from the previous row, and create_symlink throws
    // if the name is taken.
    std::filesystem::remove(dir.File("x.qpx"));
    std::filesystem::remove(dir.File(c.target));
    if (c.target_exists) {
      Write(c.target, "precious");
    }
    std::filesystem::create_symlink(dir.File(c.target), dir.File("x.qpx"));
    Write("x.qps", c.source);
    const Outcome run = Run({"x.qps"});
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    // is_symlink looks at the name without following it. After a success x.qpx must be a file of
    // its own; after an error it must be gone.
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("x.qpx")));
    EXPECT_EQ(Exists("x.qpx"), c.exit_status == 0);
    // For a dangling link this catches a target created by writing through it.
    EXPECT_EQ(Exists(c.target), c.target_exists);
    if (c.target_exists) {
      EXPECT_EQ(Read(c.target), "precious");
    }
  }
}

// A module with a second name: a compile never writes into the file both
// names share. Nothing but the sources and the modules remains.
TEST_F(QplcTest, AModuleWithASecondNameIsNeverWrittenInPlace) {
  for (const char* source : {kGoodSource, kBadSource}) {
    SCOPED_TRACE(source);
    Write("x.qps", source);
    // The old module must exist before the link is made, because a hard link is a second name for
    // an existing file. Truncating x.qpx in place would then change keep.qpx as well.
    Write("x.qpx", "old module");
    std::filesystem::remove(dir.File("keep.qpx"));
    std::filesystem::create_hard_link(dir.File("x.qpx"), dir.File("keep.qpx"));
    Run({"x.qps"});
    EXPECT_EQ(Read("keep.qpx"), "old module");
    // After a success x.qps, x.qpx and keep.qpx remain, three entries; after an error x.qpx is
    // gone, leaving two. A forgotten temporary file would raise the count. The comparison is of
    // pointers, which works because source is a copy of one of the two constants.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}),
              source == kGoodSource ? 3 : 2);
  }
}

// Past a file-size limit the write fails: reported as the error it is, no
// module and no part of one left, never a death by signal.
TEST_F(QplcTest, AWriteBeyondTheFileSizeLimitIsAnError) {
  // The module comes to 17 bytes for the empty program plus 100 * 10 for the statements, 1017 in
  // all.
  std::string body;
  for (int i = 0; i < 100; ++i) {
    body += "  writeln('line');\n";  // 10 bytes of module each
  }
  Write("x.qps", "begin\n" + body + "end.\n");
  Write("x.qpx", "old module");
  // A limit of 512 bytes: the diagnostic fits, the module of 1017 does not.
  const Outcome run = RunIn(dir.Path(), {"/bin/sh", "-c", "ulimit -f 1; exec \"$0\" \"$@\""}, {"x.qps"});
  // The shell replaces itself by exec, so this is qplc's own status. Going over the limit raises
  // SIGXFSZ, which kills a process by default and would show here as a value above 128.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "x.qps:1:0: error 4: Error writing output file: Write failed\n");
  // The one entry is x.qps: the old module and any partly written file are gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// In a shared directory (world-writable, sticky), another user's link at
// the module's name: an ordinary user's qplc neither writes through it nor
// can replace or remove it, and says so; the file it points to stays whole.
TEST_F(QplcTest, AnotherUsersLinkInASharedDirectoryIsLeftAlone) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to plant the link as another user";
  }
  if (::access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "no setpriv to run qplc as an ordinary user";
  }
  // Clearing the supplementary groups matters because setpriv would otherwise keep those of root,
  // and with them rights that an ordinary user lacks.
  const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                              "--clear-groups"};
  ::chmod(dir.Path().c_str(), 0755);
  const std::string shared = dir.File("shared");
  // The mode 01777 set next lets anyone create files here, but the sticky bit allows only the
  // owner of an entry, the owner of the directory or root to rename over or delete it.
  std::filesystem::create_directory(shared);
  ::chmod(shared.c_str(), 01777);
  Write("victim.qpx", "precious");
  ::chmod(dir.File("victim.qpx").c_str(), 0666);  // the user could write it, had the link been followed
  // The test runs as root, so root owns the link and the user qplc runs as cannot replace it.
  std::filesystem::create_symlink(dir.File("victim.qpx"), shared + "/x.qpx");
  // With the good source the failed replacement is the error. With the bad one the syntax error is
  // reported, and the link that could not be removed adds no second line.
  const struct {
    const char* source;
    const char* err;
  } cases[] = {
      {kGoodSource, "x.qps:1:0: error 4: Error writing output file: File could be in use\n"},
      {kBadSource, "x.qps:2:4: error 14: Syntax error \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Write("shared/x.qps", c.source);
    ::chmod((shared + "/x.qps").c_str(), 0644);
    const Outcome run = RunIn(shared, as_nobody, {"x.qps"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Read("victim.qpx"), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(shared + "/x.qpx"));
    // qplc may create files in this directory, so the count also shows that it took its temporary
    // file away again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 2);  // the source and the link
  }
}

// Deep nesting is hostile input, not a reason to crash: the compile ends in
// an error like any other.
TEST_F(QplcTest, DeeplyNestedExpressionIsAnError) {
  // The parentheses balance, so depth is the only thing wrong with the source. A recursion without
  // a limit would exhaust the stack and end in a signal, not in status 1. The error's position and
  // text are left open; only the file name and the single line are checked.
  constexpr size_t kDepth = 200000;
  Write("deep.qps", "var x: integer;\nbegin\n  x := " + std::string(kDepth, '(') + "1" +
                        std::string(kDepth, ')') + "\nend.\n");
  const Outcome run = Run({"deep"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err.rfind("deep.qps:", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  EXPECT_FALSE(Exists("deep.qpx"));
}

// A named pipe would hold the compile until someone writes to it, and
// /dev/zero never ends: a source or include file that is not a regular file
// is not found, at once, and no module is left.
TEST_F(QplcTest, OnlyRegularFilesAreSources) {
  ASSERT_EQ(mkfifo(dir.File("pipe.qps").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero.qps").c_str()), 0);
  std::filesystem::create_directory(dir.File("folder.qps"));
  Write("main.qps", "begin\ninclude pipe.qps\nend.\n");
  const struct {
    const char* argument;
    const char* module;
    std::string line;
  } cases[] = {
      {"pipe.qps", "pipe.qpx", "pipe.qps:1:0: error 2: File not found: pipe.qps\n"},
      // A missing include is reported at its directive.
      {"main.qps", "main.qpx", "main.qps:2:1: error 2: File not found: pipe.qps\n"},
      {"zero.qps", "zero.qpx", "zero.qps:1:0: error 2: File not found: zero.qps\n"},
      {"folder.qps", "folder.qpx", "folder.qps:1:0: error 2: File not found: folder.qps\n"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run({c.argument});
    EXPECT_EQ(run.exit_status, 1) << c.argument;
    EXPECT_EQ(run.err, c.line) << c.argument;
    EXPECT_FALSE(Exists(c.module)) << c.argument;
  }
}

}  // namespace
}  // namespace qide::testing

namespace qide::testing {
namespace {

// However the main file is named, its includes are the same files and the
// module the same bytes.
TEST_F(QplcTest, IncludesAreFoundHoweverTheMainFileIsNamed) {
  Write("t/main.qps", "include sub/util.qps\ninclude Up.qps\nbegin\n  hello; there;\nend.\n");
  Write("t/sub/util.qps", "procedure hello; begin end;\n");
  Write("t/Up.qps", "procedure there; begin end;\n");
  ASSERT_EQ(RunIn(dir.File("t"), {}, {"main.qps"}).err, "");
  const std::string module = Read("t/main.qpx");
  ASSERT_FALSE(module.empty());
  for (const std::string& name : {std::string("./main.qps"), dir.File("t/main.qps")}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(dir.File("t/main.qpx"));
    const Outcome run = RunIn(dir.File("t"), {}, {name});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Read("t/main.qpx"), module);
  }
  const Outcome from_above = Run({"t/main.qps"});
  EXPECT_EQ(from_above.err, "");
  EXPECT_EQ(Read("t/main.qpx"), module);
}

// The depth error lies at the directive that was one too deep.
TEST_F(QplcTest, TheDepthErrorIsAtTheDirective) {
  for (int i = 1; i <= 10; ++i) {
    Write("d" + std::to_string(i) + ".qps", "// level\n  include d" + std::to_string(i + 1) + ".qps\n");
  }
  Write("main.qps", "include d1.qps\nbegin end.\n");
  const Outcome run = Run({"main.qps"});
  EXPECT_EQ(run.err, "d9.qps:2:3: error 3: Too many include files: Max 10\n");
}

}  // namespace
}  // namespace qide::testing
