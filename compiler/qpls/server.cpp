/*
 * Runs the language server's side of the protocol, from the bytes of one message to the replies
 * and diagnostics sent back. Handle guards Take, which parses the body and passes it on as a
 * request if it has an id, else as a notification. The state moves from starting to running at
 * initialize and to shut down at shutdown, and decides what is accepted. Notifications change the
 * open documents, and a changed document is checked and its diagnostics published. Requests look a
 * document up, collect its names and return either a result or a failure, which HandleRequest
 * turns into the reply.
 */
#include "compiler/qpls/server.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "compiler/qpls/message.h"
#include "support/version.h"

namespace qide::qpls {

namespace {

// Changes come as edits of ranges.
constexpr int kIncrementalSync = 2;

// Null, fractions, objects and arrays are refused as ids.
bool IsValidId(const Json& id) {
  return id.is_string() || id.is_number_integer() || id.is_number_unsigned();
}

// Applies one change to `text`: a whole new text, or with a range the
// replacement of the part it names. False when the change names no text
// or a range that runs backwards.
bool ApplyChange(const DocumentStore& store, TextLines& text, const Json& change) {
  const Json* replacement = Member(change, "text");
  if (replacement == nullptr || !replacement->is_string()) {
    return false;
  }
  const auto& bytes = replacement->get_ref<const std::string&>();
  const Json* range = Member(change, "range");
  // Without a range the change carries the whole document, so nothing of the old text is kept.
  if (range == nullptr) {
    text = store.LinesOfClientText(bytes);
    return true;
  }
  const std::optional<Position> start = PositionMember(*range, "start");
  const std::optional<Position> end = PositionMember(*range, "end");
  // Equal ends are allowed: that is an insertion.
  if (!start || !end || *end < *start) {
    return false;
  }
  // Both offsets are worked out on the text before Replace alters it.
  text.Replace(text.OffsetAt(*start), text.OffsetAt(*end), FileBytes(bytes, store.Encoding()));
  return true;
}

}  // namespace

Server::Server(ServerIo io) : io_(std::move(io)) {}

void Server::Send(const Json& message) {
  // The callbacks may be left unset; the message is then dropped silently.
  if (io_.send) {
    io_.send(Serialize(message));
  }
}

void Server::Log(std::string_view line) {
  if (io_.log) {
    io_.log(line);
  }
}

// The outer guard, for what fails before or outside the handling of a method, such as parsing. No
// reply is sent here, as the id may not be known.
void Server::Handle(std::string_view body) {
  try {
    Take(body);
  } catch (const std::exception& failure) {
    // Out of memory for a huge message, or a fault of qpls: the message is
    // lost, the server goes on.
    Log(std::string("a message could not be handled: ") + failure.what());
  }
}

void Server::Take(std::string_view body) {
  std::string problem;
  const std::optional<Json> parsed = ParseMessage(body, problem);
  if (!parsed) {
    Log(problem + ": answered with a parse error");
    // The id could not be read, so the reply carries null in its place, as JSON-RPC asks.
    Send(ErrorResponse(nullptr, ErrorCode::kParseError, problem));
    return;
  }
  const Json& message = *parsed;
  if (!message.is_object()) {
    Send(ErrorResponse(nullptr, ErrorCode::kInvalidRequest, "a message must be a JSON object"));
    return;
  }
  const Json* id = Member(message, "id");
  if (id != nullptr && !IsValidId(*id)) {
    Send(ErrorResponse(nullptr, ErrorCode::kInvalidRequest, "the id must be a number or a string"));
    return;
  }
  const std::optional<std::string> method = StringMember(message, "method");
  if (!method) {
    // A message with an id and a result or error is a response, and answering it would be wrong.
    // Anything else without a method is told so, with a null id if it had none.
    if (id != nullptr && (Member(message, "result") != nullptr || Member(message, "error") != nullptr)) {
      Log("a response to a request qpls never sent: ignored");
    } else {
      Send(ErrorResponse(id != nullptr ? *id : Json(nullptr), ErrorCode::kInvalidRequest,
                         "the message names no method"));
    }
    return;
  }
  // The params are read in place: a copy of a deeply nested value would
  // recurse as deep.
  const Json none = Json::object();
  const Json* given = Member(message, "params");
  const Json& params = given != nullptr ? *given : none;
  try {
    if (id != nullptr) {
      HandleRequest(*id, *method, params);
    } else {
      HandleNotification(*method, params);
    }
  } catch (const std::exception& failure) {
    // Nothing the client sends may end the server; what went wrong is told.
    Log(std::string("failed on ") + *method + ": " + failure.what());
    // A request is owed an answer even when it fails; a notification has no id to answer, so the
    // log line is all it gets.
    if (id != nullptr) {
      Send(ErrorResponse(*id, ErrorCode::kInternalError, std::string("qpls failed: ") + failure.what()));
    }
  }
}

void Server::HandleRequest(const Json& id, std::string_view method, const Json& params) {
  // The reply starts as the refusal that holds while the server is starting: a hover sent before
  // initialize keeps it. After shutdown even initialize is refused.
  Reply reply = Failure{ErrorCode::kServerNotInitialized, "the server is not initialized yet"};
  if (state_ == State::kShutDown) {
    reply = Failure{ErrorCode::kInvalidRequest, "the server has been shut down"};
  } else if (state_ == State::kRunning || method == "initialize") {
    reply = Dispatch(method, params);
  }
  // A null result is still a success: shutdown returns Json(nullptr), which goes out as a response
  // and not as an error.
  if (const Failure* failure = std::get_if<Failure>(&reply)) {
    Send(ErrorResponse(id, failure->code, failure->message));
  } else {
    Send(Response(id, std::move(std::get<Json>(reply))));
  }
}

Server::Reply Server::Dispatch(std::string_view method, const Json& params) {
  if (method == "initialize") {
    return Initialize(params);
  }
  if (method == "shutdown") {
    // This ends the work but not the process: the reply to shutdown still goes out, later requests
    // are refused, and the exit notification sets exited_.
    state_ = State::kShutDown;
    return Json(nullptr);
  }
  if (method == "textDocument/hover") {
    // The lambda captures by reference, which holds because AtPosition calls it before returning.
    return AtPosition(params,
                      [&](const Document& document, Position at) { return Hover(catalog_, document, at); });
  }
  if (method == "textDocument/completion") {
    return AtPosition(
        params, [&](const Document& document, Position at) { return Completion(catalog_, document, at); });
  }
  if (method == "textDocument/definition") {
    return AtPosition(
        params, [&](const Document& document, Position at) { return Definition(documents_, document, at); });
  }
  if (method == "textDocument/documentSymbol") {
    return Symbols(params);
  }
  return Failure{ErrorCode::kMethodNotFound, "unknown method: " + std::string(method)};
}

Server::Reply Server::Initialize(const Json& params) {
  // A second initialize is refused, so the settings given at the start are not taken twice.
  if (state_ != State::kStarting) {
    return Failure{ErrorCode::kInvalidRequest, "the server is initialized already"};
  }
  state_ = State::kRunning;
  if (const Json* options = Member(params, "initializationOptions")) {
    // The result can be ignored: didOpen is dropped until the server runs, so there is no open
    // document to check again.
    TakeSettings(*options);
  }
  // What is promised here has to match the code: positions count UTF-16 units, changes may come as
  // ranges, which ApplyChange handles, and each provider named has its branch in Dispatch.
  return Json{{"capabilities",
               {{"positionEncoding", "utf-16"},
                {"textDocumentSync",
                 {{"openClose", true}, {"change", kIncrementalSync}, {"save", {{"includeText", false}}}}},
                {"hoverProvider", true},
                // After a record variable's dot come its fields.
                {"completionProvider", {{"triggerCharacters", {"."}}, {"resolveProvider", false}}},
                {"definitionProvider", true},
                {"documentSymbolProvider", true}}},
              {"serverInfo", {{"name", "qpls"}, {"version", kIdeVersion}}}};
}

// The shared path of requests about a place in a document: missing fields are invalid params,
// while a well-formed request for a document that is not open is a failed request.
Server::Reply Server::AtPosition(const Json& params,
                                 const std::function<Json(const Document&, Position)>& answer) {
  const std::optional<std::string> uri = DocumentUri(params);
  const std::optional<Position> position = PositionMember(params, "position");
  if (!uri || !position) {
    return Failure{ErrorCode::kInvalidParams, "textDocument.uri and position are required"};
  }
  Document* document = documents_.Find(*uri);
  if (document == nullptr) {
    return Failure{ErrorCode::kRequestFailed, "the document is not open: " + *uri};
  }
  // The answer gets the document as const, so the names it reads must be collected before.
  CollectNames(*document);
  return answer(*document, *position);
}

Server::Reply Server::Symbols(const Json& params) {
  const std::optional<std::string> uri = DocumentUri(params);
  if (!uri) {
    return Failure{ErrorCode::kInvalidParams, "textDocument.uri is required"};
  }
  Document* document = documents_.Find(*uri);
  if (document == nullptr) {
    return Failure{ErrorCode::kRequestFailed, "the document is not open: " + *uri};
  }
  CollectNames(*document);
  return DocumentSymbols(*document);
}

void Server::HandleNotification(std::string_view method, const Json& params) {
  // Comes before the test of the state, so the client can end the server even if it was never
  // initialized or is already shut down.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (state_ != State::kRunning) {
    Log("dropped " + std::string(method) +
        (state_ == State::kStarting ? " before initialize" : " after shutdown"));
    return;
  }
  if (method == "textDocument/didOpen") {
    DidOpen(params);
  } else if (method == "textDocument/didChange") {
    DidChange(params);
  } else if (method == "textDocument/didClose") {
    DidClose(params);
  } else if (method == "textDocument/didSave") {
    DidSave(params);
  } else if (method == "workspace/didChangeConfiguration") {
    // TakeSettings is true just when the encoding changed, so other settings do not set off a
    // check of all documents.
    if (const Json* settings = Member(params, "settings"); settings != nullptr && TakeSettings(*settings)) {
      CheckAll();
    }
  } else if (method != "initialized" && !method.starts_with("$/")) {
    // Notifications qpls has no use for (configuration, workspace changes)
    // are a client's right to send.
    Log("ignored the notification " + std::string(method));
  }
}

