/*
 * Builds the client's outgoing session frames and turns each server frame into a Received that
 * tells the caller what happened. Guaranteed and Bulk draw a number from numbering_ and leave the
 * finished bytes there; Receive feeds the same object, passing it the server's acknowledgements
 * and letting Accept judge incoming numbers. Sending, including the acknowledgement named in
 * Received::ack, is left to the caller.
 */
#include "core/sticky_session.h"

#include "core/byte_codec.h"

namespace Velmo::Core {

std::span<const uint8_t> StickySession::Guaranteed(std::span<const uint8_t> bytes, bool ctrPacket) {
  const int32_t number = numbering_.Next();
  // The 10 is kind (1), number (4), length (4) and flag (1): a 3-byte payload makes a 13-byte
  // frame.
  ByteWriter w(bytes.size() + 10);
  w.WriteByte(kMessage);
  w.WriteInt32(number);
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  w.WriteBool(ctrPacket);
  return numbering_.Keep(number, w.Take());
}

std::span<const uint8_t> StickySession::Bulk(const std::vector<std::vector<uint8_t>>& packets, bool ctrPacket) {
  const int32_t number = numbering_.Next();
  ByteWriter w;
  w.WriteByte(kBulk);
  w.WriteInt32(number);
  // Here the flag precedes the count, while Guaranteed puts it last; Receive depends on both
  // layouts.
  w.WriteBool(ctrPacket);
  w.WriteInt32(static_cast<int32_t>(packets.size()));
  for (const auto& p : packets) {
    w.WriteInt32(static_cast<int32_t>(p.size()));
    w.WriteBytes(p);
  }
  return numbering_.Keep(number, w.Take());
}

// Carries no number and is not stored, so a resume cannot resend it from the store.
std::vector<uint8_t> StickySession::NoGuaranty(std::span<const uint8_t> bytes) {
  ByteWriter w(bytes.size() + 5);
  w.WriteByte(kNoGuaranty);
  w.WriteInt32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  return w.Take();
}

std::vector<uint8_t> StickySession::ResumeFrame(std::string_view id) {
  ByteWriter w;
  w.WriteByte(kResume);
  w.WriteText(id);
  return w.Take();
}

std::vector<uint8_t> StickySession::ControlMessage(std::string_view name, bool flag) {
  ByteWriter w;
  w.WriteText(name);
  w.WriteBool(flag);
  return w.Take();
}

StickySession::Received StickySession::Receive(std::span<const uint8_t> frame) {
  Received out;
  if (frame.empty()) return out;
  ByteReader r(frame);
  const uint8_t kind = r.ReadByte();
  switch (kind) {
    case kOpen:
      out.id = r.ReadText();
      id_ = out.id;
      out.kind = Received::Kind::Opened;
      break;
    case kResumeAccepted:
      resuming_ = false;
      out.kind = Received::Kind::ResumeAccepted;
      break;
    case kAck: {
      numbering_.Acknowledge(r.ReadInt32());
      out.kind = Received::Kind::Acknowledged;
      break;
    }
    case kMessage: {
      const int32_t b = r.ReadInt32();
      const int32_t length = r.ReadInt32();
      const auto bytes = r.ReadBytes(length);  // the whole frame is read before anything changes
      const auto verdict = numbering_.Accept(b);
      out.ack = verdict.ack;
      if (verdict.accepted) out.messages.push_back(bytes);
      out.kind = verdict.accepted ? Received::Kind::Messages : Received::Kind::Duplicate;
      break;
    }
    case kNoGuaranty: {
      const int32_t length = r.ReadInt32();
      out.messages.push_back(r.ReadBytes(length));
      out.kind = Received::Kind::Messages;
      break;
    }
    case kBulk: {
      out.bulk = true;
      const int32_t b = r.ReadInt32();
      r.ReadBool();
      const int32_t count = r.ReadInt32();
      // A count of -1 would otherwise skip the loop and pass as an empty bulk, using up number b.
      if (count < 0) throw ByteCodecError("negative count");
      std::vector<std::span<const uint8_t>> messages;
      for (int32_t i = 0; i < count; ++i) {
        const int32_t length = r.ReadInt32();
        messages.push_back(r.ReadBytes(length));
      }
      // One number covers the whole bulk, so its packets are taken or dropped together. Accept
      // comes after the last read because a short packet throws, and the number must not be used
      // up by then.
      const auto verdict = numbering_.Accept(b);
      out.ack = verdict.ack;
      if (verdict.accepted) out.messages = std::move(messages);
      out.kind = verdict.accepted ? Received::Kind::Messages : Received::Kind::Duplicate;
      break;
    }
    default: break;
  }
  return out;
}

void StickySession::BeginResume(Clock::time_point now) {
  if (resuming_) return;
  resuming_ = true;
  resumeStarted_ = now;
}

// Strictly greater: at exactly windowSeconds the window is still open. resuming_ is not consulted,
// so the answer has meaning only after a resume has begun.
bool StickySession::ResumeWindowPassed(Clock::time_point now, double windowSeconds) const {
  return std::chrono::duration<double>(now - resumeStarted_).count() > windowSeconds;
}

}  // namespace Velmo::Core
