// Writes the seed corpus of every fuzz target: valid inputs made with the encoders the tests
// use, so each run starts from the decoders' main paths.
//   fuzz_seeds OUTPUT_FOLDER   (one sub-folder per target)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/binary_frame.h"
#include "backend/entity.h"
#include "core/byte_codec.h"
#include "core/message_codec.h"
#include "core/packet.h"
#include "core/sticky_session.h"
#include "legacy/group_frame.h"
#include "network/session_frame.h"
#include "network/session_remote_call.h"
#include "sandbox/net_wire.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Filled by the builder functions below and written out by main. The key is both the target's name
// and its folder, and an input's place in the vector becomes its file number, so inserting in the
// middle renumbers the seeds after it.
std::map<std::string, std::vector<Bytes>> corpus;

// Copies the characters without a closing zero. A literal passed here first becomes a std::string,
// which ends at its first zero byte, so inputs with zeros inside are built from Bytes instead.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The chunk-size byte of the streamed targets first.
Bytes Streamed(uint8_t step, const Bytes& bytes) { return Cat({Bytes{step}, bytes}); }
// The sticky session target reads frames each behind a one-byte length.
Bytes Framed(std::initializer_list<Bytes> frames) {
  Bytes out;
  for (const auto& f : frames) {
    // A frame has to stay within 255 bytes: the cast keeps the low eight bits, so a length of 300
    // would be written as 44.
    out.push_back(static_cast<uint8_t>(f.size()));
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

void LinkPackets() {
  using Velmo::Connection::Packet;
  const Bytes hello = Packet::Make(1, 0, 1, Text("hello")).ToBytes();
  const Bytes empty = Packet::Make(7, 0, 2, {}).ToBytes();
  const Bytes big = Packet::Make(3, 1, 3, Bytes(300, 0x5a)).ToBytes();
  // One packet alone, a short one with an empty one directly behind it, and a long one with a
  // short one behind it. The leading step byte differs as well: 15, 0 and 4.
  corpus["link_packets"] = {Streamed(15, hello), Streamed(0, Cat({hello, empty})), Streamed(4, Cat({big, hello}))};
}

void MessagePackets() {
  using Velmo::Core::MessageCodec;
  const Bytes request = Text(R"({"type":"Request","data":{"name":"Login","id":"00000000a1","input":{}}})");
  const Bytes text = MessageCodec::Encode(MessageCodec::kString, false, 1, request);
  // Same request as the line before with the flag switched on, so the two seeds differ in encoding
  // and number but not in content.
  const Bytes zipped = MessageCodec::Encode(MessageCodec::kString, true, 2, request);
  const Bytes binary = MessageCodec::Encode(MessageCodec::kBytes, false, 3, Bytes{10, 1, 2, 3, 4});
  Bytes entries;
  MessageCodec::AppendEntry(entries, text);
  MessageCodec::AppendEntry(entries, zipped);
  const Bytes group = MessageCodec::EncodeGroup(4, 2, entries);
  Bytes outer;
  // The finished group goes in as an entry of another group, so the last seed holds a group inside
  // a group with a binary message beside it.
  MessageCodec::AppendEntry(outer, group);
  MessageCodec::AppendEntry(outer, binary);
  corpus["message_packets"] = {text, zipped, binary, group, MessageCodec::EncodeGroup(5, 2, outer)};
}

Bytes Tick(float time) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(SessionFrame::TimeTick);
  w.WriteByte(1);
  w.WriteFloat(time);
  return w.Take();
}

Bytes CallPayload() {
  // The exact type of each value selects its SessionValue alternative, so 2.5f and uint8_t{9} must
  // not lose their spelling. The shift is done on an int64_t because 1 << 40 does not fit an int;
  // the result, 1099511627776, needs more than 32 bits.
  const std::vector<SessionValue> args = {int32_t{7},
                                          2.5f,
                                          true,
                                          std::string("drift"),
                                          engine::Vector3{1, 2, 3},
                                          engine::Vector2{4, 5},
                                          int64_t{1} << 40,
                                          uint8_t{9},
                                          SessionJsonObject{{{"a", 1}}},
                                          SessionJsonArray{nlohmann::json::array({1, "b"})}};
  return SessionRemoteCall::Write(SessionRemoteCall::MethodId("Finish"), args);
}

Bytes ServerCall(const Bytes& payload) {
  Velmo::Core::ByteWriter w;
  w.WriteByte(SessionFrame::RemoteCall);
  w.WriteFloat(12.5f);
  w.WriteInt32(3);
  w.WriteInt32(41);
  w.WriteFloat(12.0f);
  // The length is taken from the payload and stands directly before it, so the header stays right
  // for a payload of another size.
  w.WriteInt32(static_cast<int32_t>(payload.size()));
  w.WriteBytes(payload);
  return w.Take();
}

void SessionFrames() {
  using Velmo::Core::StickySession;
  StickySession s;
  const auto guaranteed = s.Guaranteed(Text("message"), false);
  Velmo::Core::ByteWriter open;
  open.WriteByte(StickySession::kOpen);
  open.WriteText("session-1");
  const Bytes frame7(guaranteed.begin(), guaranteed.end());
  // The first two inputs are frames behind length bytes, and the second repeats one guaranteed
  // frame so that a duplicate arrives. The last three are a single inner frame without a length,
  // because the target also reads its whole input that way.
  corpus["session_frames"] = {
      Framed({open.Take(), frame7, StickySession::AckFrame(1), StickySession::NoGuaranty(Text("x"))}),
      Framed({StickySession::ResumeAnswerFrame(), frame7, frame7}),
      Tick(1.5f),
      ServerCall(CallPayload()),
      Cat({Bytes{SessionFrame::ControlMessage}, Bytes{0, 0, 0x20, 0x41}, Bytes{2, 0, 0, 0}, Text("{}")}),
  };
}

void BinaryFrames() {
  corpus["binary_frames"] = {Velmo::BinaryFrame::WriteSessionFrame(0x1234, ServerCall(CallPayload())),
                             Velmo::BinaryFrame::WriteSessionFrame(-5, Tick(3.0f))};
  // The pair covers a call with ten arguments and a call with none.
  corpus["remote_calls"] = {CallPayload(), SessionRemoteCall::Write(SessionRemoteCall::MethodId("Ping"), {})};
  Velmo::Entity params;
  params.name = "Params";
  params.group = "Global";
  corpus["entity_calls"] = {
      Velmo::Entity::BuildRpcMessage(params, "a1b2c3d4", "Get", {std::string("FuelMax")}),
      Velmo::Entity::BuildRpcMessage(params, "00000000", "Any",
                                     {int32_t{5}, 1.5f, true, std::string("ab"), std::monostate{}, int64_t{7}})};
}

void JsonRouter() {
  // The second request has no "input". The requests spell "data" in lower case, while the response
  // and the lobby message use "Data", so both spellings are covered.
  corpus["json_router"] = {
      Text(R"({"type":"Request","data":{"name":"Echo","id":"00000000a1","input":{"Language":"Farsi"}}})"),
      Text(R"({"type":"Request","data":{"name":"Login","id":"00000000a2"}})"),
      Text(R"({"type":"Response","Data":{"Id":"1","Result":"{}"}})"),
      Text(R"({"type":"Lobby","Data":{"Type":"Message","Message":"hi"}})"),
  };
}

void LegacyRecords() {
  // The "data" of the second frame is JSON held in a string, so one document is nested in another.
  auto group = Zandrel::classes::GroupFrame::FromJson(
      {{"id", 3},
       {"frames",
        {{{"type", "LOGIN"}, {"payload", {{"token", "abc"}, {"version", "1.5"}}}},
         {{"type", "UPDATE_PREFRENCES"}, {"payload", {{"data", R"({"k":"v"})"}}}}}}});
  auto ack = Zandrel::classes::GroupFrame::FromJson({{"id", 0}, {"frames", nlohmann::json::array()}});
  const Bytes record = Zandrel::classes::EncodeRecord(group);
  // The second input puts four zero bytes before two records that follow each other with nothing
  // in between.
  corpus["legacy_records"] = {Streamed(15, record), Streamed(2, Cat({Bytes{0, 0, 0, 0}, record,
                                                                     Zandrel::classes::EncodeRecord(ack)}))};
}

void SandboxWire() {
  using namespace Velmo::GameNetwork::General;
  BinaryWriter params;
  ParamChangeRecord{5, {{11, int32_t{3}}, {12, std::string("red")}, {13, engine::Vector3{1, 0, 2}}}}.Write(params);
  BinaryWriter call;
  RemoteCallRecord{5, 77, 0, {true, 1.5f, double{2.5}}}.Write(call);
  BinaryWriter states;
  ParamStateRecord::Write(states, {{11, 1.0, int32_t{3}}, {12, 2.0, int16_t{-2}}});
  const Bytes batch = NetWire::MakeClientBatch({NetWire::MakeClientAction(ClientAction::ParamChanges, 1.0, params.bytes()),
                                                NetWire::MakeClientAction(ClientAction::RemoteCall, 1.1, call.bytes())});
  // The call bytes from the client batch are used again here, so both directions carry the same
  // remote call.
  corpus["sandbox_wire"] = {batch, NetWire::MakeServerFrame(4.0, ServerAction::Parameters, states.bytes()),
                            NetWire::MakeServerFrame(4.5, ServerAction::RemoteCall, call.bytes())};
}

// C++ reads a \x escape for as long as hex digits follow, so the character after each escape below
// must not be one. "\x03{" is two characters, whereas "\x03a" would be a single one.
void Texts() {
  corpus["flex_data"] = {
      Text("{\"a\":{\"b\":\"1\"},\"list\":[1,2]}\n{\"a\":{\"c\":\"x\"},\"list\":[2,3]}"),
      Text(R"({"Coin":"100","car":{"Hornet":{"level":"2"}}})"),
  };
  // The first byte is the depth limit the reader is given.
  corpus["json_reader"] = {
      Text("\x03{\"a\":[1,{\"b\":\"[{\\\"\"}],\"c\":null}"),
      Text("\x01[[[]]]"),
      Text("\x10{\"k\":[true,false,1.5e3,\"\\u00e9\"]}  "),
  };
  // The first line is the content type and the body starts after its line break. The delimiters in
  // the body are the boundary behind two dashes, with two more dashes at the end; the second form
  // quotes a boundary with a space in it.
  corpus["image_form"] = {
      Text("multipart/form-data; boundary=XyZ\n--XyZ\r\nContent-Disposition: form-data; name=\"file\"; "
           "filename=\"file.jpg\"\r\nContent-Type: application/octet-stream\r\n\r\n\xff\xd8\xff\xd9\r\n--XyZ\r\n"
           "Content-Disposition: form-data; name=\"extensions\"\r\n\r\njpg\r\n--XyZ--\r\n"),
      Text("multipart/form-data; boundary=\"q b\"\n--q b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
           "--q b--"),
  };
  // The first seed is two JSON documents parted by a line break, the second a single one.
  corpus["saved_files"] = {
      Text(R"({"SaveNumberId":2,"AccountId":"A1","Nickname":"N","Avatar":"{}","FlexData.Client":{"a":"1"},)"
           R"("LocalChangesFlexData.Client":{"b":"2"},"Resources":[{"Name":"Coin","Value":5}]})"
           "\n"
           R"({"AccountId":"A1","Entities":[{"group":"Global","name":"System","properties":[]}]})"),
      Text(R"({"SaveNumberId":1})"),
  };
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a file cannot be written and 0 when the whole
// corpus is out.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  // These calls can run in any order, as each assigns its own keys, but all must come before the
  // loop that writes.
  LinkPackets();
  MessagePackets();
  SessionFrames();
  BinaryFrames();
  JsonRouter();
  LegacyRecords();
  SandboxWire();
  Texts();
  for (const auto& [target, inputs] : corpus) {
    const auto folder = std::filesystem::path(argv[1]) / target;
    // Makes missing parent folders and accepts existing ones; a real failure throws and ends the
    // program.
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < inputs.size(); ++i) {
      // Binary mode keeps line breaks as they are. An existing file is replaced, but files with
      // higher numbers from an earlier, longer list stay in the folder.
      std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(inputs[i].data()), static_cast<std::streamsize>(inputs[i].size()));
      // Catches a failed open as well as a failed write, since both leave the stream in a failed
      // state.
      if (!out) return 1;
    }
  }
  return 0;
}
