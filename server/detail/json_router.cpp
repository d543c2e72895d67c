#include "server/detail/json_router.h"

namespace korvask::server {
namespace {

std::optional<std::string> OptionalText(const nlohmann::json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

bool JsonRouter::Route(const Session& session, const std::string& text, std::string* error) {
  const auto message = nlohmann::json::parse(text, nullptr, false);
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!message.is_object()) return fail("not a JSON object");
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) return fail("no type");

  if (*type == "Request") {
    const auto data = message.find("data");
    if (data == message.end() || !data->is_object()) return fail("a request without data");
    const std::string name = data->value("name", "");
    const std::string id = data->value("id", "");
    if (id.empty()) return fail("a request without id");
    const auto inputIt = data->find("input");
    const nlohmann::json input = inputIt != data->end() && inputIt->is_object() ? *inputIt : nlohmann::json::object();
    std::weak_ptr<ClientSession> weak = session;
    Reply reply = [weak, id](nlohmann::json result) {
      if (const auto s = weak.lock())
        s->SendString(
            nlohmann::json{{"type", "Response"}, {"data", {{"id", id}, {"result", std::move(result)}}}}.dump(), true);
    };
    const auto handler = requests_.find(name);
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
    if (pending == clientRequests_.end()) return true;
    // Only the client that was asked may answer.
    if (pending->second.session.lock() != session) return fail("an answer from a client that was not asked");
    auto answer = std::move(pending->second.answer);
    clientRequests_.erase(pending);
    if (answer) answer(OptionalText(*data, "Result"), OptionalText(*data, "Error"));
    return true;
  }

  const auto handler = messages_.find(type->get<std::string>());
  if (handler != messages_.end()) handler->second(session, message);
  return true;
}

std::string JsonRouter::RequestClient(const Session& session, const std::string& name, nlohmann::json input,
                                      ClientAnswer answer) {
  const std::string id = "S" + std::to_string(nextId_++);
  clientRequests_[id] = Pending{session, std::move(answer)};
  Push(session, {{"type", "Request"}, {"Name", name}, {"Id", id}, {"Input", std::move(input)}});
  return id;
}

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