void Server::DidOpen(const Json& params) {
  const Json* item = Member(params, "textDocument");
  const std::optional<std::string> uri = item != nullptr ? StringMember(*item, "uri") : std::nullopt;
  const Json* text = item != nullptr ? Member(*item, "text") : nullptr;
  if (!uri || text == nullptr || !text->is_string()) {
    Log("didOpen without textDocument.uri and text: ignored");
    return;
  }
  // `item` is not null here, since the uri was read from it. A missing version counts as 0.
  const int64_t version = IntegerMember(*item, "version").value_or(0);
  Check(documents_.Open(*uri, version, text->get_ref<const std::string&>()));
}

// On failure the log line is already written, so callers simply return. The pointer is borrowed
// from documents_ and is not to be kept past a close.
Document* Server::OpenDocument(const Json& params, std::string_view notification) {
  const std::optional<std::string> uri = DocumentUri(params);
  Document* document = uri ? documents_.Find(*uri) : nullptr;
  if (document == nullptr) {
    Log(std::string(notification) + " for a document that is not open: " + uri.value_or("(no uri)"));
  }
  return document;
}

void Server::DidChange(const Json& params) {
  Document* document = OpenDocument(params, "didChange");
  if (document == nullptr) {
    return;
  }
  const Json* changes = Member(params, "contentChanges");
  if (changes == nullptr || !changes->is_array()) {
    Log("didChange without contentChanges: ignored");
    return;
  }
  // Each range refers to the text as the change before it left it, so the order matters, and after
  // a bad change the rest cannot be placed. Changes already applied stay.
  for (const Json& change : *changes) {
    if (!ApplyChange(documents_, document->text, change)) {
      Log("didChange with a change that has no text or a bad range: the rest ignored");
      break;
    }
  }
  // The member can be dereferenced untested: OpenDocument has found the document by the uri inside
  // textDocument.
  if (const std::optional<int64_t> version = IntegerMember(*Member(params, "textDocument"), "version")) {
    document->version = *version;
  }
  Check(*document);
}

