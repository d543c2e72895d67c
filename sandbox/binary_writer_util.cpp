/*
 * Writes and reads vectors, rotations and tagged values. A tagged value is one tag byte followed
 * by a payload whose form depends on the tag, or by nothing for Null and Other. Write picks the
 * tag from the type the variant holds, and ReadObject uses the tag to choose the matching reader,
 * so the two must change together. Both reuse the vector and rotation functions here for those
 * payloads.
 */
#include "sandbox/binary_writer_util.h"

#include <string>
#include <type_traits>

#include "core/flex_data.h"
#include "engine/log.h"
#include "sandbox/detail/net_value_tag.h"

using Velmo::GameNetwork::General::BadDataError;
using Velmo::GameNetwork::General::FlexDataPtr;
using Velmo::GameNetwork::General::detail::NetValueTag;

namespace {

void WriteTag(BinaryWriterUtil::BinaryWriter& w, NetValueTag tag) { w.WriteByte(static_cast<uint8_t>(tag)); }

}  // namespace

// The components go out as x, y, z, w, the order ReadQuaternion takes them in.
void BinaryWriterUtil::Write(BinaryWriter& w, const engine::Quaternion& q) {
  w.WriteSingle(q.x);
  w.WriteSingle(q.y);
  w.WriteSingle(q.z);
  w.WriteSingle(q.w);
}

void BinaryWriterUtil::Write(BinaryWriter& w, const engine::Vector3& v) {
  w.WriteSingle(v.x);
  w.WriteSingle(v.y);
  w.WriteSingle(v.z);
}

// The types are compared exactly, with no conversions, so a bool or a uint8_t keeps its own tag
// and never goes out as an int32. A type added to NetValue without a branch here falls through to
// Other and loses its value.
void BinaryWriterUtil::Write(BinaryWriter& w, const NetValue& value) {
  std::visit(
      [&w](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          WriteTag(w, NetValueTag::Null);
        } else if constexpr (std::is_same_v<T, bool>) {
          WriteTag(w, NetValueTag::Bool);
          w.WriteBoolean(v);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          WriteTag(w, NetValueTag::Int32);
          w.WriteInt32(v);
        } else if constexpr (std::is_same_v<T, float>) {
          WriteTag(w, NetValueTag::Single);
          w.WriteSingle(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          WriteTag(w, NetValueTag::String);
          w.WriteString32(v);
        } else if constexpr (std::is_same_v<T, uint8_t>) {
          WriteTag(w, NetValueTag::Byte);
          w.WriteByte(v);
        } else if constexpr (std::is_same_v<T, char16_t>) {
          WriteTag(w, NetValueTag::Char);
          w.WriteChar(v);
        } else if constexpr (std::is_same_v<T, double>) {
          WriteTag(w, NetValueTag::Double);
          w.WriteDouble(v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          WriteTag(w, NetValueTag::Int64);
          w.WriteInt64(v);
        } else if constexpr (std::is_same_v<T, int16_t>) {
          WriteTag(w, NetValueTag::Int16);
          w.WriteInt16(v);
        } else if constexpr (std::is_same_v<T, engine::Vector3>) {
          WriteTag(w, NetValueTag::Vector3);
          Write(w, v);
        } else if constexpr (std::is_same_v<T, engine::Quaternion>) {
          WriteTag(w, NetValueTag::Quaternion);
          Write(w, v);
        } else if constexpr (std::is_same_v<T, FlexDataPtr>) {
          // The tree is turned into text before any tag is written, because a failure after the
          // tag would leave a FlexData tag without its payload in the stream.
          std::string json;
          if (v) {
            try {
              json = v->ToOrderedJObject().dump();
            } catch (const Velmo::Data::FlexDataError& e) {
              engine::Log::Warning(std::string("A tree value that cannot be written went as null: ") + e.what());
            }
          }
          // Empty text means a null pointer or a tree that failed to convert; an empty JSON object
          // still dumps as {} and keeps its FlexData tag. Either case reads back as a plain null,
          // not as a null tree pointer.
          if (json.empty()) {
            WriteTag(w, NetValueTag::Null);
            return;
          }
          WriteTag(w, NetValueTag::FlexData);
          w.WriteString32(json);
        } else {
          // Only the tag is sent, so the reader has no payload to skip and returns null.
          WriteTag(w, NetValueTag::Other);
        }
      },
      value);
}

engine::Vector3 BinaryWriterUtil::ReadVector3(BinaryReader& r) {
  const float x = r.ReadSingle();
  const float y = r.ReadSingle();
  const float z = r.ReadSingle();
  return {x, y, z};
}

engine::Vector2 BinaryWriterUtil::ReadVector2(BinaryReader& r) {
  const float x = r.ReadSingle();
  const float y = r.ReadSingle();
  return {x, y};
}

// Separate locals fix the order of the reads, since C++ does not specify the order in which the
// arguments of a parenthesised call are evaluated.
engine::Quaternion BinaryWriterUtil::ReadQuaternion(BinaryReader& r) {
  const float x = r.ReadSingle();
  const float y = r.ReadSingle();
  const float z = r.ReadSingle();
  const float w = r.ReadSingle();
  // The constructor takes w first, although w comes last on the wire.
  return engine::Quaternion(w, x, y, z);
}

// Text that is not a JSON object does not raise an error here, unlike the JSON codes of
// BinaryUtil::ReadParams; only a failed read of the string throws.
FlexDataPtr BinaryWriterUtil::ReadFlexData(BinaryReader& r) {
  const std::string text = r.ReadString32();
  return Velmo::Data::FlexData::Parse(text);
}

// Each case must consume exactly the bytes Write puts after that tag, or the next value would
// start at the wrong place. An Int16 value, for instance, takes three bytes in all, one for the
// tag and two for the number.
BinaryWriterUtil::NetValue BinaryWriterUtil::ReadObject(BinaryReader& r) {
  const uint8_t tag = r.ReadByte();
  switch (static_cast<NetValueTag>(tag)) {
    case NetValueTag::Bool: return r.ReadBoolean();
    case NetValueTag::Int32: return r.ReadInt32();
    case NetValueTag::Single: return r.ReadSingle();
    case NetValueTag::String: return r.ReadString32();
    case NetValueTag::Byte: return r.ReadByte();
    case NetValueTag::Char: return r.ReadChar();
    case NetValueTag::Double: return r.ReadDouble();
    case NetValueTag::Int64: return r.ReadInt64();
    case NetValueTag::Int16: return r.ReadInt16();
    case NetValueTag::Vector3: return ReadVector3(r);
    case NetValueTag::Quaternion: return ReadQuaternion(r);
    case NetValueTag::FlexData: return ReadFlexData(r);
    case NetValueTag::Null:
    case NetValueTag::Other: return std::monostate{};
  }
  // Reached when the byte matches no case; the length of its payload is unknown, so there is no
  // way to find the next value.
  throw BadDataError("Unknown value tag " + std::to_string(tag));
}
