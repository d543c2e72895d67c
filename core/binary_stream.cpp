/*
 * Packs values into a growing byte vector and reads them back from a borrowed view, in the same
 * order and widths. Fixed-size numbers pass through WriteLE and ReadLE, floats as their raw bit
 * patterns. The reader's checks sit in ReadLE and ReadLength, which the other reads build on, and
 * they run before the bytes concerned are touched.
 */
#include "core/binary_stream.h"

#include <bit>
#include <stdexcept>

namespace Velmo::Core {

void BinaryWriter::WriteLE(uint64_t v, int count) {
  for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void BinaryWriter::WriteFloat(float v) { WriteLE(std::bit_cast<uint32_t>(v), 4); }
void BinaryWriter::WriteDouble(double v) { WriteLE(std::bit_cast<uint64_t>(v), 8); }

// Seven bits a byte, with the top bit set while more follow: 300 becomes 0xAC 0x02, and 0 still
// takes one byte.
void BinaryWriter::Write7BitInt(uint64_t v) {
  while (v >= 0x80) {
    bytes_.push_back(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes_.push_back(static_cast<uint8_t>(v));
}

void BinaryWriter::WriteString(std::string_view v) {
  Write7BitInt(v.size());
  bytes_.insert(bytes_.end(), v.begin(), v.end());
}

void BinaryWriter::WriteBytes(std::span<const uint8_t> v) {
  Write7BitInt(v.size());
  bytes_.insert(bytes_.end(), v.begin(), v.end());
}

void BinaryWriter::WriteVector3(const engine::Vector3& v) {
  WriteFloat(v.x), WriteFloat(v.y), WriteFloat(v.z);
}

void BinaryWriter::WriteQuaternion(const engine::Quaternion& q) {
  WriteFloat(q.x), WriteFloat(q.y), WriteFloat(q.z), WriteFloat(q.w);
}

uint8_t BinaryReader::ReadByte() { return static_cast<uint8_t>(ReadLE(1)); }

uint64_t BinaryReader::ReadLE(int count) {
  // Checked before at_ moves, so a short read consumes nothing.
  if (remaining() < static_cast<size_t>(count)) throw std::runtime_error("binary data ends too soon");
  uint64_t v = 0;
  for (int i = 0; i < count; ++i) v |= static_cast<uint64_t>(bytes_[at_ + static_cast<size_t>(i)]) << (8 * i);
  at_ += static_cast<size_t>(count);
  return v;
}

float BinaryReader::ReadFloat() { return std::bit_cast<float>(static_cast<uint32_t>(ReadLE(4))); }
double BinaryReader::ReadDouble() { return std::bit_cast<double>(ReadLE(8)); }

uint64_t BinaryReader::Read7BitInt() {
  uint64_t v = 0;
  // Allows ten groups, enough for 64 bits; a tenth byte that still has its top bit set ends in the
  // throw.
  for (int shift = 0; shift < 64; shift += 7) {
    const uint8_t b = ReadByte();
    v |= static_cast<uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return v;
  }
  throw std::runtime_error("binary data holds a malformed length");
}

size_t BinaryReader::ReadLength() {
  const uint64_t n = Read7BitInt();
  // Compared as 64 bits before the cast and before the callers allocate, so a huge length throws
  // instead of reserving memory.
  if (n > remaining()) throw std::runtime_error("binary data ends too soon");
  return static_cast<size_t>(n);
}

std::string BinaryReader::ReadString() {
  const size_t n = ReadLength();
  std::string out(reinterpret_cast<const char*>(bytes_.data() + at_), n);
  at_ += n;
  return out;
}

std::vector<uint8_t> BinaryReader::ReadBytes() {
  const size_t n = ReadLength();
  std::vector<uint8_t> out(bytes_.begin() + static_cast<long>(at_), bytes_.begin() + static_cast<long>(at_ + n));
  at_ += n;
  return out;
}

engine::Vector3 BinaryReader::ReadVector3() {
  // Declarators run left to right, which fixes the read order; calls placed as function arguments
  // would have no set order.
  const float x = ReadFloat(), y = ReadFloat(), z = ReadFloat();
  return {x, y, z};
}

engine::Quaternion BinaryReader::ReadQuaternion() {
  const float x = ReadFloat(), y = ReadFloat(), z = ReadFloat(), w = ReadFloat();
  return engine::Quaternion(w, x, y, z);  // glm takes w first
}

}  // namespace Velmo::Core
