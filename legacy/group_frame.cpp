/*
 * Converts frame groups to compressed records and back. Outgoing groups become JSON text, are
 * compressed and get their length in front; incoming bytes pass through RecordSplitter, whose
 * payloads go to DecodeRecordPayload. The splitter keeps an unfinished record between calls, so
 * one instance must receive the bytes of a single stream in order.
 */
#include "legacy/group_frame.h"

#include "core/byte_codec.h"
#include "core/util.h"
#include "engine/json_reader.h"
#include "legacy/legacy_records.h"

namespace Zandrel::classes {

GroupFrame GroupFrame::FromJson(const nlohmann::json& object) {
  if (!object.is_object()) throw std::invalid_argument("group is not a JSON object");
  auto frames = object.find("frames");
  if (frames == object.end() || !frames->is_array()) throw std::invalid_argument("group has no frame list");
  GroupFrame group;
  // Read through its text like the frames' values: the number 7 and the text "7" alike.
  if (object.contains("id")) group.id = Zandrel::legacy::ReadInt(object, "id");
  group.frames.reserve(frames->size());
  for (const auto& f : *frames) group.frames.push_back(DataFrame::FromJson(f));
  return group;
}

nlohmann::json GroupFrame::ToJObject() {
  nlohmann::json list = nlohmann::json::array();
  for (auto& f : frames) list.push_back(f.ToJsonObject());
  return {{"frames", std::move(list)}, {"id", id}};
}

std::vector<uint8_t> EncodeRecord(GroupFrame& group) {
  const std::string text = group.ToJObject().dump();
  const auto payload =
      Velmo::Core::Util::Compress(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  Velmo::Core::ByteWriter record(4 + payload.size());
  record.WriteUInt32(static_cast<uint32_t>(payload.size()));
  record.WriteBytes(payload);
  return record.Take();
}

// Failures while inflating or building the group are rethrown as LegacyRecordError, so callers
// have one type to catch for a bad record.
GroupFrame DecodeRecordPayload(std::span<const uint8_t> payload, const LegacyRecordLimits& limits) {
  std::vector<uint8_t> inflated;
  try {
    inflated = Velmo::Core::Util::Decompress(payload, limits.maxInflatedLength);
  } catch (const std::exception& e) {
    throw LegacyRecordError(std::string("record is not a gzip stream: ") + e.what());
  }
  auto json = engine::ReadJson(std::span<const uint8_t>(inflated));
  if (json.is_discarded() || !json.is_object()) throw LegacyRecordError("record is not a JSON object");
  try {
    return GroupFrame::FromJson(json);
  } catch (const std::exception& e) {
    throw LegacyRecordError(std::string("record is not a frame group: ") + e.what());
  }
}

void RecordSplitter::Feed(std::span<const uint8_t> bytes, std::vector<std::vector<uint8_t>>& out) {
  for (uint8_t b : bytes) {
    ++counter_;
    // counter_ includes the four length bytes. With a length of 3, the bytes 5 to 7 are payload,
    // and the record is complete when 7 - 4 equals 3.
    if (counter_ <= 4) {
      lengthBytes_[counter_ - 1] = b;
      if (counter_ == 4) {
        payloadLength_ = static_cast<uint32_t>(Velmo::Core::ByteReader::GetLE(lengthBytes_, 4));
        // An empty record must end here, since no payload byte follows to reach the completion
        // test below.
        if (payloadLength_ == 0) {
          payload_.clear();
          counter_ = 0;
        } else if (payloadLength_ > limits_.maxRecordLength) {
          // State is cleared before throwing. Payloads already in out stay there, and the rest of
          // this call's bytes are not read.
          Reset();
          throw LegacyRecordError("record length beyond the limit");
        } else {
          payload_.reserve(payloadLength_);
        }
      }
      continue;
    }
    payload_.push_back(b);
    if (counter_ - 4 == payloadLength_) {
      out.push_back(std::move(payload_));
      // A moved-from vector has no specified content, so the buffer is assigned afresh.
      payload_ = {};
      counter_ = 0;
    }
  }
}

void RecordSplitter::Reset() {
  counter_ = 0;
  payloadLength_ = 0;
  payload_.clear();
}

}  // namespace Zandrel::classes
