/*
 * Plays the part of an ad network, with one set of state per engine run: responses by id, the
 * video being shown and a record of the calls. Requests and shows start routines that wait and
 * then call the listener, working on the behaviour copied at the call. A filled request stores a
 * response, and a show looks its id up there. Initialize must have succeeded by the time a request
 * is answered. The timed end of a video goes through the same cue methods that callers use.
 */
#include "platform/ad_network.h"

#include <cstdio>
#include <map>
#include <optional>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/routine.h"

namespace platform {
namespace {

struct Response {
  std::string zoneId;
  bool native = false;
  // Set when a rewarded video is shown; ShowNativeBanner leaves it alone, so a banner response can
  // be shown again.
  bool used = false;
};

struct Showing {
  // Lets a sleeping RunShow tell its own video from a later one.
  uint64_t serial = 0;
  std::string responseId;
  std::string zoneId;
  AdNetwork::ShowListener listener;
  // Until this is set the cues refuse, yet the video already blocks another show.
  bool opened = false;
  bool rewarded = false;
};

struct State {
  AdNetwork::Behaviour behaviour;
  AdNetwork::NativeAd nativeAd{"Korvask Drift", "Play now", "Drift through the city", "NativeBanner"};
  bool initialized = false;
  bool consent = false;
  // Feeds both response ids and show serials, so a number goes to one of them and is not repeated.
  uint64_t nextId = 0;
  std::map<std::string, Response> responses;
  std::optional<Showing> showing;
  AdNetwork::Record record;
};

State& state() { return engine::State<State>(); }

// Distinct for every answer of a run (an odd multiplier is a bijection on 64 bits).
std::string NewResponseId() {
  char text[24];
  // The product wraps at 64 bits: counter 1 gives 9e3779b97f4a7c15 and counter 2 gives
  // 3c6ef372fe94f82a.
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(++state().nextId * 0x9e3779b97f4a7c15ull));
  return text;
}

template <class F, class... A>
void Call(const F& f, A&&... args) {
  // A listener may leave callbacks unset; calling an empty std::function would throw.
  if (f) f(std::forward<A>(args)...);
}

engine::Routine AnswerInit(double delay, bool succeeds, AdNetwork::InitListener listener) {
  co_await engine::WaitRealSeconds(delay);
  if (succeeds) {
    state().initialized = true;
    Call(listener.onSuccess, std::string(AdNetwork::kName));
  } else {
    Call(listener.onFailure, std::string("Initialization failed: the app key was refused"));
  }
}

// Arguments are taken by value because the routine outlives the call that started it.
engine::Routine AnswerRequest(AdNetwork::Behaviour b, std::string zoneId, bool native,
                              AdNetwork::RequestListener listener) {
  co_await engine::WaitRealSeconds(b.loadDelay);
  State& s = state();
  // Tested after the wait: with the default delays a request made together with Initialize is
  // filled, as 0.2 seconds pass before 1.0.
  if (!s.initialized) {
    Call(listener.onError, std::string("The ad network is not initialized"));
    co_return;
  }
  if (zoneId.empty()) {
    Call(listener.onError, std::string("Unknown zone"));
    co_return;
  }
  if (b.load == AdNetwork::LoadAnswer::Error) {
    Call(listener.onError, b.loadError);
    co_return;
  }
  // The response is stored before its id is given out, so the listener can show it at once.
  const std::string id = NewResponseId();
  s.responses[id] = Response{zoneId, native, false};
  Call(listener.onResponse, id);
}

// One shown video: opened after the open delay, then ended by the behaviour or by the cues.
engine::Routine RunShow(uint64_t serial, AdNetwork::Behaviour b) {
  co_await engine::WaitRealSeconds(b.openDelay);
  State& s = state();
  if (!s.showing || s.showing->serial != serial) co_return;
  if (b.show == AdNetwork::ShowAnswer::Error) {
    const auto listener = s.showing->listener;
    s.showing.reset();
    Call(listener.onError, b.showError);
    co_return;
  }
  s.showing->opened = true;
  Call(s.showing->listener.onOpened, s.showing->zoneId);
  if (b.show == AdNetwork::ShowAnswer::Manual) co_return;
  co_await engine::WaitRealSeconds(b.watchSeconds);
  // A cue may have ended this video during the wait and another may have started; the serial keeps
  // this routine from closing that one.
  if (!state().showing || state().showing->serial != serial) co_return;
  // Does nothing when a cue already gave the reward, so it is paid once.
  if (b.show == AdNetwork::ShowAnswer::Reward) AdNetwork::CueRewarded();
  AdNetwork::CueClosed();
}

engine::Routine AnswerNativeShow(double delay, AdNetwork::NativeShowListener listener) {
  co_await engine::WaitRealSeconds(delay);
  Call(listener.onOpened, state().nativeAd);
}

engine::Routine AnswerError(std::function<void(const std::string&)> onError, std::string message) {
  // Even a refusal known at once waits a frame, so onError does not run inside the call that
  // passed it.
  co_await engine::NextFrame();
  Call(onError, message);
}

void Start(engine::Routine routine) { engine::Routines::Start(std::move(routine)); }

}  // namespace

