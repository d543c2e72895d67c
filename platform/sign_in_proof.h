#pragma once
// The sign-in service's proof of a platform identity: an HMAC-SHA256 over the e-mail and user
// id, made with a key that only the sign-in service and the backend hold. The backend restores
// an account by identity only when the proof checks out, so a claimed identity alone is worth
// nothing. Keys are settings; never log them or a proof.
#include <string>
#include <string_view>

namespace platform {

struct SignInProof {
  // The key both sides use unless their settings name another.
  static constexpr std::string_view kDefaultKey = "korvask-local-sign-in-7f3c91d2a8e64b05";

  // Lower-case hex of the HMAC; empty for an empty key.
  static std::string Make(std::string_view key, std::string_view email, std::string_view userId);
  // True when `proof` is the proof of the identity under `key` (compared in constant time).
  static bool Check(std::string_view key, std::string_view email, std::string_view userId, std::string_view proof);
};

}  // namespace platform
