#pragma once
// Little-endian writes into a growing byte array, a face over the core byte codec.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/byte_codec.h"

namespace Velmo::GameNetwork::General {

class BinaryWriter {
 public:
  void WriteByte(uint8_t v) { codec_.WriteByte(v); }
  void WriteBoolean(bool v) { codec_.WriteBool(v); }
  void WriteInt16(int16_t v) { codec_.WriteInt16(v); }
  void WriteUInt16(uint16_t v) { codec_.WriteUInt16(v); }
  void WriteInt32(int32_t v) { codec_.WriteInt32(v); }
  void WriteUInt32(uint32_t v) { codec_.WriteUInt32(v); }
  void WriteInt64(int64_t v) { codec_.WriteInt64(v); }
  void WriteUInt64(uint64_t v) { codec_.WriteUInt64(v); }
  void WriteSingle(float v) { codec_.WriteFloat(v); }
  void WriteDouble(double v) { codec_.WriteDouble(v); }
  // One UTF-16 code unit as UTF-8 (a lone surrogate is written as U+FFFD).
  void WriteChar(char16_t c);
  void WriteBytes(std::span<const uint8_t> bytes) { codec_.WriteBytes(bytes); }
  // An int32 length and the bytes.
  void WriteBlock32(std::span<const uint8_t> bytes);
  // str7: a 7-bit variable-length byte count and the UTF-8 bytes.
  void WriteString(std::string_view text);
  // str32: an int32 byte count and the UTF-8 bytes.
  void WriteString32(std::string_view text);
  void Write7BitEncodedInt(int32_t value) { codec_.Write7BitInt(static_cast<uint32_t>(value)); }

  const std::vector<uint8_t>& bytes() const { return codec_.bytes(); }
  std::vector<uint8_t> Take() { return codec_.Take(); }
  size_t size() const { return codec_.size(); }

 private:
  Velmo::Core::ByteWriter codec_;
};

}  // namespace Velmo::GameNetwork::General
