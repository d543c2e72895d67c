// The local backend's link packets and reliable sessions: the handshake, opening, resuming
// and closing sessions, delivering the client's messages and sending the server's.
#include <algorithm>

#include <boost/asio/dispatch.hpp>

#include "core/byte_codec.h"
#include "core/message_codec.h"
#include "server/detail/server_core.h"

namespace korvask::server::detail {

using Velmo::Core::ByteReader;
using Velmo::Core::MessageCodec;

// --- link packets and session frames ------------------------------------------------------

void ServerCore::OnLinkPacket(const std::shared_ptr<Link>& link, const Velmo::Connection::PacketView& packet) {
  // What the frames before it earned is acknowledged ahead of anything else on the link.
  if (packet.type != Velmo::Core::LinkState::kData) FlushAck(link);
  switch (packet.type) {
    case Velmo::Core::LinkState::kHandshake: {
      const auto h = link->state.AnswerHandshake(packet.payload, options.listenerId, faults.refuseListener,
                                                 [this](const std::string& s) { return HandlerFor(s) != nullptr; });
      if (h.answer == ServerLinkState::Handshake::Answer::NoListener) {
        link->SendPacket(Velmo::Core::LinkState::kNoListener, {});
        link->CloseAfterWrites();
        return;
      }
      if (h.answer == ServerLinkState::Handshake::Answer::NoService) {
        engine::Log::Warning("server: no service named \"" + h.service + "\"");
        link->SendPacket(Velmo::Core::LinkState::kClose, {});
        link->CloseAfterWrites();
        return;
      }
      ++handshakes;
      for (auto& reply : link->state.AcceptedPackets(options.listenerId)) link->Write(std::move(reply));
      return;
    }
    case Velmo::Core::LinkState::kData:
      link->state.DataArrived();  // a link without a handshake: the default service
      OnFrame(link, packet.payload);
      return;
    case Velmo::Core::LinkState::kClose:
      if (!link->state.sessionId.empty()) CloseSession(link->state.sessionId, CloseReason::ClientClosed, false);
      link->CloseAfterWrites();
      return;
    default: return;  // keep-alives and kinds this server does not know
  }
}

void ServerCore::OnFrame(const std::shared_ptr<Link>& link, std::span<const uint8_t> frame) {
  if (frame.empty()) return;
  if (frame[0] == 20 || frame[0] == 21) FlushAck(link);
  if (frame[0] == 20) {
    if (link->state.sessionId.empty()) OpenSession(link);
    return;
  }
  if (frame[0] == 21) {
    ByteReader r(frame.subspan(1));
    ResumeSession(link, r.ReadText());
    return;
  }
  const std::string id = link->state.sessionId;
  auto it = sessions.find(id);
  if (it == sessions.end() || it->second.link != link) return;
  // A malformed frame throws before the session state changes; the link is dropped.
  const auto in = it->second.state.Receive(frame);
  for (const auto& message : in.messages) Deliver(id, message);
  if (in.ack) link->pendingAck = std::max(link->pendingAck.value_or(*in.ack), *in.ack);
}

void ServerCore::FlushAck(const std::shared_ptr<Link>& link) {
  if (!link->pendingAck) return;
  const int32_t ack = *link->pendingAck;
  link->pendingAck.reset();
  const std::string id = link->state.sessionId;
  const auto it = sessions.find(id);
  if (it == sessions.end() || it->second.link != link) return;
  // The acknowledgement leaves once what the frames changed is stored (or storing it has
  // failed: the requests among their messages are then answered as not stored).
  it->second.handler->AfterStored([this, id, ack, weak = std::weak_ptr<Link>(link)](bool) {
    const auto l = weak.lock();
    if (!l || l->closed) return;
    const auto found = sessions.find(id);
    if (found == sessions.end() || found->second.link != l) return;
    l->SendFrame(SessionState::AckFrame(ack), false);
  });
}

void ServerCore::OpenSession(const std::shared_ptr<Link>& link) {
  auto handler = HandlerFor(link->state.ServiceName());
  if (!handler) return link->Abort();
  const std::string id = NewSessionId();
  auto session = std::make_shared<ClientSession>(*this, id, link->state.ServiceName());
  SessionRecord& rec = sessions[id];
  rec.session = session;
  rec.handler = handler;
  rec.link = link;
  rec.linkReady = true;
  session->hasLink_ = true;
  link->state.sessionId = id;
  Admitted(*link);
  link->SendFrame(SessionState::OpenedFrame(id), false);
  try {
    handler->OnOpen(session);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: OnOpen failed: ") + e.what());
  }
}

void ServerCore::ResumeSession(const std::shared_ptr<Link>& link, const std::string& id) {
  auto it = sessions.find(id);
  if (it == sessions.end() || !link->state.sessionId.empty()) {
    link->SendPacket(Velmo::Core::LinkState::kClose, {});  // no such session: the client ends it
    link->CloseAfterWrites();
    return;
  }
  SessionRecord& rec = it->second;
  if (rec.link && rec.link != link) {
    auto old = rec.link;
    rec.link.reset();
    old->state.sessionId.clear();
    old->Abort();
  }
  if (rec.timer) rec.timer->cancel();
  rec.timer.reset();
  rec.link = link;
  rec.linkReady = false;  // nothing new goes out before the answer and the resend
  rec.session->hasLink_ = true;
  link->state.sessionId = id;
  Admitted(*link);
  const int delay = faults.resumeDelayMs;
  if (delay <= 0) return AnswerResume(id, link);
  rec.timer = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(delay));
  rec.timer->async_wait([this, id, weak = std::weak_ptr<Link>(link)](const boost::system::error_code& ec) {
    if (ec) return;
    if (auto l = weak.lock()) AnswerResume(id, l);
  });
}

