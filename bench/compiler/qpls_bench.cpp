// qpls with the typical program (200 routines, about 80 KB): how long from
// the framed didChange to the framed publishDiagnostics (goal: within 5 ms),
// in process and through the real program's pipes, and how much memory an
// open document holds beside its text (goal: a few times its size). Then
// one typed character in a document of about 800 KB, to its diagnostics
// (goal: within 2 ms and no longer than qplc on the same file), beside
// qplc's own compile of that file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/compiler/typical_program.h"
#include "compiler/compile.h"
#include "compiler/qpls/framing.h"
#include "compiler/qpls/protocol.h"
#include "compiler/qpls/server.h"

namespace {

using qide::qpls::Json;

constexpr std::string_view kUri = "file:///tmp/qpls-bench/typical.qps";
constexpr int kPollBoundMs = 30000;

std::string Framed(const Json& message) {
  return qide::qpls::FrameMessage(qide::qpls::Serialize(message));
}

std::string InitializeMessage() {
  return Framed({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", Json::object()}});
}

std::string OpenMessage(std::string_view uri, const std::string& text) {
  return Framed(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params",
        {{"textDocument", {{"uri", uri}, {"languageId", "qpl"}, {"version", 1}, {"text", text}}}}}});
}

std::string ChangeMessage(const std::string& text, int64_t version) {
  return Framed(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", kUri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}}}});
}

// The program, or the program with an unknown name in its last statement:
// either way the whole text is compiled.
std::string Program(bool with_error) {
  std::string program = qide::bench::TypicalProgram(200, qide::bench::ProgramSyntax::Pascal);
  if (with_error) {
    program.insert(program.rfind("end."), "  nosuchname := 1;\n");
  }
  return program;
}

// The server in this process, its streams as the program's are: framed
// bytes in through the framing, framed bytes out.
class InProcess {
 public:
  InProcess()
      : server_({[this](const std::string& body) { out_.push_back(qide::qpls::FrameMessage(body)); },
                 [](std::string_view) {}}) {}
  void Feed(std::string_view bytes) {
    reader_.Feed(bytes);
    while (std::optional<std::string> body = reader_.Next(problems_)) {
      server_.Handle(*body);
    }
  }
  std::vector<std::string>& Out() { return out_; }

 private:
  qide::qpls::Server server_;
  qide::qpls::MessageReader reader_;
  std::vector<std::string> problems_;
  std::vector<std::string> out_;
};

// Feeds the framed changes in turn, one per iteration, each of which must
// be answered with the document's diagnostics.
void FeedChanges(benchmark::State& state, InProcess& qpls, const std::vector<std::string>& changes) {
  size_t next = 0;
  bool published = true;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    qpls.Out().clear();
    qpls.Feed(changes[next++ % changes.size()]);
    published = published && !qpls.Out().empty() &&
                qpls.Out().back().find("textDocument/publishDiagnostics") != std::string::npos;
  }
  if (!published) {
    state.SkipWithError("a change was not answered with diagnostics");
  }
}

void BM_DiagnosticsInProcess(benchmark::State& state) {
  const std::string program = Program(state.range(0) != 0);
  InProcess qpls;
  qpls.Feed(InitializeMessage());
  qpls.Feed(OpenMessage(kUri, program));
  // Each change is framed beforehand, as it arrives from the client.
  std::vector<std::string> changes;
  for (int64_t version = 2; version < 66; ++version) {
    changes.push_back(ChangeMessage(program, version));
  }
  FeedChanges(state, qpls, changes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(program.size()));
  state.counters["document_bytes"] = static_cast<double>(program.size());
}
BENCHMARK(BM_DiagnosticsInProcess)->ArgName("with_error")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The real qpls, from writing the framed change to its standard input to
// reading the framed diagnostics from its standard output.
class Process {
 public:
  Process() {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      return;
    }
    const char* dir = std::getenv("QIDE_BIN_DIR");
    const std::string program = std::string(dir != nullptr ? dir : QIDE_BENCH_BIN_DIR) + "/qpls";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);
  }
  ~Process() {
    ::close(to_);
    ::close(from_);
    if (pid_ > 0) {
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return pid_ > 0; }
  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(to_, bytes.data(), bytes.size());
      if (n <= 0) {
        return false;
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // Reads until a whole message holding `text` has arrived.
  bool AwaitMessageWith(std::string_view text) {
    for (;;) {
      while (std::optional<std::string> body = reader_.Next(problems_)) {
        if (body->find(text) != std::string::npos) {
          return true;
        }
      }
      pollfd ready{from_, POLLIN, 0};
      char block[65536];
      if (::poll(&ready, 1, kPollBoundMs) != 1) {
        return false;
      }
      const ssize_t n = ::read(from_, block, sizeof block);
      if (n <= 0) {
        return false;
      }
      reader_.Feed(std::string_view(block, static_cast<size_t>(n)));
    }
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  qide::qpls::MessageReader reader_;
  std::vector<std::string> problems_;
};

void BM_DiagnosticsThroughThePipes(benchmark::State& state) {
  const std::string program = Program(state.range(0) != 0);
  Process qpls;
  if (!qpls.Started() || !qpls.Write(InitializeMessage()) || !qpls.AwaitMessageWith("capabilities") ||
      !qpls.Write(OpenMessage(kUri, program)) || !qpls.AwaitMessageWith("publishDiagnostics")) {
    state.SkipWithError("qpls does not run");
    return;
  }
  std::vector<std::string> changes;
  for (int64_t version = 2; version < 66; ++version) {
    changes.push_back(ChangeMessage(program, version));
  }
  size_t next = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    if (!qpls.Write(changes[next++ % changes.size()]) || !qpls.AwaitMessageWith("publishDiagnostics")) {
      state.SkipWithError("qpls stopped answering");
      break;
    }
  }
  qpls.Write(Framed({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}) +
             Framed({{"jsonrpc", "2.0"}, {"method", "exit"}}));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(program.size()));
  state.counters["document_bytes"] = static_cast<double>(program.size());
}
BENCHMARK(BM_DiagnosticsThroughThePipes)
    ->ArgName("with_error")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// About 800 KB: the typical program with a note after the code of every
