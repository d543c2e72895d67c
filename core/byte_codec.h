#pragma once
// The one little-endian byte codec of the tree: a reader over a byte view and a writer into a
// byte vector. Every value is assembled byte by byte, so the host's byte order never shows.
// Texts are UTF-8 after their byte length as a 7-bit variable-length integer, lowest group
// first; a bool is one byte.
#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Core {

// A read that the bytes cannot satisfy. A failed read leaves the reader's position as it was.
class ByteCodecError : public std::runtime_error {
 public:
  enum class Kind { ShortRead, BadData };
  ByteCodecError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  explicit ByteCodecError(const std::string& what) : ByteCodecError(Kind::BadData, what) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t ReadByte() {
    Need(1);
    return bytes_[pos_++];
  }
  bool ReadBool() { return ReadByte() != 0; }
  int16_t ReadInt16() { return static_cast<int16_t>(ReadLE(2)); }
  uint16_t ReadUInt16() { return static_cast<uint16_t>(ReadLE(2)); }
  int32_t ReadInt32() { return static_cast<int32_t>(ReadLE(4)); }
  uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadLE(4)); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadLE(8)); }
  uint64_t ReadUInt64() { return ReadLE(8); }
  float ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }
  double ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

  // At most five groups, the last holding the top four bits.
  uint32_t Read7BitInt32() {
    const size_t start = pos_;
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (pos_ >= bytes_.size()) Fail(start, ByteCodecError::Kind::ShortRead, "truncated length");
      const uint8_t b = bytes_[pos_++];
      if (shift == 28 && b > 0x0F) Fail(start, ByteCodecError::Kind::BadData, "bad 7-bit encoded integer");
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    Fail(start, ByteCodecError::Kind::BadData, "bad 7-bit encoded integer");
  }
  // At most ten groups.
  uint64_t Read7BitInt64() {
    const size_t start = pos_;
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos_ >= bytes_.size()) Fail(start, ByteCodecError::Kind::ShortRead, "truncated length");
      const uint8_t b = bytes_[pos_++];
      value |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    Fail(start, ByteCodecError::Kind::BadData, "bad 7-bit encoded integer");
  }

  // A view of the next n bytes; a negative n is bad data.
  std::span<const uint8_t> ReadBytes(int64_t n) {
    if (n < 0) throw ByteCodecError(ByteCodecError::Kind::BadData, "negative length " + std::to_string(n));
    Need(static_cast<size_t>(n));
    const auto view = bytes_.subspan(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return view;
  }
  // A 7-bit length and that many bytes.
  std::span<const uint8_t> ReadSizedBytes() {
    const size_t start = pos_;
    const uint32_t n = Read7BitInt32();
    if (n > Remaining()) Fail(start, ByteCodecError::Kind::ShortRead, "truncated data");
    return ReadBytes(static_cast<int64_t>(n));
  }
  std::string ReadText() {
    const auto bytes = ReadSizedBytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }

  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  // The n-byte little-endian value at src (the caller has checked the n bytes are there).
  static uint64_t GetLE(const uint8_t* src, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(src[i]) << (8 * i);
    return v;
  }

 private:
  void Need(size_t n) const {
    if (n > Remaining())
      throw ByteCodecError(ByteCodecError::Kind::ShortRead, "truncated data: " + std::to_string(n) +
                                                                " bytes wanted at " + std::to_string(pos_) + " of " +
                                                                std::to_string(bytes_.size()));
  }
  [[noreturn]] void Fail(size_t restore, ByteCodecError::Kind kind, const char* what) {
    pos_ = restore;
    throw ByteCodecError(kind, what);
  }
  uint64_t ReadLE(int n) {
    Need(static_cast<size_t>(n));
    const uint64_t v = GetLE(bytes_.data() + pos_, n);
    pos_ += static_cast<size_t>(n);
    return v;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

class ByteWriter {
 public:
  ByteWriter() = default;
  explicit ByteWriter(size_t reserve) { bytes_.reserve(reserve); }
  // Goes on writing after the bytes already in `start`.
  explicit ByteWriter(std::vector<uint8_t>&& start) : bytes_(std::move(start)) {}

  void WriteByte(uint8_t v) { bytes_.push_back(v); }
  void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
  void WriteInt16(int16_t v) { WriteLE(static_cast<uint16_t>(v), 2); }
  void WriteUInt16(uint16_t v) { WriteLE(v, 2); }
  void WriteInt32(int32_t v) { WriteLE(static_cast<uint32_t>(v), 4); }
  void WriteUInt32(uint32_t v) { WriteLE(v, 4); }
  void WriteInt64(int64_t v) { WriteLE(static_cast<uint64_t>(v), 8); }
  void WriteUInt64(uint64_t v) { WriteLE(v, 8); }
  void WriteFloat(float v) { WriteLE(std::bit_cast<uint32_t>(v), 4); }
  void WriteDouble(double v) { WriteLE(std::bit_cast<uint64_t>(v), 8); }
  void Write7BitInt(uint64_t v) {
    while (v >= 0x80) {
      bytes_.push_back(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(v));
  }
  // The bytes as they are.
  void WriteBytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void WriteBytes(std::string_view b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // A 7-bit length and the bytes.
  void WriteSizedBytes(std::span<const uint8_t> b) {
    Write7BitInt(b.size());
    WriteBytes(b);
  }
  void WriteText(std::string_view utf8) {
    Write7BitInt(utf8.size());
    WriteBytes(utf8);
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  size_t size() const { return bytes_.size(); }

  // Writes v little-endian into dest[0..n), for a field filled in after its bytes were placed.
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