void ServerCore::AnswerResume(const std::string& id, const std::shared_ptr<Link>& link) {
  auto it = sessions.find(id);
  if (it == sessions.end() || it->second.link != link || link->closed) return;
  SessionRecord& rec = it->second;
  rec.timer.reset();
  link->SendFrame(std::vector<uint8_t>{22}, false);
  for (const auto& entry : rec.state.Unacknowledged()) link->SendFrame(entry.frame, true, entry.number == 1);
  rec.linkReady = true;
  ++resumes;
}

void ServerCore::Deliver(const std::string& id, const SessionState::Incoming::Message& message) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  const auto session = it->second.session;
  const auto handler = it->second.handler;
  try {
    if (message.control) {
      ByteReader r(message.bytes);
      const std::string name = r.ReadText();
      const bool flag = r.ReadBool();
      if (name == "BackgroundMode") session->backgroundMode_ = flag;
      if (name == "HoldMode") session->holdMode_ = flag;
      handler->OnControl(session, name, flag);
      return;
    }
    std::vector<MessageCodec::Message> messages;
    try {
      size_t inflated = 0;
      messages = MessageCodec::Decode(message.bytes, it->second.inflation.ForPacket(), &inflated);
      it->second.inflation.Spend(inflated);
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("server: bad message skipped: ") + e.what());
      return;
    }
    for (auto& m : messages) {
      if (!session->open_) return;
      if (m.kind == MessageCodec::kBytes) {
        handler->OnBytes(session, m.data);
      } else {
        handler->OnString(session, std::string(m.data.begin(), m.data.end()));
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: message handling failed: ") + e.what());
  }
}

void ServerCore::OnLinkClosed(const std::shared_ptr<Link>& link) {
  links.erase(link);
  Admitted(*link);
  if (link->state.sessionId.empty()) return;
  auto it = sessions.find(link->state.sessionId);
  if (it == sessions.end() || it->second.link != link) return;
  SessionRecord& rec = it->second;
  rec.link.reset();
  rec.linkReady = false;
  rec.session->hasLink_ = false;
  rec.timer = std::make_shared<asio::steady_timer>(io, Seconds(options.resumeWindow));
  rec.timer->async_wait([this, id = link->state.sessionId](const boost::system::error_code& ec) {
    if (ec) return;
    auto found = sessions.find(id);
    if (found != sessions.end() && !found->second.link) CloseSession(id, CloseReason::ResumeTimeout, false);
  });
}

void ServerCore::CloseSession(const std::string& id, CloseReason reason, bool tellClient) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  SessionRecord rec = std::move(it->second);
  sessions.erase(it);
  rec.session->open_ = false;
  rec.session->hasLink_ = false;
  if (rec.timer) rec.timer->cancel();
  if (rec.link) {
    rec.link->state.sessionId.clear();
    if (tellClient) rec.link->SendPacket(Velmo::Core::LinkState::kClose, {});
    rec.link->CloseAfterWrites();
  }
  try {
    rec.handler->OnClose(rec.session, reason);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("server: OnClose failed: ") + e.what());
  }
}

