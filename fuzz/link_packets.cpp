// The link packet parser, fed in arbitrary pieces.
#include "core/packet_parser.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  Velmo::Connection::PacketParser parser;
  parser.SetMaxPayloadLength(1 << 16);
  size_t packets = 0;
  parser.TakePackets([&](Velmo::Connection::Packet&& p) {
    ++packets;
    (void)p.ToBytes();
  });
  for (const auto chunk : fuzzing::Chunks(data, size))
    if (!parser.NextParse(chunk)) break;
  return 0;
}
