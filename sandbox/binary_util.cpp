/*
 * Reads and writes the texts, vectors and parameter lists of messages, leaving the byte layout to
 * BinaryReader, BinaryWriter and BinaryWriterUtil. A parameter list is decoded by a loop in which
 * one code byte selects the reader of the value after it.
 */
#include "sandbox/binary_util.h"

#include "sandbox/binary_writer_util.h"
#include "engine/json_reader.h"

namespace Velmo::Core {

using Velmo::GameNetwork::General::BadDataError;

void BinaryUtil::Write(BinaryWriter& w, std::string_view text, bool asUtf8) {
  if (asUtf8)
    w.WriteString32(text);
  else
    w.WriteString(text);
}

void BinaryUtil::Write(BinaryWriter& w, const engine::Vector3& v) { BinaryWriterUtil::Write(w, v); }

engine::Vector3 BinaryUtil::ReadVector3(BinaryReader& r) { return BinaryWriterUtil::ReadVector3(r); }

namespace {

// Parses the text and checks the kind of its top-level value. The discarded test comes first
// because a discarded value is neither object nor array and would otherwise get the wrong message.
nlohmann::json ParseJson(const std::string& text, bool wantObject) {
  auto value = engine::ReadJson(text);
  if (value.is_discarded()) throw BadDataError("Parameter list holds text that is not JSON");
  if (wantObject ? !value.is_object() : !value.is_array())
    throw BadDataError(wantObject ? "Parameter list holds JSON that is not an object"
                                  : "Parameter list holds JSON that is not an array");
  return value;
}

}  // namespace

// The reader's return type picks the variant alternative, so an int16 stays distinct from an
// int32. The bytes 08 05 03 01 00 give the uint8_t 5, then true, then the end. A list without its
// closing 0 runs on until a read throws, and the values gathered so far are lost.
std::vector<BinaryUtil::Param> BinaryUtil::ReadParams(BinaryReader& r) {
  std::vector<Param> out;
  for (;;) {
    const uint8_t code = r.ReadByte();
    switch (code) {
      case 0: return out;
      case 1: out.emplace_back(r.ReadInt32()); break;
      case 2: out.emplace_back(r.ReadSingle()); break;
      case 3: out.emplace_back(r.ReadBoolean()); break;
      case 4: out.emplace_back(r.ReadString32()); break;
      case 5: out.emplace_back(ReadVector3(r)); break;
      case 6: out.emplace_back(BinaryWriterUtil::ReadVector2(r)); break;
      case 7: out.emplace_back(r.ReadInt64()); break;
      case 8: out.emplace_back(r.ReadByte()); break;
      case 9: out.emplace_back(BinaryWriterUtil::ReadFlexData(r)); break;
      case 10: out.emplace_back(ParseJson(r.ReadString32(), true)); break;
      case 11: out.emplace_back(ParseJson(r.ReadString32(), false)); break;
      case 12: out.emplace_back(r.ReadDouble()); break;
      case 13: out.emplace_back(r.ReadInt16()); break;
      default: break;
    }
  }
}

}  // namespace Velmo::Core