void ServerCore::SendGuaranteed(const std::string& id, std::span<const uint8_t> packet) {
  auto it = sessions.find(id);
  if (it == sessions.end()) return;
  SessionRecord& rec = it->second;
  const auto& frame = rec.state.Guaranteed(packet);
  if (rec.link && rec.linkReady) rec.link->SendFrame(frame, true, rec.state.PacketNumber() == 1);
}

void ServerCore::SendMessage(const ClientSession& session, uint8_t kind, bool compress,
                             std::span<const uint8_t> bytes) {
  auto it = sessions.find(session.Id());
  if (it == sessions.end()) return;
  const auto packet = MessageCodec::Encode(kind, compress, ++it->second.messageNumber, bytes);
  SendGuaranteed(session.Id(), packet);
}

void ServerCore::SendGroup(const ClientSession& session, const std::vector<OutgoingMessage>& messages) {
  auto it = sessions.find(session.Id());
  if (it == sessions.end() || messages.empty()) return;
  std::vector<uint8_t> entries;
  for (const auto& m : messages) {
    const uint8_t kind = m.text ? MessageCodec::kString : MessageCodec::kBytes;
    MessageCodec::AppendEntry(entries, MessageCodec::Encode(kind, m.compress, ++it->second.messageNumber, m.bytes));
  }
  const auto group =
      MessageCodec::EncodeGroup(++it->second.messageNumber, static_cast<int32_t>(messages.size()), entries);
  SendGuaranteed(session.Id(), group);
}

void ServerCore::Shutdown() {
  running = false;
  boost::system::error_code ec;
  acceptor.close(ec);
  udpSocket.close(ec);
  for (const auto& m : modules) {
    try {
      m->Stop();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("server: module stop failed: ") + e.what());
    }
  }
  std::vector<std::string> ids;
  for (const auto& [id, rec] : sessions) ids.push_back(id);
  for (const auto& id : ids) CloseSession(id, CloseReason::ServerStopped, false);
  const auto all = links;
  for (const auto& l : all) l->Abort();
  const auto waiting = admitting;
  for (const auto& [id, a] : waiting) CloseAdmission(a);
}

bool ServerCore::Backlogged(const Link& link) {
  if (link.outBytes > options.maxQueuedOutput) return true;
  if (link.state.sessionId.empty()) return false;
  const auto it = sessions.find(link.state.sessionId);
  return it != sessions.end() && it->second.session->Unanswered() >= options.maxUnansweredRequests;
}

void ServerCore::WakeSession(const std::string& id) {
  const auto it = sessions.find(id);
  if (it != sessions.end() && it->second.link) it->second.link->Wake();
}

}  // namespace korvask::server::detail

namespace korvask::server {

namespace asio = boost::asio;
using Velmo::Core::MessageCodec;

// --- ClientSession ------------------------------------------------------------------------

void ClientSession::Run(std::function<void(ClientSession&)> fn) {
  asio::dispatch(core_.io, [self = shared_from_this(), fn = std::move(fn)] { fn(*self); });
}

void ClientSession::SendString(std::string text, bool compress) {
  Run([text = std::move(text), compress](ClientSession& s) {
    s.core_.SendMessage(s, MessageCodec::kString, compress,
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  });
}

void ClientSession::SendBytes(std::vector<uint8_t> bytes, bool compress) {
  Run([bytes = std::move(bytes), compress](ClientSession& s) {
    s.core_.SendMessage(s, MessageCodec::kBytes, compress, bytes);
  });
}

void ClientSession::SendGroup(std::vector<OutgoingMessage> messages) {
  Run([messages = std::move(messages)](ClientSession& s) { s.core_.SendGroup(s, messages); });
}

void ClientSession::SendPacket(std::vector<uint8_t> packet) {
  Run([packet = std::move(packet)](ClientSession& s) { s.core_.SendGuaranteed(s.id_, packet); });
}

void ClientSession::Close() {
  Run([](ClientSession& s) { s.core_.CloseSession(s.id_, CloseReason::ServerClosed, true); });
}

std::shared_ptr<void> ClientSession::TrackRequest() {
  struct Token {
    explicit Token(const std::shared_ptr<ClientSession>& s) : session(s) { ++s->unanswered_; }
    ~Token() {
      const auto s = session.lock();
      if (!s) return;
      // Reading waits only at the cap: the answer that brings the count below it wakes the link.
      if (--s->unanswered_ + 1 >= s->core_.options.maxUnansweredRequests && s->core_.running)
        s->Run([](ClientSession& self) { self.core_.WakeSession(self.id_); });
    }
    std::weak_ptr<ClientSession> session;
  };
  return std::make_shared<Token>(shared_from_this());
}

}  // namespace korvask::server
