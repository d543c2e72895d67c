// Message packets with groups and gzip, as a received link packet's bytes.
#include "core/byte_codec.h"
#include "core/message_codec.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  try {
    const auto messages = Velmo::Core::MessageCodec::Decode(std::span(data, size));
    size_t total = 0;
    for (const auto& m : messages) total += m.data.size();
    (void)total;
  } catch (const Velmo::Core::MessageError&) {
  } catch (const Velmo::Core::ByteCodecError&) {
  }
  return 0;
}
