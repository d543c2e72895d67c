#pragma once
// Names of upgrade delivery timers: "UpgradeTimer/" + car code name + "/" + group key + "/" +
// level index. The facade stores a key with every "/" and "." as "_", so a code name holding
// "_", "/", "." or a blank (or "%") is written with those characters as "%" and two hex digits;
// the stored key then splits back into the same four parts. Plain code names are unchanged.
#include <optional>
#include <string>

namespace garage {

struct UpgradeTimerName {
  static constexpr const char* kPrefix = "UpgradeTimer";

  std::string codeName;
  std::string group;
  int index = 0;

  // The name in its "/" form.
  static std::string Make(const std::string& codeName, const std::string& group, int index);
  // "UpgradeTimer/<escaped code name>/" + group: what every timer of that car's group begins with.
  static std::string GroupPrefix(const std::string& codeName, const std::string& group);
  // A stored key (or a name in the "/" form) read back; none when it is not a delivery's.
  static std::optional<UpgradeTimerName> Parse(const std::string& key);
  // Whether the key belongs to a delivery at all.
  static bool IsUpgradeKey(const std::string& key);
  // The key in its "/" form: every "_" read as "/".
  static std::string Slashed(std::string key);

  static std::string EscapeCode(const std::string& codeName);
  static std::string UnescapeCode(const std::string& escaped);
};

}  // namespace garage
