// F9 and F8 in the real IDE: the status box, the cursor at an error, the
// module, and the board program (a stand-in script that writes down its
// arguments, directory and terminal settings) run on the pane's terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "e2e/session_fixture.h"

namespace qide::e2e {
namespace {

const std::string kDarkShade = "\u2593";  // code page 437's 178 on a UTF-8 terminal

constexpr const char* kStandIn =
    "#!/bin/sh\n"
    "d=\"$(dirname \"$0\")\"\n"
    "printf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
    "pwd > \"$d/cwd\"\n"
    "stty -g > \"$d/stty\"\n"
    // A program may leave the terminal in a mode of its own.
    "stty sane\n"
    "echo stand-in board program ran\n"
    "mv \"$d/args.tmp\" \"$d/args\"\n";

class CompileRunTest : public SessionTest {
 protected:
  // The board program in <dir>/bbs, and the settings that point at it.
  void BoardProgram(const std::string& root = "bbs", const std::string& program = kStandIn) {
    std::filesystem::create_directories(session.Path("bbs"));
    session.WriteFile("bbs/qorvan", program);
    chmod(session.Path("bbs/qorvan").c_str(), 0755);
    session.WriteFile("qide.ini",
                      "[Execute]\nrootpath=" + session.Path(root) + "\nusername=sysop\npassword=secret\n");
  }

  // Starts the IDE on a file and waits for its window.
  void StartOn(const std::string& name, const std::string& source, int cols = 80) {
    session.WriteFile(name, source);
    ASSERT_TRUE(session.Start(SessionOptions().Size(cols, 25).Args({name})));
    ASSERT_TRUE(session.WaitForText(session.Path(name) + " [1]")) << session.Capture();
  }

  // What the compiler itself makes of the file.
  CompileStatus Reference(const std::string& name) const {
    CompileRequest request;
    request.FileName = session.Path(name);
    request.Output = CompileOutput::CheckOnly;
    return Compile(request).Status;
  }
};

TEST_F(CompileRunTest, F9OnAnErrorShowsItAndPutsTheCursorThere) {
  const std::string source = "begin\n\n  ?\nend.\n";
  session.WriteFile("ref.qps", source);
  const CompileStatus expected = Reference("ref.qps");
  ASSERT_NE(expected.ErrorCode, 0);
  StartOn("bad.qps", source);

  session.SendKeys({"F9"});
  ASSERT_TRUE(session.WaitForText("Compile error: Press any key.")) << session.Capture();
  const auto box = session.Lines();
  const std::string where = "Error (line " + std::to_string(expected.ErrorLine) + ", col " +
                            std::to_string(expected.ErrorColumn) + ")";
  EXPECT_TRUE(Contains(box, "Status: " + where)) << session.Capture();
  EXPECT_TRUE(Contains(box, "Message: " + expected.ErrorText)) << session.Capture();

  session.SendKeys({"Space"});
  // The error's line on the first text row, and its position in the frame.
  const std::string field = std::to_string(expected.ErrorLine) + ":" + std::to_string(expected.ErrorColumn);
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& lines) {
    return lines.size() >= 24 && lines[23].find(field) != std::string::npos;
  })) << session.Capture();
  const auto after = session.Lines();
  EXPECT_EQ(after[1].substr(0, 6), "\u2551  ?") << after[1];
  EXPECT_FALSE(session.FileExists("bad.qpx"));
  EXPECT_FALSE(Contains(after, "Compile error"));
  session.Quit();
}

TEST_F(CompileRunTest, F9OnAGoodProgramWritesWhatQplcWrites) {
  const std::string source =
      "// The sum of the first ten squares.\n"
      "var\n"
      "  total, i: integer;\n"
      "  text: string[40];\n"
      "\n"
      "procedure show(what: string; n: integer);\n"
      "begin\n"
      "  writeln(what + int2str(n));\n"
      "end;\n"
      "\n"
      "begin\n"
      "  total := 0;\n"
      "  for i := 1 to 10 do\n"
      "    total := total + i * i;\n"
      "  text := 'Sum of squares: ';\n"
      "  show(text, total);\n"
      "end.\n";
  StartOn("good.qps", source);
  session.SendKeys({"F9"});
  ASSERT_TRUE(session.WaitForText("Compile successful: Press any key.")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), "Status: " + Repeat(kDarkShade, 20) + " 100%")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), "File: " + session.Path("good.qps")));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
      if (l.find("Compile successful") != std::string::npos) return false;
    }
    return true;
  }));
  const std::string module = session.ReadFile("good.qpx");
  session.Quit();

  // qplc compiles the same file again, over the IDE's module.
  std::filesystem::remove(session.Path("good.qpx"));
  int status = -1;
  RunProgram({std::string(QIDE_TEST_BIN_DIR) + "/qplc", session.Path("good.qps")}, &status);
  ASSERT_EQ(status, 0);
  EXPECT_GT(module.size(), 100u);  // the whole program, not an empty block
  EXPECT_EQ(module, session.ReadFile("good.qpx"));
}

