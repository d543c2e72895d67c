#pragma once
// The messages between the client handler and the game server: action types, the parameter
// and remote-call records, the client's batch and the server's frame.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sandbox/binary_reader.h"
#include "sandbox/binary_writer.h"
#include "sandbox/net_value.h"

namespace Velmo::GameNetwork::General {

enum class NetRPCMode : uint8_t { ToAll = 0, ToOwner = 1 };

// Actions a client sends.
namespace ClientAction {
inline constexpr uint8_t ParamChanges = 10;
inline constexpr uint8_t Instantiate = 11;
inline constexpr uint8_t Ping = 12;
inline constexpr uint8_t Destroy = 14;
inline constexpr uint8_t RemoteCall = 15;
}  // namespace ClientAction

// Actions the server sends.
namespace ServerAction {
inline constexpr uint8_t Welcome = 1;
inline constexpr uint8_t Player = 3;
inline constexpr uint8_t PlayerLeft = 4;
inline constexpr uint8_t Time = 8;
inline constexpr uint8_t ObjectCreated = 11;
inline constexpr uint8_t Pong = 13;
inline constexpr uint8_t ObjectDestroyed = 14;
inline constexpr uint8_t RemoteCall = 15;
inline constexpr uint8_t Parameters = 20;
}  // namespace ServerAction

struct ParamChange {
  int32_t Hash = 0;
  NetValue Value;
};

// Client to server, one per object: uint32 id, uint16 count, per entry hash and tagged value.
struct ParamChangeRecord {
  uint32_t ObjectId = 0;
  std::vector<ParamChange> Entries;

  void Write(BinaryWriter& w) const;
  static ParamChangeRecord Read(BinaryReader& r);
};

struct ParamState {
  int32_t Hash = 0;
  double UpdateTime = 0;
  NetValue Value;
};

// Server to client: uint16 count, per entry hash, float64 update time and tagged value.
struct ParamStateRecord {
  static void WriteEntry(BinaryWriter& w, const ParamState& entry);
  static void Write(BinaryWriter& w, const std::vector<ParamState>& entries);
  // The whole record, so a broken record applies nothing.
  static std::vector<ParamState> Read(BinaryReader& r);
};

// uint32 object id, int32 method hash, uint8 mode, uint8 argument count, tagged arguments.
struct RemoteCallRecord {
  static constexpr size_t kMaxArguments = 255;
  uint32_t ObjectId = 0;
  int32_t MethodHash = 0;
  uint8_t Mode = 0;
  std::vector<NetValue> Arguments;

  // Throws std::length_error past 255 arguments.
  void Write(BinaryWriter& w) const;
  static RemoteCallRecord Read(BinaryReader& r);
};

// A client action as queued: type, send time, int32 payload length, payload.
struct ClientActionView {
  uint8_t Type = 0;
  double SendTime = 0;
  std::span<const uint8_t> Payload;
};

// A server frame action: type and payload.
struct ServerActionView {
  uint8_t Type = 0;
  std::span<const uint8_t> Payload;
};

struct ServerFrameView {
  double Time = 0;
  std::vector<ServerActionView> Actions;
};

class NetWire {
 public:
  static std::vector<uint8_t> MakeClientAction(uint8_t type, double sendTime, std::span<const uint8_t> payload);
  // uint16 action count, then each action with an int32 length.
  static std::vector<uint8_t> MakeClientBatch(const std::vector<std::vector<uint8_t>>& actions);
  static ClientActionView ReadClientAction(std::span<const uint8_t> action);
  // The actions of a batch, each whole. Framing that breaks (a count or a length past the end)
  // ends the batch with a log line; the actions before it stand.
  static std::vector<std::span<const uint8_t>> ReadClientBatch(std::span<const uint8_t> batch);

  // float64 time, uint16 count 1, then uint8 type, int32 length, payload.
  static std::vector<uint8_t> MakeServerFrame(double time, uint8_t type, std::span<const uint8_t> payload);
  // The frame's time and actions; broken framing ends the action list with a log line, and a
  // frame too short for its header gives none.
  static std::optional<ServerFrameView> ReadServerFrame(std::span<const uint8_t> frame);
};

}  // namespace Velmo::GameNetwork::General
