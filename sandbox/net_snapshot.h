#pragma once
// The world around a point: the players owning the objects in range and those objects with
// their parameter records.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "sandbox/binary_reader.h"
#include "sandbox/binary_writer.h"

namespace Velmo::GameNetwork::General {

struct NetSnapshot {
  struct PlayerEntry {
    uint32_t Id = 0;
    std::string AccountId;
    double EnterTime = 0;
  };
  struct ObjectEntry {
    uint32_t Id = 0;
    int32_t ResourceHash = 0;
    double CreateTime = 0;
    engine::Vector3 Position{0.0f};
    engine::Vector3 EulerAngles{0.0f};
    int32_t UniqueId = 0;
    bool AutoOwner = false;
    float TimeOut = 0;
    uint32_t OwnerId = 0;  // 0: no owner
    // The object's parameter state record; empty when it has no parameters.
    std::vector<uint8_t> Params;
  };

  double Time = 0;
  int32_t SendRateMs = 0;
  uint32_t LastObjectId = 0;
  std::vector<PlayerEntry> Players;
  std::vector<ObjectEntry> Objects;

  std::vector<uint8_t> Write() const;
  // Throws NetReadError when the bytes are short or malformed (negative counts or lengths).
  static NetSnapshot Read(std::span<const uint8_t> bytes);
};

}  // namespace Velmo::GameNetwork::General
