#pragma once

// A client of the protocol logic in the test's own process: every message
// goes through Server::Handle as its JSON text, and what the server sends
// is parsed back.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/qpls/protocol.h"
#include "compiler/qpls/server.h"

namespace qide::qpls::testing {

class LspSession {
 public:
  LspSession()
      : server_({[this](const std::string& body) { sent_.push_back(Json::parse(body)); },
                 [this](std::string_view line) { log_.emplace_back(line); }}) {}

  Server& Raw() { return server_; }
  const std::vector<std::string>& Log() const { return log_; }

  // A message body exactly as given.
  void Send(std::string_view body) { server_.Handle(body); }

  // A request; its response (null when none came, which fails the test).
  Json Request(std::string_view method, Json params = Json::object()) {
    const int64_t id = next_id_++;
    Send(Serialize(Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}));
    for (auto message = sent_.begin(); message != sent_.end(); ++message) {
      if (message->contains("id") && (*message)["id"] == id) {
        Json response = std::move(*message);
        sent_.erase(message);
        return response;
      }
    }
    ADD_FAILURE() << "no response to " << method;
    return nullptr;
  }

  void Notify(std::string_view method, Json params = Json::object()) {
    Send(Serialize(Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}));
  }

  Json Initialize() {
    Json response =
        Request("initialize", {{"processId", nullptr}, {"rootUri", nullptr}, {"capabilities", {}}});
    Notify("initialized");
    return response;
  }

  void Open(const std::string& uri, std::string_view text, int64_t version = 1) {
    Notify("textDocument/didOpen",
           {{"textDocument", {{"uri", uri}, {"languageId", "qpl"}, {"version", version}, {"text", text}}}});
  }

  void Change(const std::string& uri, std::string_view text, int64_t version) {
    Notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}});
  }

  // Everything sent since the last call, in order.
  std::vector<Json> TakeSent() {
    std::vector<Json> sent(sent_.begin(), sent_.end());
    sent_.clear();
    return sent;
  }

  // The params of the publishDiagnostics notifications sent since the last
  // call, for `uri`.
  std::vector<Json> TakeDiagnostics(const std::string& uri) {
    std::vector<Json> found;
    for (auto message = sent_.begin(); message != sent_.end();) {
      if (message->value("method", "") == "textDocument/publishDiagnostics" &&
          (*message)["params"]["uri"] == uri) {
        found.push_back((*message)["params"]);
        message = sent_.erase(message);
      } else {
        ++message;
      }
    }
    return found;
  }

  // The one diagnostics list published for `uri` since the last call.
  Json LastDiagnostics(const std::string& uri) {
    const std::vector<Json> found = TakeDiagnostics(uri);
    if (found.empty()) {
      ADD_FAILURE() << "no diagnostics published for " << uri;
      return Json::array();
    }
    return found.back()["diagnostics"];
  }

  static Json At(const std::string& uri, uint32_t line, uint32_t character) {
    return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
  }

 private:
  Server server_;
  std::deque<Json> sent_;
  std::vector<std::string> log_;
  int64_t next_id_ = 1;
};

// The byte offset of the `nth` (from 0) `needle` in `text`, moved on by
// `skip`.
inline size_t OffsetOf(std::string_view text, std::string_view needle, int nth = 0, size_t skip = 0) {
  size_t at = text.find(needle);
  for (int i = 0; i < nth && at != std::string_view::npos; ++i) {
    at = text.find(needle, at + 1);
  }
  EXPECT_NE(at, std::string_view::npos) << needle;
  return at + skip;
}

}  // namespace qide::qpls::testing
