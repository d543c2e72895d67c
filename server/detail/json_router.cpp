/*
 * Dispatches a client's JSON text by its "type" and pairs requests with their replies in both
 * directions. A "Request" goes to the handler registered under its name, together with a reply
 * function that carries the request's id. A "Response" is matched by id to an entry that
 * RequestClient left in clientRequests_, and its callback runs at most once. Other types go to the
 * message handlers, and Forget removes the entries of a session that has ended.
 */
#include "server/detail/json_router.h"
#include "engine/json_reader.h"

namespace korvask::server {
namespace {

// Missing and null both mean no text. A value that is not a string is passed on as its JSON, so
// the number 5 arrives as "5".
std::optional<std::string> OptionalText(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Reads only "type" and "data"."id" of a text refused whole, without building anything, so that a
// request over a limit can still be answered by its id. Stops once both are known.
class RequestIdScan {
 public:
  std::string type, id;

  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(int64_t) { return true; }
  bool number_unsigned(uint64_t) { return true; }
  bool number_float(double, const std::string&) { return true; }
  // For {"type":"Request","data":{"id":"7"}} the type is taken at depth 1 and the id at depth 2
  // inside "data"; an "id" nested deeper, as in the input, is ignored. Returning false tells the
  // parser to stop.
  bool string(std::string& v) {
    if (depth_ == 1 && key_ == "type") type = v;
    if (depth_ == 2 && inData_ && key_ == "id") id = v;
    return type.empty() || id.empty();
  }
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool start_object(size_t) { return Open(); }
  bool end_object() { return Close(); }
  bool start_array(size_t) { return Open(); }
  bool end_array() { return Close(); }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // When a container opens, key_ still holds the name it was opened under, so "data" is recognized
  // here. The key is then cleared so that the container's name is not taken for the key of a value
  // inside it.
  bool Open() {
    if (++depth_ == 2) inData_ = key_ == "data";
    key_.clear();
    return true;
  }
  bool Close() {
    if (--depth_ < 2) inData_ = false;
    return true;
  }
  size_t depth_ = 0;
  bool inData_ = false;
  std::string key_;
};

}  // namespace

// False means the text was malformed or not permitted, with the reason in error. An unknown
// request name or message type still returns true, since the text itself was well formed.
bool JsonRouter::Route(const Session& session, const std::string& text, std::string* error,
                       const std::function<void(bool mayChange)>& beforeHandling) {
  engine::JsonError refused = engine::JsonError::None;
  auto message = engine::ReadJson(text, &refused);
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (refused == engine::JsonError::TooLarge || refused == engine::JsonError::TooDeep) {
    // Answered by id when the id can be read before the deep part; the link stays.
    RequestIdScan scan;
    // The parse result is not used: a scan that stops early or hits an error keeps what it has
    // read, and the test below checks whether that is enough to answer.
    nlohmann::json::sax_parse(text, &scan, nlohmann::json::input_format_t::json, false);
    if (session && scan.type == "Request" && !scan.id.empty())
      session->SendString(nlohmann::json{{"type", "Response"},
                                         {"data",
                                          {{"id", scan.id},
                                           {"result",
                                            {{"Success", false},
                                             {"Error", "BadInput"},
                                             {"Message", engine::JsonErrorText(refused)}}}}}}
                              .dump(),
                          true);
    return fail(engine::JsonErrorText(refused));
  }
  if (!message.is_object()) return fail("not a JSON object");
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return fail("no type");

  if (*type == "Request") {
    const auto data = message.find("data");
    if (data == message.end() || !data->is_object()) return fail("a request without data");
    const std::string name = data->value("name", "");
    const std::string id = data->value("id", "");
    // Without an id the client could not match a response to its request, so it is refused instead
    // of answered.
    if (id.empty()) return fail("a request without id");
    // Moved out of the message, never copied.
    const auto inputIt = data->find("input");
    const nlohmann::json input =
        inputIt != data->end() && inputIt->is_object() ? std::move(*inputIt) : nlohmann::json::object();
    // Held weakly so that a handler may keep the reply for later without keeping the session
    // alive. If the session has gone by then, nothing is sent.
    std::weak_ptr<ClientSession> weak = session;
    // Unanswered until the reply is sent (or dropped unsent); without a session nobody is answered.
    Reply reply = [weak, id, pending = session ? session->TrackRequest() : nullptr](nlohmann::json result) mutable {
      if (const auto s = weak.lock())
        s->SendString(
            nlohmann::json{{"type", "Response"}, {"data", {{"id", id}, {"result", std::move(result)}}}}.dump(), true);
      pending.reset();
    };
    const auto handler = requests_.find(name);
    // Announces whether the request may change state: false only for a registered name listed in
    // reading_. Unknown names count as changing.
    if (beforeHandling) beforeHandling(handler == requests_.end() || !reading_.count(name));
    if (handler != requests_.end())
      handler->second(session, input, std::move(reply));
    else if (unknown_)
      unknown_(session, input, std::move(reply));
    else
      reply({{"Success", false}, {"Error", "NotFoundRequestName"}});
    return true;
  }

  if (*type == "Response") {
    // The client's answer to a server request.
    const auto data = message.find("Data");
    if (data == message.end() || !data->is_object()) return fail("an answer without Data");
    const auto pending = clientRequests_.find(data->value("Id", ""));
    // An id that is not waiting, such as a second answer or one whose entry was forgotten, is
    // ignored without an error.
    if (pending == clientRequests_.end()) return true;
    if (beforeHandling) beforeHandling(true);
    // Only the client that was asked may answer.
    if (pending->second.session.lock() != session) return fail("an answer from a client that was not asked");
    // The callback is moved out and its entry erased before the call, because the callback may
    // itself send a request or otherwise change the map. A repeated answer then finds nothing.
    auto answer = std::move(pending->second.answer);
    clientRequests_.erase(pending);
    if (answer) answer(OptionalText(*data, "Result"), OptionalText(*data, "Error"));
    return true;
  }

  const auto handler = messages_.find(type->get<std::string>());
  if (beforeHandling) beforeHandling(true);
  if (handler != messages_.end()) handler->second(session, message);
  return true;
}

std::string JsonRouter::RequestClient(const Session& session, const std::string& name, nlohmann::json input,
                                      ClientAnswer answer) {
  const std::string id = "S" + std::to_string(nextId_++);
  // Registered before the push, so the entry already exists whenever the answer arrives.
  clientRequests_[id] = Pending{session, std::move(answer)};
  Push(session, {{"type", "Request"}, {"Name", name}, {"Id", id}, {"Input", std::move(input)}});
  return id;
}

// Also sweeps entries whose session has already been destroyed. The callbacks are dropped without
// being called, so whoever asked must not count on an answer.
void JsonRouter::Forget(const Session& session) {
  for (auto it = clientRequests_.begin(); it != clientRequests_.end();) {
    const auto s = it->second.session.lock();
    if (!s || s == session)
      it = clientRequests_.erase(it);
    else
      ++it;
  }
}

}  // namespace korvask::server
