// qpls: the QPL compiler as a language server. It speaks the language
// protocol on standard input and output and writes its notes to standard
// error; it reads source files but never writes one.
//
//   qpls [--stdio]       serve (the option is what clients pass; it changes nothing)
//   qpls --help | --version

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qpls/framing.h"
#include "compiler/qpls/server.h"
#include "support/version.h"

namespace {

constexpr size_t kReadBlock = 65536;
constexpr int kUsageError = 2;
constexpr std::string_view kUsage = "usage: qpls [--stdio] | --help | --version\n";

// Writes all of `bytes`; false when the descriptor takes no more (the
// client has gone).
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// One line of standard error. What a client sent may be quoted in it, so
// control bytes are shown as \xNN and cannot drive a terminal.
void LogLine(std::string_view line) {
  std::string text = "qpls: ";
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  text += '\n';
  WriteAll(STDERR_FILENO, text);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      WriteAll(STDOUT_FILENO, kUsage);
      return 0;
    }
    if (arg == "--version") {
      WriteAll(STDOUT_FILENO, std::string("qpls (QIDE) ") + qide::kIdeVersion +
                                  "\nQPL Engine: " + qide::kEngineVersion + "\n");
      return 0;
    }
    if (arg != "--stdio") {
      WriteAll(STDERR_FILENO, kUsage);
      return kUsageError;
    }
  }
  // A client that goes away must end the server through a failed write,
  // not a signal.
  ::signal(SIGPIPE, SIG_IGN);

  bool client_gone = false;
  qide::qpls::Server server({[&](const std::string& body) {
                               client_gone =
                                   client_gone || !WriteAll(STDOUT_FILENO, qide::qpls::FrameMessage(body));
                             },
                             LogLine});
  qide::qpls::MessageReader reader;
  std::vector<std::string> problems;
  std::vector<char> block(kReadBlock);
  while (!server.Exited() && !client_gone) {
    const ssize_t n = ::read(STDIN_FILENO, block.data(), block.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    reader.Feed(std::string_view(block.data(), static_cast<size_t>(n)));
    while (!server.Exited()) {
      std::optional<std::string> body = reader.Next(problems);
      for (const std::string& problem : problems) {
        LogLine(problem);
      }
      problems.clear();
      if (!body) {
        break;
      }
      server.Handle(*body);
    }
  }
  if (server.Exited()) {
    return server.ExitStatus();
  }
  LogLine(client_gone ? "the client stopped reading: ending"
                      : "standard input ended without an exit notification");
  return 1;
}
