#include "platform/billing.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include "engine/log.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "platform/detail/data_files.h"
#include "platform/device_clock.h"

namespace platform {
namespace {

struct BillingState {
  Billing::Behaviour behaviour;
};

void Record(nlohmann::json call) {
  call["time"] = DeviceClock::NowUnixMilliseconds();
  detail::AppendJsonLine(Billing::kFile, call);
}

std::string NewToken() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    // Never reached in practice; a token from the clock is still unique on this device.
    const auto now = static_cast<unsigned long long>(DeviceClock::NowUnixMilliseconds());
    return "t" + std::to_string(now);
  }
  std::string token;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}

std::vector<Billing::Purchase> ReadOwned() {
  std::vector<Billing::Purchase> owned;
  const auto j = detail::LoadJsonObject(detail::DataFile(Billing::kOwnedFile));
  if (!j) return owned;
  const auto list = j->find("owned");
  if (list == j->end() || !list->is_array()) return owned;
  for (const auto& p : *list) {
    if (!p.is_object() || owned.size() >= Billing::kMaxOwned) continue;
    Billing::Purchase purchase{p.value("sku", ""), p.value("token", ""), p.value("payload", "")};
    if (!purchase.sku.empty() && !purchase.token.empty()) owned.push_back(std::move(purchase));
  }
  return owned;
}

bool WriteOwned(const std::vector<Billing::Purchase>& owned) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : owned) list.push_back({{"sku", p.sku}, {"token", p.token}, {"payload", p.payload}});
  return detail::WriteFileAtomic(detail::DataFile(Billing::kOwnedFile), nlohmann::json{{"owned", list}}.dump());
}

engine::Routine Respond(Billing::Behaviour b, std::string sku, std::string payload, Billing::Listener listener,
                       bool refused) {
  if (b.answer == Billing::Answer::Silent && !refused) co_return;
  co_await engine::WaitRealSeconds(b.delay);
  if (refused || b.answer == Billing::Answer::Fail) {
    const std::string message = refused ? "The product or its payload is not valid" : b.failMessage;
    Record({{"call", "answer"}, {"sku", sku}, {"answer", "failed"}, {"message", message}});
    if (listener.onFailed) listener.onFailed(message);
    co_return;
  }
  if (b.answer == Billing::Answer::Cancel) {
    Record({{"call", "answer"}, {"sku", sku}, {"answer", "cancelled"}});
    if (listener.onCancelled) listener.onCancelled();
    co_return;
  }
  Billing::Purchase purchase{sku, b.forcedToken.empty() ? NewToken() : b.forcedToken, payload};
  auto owned = ReadOwned();
  if (owned.size() >= Billing::kMaxOwned) {
    Record({{"call", "answer"}, {"sku", sku}, {"answer", "failed"}, {"message", "too many unconsumed purchases"}});
    if (listener.onFailed) listener.onFailed("Too many purchases are waiting to be consumed");
    co_return;
  }
  owned.push_back(purchase);
  if (!WriteOwned(owned)) {
    engine::Log::Error("Billing: the owned purchases cannot be written");
    if (listener.onFailed) listener.onFailed("The purchase cannot be kept");
    co_return;
  }
  Record({{"call", "answer"}, {"sku", sku}, {"answer", "purchased"}, {"token", purchase.token}});
  if (listener.onPurchased) listener.onPurchased(purchase);
}

}  // namespace

Billing::Behaviour& Billing::behaviour() { return engine::State<BillingState>().behaviour; }

void Billing::Buy(const std::string& sku, const std::string& payload, Listener listener) {
  const bool refused = sku.empty() || sku.size() > kMaxSku || payload.size() > kMaxPayload;
  Record({{"call", "buy"}, {"sku", sku.substr(0, kMaxSku)}});
  engine::Routines::Start(Respond(behaviour(), sku, payload, std::move(listener), refused));
}

std::vector<Billing::Purchase> Billing::Owned() {
  Record({{"call", "owned"}});
  return ReadOwned();
}

bool Billing::Consume(const std::string& token) {
  auto owned = ReadOwned();
  const auto before = owned.size();
  std::erase_if(owned, [&](const Purchase& p) { return p.token == token; });
  const bool found = owned.size() != before;
  Record({{"call", "consume"}, {"token", token.substr(0, 64)}, {"found", found}});
  return found && WriteOwned(owned);
}

}  // namespace platform