void Server::DidClose(const Json& params) {
  const std::optional<std::string> uri = DocumentUri(params);
  if (!uri || !documents_.Close(*uri)) {
    Log("didClose for a document that is not open: " + uri.value_or("(no uri)"));
    return;
  }
  // Publishing no lists for the source withdraws what its check had reported, in its includes too.
  // It has to follow Close, so that the document no longer counts as open in Publish.
  Publish(*uri, {});
}

void Server::DidSave(const Json& params) {
  Document* saved = OpenDocument(params, "didSave");
  if (saved == nullptr) {
    return;
  }
  // The server does not ask for the text on saving, but if a client sends it, it replaces the text
  // held.
  if (const std::optional<std::string> text = StringMember(params, "text")) {
    saved->text = documents_.LinesOfClientText(*text);
  }
  // The saved file may be included by any open document.
  CheckAll();
}

// Returns whether the encoding really changed, so a caller knows if a new check is worth it. Both
// {"encoding": "latin1"} and {"qpls": {"encoding": "latin1"}} are understood.
bool Server::TakeSettings(const Json& settings) {
  // The settings as given, or in a section of their own.
  const Json* section = Member(settings, "qpls");
  const Json& ours = section != nullptr ? *section : settings;
  const Json* name = Member(ours, "encoding");
  if (name == nullptr) {
    return false;
  }
  // A value that is no string is treated like an unknown name: it is logged and the encoding in
  // use stays.
  const std::optional<SourceEncoding> encoding =
      name->is_string() ? EncodingNamed(name->get_ref<const std::string&>()) : std::nullopt;
  if (!encoding) {
    Log("the setting encoding is none of cp437, latin1, utf-8: " + name->dump() + " ignored");
    return false;
  }
  if (*encoding == documents_.Encoding()) {
    return false;
  }
  documents_.SetEncoding(*encoding);
  Log("sources are read as " + std::string(EncodingName(*encoding)));
  return true;
}

