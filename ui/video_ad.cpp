/*
 * Keeps a rewarded video loaded, shows it and tells subscribers how it went. Awake registers one
 * lasting manager and starts a repeating LoadingAds, which calls RequestAd while no video is
 * ready. The network's answer or the timeout updates the shared AdState and raises an event;
 * ShowAd then plays the stored response and raises played or cancelled. Daily counts and per-zone
 * timers are kept through PlatformFacade, apart from the loading state.
 */
#include "ui/video_ad.h"

#include <cmath>

#include "core/ctime.h"
#include "core/date_time.h"
#include "core/server_time.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "platform/ad_network.h"
#include "platform/device_clock.h"
#include "ui/detail/scene_static.h"
#include "ui/platform_facade.h"

namespace ui {

namespace {

// Kept outside the VideoAd component, so the static functions work even when no manager is
// registered.
struct AdState {
  // The ad network account.
  std::string appKey = "kdrvqzmtpwxhnlbgcyfaesojuikdrvqzmtpwxhnlbgcyfaesojuikdrvqzmtpwxhnlbgc";
  std::string zoneId = "5f3a9c2e7b1d4086a2c4e9f1";
  float loadingFirstDelay = 2.0f;
  float loadingPeriod = 4.0f;
  float requestTimeout = 30.0f;

  std::string responseId;
  bool ready = false;
  bool loading = false;
  uint64_t request = 0;  // the request under way; older answers are stale
  backend::StaticEvent<> onAdReady, onAdPlayed, onAdCancelled;
};

AdState& S() { return engine::State<AdState>(); }

// A screen's callback must not take the ad manager down with it.
void Raise(const backend::StaticEvent<>& event, const char* name) {
  try {
    event.Raise();
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("VideoAd ") + name + " callback failed: " + e.what());
  } catch (...) {
    engine::Log::Error(std::string("VideoAd ") + name + " callback failed");
  }
}

void Replace(backend::StaticEvent<>& event, std::function<void()> callback) {
  // The old subscribers go first, so passing an empty callback simply removes them.
  event.Clear();
  if (callback) event.Subscribe(std::move(callback));
}

void LoadFailed() {
  // The flags are cleared before the event is raised, so a callback may call RequestAd at once
  // without being turned away as still loading.
  S().ready = S().loading = false;
  Raise(S().onAdCancelled, "cancelled");
}

engine::Routine GiveUpRequest(uint64_t request, double seconds) {
  co_await engine::WaitRealSeconds(seconds);
  // The request was answered, failed or was followed by a newer one during the wait, so there is
  // nothing to give up.
  if (S().request != request || !S().loading) co_return;
  engine::Log::Warning("Ads request got no answer in " + std::to_string(static_cast<int>(seconds)) + " s");
  // Makes a late answer stale: if request 7 times out the number becomes 8, and an answer carrying
  // 7 is ignored. This must come before LoadFailed, whose callback may start a new request;
  // raising the number afterwards would make that one stale too.
  ++S().request;
  LoadFailed();
}

// Uses the device's clock and local time zone, unlike the daily video count, which follows the
// server's clock.
int TodayOnDevice() {
  return Velmo::Core::DateTime::FromUnixTimeMilliseconds(platform::DeviceClock::NowUnixMilliseconds())
      .ToLocalTime()
      .DayOfYear();
}

}  // namespace

// These return references into the run's state. The key and the two loading delays are read in
// Awake, so a change must come before it; the zone id and the timeout are read at each request.
std::string& VideoAd::appKey() { return S().appKey; }
std::string& VideoAd::ZONE_ID() { return S().zoneId; }
float& VideoAd::loadingFirstDelay() { return S().loadingFirstDelay; }
float& VideoAd::loadingPeriod() { return S().loadingPeriod; }
float& VideoAd::requestTimeout() { return S().requestTimeout; }

VideoAd* VideoAd::p() { return detail::StaticRef<VideoAd>().get(); }
const std::string& VideoAd::ResponseId() { return S().responseId; }
bool VideoAd::IsReadyVideo() { return S().ready; }
bool VideoAd::IsLoadingVideo() { return S().loading; }

