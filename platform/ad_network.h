#pragma once
// The rewarded-video and native-banner ad network, answered locally. Every answer comes on
// the main thread from an engine routine, after the delays of the behaviour (unscaled
// seconds), so the game sees it as it would a real network; tests choose the answers and
// cue the video on screen. Everything is forgotten with an engine reset.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class AdNetwork {
 public:
  static constexpr const char* kName = "KorvaskAds";

  enum class LoadAnswer { Fill, Error, Silent };
  // How a shown video ends: watched with the reward and then closed; closed early; failed
  // before it opens; or opened and left to the cues; or no answer at all.
  enum class ShowAnswer { Reward, Close, Error, Manual, Silent };

  struct Behaviour {
    double initDelay = 0.2;
    bool initSucceeds = true;
    double loadDelay = 1.0;
    LoadAnswer load = LoadAnswer::Fill;
    std::string loadError = "No ad to show";
    double openDelay = 0.1;
    ShowAnswer show = ShowAnswer::Reward;
    double watchSeconds = 2.0;  // from opened to the reward or the close
    std::string showError = "Video failed to play";
  };
  // Taken at each call: a request or show answers as the behaviour stood when it was made.
  static Behaviour& behaviour();

  struct InitListener {
    std::function<void(const std::string& networkName)> onSuccess;
    std::function<void(const std::string& error)> onFailure;
  };
  static void Initialize(const std::string& appKey, InitListener listener);
  static bool initialized();
  static void SetConsent(bool consent);
  static bool consent();

  struct RequestListener {
    std::function<void(const std::string& responseId)> onResponse;
    std::function<void(const std::string& message)> onError;
  };
  struct ShowListener {
    std::function<void(const std::string& zoneId)> onOpened;
    std::function<void(const std::string& zoneId)> onRewarded;
    std::function<void(const std::string& zoneId)> onClosed;
    std::function<void(const std::string& message)> onError;
  };
  static void RequestRewardedVideo(const std::string& zoneId, RequestListener listener);
  // A response id serves one show; an unknown or used one fails.
  static void ShowRewardedVideo(const std::string& responseId, ShowListener listener);
  // The video on screen (after it opened): the viewer earns the reward, closes it, or it fails.
  // False when no video is on screen.
  static bool CueRewarded();  // once per video
  static bool CueClosed();
  static bool CueError(const std::string& message);
  static bool IsShowing();

  struct NativeAd {
    std::string headline;
    std::string callToAction;
    std::string description;
    std::string imageName;  // the landscape banner image
    int imageWidth = 1200;
    int imageHeight = 628;
  };
  struct NativeShowListener {
    std::function<void(const NativeAd& ad)> onOpened;
    std::function<void(const std::string& message)> onError;
  };
  static void RequestNativeBanner(const std::string& zoneId, RequestListener listener);
  static void ShowNativeBanner(const std::string& responseId, const std::string& page, NativeShowListener listener);
  // The views of a shown banner that take its taps, by role: "image", "headline",
  // "callToAction", "body"; false for an unknown banner.
  static bool RegisterNativeViews(const std::string& responseId, const std::vector<std::string>& views);
  // The banner every native request is filled with.
  static NativeAd& nativeAd();

  struct Record {
    std::string appKey;
    std::vector<std::string> rewardedRequests;  // zone ids, in order
    std::vector<std::string> nativeRequests;
    std::vector<std::string> shown;  // response ids shown (videos and banners)
    std::vector<std::string> registeredViews;
  };
  // What the network was given in this run.
  static Record record();
};

}  // namespace platform
