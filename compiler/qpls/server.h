#pragma once

// The language server's protocol logic: one message body in, the replies
// and notifications it causes out. Framing and the streams are the
// caller's (main.cpp, the tests, the fuzz target and the benchmark).
//
// Lifecycle: until `initialize` has been answered only `exit` is taken
// (other requests are refused as not initialized, notifications dropped);
// after `shutdown` requests are refused as invalid; `exit` ends the server,
// successfully only after a shutdown.

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "compiler/qpls/documents.h"
#include "compiler/qpls/features.h"
#include "compiler/qpls/protocol.h"

namespace qide::qpls {

struct ServerIo {
  std::function<void(const std::string& body)> send;  // one message to the client
  std::function<void(std::string_view line)> log;     // one line for standard error
};

class Server {
 public:
  explicit Server(ServerIo io);

  // One message body, as the framing delivered it. Never throws.
  void Handle(std::string_view body);

  bool Exited() const { return exited_; }
  // The process's exit status once exited: 0 after a shutdown, 1 otherwise.
  int ExitStatus() const { return state_ == State::kShutDown ? 0 : 1; }

  const DocumentStore& Documents() const { return documents_; }

 private:
  enum class State : uint8_t { kStarting, kRunning, kShutDown };

  // What a request is answered with: its result, or an error.
  struct Failure {
    ErrorCode code = ErrorCode::kInternalError;
    std::string message;
  };
  using Reply = std::variant<Json, Failure>;

  void Take(std::string_view body);
  void HandleRequest(const Json& id, std::string_view method, const Json& params);
  void HandleNotification(std::string_view method, const Json& params);
  Reply Dispatch(std::string_view method, const Json& params);
  Reply Initialize(const Json& params);
  // Takes the settings qpls knows (initializationOptions, a configuration
  // change); whether the sources now read another way.
  bool TakeSettings(const Json& settings);
  // A request about a document: its params give the document and position.
  Reply AtPosition(const Json& params, const std::function<Json(const Document&, Position)>& answer);
  Reply Symbols(const Json& params);

  // The open document a notification's params name; nullptr, with a note,
  // when there is none.
  Document* OpenDocument(const Json& params, std::string_view notification);
  void DidOpen(const Json& params);
  void DidChange(const Json& params);
  void DidClose(const Json& params);
  void DidSave(const Json& params);
  // The document's text changed: it is checked and its diagnostics sent.
  void Check(Document& document);
  void CheckAll();
  // Sends the diagnostics of every file whose list `source` changed, and of
  // `source` itself.
  void Publish(const std::string& source, std::map<std::string, Json> lists);

  void Send(const Json& message);
  void Log(std::string_view line);

  ServerIo io_;
  State state_ = State::kStarting;
  bool exited_ = false;
  Catalog catalog_;
  DocumentStore documents_;
  DiagnosticBoard diagnostics_;
};

}  // namespace qide::qpls
