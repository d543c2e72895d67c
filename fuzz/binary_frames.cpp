// The backend's binary frames: the session frame of a kind-10 message and the remote call in it.
#include <stdexcept>

#include "backend/binary_frame.h"
#include "fuzz_support.h"
#include "network/session_frame.h"
#include "network/session_remote_call.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  try {
    const auto frame = Velmo::BinaryFrame::ReadSessionFrame(std::span(data, size));
    const auto inner = SessionFrame::Read(frame.payload);
    if (const auto* call = std::get_if<SessionFrame::Call>(&inner)) (void)SessionRemoteCall::Read(call->payload);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
