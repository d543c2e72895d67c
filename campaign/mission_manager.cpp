/*
 * Follows one car through a race and marks the level's missions as done. Init picks the mission
 * set, subscribes to the car, its collider, the current player and the speed cameras, and notes
 * the stars held so far. Each event handler updates a running total where it needs one, passes the
 * amount to the daily-mission callbacks that are set, and lets Complete test the open missions of
 * its type. MissionSet keeps the stars as a short text in the network store and saves on each
 * change. SetPosition closes the race by adding the stars for the finishing place.
 */
#include "campaign/mission_manager.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "campaign/story_menu.h"
#include "engine/physics.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "race/game_player.h"
#include "race/speed_camera.h"
#include "race/universal_game_mnager.h"
#include "ui/notif_manager.h"
#include "vehicle/box.h"
#include "vehicle/car.h"
#include "vehicle/car_collider_physics.h"
#include "vehicle/physics_object.h"

namespace campaign {

namespace {

using Type = MissionManager::MissionType;

std::string Number(float v) {
  std::array<char, 32> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  return r.ec == std::errc() ? std::string(buf.data(), r.ptr) : std::string("0");
}

// Kept apart from the tracker, so the story set and the daily callbacks can be set before one
// exists and remain after it is destroyed. storySet is a plain pointer: its owner must keep the
// set alive while it is registered here.
struct TrackerState {
  engine::Ref<MissionManager> p;
  MissionManager::MissionSet* storySet = nullptr;
  MissionManager::DailyProgress daily;
};

TrackerState& State() { return engine::State<TrackerState>(); }

}  // namespace

// --- missions and their texts ---

std::string MissionManager::Mission::ToString() const {
  const std::string v = Number(value);
  const std::string total = "در مجموع ";
  switch (type) {
    case Type::totalNitroTime: return (inTotal ? total : "") + " " + v + " ثانیه نیتروژن بزن";
    case Type::reachNitro1: return "به نیتروژن سطح 2 برس";
    case Type::reachNitro2: return "به نیتروژن سطح 3 برس";
    case Type::totalDriftDistance: return (inTotal ? total : "") + " " + v + " متر دریفت بکش";
    case Type::totalAirTime: return (inTotal ? total : "") + " " + v + " ثانیه در هوا باش";
    case Type::destroyObjects: return (inTotal ? total : "") + " " + v + " مانع رو داغون کن";
    case Type::lapTimeLessThan: return "یک دور را در کمتر از " + v + " ثانیه تموم کن";
    case Type::perfectLaunch: {
      const std::string text = "شروع عالی داشته باش";
      // The number appears only for a total; a single good start needs none.
      return inTotal ? total + v + " " + text : text;
    }
    case Type::completeSafe: {
      const std::string text = "بدون برخورد به جایی مرحله را تمام کن";
      return inTotal ? "در کل " + v + " بار " + text : text;
    }
    case Type::speedRecord: {
      const std::string text = "سرعت " + v + " در دوربین سرعت، ثبت کن";
      return inTotal ? "در کل " + v + " بار " + text : text;
    }
    case Type::dontJarime: return "حواست به دوربین ها باشه، جریمه نشی";
  }
  return "";
}

// --- the stored stars ---

std::string MissionManager::MissionSet::Key(int32_t chapter, int32_t level) {
  // Chapter 2, level 5 gives "Stars.Chapter2.level5". Stars already stored are found only under
  // this exact form.
  return "Stars.Chapter" + std::to_string(chapter) + ".level" + std::to_string(level);
}

void MissionManager::MissionSet::Init(int32_t c, int32_t l) {
  chapter = c;
  level = l;
  Load();
}

void MissionManager::MissionSet::Load() {
  // A negative chapter marks a set without a place in the store; Save and Clear make the same
  // test.
  if (chapter < 0) return;
  const std::string text = Zandrel::GameNetwork::GetString(Key(chapter, level), "");
  positionStars = 0;
  // The first three characters are summed as digits, then comes one character per mission. With
  // two missions, "11010" means two place stars, the first mission done and the second not.
  // Missions are matched by index, so the list has to be filled, in a stable order, before
  // loading; characters missing at the end read as not done.
  for (size_t i = 0; i < 3 && i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') positionStars += text[i] - '0';
  positionStars = std::clamp(positionStars, 0, 3);
  for (size_t i = 0; i < missions.size(); ++i) missions[i].isDone = 3 + i < text.size() && text[3 + i] == '1';
}

std::string MissionManager::MissionSet::StarsText() const {
  std::string text;
  for (int i = 0; i < 3; ++i) text += i < positionStars ? '1' : '0';
  for (const Mission& m : missions) text += m.isDone ? '1' : '0';
  return text;
}

void MissionManager::MissionSet::Save() const {
  if (chapter >= 0) Zandrel::GameNetwork::SetString(Key(chapter, level), StarsText());
}

void MissionManager::MissionSet::Clear() {
  if (chapter >= 0) Zandrel::GameNetwork::SetString(Key(chapter, level), "");
  positionStars = 0;
  for (Mission& m : missions) m.isDone = false;
}

int32_t MissionManager::MissionSet::GetEarnedStarsCount() const {
  return positionStars + static_cast<int32_t>(std::count_if(missions.begin(), missions.end(),
                                                            [](const Mission& m) { return m.isDone; }));
}

std::vector<bool> MissionManager::MissionSet::GetStarsArray() const {
  std::vector<bool> stars(3 + missions.size(), false);
  for (int i = 0; i < 3; ++i) stars[i] = i < positionStars;
  for (size_t i = 0; i < missions.size(); ++i) stars[3 + i] = missions[i].isDone;
  return stars;
}

void MissionManager::MissionSet::SetPosition(int32_t place) {
  // First place earns 3 stars, second 2, third 1 and later ones 0. The wider type keeps the
  // subtraction from overflowing for extreme places. A worse result than before returns early, so
  // a replay cannot lose stars.
  const int64_t earned = 4 - static_cast<int64_t>(place);
  if (earned < positionStars) return;
  positionStars = static_cast<int32_t>(std::clamp<int64_t>(earned, 0, 3));
  Save();
}

void MissionManager::MissionSet::SetMissionDone(const Mission& mission, bool state) {
  for (Mission& m : missions)
    if (&m == &mission) {
      if (m.isDone == state) return;
      m.isDone = state;
      Save();
      return;
    }
}

void MissionManager::MissionSet::FullMissions(bool save) {
  // Fills the mission stars only; positionStars stays as earned.
  for (Mission& m : missions) m.isDone = true;
  if (save) Save();
}

// --- the tracker ---

MissionManager::DailyProgress& MissionManager::daily() { return State().daily; }
MissionManager* MissionManager::p() { return State().p.get(); }
MissionManager::MissionSet*& MissionManager::_missionSet() { return State().storySet; }

MissionManager* MissionManager::Ensure() {
  if (MissionManager* m = p()) return m;
  return engine::Object::Create("MissionManager")->AddComponent<MissionManager>();
}

void MissionManager::Awake() { State().p = this; }

void MissionManager::OnDestroy() {
  Unsubscribe();
  // A newer tracker may have registered since, and it must not be cleared by the old one going
  // away.
  if (State().p == this) State().p = nullptr;
}

void MissionManager::Unsubscribe() {
  for (auto& s : subscriptions_) s.drop();
  subscriptions_.clear();
}

void MissionManager::Init(vehicle::Car& car) {
  // A registered story set wins over one assigned earlier; the tracker's own set is the last
  // resort, so missionSet is never null after this.
  if (MissionSet* story = _missionSet()) missionSet = story;
  if (!missionSet) missionSet = &ownSet;
  // Without this, a second Init on the same car would count each drift or jump twice.
  Unsubscribe();
  currentCar = &car;
  engine::Ref<vehicle::Car> ref(&car);
  engine::Ref<MissionManager> me(this);
  // Subscribes to the car event that member points to and records how to undo it. Both directions
  // go through a Ref: the undo step skips a destroyed car, and the handlers skip a destroyed
  // tracker.
  const auto add = [this, ref](auto member, auto handler) {
    vehicle::Car* c = ref.get();
    const engine::SubscriptionId id = (c->*member).Subscribe(handler);
    subscriptions_.push_back({[ref, member, id] {
      if (vehicle::Car* alive = ref.get()) (alive->*member).Unsubscribe(id);
    }});
  };
  add(&vehicle::Car::onTriggerObjects, [me](vehicle::CustomCollisionData d) {
    if (me) me->OnCollision(d);
  });
  add(&vehicle::Car::onNitroStart, [me](int level) {
    if (me) me->OnNitroStart(level);
  });
  add(&vehicle::Car::onNitroEnd, [me](float s) {
    if (me) me->OnNitroEnd(s);
  });
  add(&vehicle::Car::onDriftEnd, [me](float m) {
    if (me) me->OnDriftEnd(m);
  });
  add(&vehicle::Car::onAirEnd, [me](float s) {
    if (me) me->OnAirEnd(s);
  });
  if (vehicle::CarColliderPhysics* physics = car.carCollidPhysics) {
    engine::Ref<vehicle::CarColliderPhysics> pref(physics);
    const engine::SubscriptionId id = physics->onCollisionEnter.Subscribe([me](const engine::Collision& c) {
      if (me) me->CarCollidPhysics_onCollisionEnter(c);
    });
    subscriptions_.push_back({[pref, id] {
      if (auto* alive = pref.get()) alive->onCollisionEnter.Unsubscribe(id);
    }});
  }
  if (race::GamePlayer* player = race::UniversalGameMnager::GetCurrentGamePlayer()) {
    // The racer record outlives no race scene; the tracker drops its handler with the scene.
    const engine::SubscriptionId id = player->onLapFinished.Subscribe([me](float s) {
      if (me) me->OnLapFinished(s);
    });
    subscriptions_.push_back({[id] {
      // The player is looked up again when dropping, since the one seen during Init may be gone by
      // then.
      if (race::GamePlayer* alive = race::UniversalGameMnager::GetCurrentGamePlayer())
        alive->onLapFinished.Unsubscribe(id);
    }});
  }
  // These callbacks are set on the cameras and not recorded in subscriptions_, so Unsubscribe
  // leaves them in place; the check of me turns them into no-ops once the tracker is destroyed.
  for (race::SpeedCamera* cam : race::SpeedCamera::allSpeedCams())
    if (cam) cam->SetOnMaxSpeedReached([me](float kmh) {
      if (me) me->OnSpeedCamCaptured(kmh);
    });
  // The baseline for GetNewAddedStar. Calling Init again later moves it, and stars won before that
  // no longer count as new.
  befroreEarnedStars = missionSet->GetEarnedStarsCount();
  beforeStars = missionSet->GetStarsArray();
}

void MissionManager::Complete(MissionType type, const std::function<bool(float value)>& holds) {
  if (!missionSet) return;
  for (Mission& m : missionSet->missions) {
    // One event can finish several missions: a drift total of 500 meets targets of 200 and 400
    // together. Skipping those already done keeps each from being announced again.
    if (m.type != type || m.isDone || !holds(m.value)) continue;
    missionSet->SetMissionDone(m, true);
    OnMissionDone(m);
  }
}

void MissionManager::OnMissionDone(const Mission& mission) { ui::NotifManager::ShowMissionDoneNotif(mission.ToString()); }

void MissionManager::OnNitroStart(int level) {
  // The level here is one below the number the player reads: level 1 completes reachNitro1, whose
  // text speaks of level 2.
  if (level == 1 && daily().addReachedNitro1) daily().addReachedNitro1();
  if (level == 2 && daily().addReachedNitro2) daily().addReachedNitro2();
  if (level == 1) Complete(Type::reachNitro1, [](float) { return true; });
  if (level == 2) Complete(Type::reachNitro2, [](float) { return true; });
}

void MissionManager::OnNitroEnd(float seconds) {
  // Added before the test, so the burst that just ended counts: 4 s and then 3 s meet a target of
  // 7.
  totalNitroTime += seconds;
  if (daily().addNitroTime) daily().addNitroTime(seconds);
  Complete(Type::totalNitroTime, [this](float v) { return totalNitroTime >= v; });
}

void MissionManager::OnDriftEnd(float metres) {
  totalDriftDistance += metres;
  if (daily().addDrift) daily().addDrift(metres);
  Complete(Type::totalDriftDistance, [this](float v) { return totalDriftDistance >= v; });
}

void MissionManager::OnAirEnd(float seconds) {
  totalAirTime += seconds;
  Complete(Type::totalAirTime, [this](float v) { return totalAirTime >= v; });
}

void MissionManager::Hit(const engine::Object* other) {
  // The set refuses an object it already holds, so hitting the same obstacle again adds nothing.
  // The pointer serves as a key only and is not followed later.
  if (!other || !destroyedObjects.insert(other).second) return;
  if (daily().addDestroyObject) daily().addDestroyObject(1);
  Complete(Type::destroyObjects, [this](float v) { return static_cast<float>(destroyedObjects.size()) >= v; });
}

void MissionManager::CarCollidPhysics_onCollisionEnter(const engine::Collision& collision) { Hit(collision.gameObject); }

void MissionManager::OnCollision(const vehicle::CustomCollisionData& contact) {
  // Trigger contacts count only for objects with a Box, while physical collisions count for
  // whatever was hit. Both end in Hit, so an object reported both ways is still counted once.
  if (contact.otherObject && contact.otherObject->GetComponent<vehicle::Box>()) Hit(contact.otherObject);
}

void MissionManager::OnLapFinished(float seconds) {
  // A lap of exactly the limit passes too.
  Complete(Type::lapTimeLessThan, [seconds](float v) { return seconds <= v; });
}

void MissionManager::OnPerfectLaunch() {
  if (daily().addPerfectLaunch) daily().addPerfectLaunch();
  Complete(Type::perfectLaunch, [](float) { return true; });
}

void MissionManager::OnSpeedCamCaptured(float kmh) {
  if (daily().addSpeedRecord) daily().addSpeedRecord(kmh);
  Complete(Type::speedRecord, [kmh](float v) { return kmh >= v; });
}

int32_t MissionManager::GetNewAddedStar() const {
  return missionSet ? missionSet->GetEarnedStarsCount() - befroreEarnedStars : 0;
}

void MissionManager::SetPosition(int32_t place) {
  if (!missionSet) missionSet = &ownSet;
  // Has to come before GetNewAddedStar below, or the place stars would be missing from the
  // reported gain. From 1 star before the race, a win with no new missions reports 3 - 1 = 2.
  missionSet->SetPosition(place);
  const auto& gp = race::UniversalGameMnager::_gameProperty();
  if (gp) StoryMenu::SetLevelEarnedStars(gp->chapter, gp->level, GetNewAddedStar());
  position = place;
}

}  // namespace campaign
