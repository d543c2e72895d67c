// The reliable session's frames from the server (each behind a one-byte length), and the whole
// input as one of the race session's inner frames.
#include <stdexcept>

#include "core/byte_codec.h"
#include "core/sticky_session.h"
#include "fuzz_support.h"
#include "network/session_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const std::span<const uint8_t> bytes(data, size);
  Velmo::Core::StickySession session;
  try {
    for (const auto chunk : fuzzing::Frames(data, size)) {
      const auto received = session.Receive(chunk);
      for (const auto m : received.messages) (void)m.size();
    }
  } catch (const Velmo::Core::ByteCodecError&) {
  }
  try {
    (void)SessionFrame::Read(bytes);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
