/*
 * Wraps OpenSSL's block functions, sizing the output beforehand and trimming it to the real length
 * afterwards. Empty input is valid both ways and returns before OpenSSL is called.
 */
#include "backend/detail/base64.h"

#include <openssl/evp.h>

namespace Velmo::detail {

std::string Base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Each started group of 3 bytes becomes 4 characters: 5 bytes give 4 * 2 = 8. OpenSSL's closing
  // zero byte falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.empty()) return std::string();
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(3 * (text.size() / 4), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // OpenSSL counts padding as decoded bytes. "TWE=" returns 3, and taking off one padding sign
  // leaves "Ma".
  out.resize(static_cast<size_t>(n) - padding);
  return out;
}

}  // namespace Velmo::detail
