// Run: the board program is a stand-in script that writes down what it was
// given; it is started for real, in-process, on a screen without a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "app/dialogs/compile_run.h"
#include "app/dialogs/ide_fixture.h"
#include "support/strings.h"
#include "term/signals.h"

namespace qide {
namespace {

using namespace test;

// Writes its arguments one a line, its directory and its ignored signals
// next to itself; when asked to, interrupts and quits its parent.
constexpr const char* kStandIn =
    "#!/bin/sh\n"
    "log=\"$(dirname \"$0\")/run\"\n"
    ": > \"$log.args\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log.args\"; done\n"
    "pwd > \"$log.cwd\"\n"
    "grep '^SigIgn' /proc/$$/status > \"$log.sig\"\n"
    "if [ -e \"$(dirname \"$0\")/signal-parent\" ]; then kill -INT $PPID; kill -QUIT $PPID; fi\n"
    "exit 3\n";

TEST(BoardCommand, ProgramAndArgumentsInTheirOrder) {
  TIdeSettings settings;
  settings.RootPath = "/bbs/";
  settings.UserName = "sysop";
  settings.Password = "secret";
  const TBoardCommand plain = BoardCommand(settings, "/bbs/scripts/test", "");
  EXPECT_EQ(plain.Program, "/bbs/qorvan");
  EXPECT_EQ(plain.Arguments, (std::vector<std::string>{"-l", "-usysop", "-psecret", "-x/bbs/scripts/test"}));
  const TBoardCommand data = BoardCommand(settings, "/bbs/scripts/test", "one two");
  EXPECT_EQ(data.Arguments.back(), "-x/bbs/scripts/test one two");
  EXPECT_EQ(ShownCommand(data), "/bbs/qorvan -l -usysop -p****** -x/bbs/scripts/test one two");
}

TEST(BoardCommand, ShownWithoutThePasswordWhateverItHolds) {
  TIdeSettings settings;
  for (const std::string password : {"", "x", "-psecret", "Tulip Tulip"}) {
    settings.Password = password;
    settings.UserName = password;  // a user name like the password stays readable
    const std::string shown = ShownCommand(BoardCommand(settings, "/m", password));
    EXPECT_NE(shown.find(" -p" + std::string(password.size(), '*') + " "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" -u" + password + " "), std::string::npos) << shown;
  }
}

class RunTest : public IdeFixture {
 protected:
  RunTest() {
    root = dir.File("bbs") + "/";
    std::filesystem::create_directories(root);
    ide.Settings.RootPath = root;
    ide.Settings.UserName = "sysop";
    ide.Settings.Password = "Tulip";
    std::filesystem::create_directories(dir.File("scripts"));
    window = &AddWindow(dir.Write("scripts/test.qps", "begin end.\n"), {"begin end."});
    RedrawCurrent(ide);  // the IDE's screen that Run puts back
  }

  void StandIn(const std::string& content = kStandIn, mode_t mode = 0755) const {
    const std::string path = root + "qorvan";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    chmod(path.c_str(), mode);
  }

  std::vector<std::string> Arguments() const {
    std::vector<std::string> lines;
    std::string text = qide::testing::ScratchDir::Read(root + "run.args");
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines.push_back(text.substr(start, nl - start));
    }
    return lines;
  }
  std::string Recorded(const std::string& what) const {
    return TrimRightChar(qide::testing::ScratchDir::Read(root + "run." + what), '\n');
  }
  std::string Module() const { return dir.File("scripts/test"); }

