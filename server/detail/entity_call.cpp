/*
 * Parses a client's binary call into a struct and builds the bytes that answer it. Reading has two
 * stages split at the call id: a failure up to there yields nothing, as no answer could name the
 * call, while a later failure still returns the call, marked with an error. Both stages give the
 * reason through why, which must not be null.
 */
#include "server/detail/entity_call.h"

#include "core/byte_codec.h"

namespace korvask::server {

using Velmo::Core::ByteCodecError;

std::optional<EntityCall> EntityCall::Read(std::span<const uint8_t> bytes, std::string* why) {
  EntityCall call;
  Velmo::Core::ByteReader r(bytes);
  try {
    if (r.ReadByte() != 1) throw ByteCodecError("not an entity call");
    call.group = r.ReadText();
    call.name = r.ReadText();
    call.callId = r.ReadText();
    if (call.callId.size() > kMaxCallId) throw ByteCodecError("the call id is too long");
  } catch (const ByteCodecError& e) {
    *why = e.what();
    return std::nullopt;
  }
  try {
    call.method = r.ReadText();
    // The group and name were read in the first stage, but their length is judged here, so an
    // overlong one is still answered under its call id.
    if (call.group.size() > kMaxName || call.name.size() > kMaxName || call.method.size() > kMaxName)
      throw ByteCodecError("a name is too long");
    const auto longText = [&r] {
      const auto b = r.ReadBytes(r.ReadInt32());
      return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    };
    for (uint8_t tag = r.ReadByte(); tag != 0; tag = r.ReadByte()) {
      // Tested when a further tag arrives: 32 arguments and the end byte pass, a 33rd tag fails.
      if (call.args.size() == kMaxArguments) throw ByteCodecError("too many arguments");
      switch (tag) {
        case 1: call.args.push_back(r.ReadInt32()); break;
        case 2: call.args.push_back(r.ReadFloat()); break;
        case 3: call.args.push_back(r.ReadBool()); break;
        case 4: case 9: case 10: case 11: call.args.push_back(longText()); break;
        case 5: call.args.push_back({r.ReadFloat(), r.ReadFloat(), r.ReadFloat()}); break;
        case 6: call.args.push_back({r.ReadFloat(), r.ReadFloat()}); break;
        case 7: call.args.push_back(r.ReadInt64()); break;
        case 8: call.args.push_back(r.ReadByte()); break;
        default: throw ByteCodecError("unknown argument tag " + std::to_string(tag));
      }
    }
  } catch (const ByteCodecError& e) {
    // Arguments read before the failure stay in args, so error has to be checked before the call
    // is run.
    call.error = "BadCall";
    *why = e.what();
  }
  return call;
}

std::vector<uint8_t> EntityCall::Reply(const std::string& callId, bool success, const std::string& error,
                                       const std::string& value) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(2);
  w.WriteText(callId);
  w.WriteBool(success);
  w.WriteText(error);
  w.WriteInt32(static_cast<int32_t>(value.size()));
  w.WriteBytes(value);
  return w.Take();
}

}  // namespace korvask::server
