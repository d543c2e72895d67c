#pragma once
// Little-endian reader of the transport's primitive encodings over a byte view. A read past
// the end throws PacketReadError and leaves the position where it was.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace Velmo::Core {

class PacketReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PacketReader {
 public:
  explicit PacketReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t ReadByte() {
    Need(1);
    return bytes_[pos_++];
  }
  bool ReadBool() { return ReadByte() != 0; }
  int32_t ReadInt32() { return static_cast<int32_t>(ReadLE(4)); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadLE(8)); }
  uint32_t Read7BitEncodedInt() {
    uint32_t value = 0;
    const size_t start = pos_;
    for (int shift = 0; shift < 35; shift += 7) {
      if (pos_ >= bytes_.size()) {
        pos_ = start;
        throw PacketReadError("truncated length");
      }
      const uint8_t b = bytes_[pos_++];
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    pos_ = start;
    throw PacketReadError("bad length");
  }
  std::string ReadText() {
    const size_t start = pos_;
    const uint32_t n = Read7BitEncodedInt();
    if (n > Remaining()) {
      pos_ = start;
      throw PacketReadError("truncated text");
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  // A view of the next n bytes (n < 0 or past the end throws).
  std::span<const uint8_t> ReadBytes(int64_t n) {
    if (n < 0) throw PacketReadError("negative length");
    Need(static_cast<size_t>(n));
    auto view = bytes_.subspan(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return view;
  }

  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }

  static uint64_t GetLE(const uint8_t* src, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(src[i]) << (8 * i);
    return v;
  }

 private:
  void Need(size_t n) const {
    if (n > Remaining()) throw PacketReadError("truncated data");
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

}  // namespace Velmo::Core
