#pragma once
// The UDP side channel of a TCP link: frames datagrams (int32 mark 0x05791F49, kind 1, int32
// body length, body) to one fixed destination and unframes what arrives.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/safe_event.h"

namespace Velmo::Core {

class VelmoUdpClient : public std::enable_shared_from_this<VelmoUdpClient> {
 public:
  using D_OnReceivedPacket = SafeEvent<std::span<const uint8_t>>;
  static constexpr int32_t kMark = 0x05791F49;
  static constexpr uint8_t kKind = 1;

  // A socket connected to serverAddress:port (address reuse on, fragmentation allowed). A bad
  // address leaves a client that sends and receives nothing.
  static std::shared_ptr<VelmoUdpClient> Create(const std::string& serverAddress, int port);
  ~VelmoUdpClient();

  // Raised with the body of each well-formed datagram, on a transport pool thread.
  D_OnReceivedPacket OnReceivedPacket;

  // Begins receiving; completions run on the transport pool.
  void Start();
  // Frames `data` and sends it; failures are ignored (logged unless a socket error).
  void Send(std::span<const uint8_t> data);
  // Stops receiving and closes the socket.
  void Close();
  // The socket's "don't fragment" is off (false for a client without a socket).
  bool FragmentationAllowed() const;

  // Builds a datagram / reads one; Unframe returns false for anything that is not ours.
  static std::vector<uint8_t> Frame(std::span<const uint8_t> body);
  static bool Unframe(std::span<const uint8_t> datagram, std::span<const uint8_t>& body);

 private:
  VelmoUdpClient();
  void Receive();
  struct Io;
  std::unique_ptr<Io> io_;
};

}  // namespace Velmo::Core
