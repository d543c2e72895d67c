/*
 * Encodes characters, blocks and texts on top of the codec's plain writes. Lengths are checked
 * against the int32 range before anything is written, so a refused text or block leaves the output
 * as it was.
 */
#include "sandbox/binary_writer.h"

#include <limits>
#include <stdexcept>

namespace Velmo::GameNetwork::General {

// The value's size decides between one, two and three bytes; 0xE9 takes two and goes out as C3 A9.
void BinaryWriter::WriteChar(char16_t c) {
  uint32_t code = c;
  // Surrogates have no valid UTF-8 form on their own, and both halves of a pair written one by one
  // are each replaced.
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
  if (code < 0x80) {
    WriteByte(static_cast<uint8_t>(code));
  } else if (code < 0x800) {
    WriteByte(static_cast<uint8_t>(0xC0 | (code >> 6)));
    WriteByte(static_cast<uint8_t>(0x80 | (code & 0x3F)));
  } else {
    WriteByte(static_cast<uint8_t>(0xE0 | (code >> 12)));
    WriteByte(static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F)));
    WriteByte(static_cast<uint8_t>(0x80 | (code & 0x3F)));
  }
}

void BinaryWriter::WriteBlock32(std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("Block too long for an int32 length");
  WriteInt32(static_cast<int32_t>(bytes.size()));
  WriteBytes(bytes);
}

void BinaryWriter::WriteString(std::string_view text) {
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::length_error("Text too long");
  codec_.WriteText(text);
}

void BinaryWriter::WriteString32(std::string_view text) {
  WriteBlock32({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace Velmo::GameNetwork::General
