#pragma once
// Little-endian writes into a growing byte array.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Velmo::GameNetwork::General {

class BinaryWriter {
 public:
  void WriteByte(uint8_t v) { bytes_.push_back(v); }
  void WriteBoolean(bool v) { bytes_.push_back(v ? 1 : 0); }
  void WriteInt16(int16_t v) { Store(static_cast<uint16_t>(v)); }
  void WriteUInt16(uint16_t v) { Store(v); }
  void WriteInt32(int32_t v) { Store(static_cast<uint32_t>(v)); }
  void WriteUInt32(uint32_t v) { Store(v); }
  void WriteInt64(int64_t v) { Store(static_cast<uint64_t>(v)); }
  void WriteUInt64(uint64_t v) { Store(v); }
  void WriteSingle(float v);
  void WriteDouble(double v);
  // One UTF-16 code unit as UTF-8 (a lone surrogate is written as U+FFFD).
  void WriteChar(char16_t c);
  void WriteBytes(std::span<const uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  // An int32 length and the bytes.
  void WriteBlock32(std::span<const uint8_t> bytes);
  // str7: a 7-bit variable-length byte count and the UTF-8 bytes.
  void WriteString(std::string_view text);
  // str32: an int32 byte count and the UTF-8 bytes.
  void WriteString32(std::string_view text);
  void Write7BitEncodedInt(int32_t value);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }

 private:
  template <class U>
  void Store(U v) {
    for (size_t i = 0; i < sizeof(U); ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace Velmo::GameNetwork::General
