/*
 * Makes a keyed hash over the two length-prefixed parts of an identity, and checks a proof by
 * making it again. Make signals failure with an empty string, which Check must refuse before
 * comparing, or an empty proof would match a failed one.
 */
#include "platform/sign_in_proof.h"

#include <cstdint>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace platform {
namespace {

// Each part as its 8-digit hex length and its bytes, so no two identities share a message.
void AppendPart(std::string& message, std::string_view part) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const uint64_t size = part.size();
  // Highest digit first: a length of 18 becomes "00000012". Without the lengths, "ab" with "c" and
  // "a" with "bc" would give the same message.
  for (int shift = 28; shift >= 0; shift -= 4) message += kDigits[(size >> shift) & 0xf];
  message.append(part);
}

}  // namespace

std::string SignInProof::Make(std::string_view key, std::string_view email, std::string_view userId) {
  // Eight hex digits hold lengths up to 0xffffffff; a longer part would lose its upper bits.
  if (key.empty() || email.size() > 0xffffffffu || userId.size() > 0xffffffffu) return {};
  std::string message;
  AppendPart(message, email);
  AppendPart(message, userId);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length))
    return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xf];
  }
  return hex;
}

bool SignInProof::Check(std::string_view key, std::string_view email, std::string_view userId, std::string_view proof) {
  const std::string expected = Make(key, email, userId);
  if (expected.empty() || proof.size() != expected.size()) return false;
  return CRYPTO_memcmp(expected.data(), proof.data(), expected.size()) == 0;
}

}  // namespace platform
