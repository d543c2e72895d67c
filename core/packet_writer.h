#pragma once
// Little-endian writer of the transport's primitive encodings: byte, bool, int32, int64,
// length-prefixed UTF-8 text (7-bit variable-length prefix) and raw bytes.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Velmo::Core {

class PacketWriter {
 public:
  PacketWriter() = default;
  explicit PacketWriter(size_t reserve) { bytes_.reserve(reserve); }

  void WriteByte(uint8_t v) { bytes_.push_back(v); }
  void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
  void WriteInt32(int32_t v) { WriteLE(static_cast<uint32_t>(v), 4); }
  void WriteInt64(int64_t v) { WriteLE(static_cast<uint64_t>(v), 8); }
  void Write7BitEncodedInt(uint32_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(v));
  }
  void WriteText(std::string_view utf8) {
    Write7BitEncodedInt(static_cast<uint32_t>(utf8.size()));
    bytes_.insert(bytes_.end(), utf8.begin(), utf8.end());
  }
  void WriteBytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }

  // Writes v little-endian into dest[0..n).
  static void PutLE(uint8_t* dest, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) dest[i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  void WriteLE(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace Velmo::Core
