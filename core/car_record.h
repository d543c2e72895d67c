#pragma once
// What the helpers below the garage write into a car record; the garage's record implements it.
#include <cstdint>
#include <string_view>

namespace Velmo::Core {

class ICarRecord {
 public:
  virtual ~ICarRecord() = default;
  // Each sets the member of that key and raises the record's change notification.
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInteger(std::string_view key, int32_t value) = 0;
};

}  // namespace Velmo::Core
