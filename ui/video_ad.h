#pragma once
// VideoAd: the one rewarded-video manager. Screens ask CanShow, RequestAd (zone) and
// SetOnAdReady, then ShowAd (zone) with SetOnAdPlayed: the screen grants its reward in the
// played callback; a failed load, a closed or failed video calls the cancelled callback. The
// manager survives scene changes; a later duplicate destroys itself. A load that the network
// never answers is given up after requestTimeout and counts as failed. A rewarded video counts
// toward the daily limit "DailyVideoCount".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/static_event.h"
#include "engine/object.h"

namespace ui {

class VideoAd : public engine::Component {
 public:
  enum class State { notReady = 0, loading = 1, ready = 2 };
  struct VideoZone {
    std::string zoneName;
    std::string zoneId;
    State state = State::notReady;
  };
  using OnAdReady = std::function<void()>;
  using OnAdPlayed = std::function<void()>;
  using OnAdCancelled = std::function<void()>;
  using CallbackId = backend::StaticEvent<>::Id;

  // Settings of the ad network account, for the current run.
  static std::string& appKey();
  static std::string& ZONE_ID();
  // Seconds: the first LoadingAds, its period, and how long a load may go unanswered.
  static float& loadingFirstDelay();
  static float& loadingPeriod();
  static float& requestTimeout();

  // Scene data.
  std::vector<VideoZone> zones{{"MainZone", ZONE_ID()}, {"Win2XPrize", ZONE_ID()}};
  std::optional<VideoZone> lastRequestedVideoZone;

  static VideoAd* p();
  static const std::string& ResponseId();
  static bool IsReadyVideo();
  static bool IsLoadingVideo();

  static bool CanShow();
  static void RequestAd(const std::string& zoneName);
  static void SetOnAdReady(OnAdReady callback);
  static void SetOnAdPlayed(OnAdPlayed callback);
  static void SetOnAdCancelled(OnAdCancelled callback);
  static CallbackId AddOnAdReady(OnAdReady callback);
  static CallbackId AddOnAdPlayed(OnAdPlayed callback);
  static CallbackId AddOnAdCancelled(OnAdCancelled callback);
  static void RemoveOnAdReady(CallbackId id);
  static void RemoveOnAdPlayed(CallbackId id);
  static void RemoveOnAdCancelled(CallbackId id);
  static void ShowAd(const std::string& zoneName);
  static bool IsReady(const std::string& zoneName);
  static void InitDailyVideoCount();
  static void CountVideoShow();
  static void IncreaseVideoShowTime(const std::string& zoneName);

  std::optional<VideoZone> GetZoneByName(const std::string& name) const;
  std::optional<VideoZone> GetZoneById(const std::string& id) const;
  void ManageVideoAd();
  void LoadingAds();

  void Awake() override;
  void OnDestroy() override;
  const engine::MethodTable& methods() const override;
};

}  // namespace ui