void VideoAd::Awake() {
  if (VideoAd* other = p(); other && other != this) {
    engine::Object::Destroy(&gameObject());
    return;
  }
  detail::StaticRef<VideoAd>() = this;
  engine::Object::DontDestroyOnLoad(&gameObject());
  ManageVideoAd();
  platform::AdNetwork::Initialize(
      appKey(), {[](const std::string& name) { engine::Log::Info(name + " Initialized Successfully."); },
                 [](const std::string& error) { engine::Log::Error("Ad network initialization failed: " + error); }});
  platform::AdNetwork::SetConsent(true);
  // With the default values the checks come at 2, 6, 10 s and so on. After a failed load the next
  // check tries again; while a request is under way RequestAd starts no other.
  InvokeRepeating("LoadingAds", loadingFirstDelay(), loadingPeriod());
}

void VideoAd::OnDestroy() {
  // A duplicate destroyed by Awake also gets here and must not unregister the manager that stays.
  if (p() == this) detail::StaticRef<VideoAd>() = nullptr;
}

const engine::MethodTable& VideoAd::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("LoadingAds", &VideoAd::LoadingAds);
  return table;
}

// Sets the device's counter of each zone, stored under the zone's name, back to 0 when the day has
// changed since the last start.
void VideoAd::ManageVideoAd() {
  const int today = TodayOnDevice();
  if (engine::PlayerPrefs::GetInt("LastDay", 0) == today) return;
  for (const auto& zone : zones) engine::PlayerPrefs::SetInt(zone.zoneName, 0);
  engine::PlayerPrefs::SetInt("LastDay", today);
  engine::PlayerPrefs::Save();
}

void VideoAd::LoadingAds() {
  if (!S().ready) RequestAd("");
}

// Gives a copy of the first zone with that name, so changing the result does not change the list.
std::optional<VideoAd::VideoZone> VideoAd::GetZoneByName(const std::string& name) const {
  for (const auto& z : zones)
    if (z.zoneName == name) return z;
  return std::nullopt;
}

std::optional<VideoAd::VideoZone> VideoAd::GetZoneById(const std::string& id) const {
  for (const auto& z : zones)
    if (z.zoneId == id) return z;
  return std::nullopt;
}

// Starts the player's count again at 0 when the server's day differs from the stored one. Both
// CanShow and CountVideoShow call it first, so neither works with an earlier day's count.
void VideoAd::InitDailyVideoCount() {
  const int day = Velmo::Core::ServerTime::Now().DayOfYear();
  if (PlatformFacade::GetInteger("Video.DayOfYear", 0) == day) return;
  PlatformFacade::SetInteger("Video.DayOfYear", day);
  PlatformFacade::SetInteger("Video.Count", 0);
}

bool VideoAd::CanShow() {
  InitDailyVideoCount();
  return std::trunc(PlatformFacade::RemoteKeyValueInt("DailyVideoCount")) >=
         PlatformFacade::GetInteger("Video.Count", 0);
}

void VideoAd::CountVideoShow() {
  InitDailyVideoCount();
  // On a new day a stored count of 4 has just become 0, so this show makes it 1.
  PlatformFacade::SetInteger("Video.Count", PlatformFacade::GetInteger("Video.Count", 0) + 1);
}

void VideoAd::IncreaseVideoShowTime(const std::string& zoneName) {
  const std::string key = "NextVideo." + zoneName;
  // A fraction in the remote value is dropped, so 2.9 becomes 2 minutes and a new timer gets 120.
  const auto minutes =
      static_cast<int32_t>(std::trunc(PlatformFacade::RemoteKeyValueInt("TimerTime.NextVideo." + zoneName)));
  if (!PlatformFacade::HasTimer(key))
    PlatformFacade::AddTimer(key, static_cast<int64_t>(minutes) * 60);
  else
    PlatformFacade::ResetTimer(key, Velmo::Core::CTime(0, 0, minutes, 0));
}

