/*
 * Holds sent frames in number order until a cumulative acknowledgement pops them from the front,
 * and judges incoming numbers against the last one accepted.
 */
#include "core/session_numbering.h"

#include <utility>

#include "core/byte_codec.h"

namespace Velmo::Core {

const std::vector<uint8_t>& SessionNumbering::Keep(int32_t number, std::vector<uint8_t> frame) {
  outputBuffer.push_back({number, std::move(frame)});
  return outputBuffer.back().frame;
}

void SessionNumbering::Acknowledge(int32_t n) {
  while (!outputBuffer.empty() && outputBuffer.front().number <= n) outputBuffer.pop_front();
}

SessionNumbering::Verdict SessionNumbering::Accept(int32_t number) {
  // Widened: a peer may send the largest number, after which nothing is next.
  if (_dublicateDetection == -1 || int64_t{number} == int64_t{_dublicateDetection} + 1) {
    _dublicateDetection = number;
    return {true, number};
  }
  // With 5 accepted last, a frame 7 is answered with 5 and a repeated 3 with 3; the last accepted
  // number stays 5.
  return {false, number <= _dublicateDetection ? number : _dublicateDetection};
}

std::vector<uint8_t> SessionNumbering::AckFrame(int32_t n) {
  ByteWriter w(5);
  w.WriteByte(5);
  w.WriteInt32(n);
  return w.Take();
}

}  // namespace Velmo::Core
