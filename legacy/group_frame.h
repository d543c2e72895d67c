#pragma once
// Frame groups of the older server link and their TCP records: a 4-byte little-endian length
// and the gzip stream of the group's JSON text. A record of length 0 is a keep-alive.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "network/data_frame.h"

namespace Zandrel::classes {

class GroupFrame {
 public:
  GroupFrame() = default;
  // Throws std::invalid_argument when "frames" is missing or not an array, "id" is not a
  // 32-bit integer, or a frame cannot be built.
  static GroupFrame FromJson(const nlohmann::json& object);

  int32_t id = 0;  // 0: no acknowledgement asked
  std::vector<DataFrame> frames;

  int Count() const { return static_cast<int>(frames.size()); }
  int length() const { return Count(); }
  DataFrame& Item(int index) { return frames.at(static_cast<size_t>(index)); }
  void Clear() { frames.clear(); }
  void AddFrame(DataFrame frame) { frames.push_back(std::move(frame)); }
  nlohmann::json ToJObject();
};

// Thrown for a record that breaks the format (bad length, bad gzip, bad JSON).
class LegacyRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LegacyRecordLimits {
  uint32_t maxRecordLength = 1u << 20;  // compressed bytes of one record
  size_t maxInflatedLength = 8u << 20;  // bytes one record may inflate to
};

// The whole record of a group: length and gzip payload.
std::vector<uint8_t> EncodeRecord(GroupFrame& group);
// The group of a record's payload; throws LegacyRecordError.
GroupFrame DecodeRecordPayload(std::span<const uint8_t> payload, const LegacyRecordLimits& limits = {});

// Splits a byte stream into record payloads, byte by byte as they arrive.
class RecordSplitter {
 public:
  explicit RecordSplitter(LegacyRecordLimits limits = {}) : limits_(limits) {}
  // Appends the bytes; complete payloads go to `out` in order (keep-alives yield nothing).
  // Throws LegacyRecordError for a length above the limit.
  void Feed(std::span<const uint8_t> bytes, std::vector<std::vector<uint8_t>>& out);
  void Reset();
  bool midRecord() const { return counter_ > 0; }

 private:
  LegacyRecordLimits limits_;
  uint32_t counter_ = 0;
  uint8_t lengthBytes_[4]{};
  uint32_t payloadLength_ = 0;
  std::vector<uint8_t> payload_;
};

}  // namespace Zandrel::classes
