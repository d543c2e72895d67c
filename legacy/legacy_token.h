#pragma once
// The previous version's login token, kept under "zandrel_loginToken" in the platform's
// protected storage; "NONE" when there is none. Its value is never logged.
#include <string>

namespace Zandrel::legacy {

class LegacyToken {
 public:
  static constexpr const char* kKey = "zandrel_loginToken";
  static std::string Read();
  static void Store(const std::string& token);
  static void Delete();
};

}  // namespace Zandrel::legacy
