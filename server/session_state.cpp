/*
 * Encodes the server's outgoing frames and decodes the client's, with the first byte choosing the
 * layout. The sequence state sits in numbering_: Guaranteed draws a number from it and keeps the
 * finished frame there, while Receive feeds it acknowledgements and numbers and turns its verdict
 * into an Incoming.
 */
#include "server/session_state.h"

#include "core/byte_codec.h"

namespace korvask::server {

using Velmo::Core::ByteCodecError;
using Velmo::Core::ByteReader;
using Velmo::Core::ByteWriter;

const std::vector<uint8_t>& SessionState::Guaranteed(std::span<const uint8_t> bytes) {
  const int32_t number = numbering_.Next();
  // The 9 extra bytes are the header: 1 for the type, 4 for the number, 4 for the length. A
  // 10-byte payload makes a 19-byte frame.
  ByteWriter w(bytes.size() + 9);
  w.WriteByte(7);
  w.WriteInt32(number);
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  return numbering_.Keep(number, w.Take());
}

std::vector<uint8_t> SessionState::OpenedFrame(const std::string& id) {
  ByteWriter w;
  w.WriteByte(20);
  w.WriteText(id);
  return w.Take();
}

SessionState::Incoming SessionState::Receive(std::span<const uint8_t> frame) {
  using Kind = Incoming::Kind;
  Incoming in;
  if (frame.empty()) return in;
  ByteReader r(frame);
  switch (r.ReadByte()) {
    case 20: in.kind = Kind::Open; break;
    case 21:
      in.id = r.ReadText();
      in.kind = Kind::Resume;
      break;
    case 22: in.kind = Kind::ResumeAnswer; break;
    case 5: {
      numbering_.Acknowledge(r.ReadInt32());
      in.kind = Kind::Acknowledged;
      break;
    }
    case 7: {
      const int32_t b = r.ReadInt32();
      const auto bytes = r.ReadBytes(r.ReadInt32());
      const bool control = r.ReadBool();
      const auto verdict = numbering_.Accept(b);
      in.ack = verdict.ack;
      if (verdict.accepted) in.messages.push_back({bytes, control});
      in.kind = verdict.accepted ? Kind::Messages : Kind::Duplicate;
      break;
    }
    case 9: {
      // This layout has no number, so it gets neither a duplicate check nor an ack.
      in.messages.push_back({r.ReadBytes(r.ReadInt32()), false});
      in.kind = Kind::Messages;
      break;
    }
    case 17: {
      const int32_t b = r.ReadInt32();
      const bool control = r.ReadBool();
      const int32_t count = r.ReadInt32();
      if (count < 0) throw ByteCodecError("negative count");
      std::vector<Incoming::Message> messages;
      for (int32_t i = 0; i < count; ++i) messages.push_back({r.ReadBytes(r.ReadInt32()), control});
      // Accept waits until the whole batch is read: a truncated frame throws earlier and so does
      // not use up its number. One number covers the batch, so a duplicate drops it whole.
      const auto verdict = numbering_.Accept(b);
      in.ack = verdict.ack;
      if (verdict.accepted) in.messages = std::move(messages);
      in.kind = verdict.accepted ? Kind::Messages : Kind::Duplicate;
      break;
    }
    default: break;
  }
  return in;
}

}  // namespace korvask::server
