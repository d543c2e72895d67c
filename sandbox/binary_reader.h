#pragma once
// Little-endian reads over a byte span, a face over the core byte codec with this framework's
// errors: a read past the end throws EndOfStreamError, a malformed field (negative or oversized
// length, bad varint, bad UTF-8 character) throws BadDataError. Nothing is read from outside
// the span.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "core/byte_codec.h"

namespace Velmo::GameNetwork::General {

class NetReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EndOfStreamError : public NetReadError {
 public:
  using NetReadError::NetReadError;
};

class BadDataError : public NetReadError {
 public:
  using NetReadError::NetReadError;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> bytes) : codec_(bytes) {}

  uint8_t ReadByte();
  bool ReadBoolean() { return ReadByte() != 0; }
  int16_t ReadInt16();
  uint16_t ReadUInt16();
  int32_t ReadInt32();
  uint32_t ReadUInt32();
  int64_t ReadInt64();
  uint64_t ReadUInt64();
  float ReadSingle();
  double ReadDouble();
  // One UTF-16 code unit read from its UTF-8 form (1 to 3 bytes).
  char16_t ReadChar();

  // A view of the next `count` bytes.
  std::span<const uint8_t> ReadBytes(size_t count);
  // An int32 length and that many bytes; a negative length is bad data.
  std::span<const uint8_t> ReadBlock32();
  // str7: a 7-bit variable-length byte count and the UTF-8 bytes.
  std::string ReadString();
  // str32: an int32 byte count and the UTF-8 bytes.
  std::string ReadString32();
  int32_t Read7BitEncodedInt();

  size_t Position() const { return codec_.Position(); }
  size_t Remaining() const { return codec_.Remaining(); }
  bool AtEnd() const { return codec_.AtEnd(); }

 private:
  template <class F>
  auto Guard(F read) -> decltype(read());

  Velmo::Core::ByteReader codec_;
};

}  // namespace Velmo::GameNetwork::General
