#include "legacy/legacy_token.h"

#include "engine/prefs.h"

namespace Zandrel::legacy {

std::string LegacyToken::Read() { return engine::PlayerPrefs::GetString(kKey, "NONE"); }

void LegacyToken::Store(const std::string& token) {
  engine::PlayerPrefs::SetString(kKey, token);
  engine::PlayerPrefs::Save();
}

void LegacyToken::Delete() {
  engine::PlayerPrefs::DeleteKey(kKey);
  engine::PlayerPrefs::Save();
}

}  // namespace Zandrel::legacy
