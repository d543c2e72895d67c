/*
 * Turns the bytes of a span into numbers, characters, byte views and strings, moving one codec
 * forward with each read. The codec calls made here pass through Guard, which replaces the codec's
 * errors with this namespace's own. Composite reads build on the simple ones, so a block or string
 * first takes its length and then that many bytes.
 */
#include "sandbox/binary_reader.h"

namespace Velmo::GameNetwork::General {

using Velmo::Core::ByteCodecError;

// Runs one codec read and hands its result back unchanged. A ShortRead becomes EndOfStreamError
// and any other codec error BadDataError, so callers can catch NetReadError for both.
template <class F>
auto BinaryReader::Guard(F read) -> decltype(read()) {
  try {
    return read();
  } catch (const ByteCodecError& e) {
    if (e.kind() == ByteCodecError::Kind::ShortRead)
      throw EndOfStreamError(std::string("Unable to read beyond the end of the stream (") + e.what() + ")");
    throw BadDataError(e.what());
  }
}

uint8_t BinaryReader::ReadByte() {
  return Guard([&] { return codec_.ReadByte(); });
}
int16_t BinaryReader::ReadInt16() {
  return Guard([&] { return codec_.ReadInt16(); });
}
uint16_t BinaryReader::ReadUInt16() {
  return Guard([&] { return codec_.ReadUInt16(); });
}
int32_t BinaryReader::ReadInt32() {
  return Guard([&] { return codec_.ReadInt32(); });
}
uint32_t BinaryReader::ReadUInt32() {
  return Guard([&] { return codec_.ReadUInt32(); });
}
int64_t BinaryReader::ReadInt64() {
  return Guard([&] { return codec_.ReadInt64(); });
}
uint64_t BinaryReader::ReadUInt64() {
  return Guard([&] { return codec_.ReadUInt64(); });
}
float BinaryReader::ReadSingle() {
  return Guard([&] { return codec_.ReadFloat(); });
}
double BinaryReader::ReadDouble() {
  return Guard([&] { return codec_.ReadDouble(); });
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. For
// example E2 82 AC starts with 2, becomes 0x82 after the second byte and ends as 0x20AC.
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
    // Four-byte leads end here too, since their code points do not fit in one char16_t.
    throw BadDataError("Bad UTF-8 lead byte for a character");
  }
  for (int i = 0; i < extra; ++i) {
    const uint8_t next = ReadByte();
    if ((next & 0xC0) != 0x80) throw BadDataError("Bad UTF-8 continuation byte for a character");
    code = (code << 6) | (next & 0x3F);
  }
  // C1 81 would give 0x41, which has a one-byte form, so it is refused.
  if ((extra == 1 && code < 0x80) || (extra == 2 && code < 0x800)) throw BadDataError("Overlong UTF-8 character");
  return static_cast<char16_t>(code);
}

std::span<const uint8_t> BinaryReader::ReadBytes(size_t count) {
  return Guard([&] { return codec_.ReadBytes(static_cast<int64_t>(count)); });
}

std::span<const uint8_t> BinaryReader::ReadBlock32() {
  const int32_t length = ReadInt32();
  // Checked before the cast, because -1 as a size_t would be a huge count.
  if (length < 0) throw BadDataError("Negative length " + std::to_string(length));
  return ReadBytes(static_cast<size_t>(length));
}

int32_t BinaryReader::Read7BitEncodedInt() {
  return Guard([&] { return static_cast<int32_t>(codec_.Read7BitInt32()); });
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
