#pragma once
// Shared by the fuzz targets: a quiet log, and the input cut into pieces the way a socket may
// deliver it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/log.h"

namespace fuzzing {

// Log lines are expected for bad input; printing them would only slow the run.
inline void QuietLog() {
  static const bool once = [] {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)once;
}

// Splits the input into chunks whose sizes come from the input's first byte, so the fuzzer
// controls where a stream breaks.
inline std::vector<std::span<const uint8_t>> Chunks(const uint8_t* data, size_t size) {
  std::vector<std::span<const uint8_t>> out;
  if (size == 0) return out;
  const size_t step = static_cast<size_t>(data[0] % 16) + 1;
  for (size_t at = 1; at < size; at += step) out.emplace_back(data + at, std::min(step, size - at));
  return out;
}

// Splits the input into frames, each behind a one-byte length (a short last frame is kept).
inline std::vector<std::span<const uint8_t>> Frames(const uint8_t* data, size_t size) {
  std::vector<std::span<const uint8_t>> out;
  for (size_t at = 0; at < size;) {
    const size_t length = std::min<size_t>(data[at], size - at - 1);
    out.emplace_back(data + at + 1, length);
    at += 1 + length;
  }
  return out;
}

}  // namespace fuzzing
