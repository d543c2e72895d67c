// The local backend's reading of entity remote calls (binary kind 1) and the reply it builds.
#include <string>

#include "fuzz_support.h"
#include "server/detail/entity_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  std::string why;
  const auto call = korvask::server::EntityCall::Read(std::span<const uint8_t>(data, size), &why);
  if (call) (void)korvask::server::EntityCall::Reply(call->callId, call->error.empty(), call->error, call->method);
  return 0;
}