// The position of an error in an included file is taken as it comes: the
// window keeps showing its own file, with the cursor at that line and column.
TEST_F(CompileRunTest, F9OnAnErrorInAnIncludedFile) {
  const std::string main_source =
      "var n: integer;\n"
      "begin\n"
      "  n := 1;\n"
      "include part.qps\n"
      "  n := n + 1;\n"
      "end.\n";
  session.WriteFile("part.qps",
                    "// statements shared by the programs that include it\n"
                    "  n := n * 2;\n"
                    "  n := n - missing;\n");
  session.WriteFile("ref.qps", main_source);
  const CompileStatus expected = Reference("ref.qps");
  ASSERT_EQ(expected.ErrorText, "Unknown identifier: missing");
  ASSERT_EQ(expected.FileName, session.Path("part.qps"));
  ASSERT_EQ(expected.ErrorLine, 3);
  StartOn("main.qps", main_source);

  session.SendKeys({"F9"});
  ASSERT_TRUE(session.WaitForText("Compile error: Press any key.")) << session.Capture();
  const auto box = session.Lines();
  EXPECT_TRUE(Contains(box, "File: " + session.Path("part.qps"))) << session.Capture();
  EXPECT_TRUE(Contains(box, "Status: Error (line 3, col " + std::to_string(expected.ErrorColumn) + ")"))
      << session.Capture();
  EXPECT_TRUE(Contains(box, "Message: Unknown identifier: missing")) << session.Capture();

  session.SendKeys({"Space"});
  const std::string field = "3:" + std::to_string(expected.ErrorColumn);
  ASSERT_TRUE(session.WaitFor([&](const std::vector<std::string>& lines) {
    return lines.size() >= 24 && lines[23].find(field) != std::string::npos;
  })) << session.Capture();
  const auto after = session.Lines();
  // The main file's third line on the first text row.
  EXPECT_EQ(after[1].rfind("\u2551  n := 1;  ", 0), 0u) << after[1];
  EXPECT_TRUE(Contains(after, session.Path("main.qps") + " [1]"));
  EXPECT_FALSE(Contains(after, "Compile error"));
  EXPECT_FALSE(session.FileExists("main.qpx"));
  session.Quit();
}

TEST_F(CompileRunTest, F9OnAChangedWindowAsksToSaveFirst) {
  StartOn("edit.qps", "begin end.\n");
  session.SendText("  ");  // the window is changed now
  session.SendKeys({"F9"});
  ASSERT_TRUE(session.WaitForText(session.Path("edit.qps") + " has been changed.  Save file?"))
      << session.Capture();
  session.SendKeys({"n"});
  ASSERT_TRUE(session.WaitForGone("Save file?"));
  EXPECT_FALSE(Contains(session.Lines(), "Compile"));  // NO: nothing compiled
  EXPECT_FALSE(session.FileExists("edit.qpx"));
  EXPECT_EQ(session.ReadFile("edit.qps"), "begin end.\n");

  session.SendKeys({"F9"});
  ASSERT_TRUE(session.WaitForText("Save file?"));
  session.SendKeys({"y"});
  ASSERT_TRUE(session.WaitForText("Compile successful: Press any key.")) << session.Capture();
  EXPECT_EQ(session.ReadFile("edit.qps"), "  begin end.\n");  // compiled from the saved file
  session.SendKeys({"Space"});
  EXPECT_TRUE(session.FileExists("edit.qpx"));
  session.Quit();
}