  std::string root;
  TEditWindow* window = nullptr;
};

TEST_F(RunTest, TheProgramGetsEveryArgumentWholeInTheBoardDirectory) {
  StandIn();
  const std::string data = "one  two $(touch pwned) ; * \"q\" 'r'";
  const std::string here = std::filesystem::current_path();
  const auto before = t.Image();
  // Compile's key, the data, and the input ends at the information box.
  t.Type(" " + data + kEnter);
  RunCurrent(ide);
  EXPECT_EQ(Arguments(),
            (std::vector<std::string>{"-l", "-usysop", "-pTulip", "-x" + Module() + " " + data}));
  EXPECT_EQ(Recorded("cwd"), std::filesystem::canonical(root).string());
  EXPECT_EQ(std::filesystem::current_path(), here);  // and back again
  EXPECT_FALSE(std::filesystem::exists(root + "pwned"));
  EXPECT_EQ(ide.RunData, data);

  ASSERT_EQ(waits.size(), 2u);
  const auto& info = waits[0];
  // The line is wider than the screen here; its middle shows.
  EXPECT_TRUE(Shows(info, "qorvan -l -usysop -p***** -x")) << TextIn(info, 1, 12, 80);
  for (const auto& picture : waits) {
    EXPECT_FALSE(Shows(picture, "Tulip"));
  }
  // The completion line on the cleared screen, then the IDE's screen again.
  const auto& done = waits[1];
  const std::string line = "QIDE: Execution complete. Press any key to return";
  EXPECT_EQ(TextIn(done, 1, 25, 79), std::string(15, ' ') + line + std::string(15, ' '));
  EXPECT_EQ(CellIn(done, 1, 25).attr, 0x1F);
  EXPECT_EQ(TextIn(done, 1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(t.Image(), before);
}

// The terminal changed size while the completion line waited: the line
// moves to the new last row, and the key brings back the IDE as it is drawn
// at that size, not the screen saved before the run.
TEST_F(RunTest, AResizeAtTheCompletionLineBringsBackTheIdeAtTheNewSize) {
  StandIn();
  t.Sizes = {{100, 30}};
  // Compile's key, no data, the information box's key, then the change.
  t.Type(" " + kEnter + " " + kResized);
  RunCurrent(ide);
  ASSERT_EQ(waits.size(), 1u);
  const std::vector<Cell>& done = waits[0];
  ASSERT_EQ(t.screen.ScreenCols, 100);
  EXPECT_EQ(TextIn(done, 1, 30, 99),
            PadCenter("QIDE: Execution complete. Press any key to return", 99, ' ', true));
  EXPECT_EQ(TextIn(done, 1, 25, 100), std::string(100, ' '));

  ScreenAndKeys there(100, 30);
  TIde fresh(there.screen, there.keyboard);
  AddWindowTo(fresh, window->FileName, window->Lines);
  DrawIdeLayer(fresh);
  EXPECT_EQ(t.Image(), there.Image());
}

TEST_F(RunTest, TheDataIsRememberedAndEscForgetsIt) {
  StandIn();
  ide.RunData = "last time";
  t.Type(" " + kEnter + " " + " ");
  RunCurrent(ide);
  EXPECT_EQ(Arguments().back(), "-x" + Module() + " last time");
  EXPECT_EQ(ide.RunData, "last time");

  ScreenAndKeys again;
  TIde second(again.screen, again.keyboard);
  second.Settings = ide.Settings;
  second.Windows[1] = std::move(ide.Windows[1]);
  second.WindowCount = second.CurWindow = 1;
  second.RunData = "last time";
  again.Type(" " + kEsc + "  ");
  RunCurrent(second);
  EXPECT_EQ(Arguments().back(), "-x" + Module());
  EXPECT_EQ(second.RunData, "");
}

TEST_F(RunTest, InterruptAndQuitReachTheChildButNotTheIde) {
  StandIn();
  std::ofstream(root + "signal-parent") << "";
  struct sigaction before = {};
  sigaction(SIGINT, nullptr, &before);
  t.Type(" " + kEnter + "  ");
  RunCurrent(ide);  // the child interrupts and quits this process: it survives
  // In the child both are at their defaults: neither bit 2 nor bit 3 of the mask.
  const std::string sig = Recorded("sig");
  ASSERT_EQ(sig.rfind("SigIgn:", 0), 0u) << sig;
  const uint64_t ignored = std::stoull(TrimChar(sig.substr(7), '\t'), nullptr, 16);
  EXPECT_EQ(ignored & ((1u << (SIGINT - 1)) | (1u << (SIGQUIT - 1))), 0u) << sig;
  // And afterwards the IDE has them as they were.
  struct sigaction after = {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// The IDE ignores SIGPIPE and SIGXFSZ; an ignored signal would stay ignored
// in the board program, which must find both at their defaults.
TEST_F(RunTest, TheWriteSignalsTheIdeIgnoresReachTheChildAtTheirDefaults) {
  StandIn();
  t.Type(" " + kEnter + "  ");
  EXPECT_EXIT(
      {
        IgnoreWriteSignals();
        RunCurrent(ide);
        const std::string sig = Recorded("sig");
        if (sig.rfind("SigIgn:", 0) != 0) _exit(1);
        const uint64_t ignored = std::stoull(TrimChar(sig.substr(7), '\t'), nullptr, 16);
        const uint64_t write_signals = (uint64_t{1} << (SIGPIPE - 1)) | (uint64_t{1} << (SIGXFSZ - 1));
        _exit((ignored & write_signals) == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RunTest, AProgramThatCannotStartIsNamedWithTheReason) {
  const struct {
    const char* name;
    const char* content;
    mode_t mode;
    const char* reason;
  } cases[] = {
      {"missing", nullptr, 0, "No such file or directory"},
      {"not executable", kStandIn, 0644, "Permission denied"},
      {"not a program", "just some text\n", 0755, "Exec format error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root + "qorvan");
    if (c.content) {
      StandIn(c.content, c.mode);
    }
    ScreenAndKeys keys;
    TIde run(keys.screen, keys.keyboard);
    run.Settings = ide.Settings;
    AddWindowTo(run, window->FileName);
    run.RunData = "kept";
    RedrawCurrent(run);
    std::vector<std::vector<Cell>> pictures;
    keys.keyboard.OnInputEnded = [&] { pictures.push_back(keys.Image()); };
    const auto before = keys.Image();
    keys.Type(" " + kEnter + " ");
    RunCurrent(run);
    ASSERT_FALSE(pictures.empty());
    // The box over the IDE's own screen, naming the program and the reason.
    const auto& box = pictures.front();
    std::string rows;
    for (int y = 1; y <= 25; ++y) {
      rows += TextIn(box, 1, y, 80) + "\n";
    }
    EXPECT_NE(rows.find("Cannot start " + root + "qorvan: " + c.reason), std::string::npos) << rows;
    EXPECT_EQ(rows.find("Execution complete"), std::string::npos);
    EXPECT_EQ(TextIn(box, 1, 1, 80), TextIn(before, 1, 1, 80));
    EXPECT_EQ(keys.Image(), before);
    EXPECT_EQ(run.RunData, "kept");
    EXPECT_FALSE(std::filesystem::exists(root + "run.args"));
  }
}

TEST_F(RunTest, RelativePathsStillNameTheSameFilesFromTheBoardDirectory) {
  StandIn();
  const std::string here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  ide.Settings.RootPath = "bbs/";
  window->FileName = "scripts/test.qps";
  t.Type(" " + kEnter + " ");
  RunCurrent(ide);
  const std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(cwd, std::filesystem::canonical(dir.Path()).string());
  const auto args = Arguments();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args.back(), "-x" + cwd + "/scripts/test");
}

TEST_F(RunTest, ALibraryHasNoModuleToRun) {
  StandIn();
  dir.Write("scripts/test.qps", "library\n");
  t.Type(" ");
  RunCurrent(ide);
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_TRUE(Shows(waits[0], "No module to run: " + window->FileName + " is a library."));
  EXPECT_FALSE(std::filesystem::exists(root + "run.args"));
}

TEST_F(RunTest, ACompileErrorRunsNothing) {
  StandIn();
  dir.Write("scripts/test.qps", "begin ? end.\n");
  t.Type("    ");
  RunCurrent(ide);
  EXPECT_FALSE(std::filesystem::exists(root + "run.args"));
}

}  // namespace
}  // namespace qide
