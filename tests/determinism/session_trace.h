#pragma once
// A recorded online race replayed through the race session without a backend: the server's
// frames (opening, time ticks, the other cars' samples, messages, bumps, finishes, the result,
// the close) come from a script seeded like the session, and the client's own calls go back to
// it as a server would relay them.
#include <cstdint>
#include <string>

namespace determinism {

struct SessionTrace {
  // FNV-1a over the session's seeded draws, the remote calls in the order and step they ran,
  // the finish records and every frame the client sent.
  uint64_t hash = 0;
  std::string fault;  // empty when the race ran as recorded
};

// Needs a current engine; resets it first.
SessionTrace RecordedSessionTrace(int32_t seed);

}  // namespace determinism
