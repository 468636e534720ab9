#pragma once

// The real qpls program with pipes on its standard input and output:
// messages are written framed, and what it sends is read back through the
// same framing the server uses. Every wait is for an event (a message, the
// end of its output, its exit), with a generous bound so that a fault ends
// the test instead of hanging it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compiler/qpls/framing.h"
#include "compiler/qpls/protocol.h"
#include "support/scratch_dir.h"

namespace qide::qpls::testing {

inline constexpr std::chrono::milliseconds kBound{30000};

inline std::string QplsPath() {
  const char* dir = std::getenv("QIDE_BIN_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/qpls";
}

class LspProcess {
 public:
  // Starts qpls with `args` in `dir`; its standard error goes to a file.
  explicit LspProcess(const qide::testing::ScratchDir& dir, const std::vector<std::string>& args = {})
      : err_path_(dir.File("qpls.err")) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipes";
      return;
    }
    const std::string program = QplsPath();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_server_ = in[1];
    from_server_ = out[0];
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << program;
      pid_ = -1;
      return;
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    // A server that stops reading must not stop the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
  }
  ~LspProcess() {
    CloseInput();
    CloseOutput();
    if (pid_ > 0 && Wait() == kNotEnded) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) {
      ::close(pidfd_);
    }
  }
  LspProcess(const LspProcess&) = delete;
  LspProcess& operator=(const LspProcess&) = delete;

  // Bytes as they are, in one write.
  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(to_server_, bytes.data(), bytes.size());
      if (n <= 0) {
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  bool Send(const Json& message) { return Write(FrameMessage(Serialize(message))); }
  int64_t Request(std::string_view method, Json params = Json::object()) {
    const int64_t id = next_id_++;
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
    return id;
  }
  void Notify(std::string_view method, Json params = Json::object()) {
    Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
  }

  // The first message (in order of arrival) that `match` accepts; the others
  // stay for later waits. Nothing when the output ends or the bound passes.
  std::optional<Json> Await(const std::function<bool(const Json&)>& match) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (;;) {
      for (auto message = received_.begin(); message != received_.end(); ++message) {
        if (match(*message)) {
          Json found = std::move(*message);
          received_.erase(message);
          return found;
        }
      }
      if (!ReadMore(deadline)) {
        return std::nullopt;
      }
    }
  }
  std::optional<Json> AwaitResponse(int64_t id) {
    return Await([id](const Json& m) { return m.contains("id") && m["id"] == id && !m.contains("method"); });
  }
  std::optional<Json> AwaitDiagnostics(const std::string& uri) {
    return Await([&](const Json& m) {
      return m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri;
    });
  }

  void CloseInput() {
    if (to_server_ >= 0) {
      ::close(to_server_);
      to_server_ = -1;
    }
  }
  void CloseOutput() {
    if (from_server_ >= 0) {
      ::close(from_server_);
      from_server_ = -1;
    }
  }

  static constexpr int kNotEnded = -1;
  // The exit status once the process has ended; kNotEnded when it has not
  // within the bound (or ended by a signal).
  int Wait() {
    if (pid_ <= 0) {
      return kNotEnded;
    }
    if (!ended_) {
      pollfd ready{pidfd_, POLLIN, 0};
      if (pidfd_ >= 0 && ::poll(&ready, 1, static_cast<int>(kBound.count())) != 1) {
        return kNotEnded;
      }
      int status = 0;
      if (::waitpid(pid_, &status, 0) != pid_) {
        return kNotEnded;
      }
      ended_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kNotEnded;
    }
    return status_;
  }
  // Whether its output ended (after the messages before the end were taken).
  bool OutputEnds() {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (ReadMore(deadline)) {
    }
    return output_ended_;
  }
  // Everything it writes on standard output until that ends, unframed.
  std::string RawOutput() {
    std::string all;
    char block[4096];
    for (;;) {
      pollfd ready{from_server_, POLLIN, 0};
      if (from_server_ < 0 || ::poll(&ready, 1, static_cast<int>(kBound.count())) != 1) {
        ADD_FAILURE() << "the output did not end within the bound";
        return all;
      }
      const ssize_t n = ::read(from_server_, block, sizeof block);
      if (n <= 0) {
        return all;
      }
      all.append(block, static_cast<size_t>(n));
    }
  }
  std::string Errors() const { return qide::testing::ScratchDir::Read(err_path_); }
  const std::vector<std::string>& FramingProblems() const { return problems_; }

 private:
  // Reads what is there (waiting for it until `deadline`) into received_;
  // false when nothing more can come.
  bool ReadMore(std::chrono::steady_clock::time_point deadline) {
    if (from_server_ < 0 || output_ended_) {
      return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{from_server_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
      ADD_FAILURE() << "qpls sent nothing more within the bound";
      return false;
    }
    char block[65536];
    const ssize_t n = ::read(from_server_, block, sizeof block);
    if (n <= 0) {
      output_ended_ = true;
      return false;
    }
    reader_.Feed(std::string_view(block, static_cast<size_t>(n)));
    while (std::optional<std::string> body = reader_.Next(problems_)) {
      Json message = Json::parse(*body, nullptr, false);
      EXPECT_FALSE(message.is_discarded()) << "qpls sent a body that is not JSON: " << *body;
      received_.push_back(std::move(message));
    }
    EXPECT_TRUE(problems_.empty()) << "qpls framed a message wrongly: " << problems_.front();
    return true;
  }

  std::string err_path_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int to_server_ = -1;
  int from_server_ = -1;
  bool ended_ = false;
  int status_ = kNotEnded;
  bool output_ended_ = false;
  MessageReader reader_;
  std::vector<std::string> problems_;
  std::deque<Json> received_;
  int64_t next_id_ = 1;
};

}  // namespace qide::qpls::testing