TEST_F(CompileRunTest, F8RunsTheBoardProgramOnTheTerminalAndComesBack) {
  BoardProgram();
  // Wide enough for the whole command line in the information box.
  StartOn("prog.qps", "begin end.\n", 132);
  const std::string raw = session.TerminalSettings();

  session.SendKeys({"F8"});
  ASSERT_TRUE(session.WaitForText("Compile successful: Press any key.")) << session.Capture();
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForText("Enter optional data or blank for none:")) << session.Capture();
  const std::string data = "one  two $HOME;*";
  session.SendText(data);
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText(" Info ")) << session.Capture();
  const auto info = session.Lines();
  EXPECT_TRUE(Contains(
      info, session.Path("bbs/qorvan") + " -l -usysop -p****** -x" + session.Path("prog") + " one  two"))
      << session.Capture();
  EXPECT_FALSE(Contains(info, "secret"));

  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("QIDE: Execution complete. Press any key to return")) << session.Capture();
  EXPECT_TRUE(
      session.WaitFor([&](const std::vector<std::string>&) { return session.FileExists("bbs/args"); }));
  EXPECT_TRUE(Contains(session.Lines(), "stand-in board program ran"));
  EXPECT_EQ(session.ReadFile("bbs/args"),
            "-l\n-usysop\n-psecret\n-x" + session.Path("prog") + " " + data + "\n");
  EXPECT_EQ(session.ReadFile("bbs/cwd"), session.Path("bbs") + "\n");
  // The child found the terminal as the IDE had set it, and the IDE took it
  // back although the child changed it.
  EXPECT_EQ(session.ReadFile("bbs/stty"), raw + "\n");
  EXPECT_EQ(session.TerminalSettings(), raw);

  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForText(session.Path("prog.qps") + " [1]")) << session.Capture();
  const auto back = session.Lines();
  EXPECT_EQ(back[1].find("begin end."), 3u) << back[1];
  EXPECT_FALSE(Contains(back, "secret"));
  EXPECT_FALSE(Contains(back, "Execution complete"));

  // The data is offered again.
  session.SendKeys({"F8"});
  ASSERT_TRUE(session.WaitForText("Compile successful: Press any key."));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForText(data)) << session.Capture();
  session.SendKeys({"Escape"});
  ASSERT_TRUE(session.WaitForText(" Info ")) << session.Capture();
  EXPECT_TRUE(Contains(session.Lines(), "-x" + session.Path("prog") + " "));
  EXPECT_FALSE(Contains(session.Lines(), data));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Execution complete")) << session.Capture();
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForText(session.Path("prog.qps") + " [1]"));
  session.Quit();
  EXPECT_EQ(session.ReadFile("stty.after"), session.ReadFile("stty.before"));
}

// A program with job control of its own (a shell, say) may end with the
// terminal's foreground given to a group of its own.
TEST_F(CompileRunTest, F8TakesTheForegroundBackFromTheProgram) {
  if (!std::filesystem::exists("/usr/bin/perl")) {
    GTEST_SKIP() << "no perl for the stand-in";
  }
  BoardProgram("bbs",
               "#!/usr/bin/perl\n"
               "use POSIX;\n"
               "$SIG{TTOU} = 'IGNORE';\n"
               "setpgid(0, 0);\n"
               "tcsetpgrp(0, getpgrp()) or exit 1;\n"
               "open(my $f, '>', 'took-foreground');\n");
  StartOn("prog.qps", "begin end.\n");
  const std::string raw = session.TerminalSettings();
  session.SendKeys({"F8"});
  ASSERT_TRUE(session.WaitForText("Compile successful: Press any key."));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForText("Enter optional data or blank for none:"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText(" Info "));
  session.SendKeys({"Enter"});
  // A background IDE would be stopped as soon as it set the terminal's mode.
  ASSERT_TRUE(session.WaitForText("Execution complete")) << session.Capture();
  EXPECT_TRUE(session.FileExists("bbs/took-foreground"));
  EXPECT_EQ(session.TerminalSettings(), raw);
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitFor([](const std::vector<std::string>& l) {
    return !Contains(l, "Execution complete");
  })) << session.Capture();
  session.Quit();
}

TEST_F(CompileRunTest, F8WithTheProgramMissingSaysSoAndChangesNothing) {
  BoardProgram("nowhere");
  StartOn("prog.qps", "begin end.\n");
  session.SendKeys({"F8"});
  ASSERT_TRUE(session.WaitForText("Compile successful: Press any key."));
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitForText("Enter optional data or blank for none:"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText(" Info "));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(
      session.WaitForText("Cannot start " + session.Path("nowhere/qorvan") + ": No such file or directory"))
      << session.Capture();
  EXPECT_FALSE(Contains(session.Lines(), "Execution complete"));
  EXPECT_TRUE(
      Contains(session.Lines(), session.Path("prog.qps") + " [1]"));  // the IDE's screen under the box
  session.SendKeys({"Space"});
  ASSERT_TRUE(session.WaitFor(
      [](const std::vector<std::string>& lines) { return !Contains(lines, "Cannot start"); }));
  EXPECT_TRUE(Contains(session.Lines(), "begin end."));
  session.Quit();
}

}  // namespace
}  // namespace qide::e2e
