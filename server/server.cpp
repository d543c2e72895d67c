#include "server/server.h"

#include "server/detail/server_core.h"

namespace korvask::server {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;

// --- Server -------------------------------------------------------------------------------

Server::Server(ServerOptions options) : core_(std::make_unique<detail::ServerCore>(*this, std::move(options))) {}

Server::~Server() { Stop(); }

bool Server::Start(std::string* error) {
  auto& c = *core_;
  if (c.running) return true;
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(c.options.address, ec);
  if (ec) {
    if (error) *error = "bad address: " + c.options.address;
    return false;
  }
  const tcp::endpoint endpoint(address, c.options.port);
  c.acceptor.open(endpoint.protocol(), ec);
  if (!ec) c.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) c.acceptor.bind(endpoint, ec);
  if (!ec) c.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = ec.message();
    boost::system::error_code ignored;
    c.acceptor.close(ignored);
    return false;
  }
  c.port = c.acceptor.local_endpoint().port();
  if (c.options.udp) {
    c.udpSocket.open(address.is_v4() ? udp::v4() : udp::v6(), ec);
    if (!ec) c.udpSocket.bind(udp::endpoint(address, c.port), ec);
    if (ec) {
      engine::Log::Warning("server: no UDP side channel: " + ec.message());
      boost::system::error_code ignored;
      c.udpSocket.close(ignored);
    }
  }
  c.running = true;
  c.guard.emplace(c.io.get_executor());
  asio::post(c.io, [&c, this] {
    c.Accept();
    if (c.udpSocket.is_open()) c.UdpReceive();
    for (const auto& m : c.modules) m->Start(*this);
  });
  c.thread = std::thread([&c] {
    for (;;) {
      try {
        c.io.run();
        return;
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("server: handler failed: ") + e.what());
      }
    }
  });
  return true;
}

void Server::Stop() {
  auto& c = *core_;
  if (!c.thread.joinable()) return;
  c.OnIo([&c] {
    c.Shutdown();
    return 0;
  });
  c.guard.reset();
  c.io.stop();
  c.thread.join();
  c.io.restart();
}

bool Server::Running() const { return core_->running; }
uint16_t Server::Port() const { return core_->port; }
const ServerOptions& Server::Options() const { return core_->options; }
boost::asio::io_context& Server::io() { return core_->io; }
FaultSwitch& Server::Faults() { return core_->faults; }
int Server::HandshakeCount() const { return core_->handshakes; }
int Server::ResumeCount() const { return core_->resumes; }

void Server::AddService(const std::string& name, std::shared_ptr<MessageHandler> handler) {
  std::lock_guard lock(core_->servicesMutex);
  core_->services[name] = std::move(handler);
}

void Server::AddModule(std::shared_ptr<ServerModule> module) {
  auto& c = *core_;
  if (!c.running) {
    c.modules.push_back(std::move(module));
    return;
  }
  asio::post(c.io, [&c, this, module = std::move(module)] {
    c.modules.push_back(module);
    module->Start(*this);
  });
}

void Server::Post(std::function<void()> fn) { asio::post(core_->io, std::move(fn)); }

void Server::SendCloseToAll() {
  core_->OnIo([this] {
    for (const auto& l : core_->links) l->SendPacket(Velmo::Core::LinkState::kClose, {});
    return 0;
  });
}

void Server::DropAllLinks() {
  core_->OnIo([this] {
    const auto all = core_->links;
    for (const auto& l : all) l->Abort();
    return 0;
  });
}

void Server::DropLinksAfter(int64_t bytes) {
  core_->OnIo([this, bytes] {
    for (const auto& l : core_->links) l->dropAfter = bytes;
    return 0;
  });
}

void Server::SendRawToAllLinks(std::vector<uint8_t> bytes) {
  core_->OnIo([this, &bytes] {
    for (const auto& l : core_->links) l->Write(bytes);
    return 0;
  });
}

void Server::SendRawFrameToAllLinks(std::vector<uint8_t> frame) {
  core_->OnIo([this, &frame] {
    for (const auto& l : core_->links) l->SendPacket(Velmo::Core::LinkState::kData, frame);
    return 0;
  });
}

std::vector<std::shared_ptr<ClientSession>> Server::Sessions() {
  return core_->OnIo([this] {
    std::vector<std::shared_ptr<ClientSession>> out;
    for (const auto& [id, rec] : core_->sessions) out.push_back(rec.session);
    return out;
  });
}

size_t Server::LinkCount() {
  return core_->OnIo([this] { return core_->links.size(); });
}

}  // namespace korvask::server
