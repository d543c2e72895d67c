#include "sandbox/binary_reader.h"

#include <bit>
#include <cstring>

namespace Velmo::GameNetwork::General {
namespace {

template <class T>
T LoadLittleEndian(const uint8_t* p) {
  using U = std::make_unsigned_t<T>;
  U value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
  return static_cast<T>(value);
}

}  // namespace

const uint8_t* BinaryReader::Take(size_t count) {
  if (count > Remaining())
    throw EndOfStreamError("Unable to read beyond the end of the stream (" + std::to_string(count) +
                           " bytes wanted at " + std::to_string(pos_) + " of " + std::to_string(bytes_.size()) +
                           ")");
  const uint8_t* p = bytes_.data() + pos_;
  pos_ += count;
  return p;
}

uint8_t BinaryReader::ReadByte() { return *Take(1); }
int16_t BinaryReader::ReadInt16() { return LoadLittleEndian<int16_t>(Take(2)); }
uint16_t BinaryReader::ReadUInt16() { return LoadLittleEndian<uint16_t>(Take(2)); }
int32_t BinaryReader::ReadInt32() { return LoadLittleEndian<int32_t>(Take(4)); }
uint32_t BinaryReader::ReadUInt32() { return LoadLittleEndian<uint32_t>(Take(4)); }
int64_t BinaryReader::ReadInt64() { return LoadLittleEndian<int64_t>(Take(8)); }
uint64_t BinaryReader::ReadUInt64() { return LoadLittleEndian<uint64_t>(Take(8)); }
float BinaryReader::ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
double BinaryReader::ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

char16_t BinaryReader::ReadChar() {
  const uint8_t lead = ReadByte();
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0F;
  } else {
    throw BadDataError("Bad UTF-8 lead byte for a character");
  }
  for (int i = 0; i < extra; ++i) {
    const uint8_t next = ReadByte();
    if ((next & 0xC0) != 0x80) throw BadDataError("Bad UTF-8 continuation byte for a character");
    code = (code << 6) | (next & 0x3F);
  }
  if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800))
    throw BadDataError("Overlong UTF-8 character");
  return static_cast<char16_t>(code);
}

std::span<const uint8_t> BinaryReader::ReadBytes(size_t count) { return {Take(count), count}; }

std::span<const uint8_t> BinaryReader::ReadBlock32() {
  const int32_t length = ReadInt32();
  if (length < 0) throw BadDataError("Negative length " + std::to_string(length));
  return ReadBytes(static_cast<size_t>(length));
}

int32_t BinaryReader::Read7BitEncodedInt() {
  uint32_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const uint8_t b = ReadByte();
    if (shift == 28 && b > 0x0F) throw BadDataError("Bad 7-bit encoded integer");
    value |= static_cast<uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return static_cast<int32_t>(value);
  }
  throw BadDataError("Bad 7-bit encoded integer");
}

std::string BinaryReader::ReadString() {
  const int32_t length = Read7BitEncodedInt();
  if (length < 0) throw BadDataError("Negative string length");
  const auto bytes = ReadBytes(static_cast<size_t>(length));
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string BinaryReader::ReadString32() {
  const auto bytes = ReadBlock32();
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Velmo::GameNetwork::General
