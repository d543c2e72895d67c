// The backend's JSON input: one text message routed to a request, an answer or a one-way
// message.
#include <string>

#include "fuzz_support.h"
#include "server/detail/json_router.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  static korvask::server::JsonRouter* router = [] {
    auto* r = new korvask::server::JsonRouter();
    r->On("Echo", [](const auto&, const nlohmann::json& input, auto reply) { reply(input); });
    r->OnMessage("Lobby", [](const auto&, const nlohmann::json& message) { (void)message.dump(); });
    return r;
  }();
  std::string error;
  (void)router->Route(nullptr, std::string(reinterpret_cast<const char*>(data), size), &error);
  return 0;
}
