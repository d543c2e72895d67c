#pragma once
// An entity remote call as a client sends it (binary kind 1: group, name, call id and method as
// 7-bit-length texts, tagged arguments, end byte 0) and the reply the server sends (kind 2: call
// id, success byte, error text, value as a 32-bit-length text).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvask::server {

struct EntityCall {
  static constexpr size_t kMaxName = 256;
  static constexpr size_t kMaxCallId = 64;
  static constexpr size_t kMaxArguments = 32;

  std::string group, name, callId, method;
  std::vector<nlohmann::json> args;  // numbers, bools, texts (JSON-carrying tags as their text), vectors as arrays
  // Set when the call is readable up to its id but not beyond: it is answered with this error.
  std::string error;

  // None when not even the call id can be read (`why` says what was wrong).
  static std::optional<EntityCall> Read(std::span<const uint8_t> bytes, std::string* why);
  static std::vector<uint8_t> Reply(const std::string& callId, bool success, const std::string& error,
                                    const std::string& value);
};

}  // namespace korvask::server
