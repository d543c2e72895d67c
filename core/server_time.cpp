/*
 * Keeps the clock in a function-local static, built on first use, so static initialisers may use
 * it.
 */
#include "core/server_time.h"

namespace Velmo::Core {
namespace {

ServerTime::Source& source() {
  static ServerTime::Source s;
  return s;
}

}  // namespace

DateTime ServerTime::Now() { return source() ? source()() : DateTime::Now(); }

void ServerTime::SetSource(Source s) { source() = std::move(s); }

}  // namespace Velmo::Core
