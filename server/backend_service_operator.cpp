// The operator's actions on the local backend, the resources it resets on a period, and the
// entity remote calls its clients make.
#include <cmath>
#include <optional>
#include <regex>

#include "core/force_fix_util.h"
#include "core/util.h"
#include "server/backend_service.h"
#include "server/detail/entity_call.h"
#include "server/server.h"

namespace korvask::server {

using nlohmann::json;
using Velmo::Core::DateTime;
using Velmo::Core::TimeSpan;
using Velmo::Core::Util;

namespace {

// Carries out the operator's commands, resets periodic resources when they fall due and answers
// entity calls from clients. A command checks its input first, then touches shared state inside
// OnIo and returns a success flag with a text for the operator. Changes to an account are written
// into its stored JSON, marked dirty and pushed to that account's sessions in online_. Moving the
// clock leads straight into the periodic resets, because both depend on Now(). Work that must wait
// for a held commit goes through AfterCommit.
constexpr size_t kMaxMaintenanceDesc = 4096;
constexpr size_t kMaxKickReason = 1024;
// Far below 2^53, so whole amounts up to this limit are held exactly in a double.
constexpr double kMaxResourceValue = 1e12;
// The int64_t factor makes the whole product 64 bits wide: 100 * 366 * 86400 is 3162240000, which
// does not fit a 32-bit int.
constexpr int64_t kMaxClockStep = int64_t{100} * 366 * 86400;  // a century

// Names are the operator's input: short and plain, so they can be logged and stored as they are.
bool PlainName(const std::string& name) {
  // regex_match must match the whole name, so an empty name, one with a space or one of 65
  // characters fails. The static object is compiled once.
  static const std::regex plain("[A-Za-z0-9_.]{1,64}");
  return std::regex_match(name, plain);
}

// Returns a reference into the account's JSON and creates the resource with value 0 when it is
// missing. Writing through the reference changes the account directly, so the caller has to call
// MarkDirty afterwards.
double& StoredValue(Account& account, const std::string& name) {
  auto& r = account["Resources"][name];
  if (!r.is_object()) r = {{"Value", 0.0}, {"TimeLife", 0}};
  // get_ref<double&> throws when the number is held as an integer, so a stored 5 is first turned
  // into 5.0.
  if (!r["Value"].is_number_float()) r["Value"] = r.value("Value", 0.0) * 1.0;
  return r["Value"].get_ref<double&>();
}

// Type 1 is a fixed 30 days, not a calendar month, and type 2 is a week. Any other number, 0
// included, means one day.
TimeSpan Period(int timeLife) {
  switch (timeLife) {
    case 1: return TimeSpan::FromDays(30);
    case 2: return TimeSpan::FromDays(7);
    default: return TimeSpan::FromDays(1);
  }
}

std::string Number(double v) { return Velmo::Core::ForceFixUtil::DoubleToString(v); }

// Exactly "yyyy-MM-ddTHH:mm:ssZ", in UTC.
std::optional<DateTime> ParseUtc(const std::string& text) {
  // The pattern checks the shape alone: 2030-13-01T00:00:00Z passes it, and TryMake is left to
  // judge the month. The groups hold two to four digits, so stoi cannot overflow.
  static const std::regex form(R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z)");
  std::smatch m;
  if (!std::regex_match(text, m, form)) return std::nullopt;
  const auto n = [&](int i) { return std::stoi(m[i].str()); };
  return DateTime::TryMake(n(1), n(2), n(3), n(4), n(5), n(6), 0, Velmo::Core::DateTimeKind::Utc);
}

}  // namespace

// With nothing held, the callback runs at once and is told true. Otherwise it joins the end of
// held_, behind those already waiting, so a caller must not count on it having run on return.
void BackendService::AfterCommit(std::function<void(bool stored)> fn) {
  if (!Holding())
    fn(true);
  else
    held_.push_back(std::move(fn));
}

// --- maintenance ---------------------------------------------------------------------------------

void BackendService::SetMaintenance(bool on, std::string desc, std::string endDateTime) {
  // OnIo returns the lambda's result elsewhere in this class, so the lambda has finished when OnIo
  // returns; capturing the parameters by reference and moving them out relies on that.
  OnIo([&] {
    // The old state is read before it is overwritten, because a stop is announced only if
    // maintenance was on. A start while it is already on is announced again with the new text and
    // end.
    const bool was = maintenance_;
    maintenance_ = on;
    maintenanceDesc_ = std::move(desc);
    maintenanceEnd_ = std::move(endDateTime);
    json message;
    if (on)
      message = {{"type", "Maintenance.Start"}, {"data", {{"Desc", maintenanceDesc_}, {"EndDateTime", maintenanceEnd_}}}};
    else if (was)
      message = {{"type", "Maintenance.Stop"}};
    else
      return;
    for (const auto& [id, sessions] : online_)
      for (const auto& s : sessions) Push(s, message);
  });
}

BackendService::OperatorResult BackendService::StartMaintenance(const std::string& desc,
                                                                const std::string& endDateTime) {
  if (desc.size() > kMaxMaintenanceDesc) return {false, "the message is longer than 4096 bytes"};
  const auto end = ParseUtc(endDateTime);
  if (!end) return {false, "\"" + endDateTime + "\" is not a UTC date and time such as 2030-01-02T03:04:05Z"};
  // Compared with Now(), which includes the configured offset and any advance. An end equal to the
  // current time is refused too.
  if (*end <= Now()) return {false, "the end " + endDateTime + " is not later than the server's clock"};
  SetMaintenance(true, desc, endDateTime);
  return {true, "maintenance until " + endDateTime + "; logins are refused"};
}

BackendService::OperatorResult BackendService::StopMaintenance() {
  // Read inside OnIo, where SetMaintenance also writes it.
  if (!OnIo([&] { return maintenance_; })) return {false, "the server is not under maintenance"};
  SetMaintenance(false);
  return {true, "maintenance stopped; logins are open"};
}

// --- resources -----------------------------------------------------------------------------------

BackendService::OperatorResult BackendService::SetResource(const std::string& accountId, const std::string& name,
                                                           double value) {
  if (!PlainName(name)) return {false, "\"" + name + "\" is not a resource name (letters, digits, _ and ., 1 to 64)"};
  // isfinite has to be tested as well as the range: NaN makes both comparisons false and would
  // pass them. Zero is allowed here, unlike in GrantResource.
  if (!std::isfinite(value) || value < 0 || value > kMaxResourceValue)
    return {false, "the value must be a number from 0 to 1e12"};
  return OnIo([&]() -> OperatorResult {
    Account* account = accounts_->FindById(accountId);
    if (!account) return {false, "there is no account " + accountId};
    double& stored = StoredValue(*account, name);
    // stored is a reference into the account, so the old value must be copied before the write for
    // the message and the result text.
    const double before = stored;
    stored = value;
    MarkDirty(accountId);
    // The key is spelled "BeforValue" in this message and in GrantResource's; the spelling is part
    // of what clients receive.
    const json message = {{"type", "Resource.Set"}, {"ResourceName", name}, {"BeforValue", before}, {"AfterValue", value}};
    if (const auto it = online_.find(accountId); it != online_.end())
      for (const auto& s : it->second) Push(s, message);
    return {true, name + " of " + accountId + " set from " + Number(before) + " to " + Number(value)};
  });
}

BackendService::OperatorResult BackendService::GrantResource(const std::string& accountId, const std::string& name,
                                                             double amount) {
  if (!PlainName(name)) return {false, "\"" + name + "\" is not a resource name (letters, digits, _ and ., 1 to 64)"};
  if (!std::isfinite(amount) || amount <= 0 || amount > kMaxResourceValue)
    return {false, "the amount must be a number above 0 and at most 1e12"};
  return OnIo([&]() -> OperatorResult {
    Account* account = accounts_->FindById(accountId);
    if (!account) return {false, "there is no account " + accountId};
    double& stored = StoredValue(*account, name);
    // Each amount may be within the limit while the sum is not: 999999999999 plus 2 is refused,
    // and the value stays as it was.
    if (stored + amount > kMaxResourceValue) return {false, name + " of " + accountId + " would pass 1e12"};
    const double before = stored;
    stored += amount;
    MarkDirty(accountId);
    // Value carries the amount gained, not the new total; the set message carries the new total in
    // AfterValue.
    const json message = {{"type", "Resource.Earn"}, {"ResourceName", name}, {"BeforValue", before}, {"Value", amount}};
    if (const auto it = online_.find(accountId); it != online_.end())
      for (const auto& s : it->second) Push(s, message);
    return {true, name + " of " + accountId + " raised from " + Number(before) + " to " + Number(stored)};
  });
}

// Takes each configured periodic resource of one account and either starts its schedule or, if its
// time has come, resets it and moves the schedule on. A resource whose time lies ahead is left
// alone. One reading of the clock serves the whole pass.
void BackendService::ResetDueResources(Account& account) {
  if (options_.periodicResources.empty()) return;
  const DateTime now = Now();
  const std::string id = account["AccountId"];
  for (const auto& [name, periodic] : options_.periodicResources) {
    const TimeSpan period = Period(periodic.timeLife);
    // StoredValue runs first, so r below is sure to be an object. value and r point into the same
    // JSON object; adding keys to r does not move value, since the object is kept in a std::map.
    double& value = StoredValue(account, name);
    auto& r = account["Resources"][name];
    // The reset time is kept as ticks beside the text the clients read.
    const auto ticks = r.find("ResetAtTicks");
    // The range test keeps the ticks within what a DateTime can hold. A different TimeLife also
    // restarts the schedule, but the value is filled only when no ticks were stored at all, so a
    // player keeps the current amount when the period changes.
    if (ticks == r.end() || !ticks->is_number_integer() || ticks->get<int64_t>() < 0 ||
        ticks->get<int64_t>() > DateTime::MaxTicks || r.value("TimeLife", 0) != periodic.timeLife) {
      // Newly periodic: its first reset is one period from now.
      if (ticks == r.end()) value = periodic.resetTo;
      const DateTime first = now.Add(period);
      r["TimeLife"] = periodic.timeLife;
      r["ResetAtTicks"] = first.Ticks();
      r["ResetAtDatetime"] = first.ToRoundTripString();
      r["ResetFrom"] = 0.0;
      r["ResetTo"] = periodic.resetTo;
      // Starting a schedule is stored but not pushed; the reset message is sent only from the
      // branch below.
      MarkDirty(id);
      continue;
    }
    // Ticks carry no time zone, so the rebuilt time is marked as UTC.
    const DateTime at =
        DateTime::SpecifyKind(DateTime::MinValue().AddTicks(ticks->get<int64_t>()), Velmo::Core::DateTimeKind::Utc);
    if (at > now) continue;
    // Every period missed counts once: the next reset is the first one after now.
    const int64_t missed = (now - at).Ticks() / period.Ticks() + 1;
    const DateTime next = at.AddTicks(missed * period.Ticks());
    const double before = value;
    value = periodic.resetTo;
    r["ResetFrom"] = before;
    r["ResetTo"] = periodic.resetTo;
    r["ResetAtTicks"] = next.Ticks();
    r["ResetAtDatetime"] = next.ToRoundTripString();
    MarkDirty(id);
    // Built after r was updated, so ResetAtDatetime tells clients the next reset and not the one
    // just done.
    const json message = {{"type", "Resource.Reset"},
                          {"Data",
                           {{"Name", name},
                            {"ResetTo", periodic.resetTo},
                            {"ResetAtDatetime", r["ResetAtDatetime"]},
                            {"ResetFrom", before}}}};
    if (const auto it = online_.find(id); it != online_.end())
      for (const auto& s : it->second) Push(s, message);
  }
}

// Accounts that are offline are not touched here; periods they miss are made up the next time
// ResetDueResources runs for them.
void BackendService::ResetDueResourcesOnline() {
  if (options_.periodicResources.empty()) return;
  for (const auto& [id, sessions] : online_)
    if (Account* account = accounts_->FindById(id)) ResetDueResources(*account);
}

// --- entities ------------------------------------------------------------------------------------

BackendService::OperatorResult BackendService::ChangeEntity(const std::string& group, const std::string& name,
                                                            const std::string& property, const std::string& data) {
  return OnIo([&]() -> OperatorResult {
    std::string error;
    const auto entity = catalog_->SetProperty(group, name, property, data, &error);
    if (!entity) return {false, error};
    // The whole changed entity is sent, as JSON text inside the message, not just the one
    // property.
    const json message = {{"type", "Entity.Update"}, {"Name", name}, {"Group", group}, {"Data", entity->dump()}};
    // Counts sessions, not players: one account with two connections adds two.
    size_t told = 0;
    for (const auto& [id, sessions] : online_)
      for (const auto& s : sessions) {
        Push(s, message);
        ++told;
      }
    return {true, group + ">" + name + " " + property + " changed; " + std::to_string(told) + " clients told"};
  });
}

// A call before login or one that cannot be read gets no answer. A call that was read but carries
// an error is answered with that error, as its callId is known.
void BackendService::OnEntityCall(const Session& session, const std::vector<uint8_t>& bytes) {
  if (!LoggedIn(session)) {
    Util::LogError("Local backend: an entity call before login was dropped");
    return;
  }
  std::string why;
  const auto call = EntityCall::Read(bytes, &why);
  if (!call) {
    Util::LogError("Local backend: an unreadable entity call was dropped: " + why);
    return;
  }
  if (!call->error.empty()) Util::LogError("Local backend: a bad entity call was refused: " + why);

  // The one method an entity answers: "Get" (property name) gives the property's text.
  std::string error = call->error, value;
  if (error.empty()) {
    const json entity = catalog_->Find(call->group, call->name);
    if (entity.is_null()) {
      error = "NotFoundEntity";
    } else if (call->method != "Get") {
      error = "NotFoundMethod";
    } else if (call->args.size() != 1 || !call->args[0].is_string()) {
      error = "BadArguments";
    } else {
      // Set in advance and cleared on a match, so a loop that finds nothing leaves the right error
      // behind. The first property of that name wins.
      error = "NotFoundProperty";
      for (const auto& p : entity.value("properties", json::array()))
        if (p.is_object() && p.value("name", "") == call->args[0].get<std::string>()) {
          // Missing or null data gives an empty text, a string goes out as it is, and other values
          // as their JSON text, so the number 5 is sent as the text 5.
          const auto data = p.find("data");
          value = data == p.end() || data->is_null() ? "" : data->is_string() ? data->get<std::string>() : data->dump();
          error.clear();
          break;
        }
    }
  }
  // The weak pointer does not keep a session alive while the answer waits; if it has gone by then,
  // the answer is dropped. The commit's outcome is ignored, as the call changed nothing.
  std::weak_ptr<ClientSession> weak = session;
  AfterCommit([weak, reply = EntityCall::Reply(call->callId, error.empty(), error, value)](bool) {
    if (const auto s = weak.lock()) s->SendBytes(reply, false);
  });
}

// --- players and the clock -----------------------------------------------------------------------

BackendService::OperatorResult BackendService::Kick(const std::string& accountId, const std::string& reason) {
  if (reason.empty() || reason.size() > kMaxKickReason) return {false, "the reason must be 1 to 1024 bytes"};
  return OnIo([&]() -> OperatorResult {
    if (!accounts_->FindById(accountId)) return {false, "there is no account " + accountId};
    const auto it = online_.find(accountId);
    if (it == online_.end() || it->second.empty()) return {false, "account " + accountId + " is not online"};
    const auto sessions = it->second;  // closing changes the set
    const json message = {{"type", "OnError"}, {"Error", "Kicked"}, {"Message", reason}, {"StackTrace", ""}};
    for (const auto& s : sessions) {
      Push(s, message);
      std::weak_ptr<ClientSession> weak = s;
      // Closing is queued after the message was pushed, so the reason is handed over before the
      // connection ends. A session that has already gone is skipped.
      AfterCommit([weak](bool) {
        if (const auto open = weak.lock()) open->Close();
      });
    }
    return {true, "account " + accountId + " kicked (" + std::to_string(sessions.size()) + " connections)"};
  });
}

BackendService::OperatorResult BackendService::MoveClockAhead(int64_t seconds) {
  if (seconds <= 0) return {false, "the clock only moves ahead: give a number of seconds above 0"};
  if (seconds > kMaxClockStep) return {false, "the clock moves at most a century at once"};
  // The clock must move before the resets, because ResetDueResources compares its times with
  // Now().
  AdvanceClock(seconds);
  OnIo([&] { ResetDueResourcesOnline(); });
  return {true, "the server's clock moved " + std::to_string(seconds) + " s ahead; it reads " + NowIso()};
}

std::vector<BackendService::OnlinePlayer> BackendService::OnlinePlayers() {
  return OnIo([&] {
    std::vector<OnlinePlayer> players;
    for (const auto& [id, sessions] : online_) {
      // A session whose account is not found is still listed, with an empty nickname. The list is
      // a copy, so the caller can read it outside OnIo.
      const Account* account = accounts_->FindById(id);
      players.push_back({id, account ? account->value("Nickname", "") : "", sessions.size()});
    }
    return players;
  });
}

}  // namespace korvask::server
