#pragma once
// Little-endian binary writing and reading. Texts are UTF-8 after their byte length as a
// 7-bit variable-length integer, lowest group first; a bool is one byte.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace Velmo::Core {

class BinaryWriter {
 public:
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteByte(uint8_t v) { bytes_.push_back(v); }
  void WriteInt32(int32_t v) { WriteLE(static_cast<uint32_t>(v), 4); }
  void WriteUInt32(uint32_t v) { WriteLE(v, 4); }
  void WriteInt64(int64_t v) { WriteLE(static_cast<uint64_t>(v), 8); }
  void WriteFloat(float v);
  void WriteDouble(double v);
  void Write7BitInt(uint64_t v);
  void WriteString(std::string_view v);
  void WriteBytes(std::span<const uint8_t> v);  // length first
  void WriteVector3(const engine::Vector3& v);
  void WriteQuaternion(const engine::Quaternion& q);  // x, y, z, w

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void WriteLE(uint64_t v, int count);
  std::vector<uint8_t> bytes_;
};

// Every read throws std::runtime_error when the bytes end too soon or a length is impossible.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool ReadBool() { return ReadByte() != 0; }
  uint8_t ReadByte();
  int32_t ReadInt32() { return static_cast<int32_t>(ReadLE(4)); }
  uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadLE(4)); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadLE(8)); }
  float ReadFloat();
  double ReadDouble();
  uint64_t Read7BitInt();
  std::string ReadString();
  std::vector<uint8_t> ReadBytes();
  engine::Vector3 ReadVector3();
  engine::Quaternion ReadQuaternion();

  size_t remaining() const { return bytes_.size() - at_; }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  uint64_t ReadLE(int count);
  size_t ReadLength();
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace Velmo::Core
