/*
 * Drives a real program in a detached tmux pane: commands go out as separate tmux client
 * processes, and results come back as captured text or as files in a temporary directory.
 * RunProgram starts each process, and the tmux method aims its commands at this session's own
 * server through the socket name and directory that the constructor chooses. Start writes a shell
 * script that runs qide and records its exit status, which WaitForExit later finds as a file. The
 * waits poll the screen or the files until a condition holds or a deadline passes, so Start has to
 * come before anything that reads the pane.
 */
#include "e2e/tmux_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace qide::e2e {
namespace {

// Single quotes for the pane's shell.
std::string quoted(const std::string& text) {
  // A single quote can't stand inside single quotes, so each one closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

constexpr auto kPollInterval = std::chrono::milliseconds(20);

}  // namespace

std::string QidePath() {
  const char* bin = std::getenv("QIDE_BIN_DIR");
  return std::string(bin ? bin : ".") + "/qide";
}

// Reads the child's output to its end before waiting for it. The other order could hang, because a
// child that fills the pipe blocks until someone reads. argv must hold at least the program's
// name, since args[0] is what gets executed.
std::string RunProgram(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (pipe(out) != 0) {
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only standard output goes into the pipe; error messages still go where the test's own do.
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    // One slot more than argv has, for the null pointer that ends the list for execvp.
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) {
      args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
    // from the test process, and 127 is the shell's own status for a command not found.
    _exit(127);
  }
  // The read loop ends only when no write end is open, so the parent has to give up its copy
  // first.
  close(out[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) {
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal has no exit status and is reported as -1.
  if (status) {
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return text;
}

TmuxSession::TmuxSession() {
  static int counter = 0;
  // The process id keeps test programs running at the same time apart, and the counter keeps
  // sessions within one program apart.
  socket_ = "qide-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  std::string templ = (std::filesystem::temp_directory_path() / "qide-e2e-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so templ holds the real name afterwards.
  if (mkdtemp(templ.data()) == nullptr) {
    std::abort();
  }
  // Where the temporary directory lies behind a link, qide still names
  // its files by the resolved path.
  dir_ = std::filesystem::canonical(templ).string();
  // No status line (the pane gets every row) and no wait after ESC; a
  // program's OSC 52 sets tmux's paste buffer.
  WriteFile(".tmux.conf",
            "set -g status off\n"
            "set -sg escape-time 0\n"
            "set -g history-limit 0\n"
            "set -g set-clipboard on\n");
}

TmuxSession::~TmuxSession() {
  if (started_) {
    // Ends the pane's shell and its sleep before the directory they run in is removed.
    tmux({"kill-server"});
  }
  // With an error_code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool TmuxSession::Available() {
  int status = -1;
  RunProgram({"tmux", "-V"}, &status);
  return status == 0 && access(QidePath().c_str(), X_OK) == 0;
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) const {
  // -L picks this session's own server, and -f replaces the user's tmux configuration with the one
  // written by the constructor.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", dir_ + "/.tmux.conf"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, status);
}

std::string TmuxSession::Buffer() const {
  int status = -1;
  std::string text = tmux({"show-buffer"}, &status);
  return status == 0 ? text : std::string();
}

void TmuxSession::WriteFile(const std::string& name, const std::string& content) const {
  std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
}

std::string TmuxSession::ReadFile(const std::string& name) const {
  std::ifstream in(dir_ + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TmuxSession::FileExists(const std::string& name) const {
  return std::filesystem::exists(dir_ + "/" + name);
}

// Returns once tmux has accepted the session, which says nothing yet about qide having drawn its
// screen; callers wait for text next. Arguments {"a.qps"} with stdin_path "/dev/null" give
// '<bin>/qide' 'a.qps' < '/dev/null' as the command.
bool TmuxSession::Start(const SessionOptions& options) {
  std::string command;
  for (const auto& w : options.wrapper) {
    command += quoted(w) + " ";
  }
  command += quoted(QidePath());
  for (const auto& a : options.args) {
    command += " " + quoted(a);
  }
  if (!options.stdin_path.empty()) {
    command += " < " + quoted(options.stdin_path);
  }
  if (!options.before.empty()) {
    // The subshell keeps what `before` changes, such as limits or variables, away from the rest of
    // the script. The exec replaces that subshell, so the command is still a direct child of the
    // pane's shell, where QidePid looks. `before` is shell source and goes in unquoted.
    command = "(" + options.before + "\nexec " + command + ")";
  }
  // $? has to be taken before stty overwrites it. The rename comes last, so once exit.status
  // exists it is complete and stty.after has been written too; WaitForExit tests only for
  // existence.
  const std::string script = "stty -g > stty.before\n" + command +
                             "\n"
                             "echo $? > exit.status.tmp\n"
                             "stty -g > stty.after\n"
                             "mv exit.status.tmp exit.status\n"
                             // Keeps the pane, and what qide left on it, until the server is killed.
                             "exec sleep 100000\n";
  WriteFile("run.sh", script);
  int status = -1;
  tmux({"new-session", "-d", "-x", std::to_string(options.cols), "-y", std::to_string(options.rows), "-c",
        dir_, "sh ./run.sh"},
       &status);
  started_ = status == 0;
  return started_;
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", "0"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
  std::string sent;
  for (const auto& k : keys) {
    sent += " " + k;
  }
  logCapture(sent);
}

void TmuxSession::SendText(const std::string& text) const {
  // With -l the word Enter is typed as five letters instead of pressing the key.
  tmux({"send-keys", "-t", "0", "-l", text});
  logCapture(" text " + text);
}

// With QIDE_CAPTURE_LOG set, the screen after every key goes into that
// file, once it has stopped changing, so that two builds can be compared
// (compare_captures.sh). Off by default: then nothing waits here.
void TmuxSession::logCapture(const std::string& keys) const {
  const char* log = std::getenv("QIDE_CAPTURE_LOG");
  if (log == nullptr || *log == '\0') {
    return;
  }
  constexpr auto kSettled = std::chrono::milliseconds(300);
  constexpr auto kLongest = std::chrono::seconds(5);
  const auto give_up = std::chrono::steady_clock::now() + kLongest;
  std::string screen = Capture(true);
  auto same_since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < give_up &&
         std::chrono::steady_clock::now() - same_since < kSettled) {
    std::this_thread::sleep_for(kPollInterval);
    std::string now = Capture(true);
    // Each change restarts the quiet period: a screen that last changes after 100 ms is logged at
    // about 400 ms, and one that never rests after about 5 seconds.
    if (now != screen) {
      screen = std::move(now);
      same_since = std::chrono::steady_clock::now();
    }
  }
  // Null when no test is running; the block's heading then holds just the keys.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::ofstream out(log, std::ios::app | std::ios::binary);
  out << "=== " << (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string()) << keys
      << "\n"
      << screen;
}

void TmuxSession::Paste(const std::string& text) const {
  // The -- ends the options, so text that starts with a dash is still taken as text.
  tmux({"set-buffer", "--", text});
  tmux({"paste-buffer", "-p", "-t", "0"});
}

void TmuxSession::Resize(int cols, int rows) const {
  tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::Format(const std::string& format) const {
  std::string out = tmux({"display-message", "-p", "-t", "0", format});
  // The line end has to go because callers use the value directly, for instance as the device path
  // given to stty.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
    out.pop_back();
  }
  return out;
}

std::string TmuxSession::Capture(bool escapes) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", "0"};
  if (escapes) {
    args.push_back("-e");
  }
  return tmux(args);
}

std::vector<std::string> TmuxSession::Lines(bool escapes) const {
  std::vector<std::string> lines;
  std::istringstream in(Capture(escapes));
  // The newline after the last row adds no empty string, so 25 rows give 25 entries and size() - 2
  // is the row above the last.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The predicate runs before the clock is checked, so it is tried at least once even with a
// deadline of zero. Its lines are a temporary that lives only for that call.
bool TmuxSession::WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
                          std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (ready(Lines())) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) {
      return false;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::TypeZAndSave(const std::string& name) const {
  SendText("Z");
  SendKeys({"F2"});
  std::string text;
  // The screen is ignored and WaitFor only supplies the polling. The file must not hold a Z
  // beforehand, or the wait would end before the save.
  WaitFor([&](const std::vector<std::string>&) {
    text = ReadFile(name);
    return text.find('Z') != std::string::npos;
  });
  return text;
}

bool TmuxSession::WaitForText(const std::string& text, std::chrono::milliseconds deadline) const {
  return WaitFor([&text](const std::vector<std::string>& lines) { return Contains(lines, text); }, deadline);
}

bool TmuxSession::WaitForGone(const std::string& text, std::chrono::milliseconds deadline) const {
  return WaitFor([&text](const std::vector<std::string>& lines) { return !Contains(lines, text); }, deadline);
}

bool TmuxSession::WaitForFile(const std::string& name, const std::string& bytes,
                              std::chrono::milliseconds deadline) const {
  // A file caught half written simply doesn't match yet and is read again.
  return WaitFor([&](const std::vector<std::string>&) { return ReadFile(name) == bytes; }, deadline);
}

void TmuxSession::Key(const std::string& key, const std::string& then) const {
  SendKeys({key});
  // A failed ASSERT leaves only this method; the calling test goes on unless it checks for the
  // failure. `then` must not be on the screen already, or the wait proves nothing.
  ASSERT_TRUE(WaitForText(then)) << key << " did not show " << then << "\n" << Capture();
}

void TmuxSession::Menu(const std::string& letter) const {
  SendKeys({"Escape"});
  ASSERT_TRUE(WaitForText("File related options")) << Capture();
  SendKeys({letter});
}

void TmuxSession::Quit() const {
  SendKeys({"M-x"});
  // An empty result compares unequal to 0, so running into the deadline fails here as well.
  EXPECT_EQ(WaitForExit(), 0) << Capture();
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (FileExists("exit.status")) {
      return std::atoi(ReadFile("exit.status").c_str());
    }
    if (std::chrono::steady_clock::now() >= end) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string TmuxSession::PaneTty() const {
  return Format("#{pane_tty}");
}

std::string TmuxSession::TerminalSettings() const {
  std::string s = RunProgram({"stty", "-g", "-F", PaneTty()});
  // Without its newline the value differs from ReadFile("stty.before"), which keeps the one stty
  // wrote.
  while (!s.empty() && s.back() == '\n') {
    s.pop_back();
  }
  return s;
}

int TmuxSession::QidePid() const {
  // The pane runs the shell; qide is its child.
  const std::string shell = Format("#{pane_pid}");
  const std::string children =
      RunProgram({"pgrep", "-P", std::to_string(std::atoi(shell.c_str())), "-x", "qide"});
  // No match leaves the output empty, which atoi turns into 0.
  return std::atoi(children.c_str());
}

bool TmuxSession::Signal(int signo) const {
  const int pid = QidePid();
  // The check on pid matters: kill with 0 would signal the test's own process group.
  return pid > 0 && kill(pid, signo) == 0;
}

}  // namespace qide::e2e
