/*
 * Turns a code name, group and level index into one timer key and reads such a key back. Make
 * builds on GroupPrefix, while Parse unifies the separators, splits, checks the four parts and
 * unescapes the code name last. Unescaping any earlier would bring separators back into the name
 * and shift the parts.
 */
#include "garage/upgrade_timer.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace garage {

namespace {

bool Escaped(char c) { return c == '%' || c == '_' || c == '/' || c == '.' || c == ' '; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string UpgradeTimerName::EscapeCode(const std::string& codeName) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(codeName.size());
  for (const char c : codeName) {
    if (!Escaped(c)) {
      out.push_back(c);
      continue;
    }
    const auto u = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(kHex[u >> 4]);
    out.push_back(kHex[u & 15]);
  }
  return out;
}

std::string UpgradeTimerName::UnescapeCode(const std::string& escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    // Needs two characters after the "%"; a cut-off or non-hex sequence is copied as it stands.
    // "%5F" gives 5 * 16 + 15 = 95, which is "_".
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      const int hi = HexValue(escaped[i + 1]), lo = HexValue(escaped[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(escaped[i]);
  }
  return out;
}

std::string UpgradeTimerName::Make(const std::string& codeName, const std::string& group, int index) {
  return GroupPrefix(codeName, group) + "/" + std::to_string(index);
}

std::string UpgradeTimerName::GroupPrefix(const std::string& codeName, const std::string& group) {
  // The group goes in unescaped, so a group key must hold no "_" or "/", or Parse would count too
  // many parts.
  return std::string(kPrefix) + "/" + EscapeCode(codeName) + "/" + group;
}

std::string UpgradeTimerName::Slashed(std::string key) {
  std::replace(key.begin(), key.end(), '_', '/');
  return key;
}

bool UpgradeTimerName::IsUpgradeKey(const std::string& key) {
  return Slashed(key).rfind(std::string(kPrefix) + "/", 0) == 0;
}

std::optional<UpgradeTimerName> UpgradeTimerName::Parse(const std::string& key) {
  const std::string slashed = Slashed(key);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t slash = slashed.find('/', start);
    parts.push_back(slashed.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    // A fifth part already proves the key malformed, so the split stops there.
    if (slash == std::string::npos || parts.size() > 4) break;
    start = slash + 1;
  }
  if (parts.size() != 4 || parts[0] != kPrefix || parts[1].empty() || parts[2].empty()) return std::nullopt;
  int index = -1;
  const char* first = parts[3].data();
  const char* last = first + parts[3].size();
  const auto [ptr, ec] = std::from_chars(first, last, index);
  // The whole part must be a number: "12x" stops before last, an empty or overflowing one sets ec,
  // and "-1" parses but is refused as negative.
  if (ec != std::errc() || ptr != last || index < 0) return std::nullopt;
  return UpgradeTimerName{UnescapeCode(parts[1]), parts[2], index};
}

}  // namespace garage
