/*
 * Packs a remote call into bytes and unpacks it again. Write puts a tag before each value and
 * closes with the end tag; Read checks the marker, then loops over tags until that end tag,
 * rebuilding the argument list. Text, FlexData and JSON values share one form, a 32-bit byte count
 * followed by the bytes. Both directions must agree on the tags and on the order of fields within
 * a value.
 */
#include "network/session_remote_call.h"

#include <stdexcept>

#include "core/byte_codec.h"
#include "core/util.h"
#include "engine/json_reader.h"

using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;

namespace {

void WriteLongText(ByteWriter& w, std::string_view text) {
  w.WriteInt32(static_cast<int32_t>(text.size()));
  w.WriteBytes(text);
}

std::string ReadLongText(ByteReader& r) {
  const int32_t length = r.ReadInt32();
  // The count is checked against the bytes left before anything is read: a count of 100 with 10
  // bytes remaining throws.
  if (length < 0 || static_cast<size_t>(length) > r.Remaining())
    throw std::runtime_error("text length out of range: " + std::to_string(length));
  const auto bytes = r.ReadBytes(length);
  return {bytes.begin(), bytes.end()};
}

nlohmann::json ReadJson(ByteReader& r, bool wantObject) {
  auto value = engine::ReadJson(ReadLongText(r));
  if (wantObject ? !value.is_object() : !value.is_array())
    throw std::runtime_error(wantObject ? "argument is no JSON object" : "argument is no JSON array");
  return value;
}

}  // namespace

// A call carries this number and not the name, so renaming an operation changes its id on the
// wire.
int32_t SessionRemoteCall::MethodId(std::string_view name) { return Velmo::Core::Util::CalculateHash(name); }

// A call with the single int 5 takes 11 bytes: marker 1, four id bytes, tag 1, four value bytes,
// end tag 0. Missing arguments leave no trace, so int, null, bool is read back as two arguments
// and later positions move up.
std::vector<uint8_t> SessionRemoteCall::Write(int32_t methodId, std::span<const SessionValue> arguments) {
  ByteWriter w;
  w.WriteByte(kMarker);
  w.WriteInt32(methodId);
  for (const auto& arg : arguments) {
    std::visit(
        [&w](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // T must be the decayed type: v is a const reference, and no comparison would match
          // without it. A monostate matches no branch and writes nothing.
          if constexpr (std::is_same_v<T, int32_t>) {
            w.WriteByte(Int), w.WriteInt32(v);
          } else if constexpr (std::is_same_v<T, float>) {
            w.WriteByte(Float), w.WriteFloat(v);
          } else if constexpr (std::is_same_v<T, bool>) {
            w.WriteByte(Bool), w.WriteBool(v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            w.WriteByte(Text), WriteLongText(w, v);
          } else if constexpr (std::is_same_v<T, engine::Vector3>) {
            w.WriteByte(Vector3), w.WriteFloat(v.x), w.WriteFloat(v.y), w.WriteFloat(v.z);
          } else if constexpr (std::is_same_v<T, engine::Vector2>) {
            w.WriteByte(Vector2), w.WriteFloat(v.x), w.WriteFloat(v.y);
          } else if constexpr (std::is_same_v<T, int64_t>) {
            w.WriteByte(Long), w.WriteInt64(v);
          } else if constexpr (std::is_same_v<T, uint8_t>) {
            w.WriteByte(Byte), w.WriteByte(v);
          } else if constexpr (std::is_same_v<T, Velmo::Data::FlexData::Ptr>) {
            // The comma keeps tag and text in one statement under the if, so a null pointer writes
            // neither.
            if (v) w.WriteByte(FlexData), WriteLongText(w, v->ToJObject().dump());
          } else if constexpr (std::is_same_v<T, SessionJsonObject>) {
            // A value that is no object is dropped like a null, because Read throws for this tag
            // when the text holds anything else.
            if (v.value.is_object()) w.WriteByte(JObject), WriteLongText(w, v.value.dump());
          } else if constexpr (std::is_same_v<T, SessionJsonArray>) {
            if (v.value.is_array()) w.WriteByte(JArray), WriteLongText(w, v.value.dump());
          }
        },
        arg);
  }
  w.WriteByte(End);
  return w.Take();
}

std::optional<SessionRemoteCall> SessionRemoteCall::Read(std::span<const uint8_t> payload) {
  // The marker is only peeked at here, so the reader below has to consume it before the method id.
  if (payload.empty() || payload[0] != kMarker) return std::nullopt;
  ByteReader r(payload);
  r.ReadByte();
  SessionRemoteCall call;
  call.methodId = r.ReadInt32();
  for (;;) {
    if (r.AtEnd()) throw std::runtime_error("remote call ends before its end tag");
    const uint8_t tag = r.ReadByte();
    switch (tag) {
      // Bytes after the end tag are ignored.
      case End: return call;
      case Int: call.arguments.emplace_back(r.ReadInt32()); break;
      case Float: call.arguments.emplace_back(r.ReadFloat()); break;
      case Bool: call.arguments.emplace_back(r.ReadByte() != 0); break;
      case Text: call.arguments.emplace_back(ReadLongText(r)); break;
      case Vector3: {
        // Separate declarations fix the reading order. Calls placed directly in the constructor's
        // parentheses could run in any order and swap the coordinates.
        const float x = r.ReadFloat(), y = r.ReadFloat(), z = r.ReadFloat();
        call.arguments.emplace_back(engine::Vector3(x, y, z));
        break;
      }
      case Vector2: {
        const float x = r.ReadFloat(), y = r.ReadFloat();
        call.arguments.emplace_back(engine::Vector2(x, y));
        break;
      }
      case Long: call.arguments.emplace_back(r.ReadInt64()); break;
      case Byte: call.arguments.emplace_back(r.ReadByte()); break;
      case FlexData: call.arguments.emplace_back(Velmo::Data::FlexData::Parse(ReadJson(r, true))); break;
      case JObject: call.arguments.emplace_back(SessionJsonObject{ReadJson(r, true)}); break;
      case JArray: call.arguments.emplace_back(SessionJsonArray{ReadJson(r, false)}); break;
      default: break;  // an unknown tag carries no value
    }
  }
}

std::string SessionValueTypeName(const SessionValue& value) {
  // Indexed by the variant's position, which also equals the tag number: int64_t is alternative 7,
  // "long", tag 7. A new alternative needs a name at the same position.
  static const char* const names[] = {"null",    "int",  "float", "bool",     "string",  "Vector3",
                                      "Vector2", "long", "byte",  "FlexData", "JObject", "JArray"};
  return names[value.index()];
}
