// The older server link's records: the splitter over a stream cut in pieces, then each payload
// inflated and read as a frame group.
#include <stdexcept>

#include "fuzz_support.h"
#include "legacy/group_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::QuietLog();
  Zandrel::classes::LegacyRecordLimits limits;
  limits.maxRecordLength = 1 << 16;
  limits.maxInflatedLength = 1 << 20;
  Zandrel::classes::RecordSplitter splitter(limits);
  std::vector<std::vector<uint8_t>> payloads;
  try {
    for (const auto chunk : fuzzing::Chunks(data, size)) splitter.Feed(chunk, payloads);
  } catch (const Zandrel::classes::LegacyRecordError&) {
  }
  // The whole input as one payload too, so the group reader is reached without a valid length.
  payloads.emplace_back(data, data + size);
  for (const auto& p : payloads) {
    try {
      auto group = Zandrel::classes::DecodeRecordPayload(p, limits);
      (void)group.ToJObject();
      for (const auto& frame : group.frames) {
        (void)frame.GetString("data");
        try {
          (void)frame.GetInt("id");
        } catch (const std::invalid_argument&) {
        }
      }
    } catch (const Zandrel::classes::LegacyRecordError&) {
    } catch (const std::invalid_argument&) {
    }
  }
  return 0;
}
