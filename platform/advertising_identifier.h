#pragma once
// platform::AdvertisingIdentifier: the device's advertising id, asked for asynchronously. The
// answer (id, tracking enabled, error text) is delivered on the main thread in a later frame.
// Headless there is no ad service: the answer is an empty id with tracking disabled.
#include <functional>
#include <string>

namespace platform {

class AdvertisingIdentifier {
 public:
  using Callback =
      std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;
  static void Request(Callback callback);
};

}  // namespace platform
