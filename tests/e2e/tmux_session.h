#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs the real qide in a tmux pane of a chosen size, in a fresh directory,
// on a tmux server of its own. Keys go in with send-keys; the screen comes
// back with capture-pane. Every wait polls with a deadline.
namespace qide::e2e {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kDefaultWait = 20s;

// Whether any captured line holds the text.
inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines) {
    if (line.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The text n times over: a row of frame or shade characters.
inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += s;
  }
  return out;
}

struct SessionOptions {
  int cols = 80;
  int rows = 25;
  std::vector<std::string> args;  // command-line arguments of qide
  std::string stdin_path;         // standard input instead of the pane, e.g. "/dev/null"
  std::string before;             // shell commands run just before qide, in its subshell
  // A program qide runs under, e.g. setpriv and its arguments.
  std::vector<std::string> wrapper;

  SessionOptions& Size(int c, int r) {
    cols = c;
    rows = r;
    return *this;
  }
  SessionOptions& Args(std::vector<std::string> a) {
    args = std::move(a);
    return *this;
  }
  SessionOptions& Stdin(std::string path) {
    stdin_path = std::move(path);
    return *this;
  }
  SessionOptions& Before(std::string commands) {
    before = std::move(commands);
    return *this;
  }
  SessionOptions& Wrapper(std::vector<std::string> w) {
    wrapper = std::move(w);
    return *this;
  }
};

class TmuxSession {
 public:
  TmuxSession();  // makes the directory; nothing runs yet
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux is installed and qide was built.
  static bool Available();

  // The directory qide starts in, links resolved: qide names its files
  // by it.
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;  // empty when missing
  bool FileExists(const std::string& name) const;

  // Starts qide in the pane. Before it, the pane's terminal settings are
  // kept in "stty.before"; after qide ends, its status goes to
  // "exit.status" and the settings to "stty.after". The pane stays open
  // with what qide left on it.
  bool Start(const SessionOptions& options = {});

  // tmux key names: "M-x", "Escape", "F9", "Up", "C-k", "Enter" ...
  void SendKeys(const std::vector<std::string>& keys) const;
  void SendText(const std::string& text) const;  // literally
  // Pastes the text as the terminal would (LF sent as CR), in bracketed
  // paste markers when the program asked for them.
  void Paste(const std::string& text) const;
  // Makes the pane cols x rows; the program gets SIGWINCH.
  void Resize(int cols, int rows) const;
  // tmux's newest paste buffer (what a program's OSC 52 put there); empty
  // when there is none.
  std::string Buffer() const;
  // A tmux format of the pane, e.g. "#{mouse_standard_flag}".
  std::string Format(const std::string& format) const;

  // The pane as text, one string per row; with `escapes` the colours too.
  std::vector<std::string> Lines(bool escapes = false) const;
  std::string Capture(bool escapes = false) const;

  // Polls the pane until the predicate holds; false at the deadline.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& ready,
               std::chrono::milliseconds deadline = kDefaultWait) const;
  bool WaitForText(const std::string& text, std::chrono::milliseconds deadline = kDefaultWait) const;
  bool WaitForGone(const std::string& text, std::chrono::milliseconds deadline = kDefaultWait) const;
  // Until the file in the directory holds exactly `bytes`.
  bool WaitForFile(const std::string& name, const std::string& bytes,
                   std::chrono::milliseconds deadline = kDefaultWait) const;

  // One key, then the screen that shows it has been taken: a lone ESC must
  // not run into the next key's sequence. A test failure when it does not
  // show.
  void Key(const std::string& key, const std::string& then) const;
  // ESC, and once the bar shows, the menu's letter: sent together they
  // would arrive as an Alt key.
  void Menu(const std::string& letter) const;
  // Alt+X with nothing left to ask about: qide ends with status 0.
  void Quit() const;
  // Types a Z where the cursor is and saves with F2; the file once the save
  // shows in it (empty at the deadline). The Z shows where the keys before
  // it left the cursor.
  std::string TypeZAndSave(const std::string& name) const;

  // qide's exit status once it has ended; nothing at the deadline.
  std::optional<int> WaitForExit(std::chrono::milliseconds deadline = kDefaultWait) const;

  // The pane's terminal device, and its settings as `stty -g` shows them.
  std::string PaneTty() const;
  std::string TerminalSettings() const;

  // The process id of qide while it runs (0 when not found).
  int QidePid() const;
  // Sends qide the signal; false when it is not running or the signal
  // could not be sent.
  bool Signal(int signo) const;

 private:
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr) const;
  void logCapture(const std::string& keys) const;

  std::string socket_;
  std::string dir_;
  bool started_ = false;
};

// Runs a program with arguments, no shell; its standard output.
std::string RunProgram(const std::vector<std::string>& argv, int* status = nullptr);

// The qide under test: in QIDE_BIN_DIR, else in the current directory.
std::string QidePath();

}  // namespace qide::e2e
