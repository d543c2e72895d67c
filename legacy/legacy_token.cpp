/*
 * Keeps one login token in protected storage under a fixed key; Read returns "NONE" when no value
 * is found.
 */
#include "legacy/legacy_token.h"

#include "platform/protected_store.h"

namespace Zandrel::legacy {

std::string LegacyToken::Read() { return platform::ProtectedStore::GetString(kKey).value_or("NONE"); }

void LegacyToken::Store(const std::string& token) { platform::ProtectedStore::SetString(kKey, token); }

void LegacyToken::Delete() { platform::ProtectedStore::DeleteKey(kKey); }

}  // namespace Zandrel::legacy