void VideoAd::RequestAd(const std::string& zoneName) {
  // The zone name is used only for this record, which is updated even when a request is already
  // under way; the network is always asked for ZONE_ID().
  if (VideoAd* manager = p()) manager->lastRequestedVideoZone = manager->GetZoneByName(zoneName);
  AdState& s = S();
  if (s.loading) return;
  engine::Log::Info("##########   Ads Request ");
  s.loading = true;
  // The flag and the number are set before the network is called, so an answer that arrives during
  // the call already matches.
  const uint64_t request = ++s.request;
  platform::AdNetwork::RequestRewardedVideo(ZONE_ID(), {[request](const std::string& responseId) {
                                                          if (S().request != request) {
                                                            engine::Log::Info("late ad response ignored " + responseId);
                                                            return;
                                                          }
                                                          engine::Log::Info("on response " + responseId);
                                                          // The response and flags are stored before the event
                                                          // is raised, so a ready callback can call ShowAd
                                                          // straight away.
                                                          S().responseId = responseId;
                                                          S().ready = true;
                                                          S().loading = false;
                                                          Raise(S().onAdReady, "ready");
                                                        },
                                                        [request](const std::string& message) {
                                                          if (S().request != request) return;
                                                          engine::Log::Warning("Error " + message);
                                                          LoadFailed();
                                                        }});
  // Each request has its own timeout; if the answer has already come, the routine ends after its
  // wait without effect.
  engine::Routines::Start(GiveUpRequest(request, requestTimeout()));
}

void VideoAd::SetOnAdReady(OnAdReady callback) {
  // Tested before the move, because a moved-from std::function has an unspecified state.
  const bool call = static_cast<bool>(callback);
  Replace(S().onAdReady, std::move(callback));
  // A callback set after the video has loaded would otherwise miss the event, so it is told at
  // once.
  if (call && S().ready) Raise(S().onAdReady, "ready");
}

void VideoAd::SetOnAdPlayed(OnAdPlayed callback) { Replace(S().onAdPlayed, std::move(callback)); }
void VideoAd::SetOnAdCancelled(OnAdCancelled callback) { Replace(S().onAdCancelled, std::move(callback)); }
// Unlike SetOnAdReady this does not report a video that is already loaded; such a caller has to
// ask IsReadyVideo itself.
VideoAd::CallbackId VideoAd::AddOnAdReady(OnAdReady callback) { return S().onAdReady.Subscribe(std::move(callback)); }
VideoAd::CallbackId VideoAd::AddOnAdPlayed(OnAdPlayed callback) {
  return S().onAdPlayed.Subscribe(std::move(callback));
}
VideoAd::CallbackId VideoAd::AddOnAdCancelled(OnAdCancelled callback) {
  return S().onAdCancelled.Subscribe(std::move(callback));
}
void VideoAd::RemoveOnAdReady(CallbackId id) { S().onAdReady.Unsubscribe(id); }
void VideoAd::RemoveOnAdPlayed(CallbackId id) { S().onAdPlayed.Unsubscribe(id); }
void VideoAd::RemoveOnAdCancelled(CallbackId id) { S().onAdCancelled.Unsubscribe(id); }

// One loaded video serves all zones, so the zone name makes no difference here.
bool VideoAd::IsReady(const std::string&) { return S().ready; }

void VideoAd::ShowAd(const std::string&) {
  // Marks the video as used, so the next LoadingAds check requests another. Each handler holds its
  // own copy, as it may run after ShowAd has returned.
  const auto ended = [] { S().ready = S().loading = false; };
  platform::AdNetwork::ShowRewardedVideo(S().responseId, {[ended](const std::string& zoneId) {
                                                            engine::Log::Info("onOpenAd " + zoneId);
                                                            ended();
                                                          },
                                                          [ended](const std::string& zoneId) {
                                                            engine::Log::Info("onReward " + zoneId);
                                                            ended();
                                                            // Counted before the event is raised, so a played
                                                            // callback that asks CanShow gets an answer that
                                                            // includes this video.
                                                            CountVideoShow();
                                                            Raise(S().onAdPlayed, "played");
                                                          },
                                                          [ended](const std::string& zoneId) {
                                                            engine::Log::Info("onCloseAd " + zoneId);
                                                            ended();
                                                            Raise(S().onAdCancelled, "cancelled");
                                                          },
                                                          [ended](const std::string& message) {
                                                            engine::Log::Warning("onError " + message);
                                                            ended();
                                                            Raise(S().onAdCancelled, "cancelled");
                                                          }});
}

}  // namespace ui
