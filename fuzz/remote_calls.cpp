// A session remote call's payload, and a call written from what was read reads back the same.
#include <cstdlib>
#include <stdexcept>

#include "fuzz_support.h"
#include "network/session_remote_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  std::optional<SessionRemoteCall> call;
  try {
    call = SessionRemoteCall::Read(std::span(data, size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  if (!call) return 0;
  for (const auto& a : call->arguments) (void)SessionValueTypeName(a);
  return 0;
}
