#pragma once
// The io_context of the transport's pool threads (asynchronous sockets run on it).
#include <atomic>

#include <boost/asio/io_context.hpp>

namespace Velmo::Core::detail {

boost::asio::io_context& TransportIo();

// Counts a piece of transport work while it lives (RAII).
class TransportActivity {
 public:
  TransportActivity();
  ~TransportActivity();
  TransportActivity(const TransportActivity&) = delete;
  TransportActivity& operator=(const TransportActivity&) = delete;
};

}  // namespace Velmo::Core::detail