AdNetwork::Behaviour& AdNetwork::behaviour() { return state().behaviour; }
AdNetwork::NativeAd& AdNetwork::nativeAd() { return state().nativeAd; }
bool AdNetwork::initialized() { return state().initialized; }
bool AdNetwork::consent() { return state().consent; }
void AdNetwork::SetConsent(bool consent) { state().consent = consent; }
AdNetwork::Record AdNetwork::record() { return state().record; }

void AdNetwork::Initialize(const std::string& appKey, InitListener listener) {
  State& s = state();
  s.record.appKey = appKey;
  const bool succeeds = s.behaviour.initSucceeds && !appKey.empty();
  Start(AnswerInit(s.behaviour.initDelay, succeeds, std::move(listener)));
}

void AdNetwork::RequestRewardedVideo(const std::string& zoneId, RequestListener listener) {
  State& s = state();
  s.record.rewardedRequests.push_back(zoneId);
  if (s.behaviour.load == LoadAnswer::Silent) return;
  Start(AnswerRequest(s.behaviour, zoneId, false, std::move(listener)));
}

void AdNetwork::RequestNativeBanner(const std::string& zoneId, RequestListener listener) {
  State& s = state();
  s.record.nativeRequests.push_back(zoneId);
  if (s.behaviour.load == LoadAnswer::Silent) return;
  Start(AnswerRequest(s.behaviour, zoneId, true, std::move(listener)));
}

void AdNetwork::ShowRewardedVideo(const std::string& responseId, ShowListener listener) {
  State& s = state();
  const auto it = s.responses.find(responseId);
  if (it == s.responses.end() || it->second.native || it->second.used) {
    Start(AnswerError(listener.onError, "No loaded video for response " + responseId));
    return;
  }
  // Tested before the response is marked used, so a video refused here can be shown later.
  if (s.showing) {
    Start(AnswerError(listener.onError, "Another video is on screen"));
    return;
  }
  it->second.used = true;
  s.record.shown.push_back(responseId);
  // A silent show spends the response but does not occupy the slot, so other videos can follow.
  if (s.behaviour.show == ShowAnswer::Silent) return;
  s.showing = Showing{++s.nextId, responseId, it->second.zoneId, std::move(listener), false};
  Start(RunShow(s.showing->serial, s.behaviour));
}

bool AdNetwork::IsShowing() { return state().showing && state().showing->opened; }

bool AdNetwork::CueRewarded() {
  State& s = state();
  if (!IsShowing() || s.showing->rewarded) return false;
  s.showing->rewarded = true;
  // Copies, because onRewarded may close the video and destroy the slot they came from.
  const auto listener = s.showing->listener;
  const std::string zoneId = s.showing->zoneId;
  Call(listener.onRewarded, zoneId);
  return true;
}

bool AdNetwork::CueClosed() {
  State& s = state();
  if (!IsShowing()) return false;
  // Taken out of the slot before the callback, which may then show the next video.
  const Showing ended = std::move(*s.showing);
  s.showing.reset();
  Call(ended.listener.onClosed, ended.zoneId);
  return true;
}

bool AdNetwork::CueError(const std::string& message) {
  State& s = state();
  if (!IsShowing()) return false;
  const Showing ended = std::move(*s.showing);
  s.showing.reset();
  Call(ended.listener.onError, message);
  return true;
}

void AdNetwork::ShowNativeBanner(const std::string& responseId, const std::string& page, NativeShowListener listener) {
  State& s = state();
  const auto it = s.responses.find(responseId);
  if (it == s.responses.end() || !it->second.native) {
    Start(AnswerError(listener.onError, "No loaded banner for response " + responseId));
    return;
  }
  if (page.empty()) {
    Start(AnswerError(listener.onError, "A banner needs a page"));
    return;
  }
  s.record.shown.push_back(responseId);
  // The behaviour's show answer is not consulted for banners, so a valid one opens after the
  // delay.
  Start(AnswerNativeShow(s.behaviour.openDelay, std::move(listener)));
}

bool AdNetwork::RegisterNativeViews(const std::string& responseId, const std::vector<std::string>& views) {
  State& s = state();
  const auto it = s.responses.find(responseId);
  if (it == s.responses.end() || !it->second.native) return false;
  for (const auto& v : views) s.record.registeredViews.push_back(v);
  return true;
}

}  // namespace platform
