#include "platform/notification_service.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/loop.h"
#include "engine/runtime.h"
#include "platform/detail/data_files.h"
#include "platform/device_clock.h"

namespace platform {
namespace {

struct State {
  bool loaded = false;
  int lastId = 0;
  std::vector<NotificationChannel> channels;
  std::vector<LocalNotification> scheduled;
  std::vector<LocalNotification> displayed;
  engine::Event<const LocalNotification&> onDisplayed;
};

State& raw();

// The phone shows due notifications whether or not the game looks: every frame of every run.
void OnFrame() {
  if (!raw().loaded || !raw().scheduled.empty()) NotificationService::RaiseDue();
}

State& raw() { return engine::State<State>(); }

// From the start of the program, not from the first call.
const bool kRegistered = (engine::Loop::AddFrameStartHook(OnFrame), true);

nlohmann::json ToJson(const LocalNotification& n) {
  return {{"id", n.id}, {"channel", n.channelId}, {"title", n.title}, {"text", n.text}, {"fireTime", n.fireTime}};
}

std::optional<LocalNotification> FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  LocalNotification n;
  n.id = j.value("id", -1);
  n.channelId = j.value("channel", "");
  n.title = j.value("title", "");
  n.text = j.value("text", "");
  n.fireTime = j.value("fireTime", int64_t{0});
  if (n.id < 0) return std::nullopt;
  return n;
}

void Load(State& s) {
  const auto file = detail::DataFile(NotificationService::kFile);
  const auto j = detail::LoadJsonObject(file);
  if (!j) return;
  try {
    s.lastId = j->value("lastId", 0);
    for (const auto& c : j->value("channels", nlohmann::json::array()))
      if (c.is_object())
        s.channels.push_back(
            {c.value("id", ""), c.value("name", ""), c.value("description", ""), c.value("importance", 3)});
    for (const auto& n : j->value("scheduled", nlohmann::json::array()))
      if (auto v = FromJson(n)) s.scheduled.push_back(*v);
    for (const auto& n : j->value("displayed", nlohmann::json::array()))
      if (auto v = FromJson(n)) s.displayed.push_back(*v);
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Error(std::string("Notification schedule partly unreadable: ") + e.what());
  }
  for (const auto& n : s.scheduled) s.lastId = std::max(s.lastId, n.id);
  for (const auto& n : s.displayed) s.lastId = std::max(s.lastId, n.id);
}

void Save(const State& s) {
  nlohmann::json j = {{"lastId", s.lastId},
                      {"channels", nlohmann::json::array()},
                      {"scheduled", nlohmann::json::array()},
                      {"displayed", nlohmann::json::array()}};
  for (const auto& c : s.channels)
    j["channels"].push_back(
        {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
  for (const auto& n : s.scheduled) j["scheduled"].push_back(ToJson(n));
  for (const auto& n : s.displayed) j["displayed"].push_back(ToJson(n));
  detail::WriteFileAtomic(detail::DataFile(NotificationService::kFile), j.dump(1));
}

State& state() {
  State& s = raw();
  if (!s.loaded) {
    s.loaded = true;
    Load(s);
  }
  return s;
}

}  // namespace

void NotificationService::RegisterChannel(const NotificationChannel& channel) {
  if (channel.id.empty()) {
    engine::Log::Error("A notification channel needs an id");
    return;
  }
  State& s = state();
  const auto it = std::find_if(s.channels.begin(), s.channels.end(), [&](const auto& c) { return c.id == channel.id; });
  if (it != s.channels.end())
    *it = channel;
  else
    s.channels.push_back(channel);
  Save(s);
}

std::optional<NotificationChannel> NotificationService::GetChannel(const std::string& id) {
  for (const auto& c : state().channels)
    if (c.id == id) return c;
  return std::nullopt;
}

int NotificationService::Schedule(const std::string& channelId, const std::string& title, const std::string& text,
                                  int64_t fireTime) {
  State& s = state();
  if (!GetChannel(channelId)) {
    engine::Log::Error("No notification channel " + channelId + "; nothing scheduled");
    return -1;
  }
  const int id = ++s.lastId;
  s.scheduled.push_back({id, channelId, title, text, fireTime});
  Save(s);
  return id;
}

void NotificationService::Cancel(int id) {
  State& s = state();
  const auto match = [id](const LocalNotification& n) { return n.id == id; };
  const size_t before = s.scheduled.size() + s.displayed.size();
  std::erase_if(s.scheduled, match);
  std::erase_if(s.displayed, match);
  if (s.scheduled.size() + s.displayed.size() != before) Save(s);
}

void NotificationService::CancelAllDisplayed() {
  State& s = state();
  if (s.displayed.empty()) return;
  s.displayed.clear();
  Save(s);
}

std::vector<LocalNotification> NotificationService::Scheduled() {
  auto list = state().scheduled;
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id;
  });
  return list;
}

std::vector<LocalNotification> NotificationService::Displayed() { return state().displayed; }

void NotificationService::RaiseDue() {
  State& s = state();
  const int64_t now = DeviceClock::NowUnixMilliseconds();
  std::vector<LocalNotification> due;
  for (const auto& n : s.scheduled)
    if (n.fireTime <= now) due.push_back(n);
  if (due.empty()) return;
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.fireTime != b.fireTime ? a.fireTime < b.fireTime : a.id < b.id;
  });
  std::erase_if(s.scheduled, [now](const LocalNotification& n) { return n.fireTime <= now; });
  for (const auto& n : due) s.displayed.push_back(n);
  Save(s);
  for (const auto& n : due) s.onDisplayed.Raise(n);
}

engine::Event<const LocalNotification&>& NotificationService::OnDisplayed() { return raw().onDisplayed; }

}  // namespace platform
