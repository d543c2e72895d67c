// The sandbox's wire: a client batch with its actions and records, and a server frame.
#include "fuzz_support.h"
#include "sandbox/net_wire.h"

using namespace Velmo::GameNetwork::General;

namespace {

// Swallows a failed read so that the reads after it still run.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const NetReadError&) {
  }
}

// Tries the same bytes as each record kind, with a new reader each time so that every attempt
// starts at the first byte.
void Records(std::span<const uint8_t> payload) {
  Guarded([&] {
    BinaryReader r(payload);
    (void)ParamChangeRecord::Read(r);
  });
  Guarded([&] {
    BinaryReader r(payload);
    (void)ParamStateRecord::Read(r);
  });
  Guarded([&] {
    BinaryReader r(payload);
    (void)RemoteCallRecord::Read(r);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  const std::span<const uint8_t> bytes(data, size);
  for (const auto action : NetWire::ReadClientBatch(bytes))
    Guarded([&] { Records(NetWire::ReadClientAction(action).Payload); });
  if (const auto frame = NetWire::ReadServerFrame(bytes))
    for (const auto& a : frame->Actions) Records(a.Payload);
  // The raw input too, so the record readers are reached without a valid batch or frame.
  Records(bytes);
  return 0;
}