void Server::CheckAll() {
  for (Document* document : documents_.All()) {
    Check(*document);
  }
}

// To be called after any change of the text or version, since the diagnostics sent carry the
// document's version.
void Server::Check(Document& document) {
  CheckForError(document);
  Publish(document.uri, DiagnosticsOf(documents_, document));
}

// `source` is the document whose check gave the lists, and `lists` holds diagnostics by the uri
// they belong to, which may be an include. Replace swaps in the source's new lists and tells which
// uris need sending.
void Server::Publish(const std::string& source, std::map<std::string, Json> lists) {
  const bool open = documents_.Find(source) != nullptr;
  std::vector<std::string> changed = diagnostics_.Replace(source, std::move(lists));
  // An open source is told even when its list stayed the same, so the client gets a result for the
  // new version.
  if (open && std::find(changed.begin(), changed.end(), source) == changed.end()) {
    changed.push_back(source);
  }
  for (const std::string& uri : changed) {
    Json params{{"uri", uri}, {"diagnostics", diagnostics_.ListFor(uri)}};
    // A file that is not open, such as an include, has no version to give.
    if (const Document* document = documents_.Find(uri)) {
      params["version"] = document->version;
    }
    Send(Notification("textDocument/publishDiagnostics", std::move(params)));
  }
}

}  // namespace qide::qpls
