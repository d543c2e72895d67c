#include "server/session_state.h"

#include "core/packet_reader.h"
#include "core/packet_writer.h"

namespace korvask::server {

using Velmo::Core::PacketReadError;
using Velmo::Core::PacketReader;
using Velmo::Core::PacketWriter;

const std::vector<uint8_t>& SessionState::Guaranteed(std::span<const uint8_t> bytes) {
  ++packetNumber_;
  PacketWriter w(bytes.size() + 9);
  w.WriteByte(7);
  w.WriteInt32(packetNumber_);
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  outputBuffer_.push_back({packetNumber_, w.Take()});
  return outputBuffer_.back().frame;
}

std::vector<uint8_t> SessionState::OpenedFrame(const std::string& id) {
  PacketWriter w;
  w.WriteByte(20);
  w.WriteText(id);
  return w.Take();
}

std::vector<uint8_t> SessionState::AckFrame(int32_t n) {
  PacketWriter w(5);
  w.WriteByte(5);
  w.WriteInt32(n);
  return w.Take();
}

SessionState::Incoming SessionState::Receive(std::span<const uint8_t> frame) {
  using Kind = Incoming::Kind;
  Incoming in;
  if (frame.empty()) return in;
  PacketReader r(frame);
  switch (r.ReadByte()) {
    case 20:
      in.kind = Kind::Open;
      break;
    case 21:
      in.id = r.ReadText();
      in.kind = Kind::Resume;
      break;
    case 22:
      in.kind = Kind::ResumeAnswer;
      break;
    case 5: {
      const int32_t n = r.ReadInt32();
      while (!outputBuffer_.empty() && outputBuffer_.front().number <= n) outputBuffer_.pop_front();
      in.kind = Kind::Acknowledged;
      break;
    }
    case 7: {
      const int32_t b = r.ReadInt32();
      const auto bytes = r.ReadBytes(r.ReadInt32());
      const bool control = r.ReadBool();
      if (Accepts(b)) {
        lastAccepted_ = b;
        in.ack = b;
        in.messages.push_back({bytes, control});
        in.kind = Kind::Messages;
      } else {
        in.ack = AckFor(b);
        in.kind = Kind::Duplicate;
      }
      break;
    }
    case 9: {
      in.messages.push_back({r.ReadBytes(r.ReadInt32()), false});
      in.kind = Kind::Messages;
      break;
    }
    case 17: {
      const int32_t b = r.ReadInt32();
      const bool control = r.ReadBool();
      const int32_t count = r.ReadInt32();
      if (count < 0) throw PacketReadError("negative count");
      std::vector<Incoming::Message> messages;
      for (int32_t i = 0; i < count; ++i) messages.push_back({r.ReadBytes(r.ReadInt32()), control});
      if (Accepts(b)) {
        lastAccepted_ = b;
        in.ack = b;
        in.messages = std::move(messages);
        in.kind = Kind::Messages;
      } else {
        in.ack = AckFor(b);
        in.kind = Kind::Duplicate;
      }
      break;
    }
    default:
      break;
  }
  return in;
}

}  // namespace korvask::server
