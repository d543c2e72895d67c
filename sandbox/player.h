#pragma once
#include <cstdint>
#include <string>

namespace Velmo::GameNetwork::General {

// A player known to the client handler.
struct Player {
  uint32_t Id = 0;
  int32_t Ping = 0;
  std::string AccountId;
  double EnterTime = 0;
  bool IsMe = false;
};

}  // namespace Velmo::GameNetwork::General