// line, as a long-lived program gathers them.
std::string LargeProgram() {
  constexpr size_t kNotedWidth = 210;
  const std::string program = qide::bench::TypicalProgram(200, qide::bench::ProgramSyntax::Pascal);
  std::string text;
  for (size_t at = 0; at < program.size();) {
    const size_t end = std::min(program.find('\n', at), program.size());
    std::string line = program.substr(at, end - at);
    at = end + 1;
    if (line.size() + 4 < kNotedWidth && line.find("//") == std::string::npos) {
      line += " // ";
      line.append(kNotedWidth - line.size(), 'n');
    }
    text += line + '\n';
  }
  return text;
}

std::string EditMessage(uint32_t line, uint32_t from, uint32_t to, std::string_view text, int64_t version) {
  const Json range{{"start", {{"line", line}, {"character", from}}},
                   {"end", {{"line", line}, {"character", to}}}};
  return Framed({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", kUri}, {"version", version}}},
                   {"contentChanges", {{{"range", range}, {"text", text}}}}}}});
}

// One character typed into the first line's note and taken out again, in
// turns: each change is the edit of one character, and each is checked.
void BM_TypedCharacterInALargeDocument(benchmark::State& state) {
  const std::string program = LargeProgram();
  InProcess qpls;
  qpls.Feed(InitializeMessage());
  qpls.Feed(OpenMessage(kUri, program));
  const auto column = static_cast<uint32_t>(program.find('\n') - 1);
  std::vector<std::string> changes;
  for (int64_t version = 2; version < 66; version += 2) {
    changes.push_back(EditMessage(0, column, column, "x", version));
    changes.push_back(EditMessage(0, column, column + 1, "", version + 1));
  }
  FeedChanges(state, qpls, changes);
  state.counters["document_bytes"] = static_cast<double>(program.size());
}
BENCHMARK(BM_TypedCharacterInALargeDocument)->Unit(benchmark::kMillisecond);

// What qplc does with the same file: read it from disk, compile it and write
// its module (the process's start and end aside).
void BM_QplcOnTheLargeDocument(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qpls-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string program = LargeProgram();
  const std::string file = (dir / "large.qps").string();
  std::ofstream(file, std::ios::binary) << program;
  qide::CompileRequest request;
  request.FileName = file;
  bool compiled = true;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    compiled = qide::Compile(request).Ok && compiled;
  }
  if (!compiled) {
    state.SkipWithError("the document does not compile");
  }
  std::filesystem::remove_all(dir);
  state.counters["document_bytes"] = static_cast<double>(program.size());
}
BENCHMARK(BM_QplcOnTheLargeDocument)->Unit(benchmark::kMillisecond);

// The heap an open document holds (its text, line table, names and
// diagnostics), measured over many open copies of the program: as they are
// after opening (the error only), and once a request has had their names
// collected.
void BM_MemoryPerOpenDocument(benchmark::State& state) {
  constexpr int kDocuments = 20;
  const bool with_names = state.range(0) != 0;
  const std::string program = Program(false);
  double per_document = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    InProcess qpls;
    qpls.Feed(InitializeMessage());
    std::vector<std::string> opens;
    opens.reserve(kDocuments);
    for (int i = 0; i < kDocuments; ++i) {
      const std::string uri = "file:///tmp/qpls-bench/copy" + std::to_string(i) + ".qps";
      std::string messages = OpenMessage(uri, program);
      if (with_names) {
        messages += Framed({{"jsonrpc", "2.0"},
                            {"id", 2 + i},
                            {"method", "textDocument/documentSymbol"},
                            {"params", {{"textDocument", {{"uri", uri}}}}}});
      }
      opens.push_back(std::move(messages));
    }
    // The first opening sets up what every document shares (the catalog of
    // built-ins is already there; the compiler's tables come and go).
    qpls.Feed(OpenMessage("file:///tmp/qpls-bench/first.qps", program));
    qpls.Out().clear();
    ::malloc_trim(0);
    const size_t before = ::mallinfo2().uordblks;
    for (const std::string& open : opens) {
      qpls.Feed(open);
      qpls.Out().clear();
    }
    const size_t after = ::mallinfo2().uordblks;
    per_document = static_cast<double>(after - before) / kDocuments;
  }
  state.counters["document_bytes"] = static_cast<double>(program.size());
  state.counters["held_bytes"] = per_document;
  state.counters["held_per_document_byte"] = per_document / static_cast<double>(program.size());
}
BENCHMARK(BM_MemoryPerOpenDocument)
    ->ArgName("names")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
