/*
 * Lets race code reach outside services through optional callbacks kept in per-run engine state.
 * Each static call tests its callback and forwards to it when set. Otherwise it falls back to a
 * default: a catalogue car, an integer stored through GameNetwork, an empty record, a permissive
 * answer, a log line or nothing at all. Callers therefore need not test whether a callback is set,
 * but must cope with null cars and empty records.
 */
#include "race/race_hooks.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "network/game_network.h"
#include "vehicle/car_factory.h"

namespace race {

namespace {

// Chapter 2, index 5 gives ScoreRewardSecondary.Chapter2.level5. Reader and writer share this
// builder, so a count is found again under the key it was saved with; changing the format orphans
// stored counts.
std::string ScoreRewardKey(int chapter, int index) {
  return "ScoreRewardSecondary.Chapter" + std::to_string(chapter) + ".level" + std::to_string(index);
}
std::string LaderKey(int chapter, int index) {
  return "LaderSecondary.Chapter" + std::to_string(chapter) + ".level" + std::to_string(index);
}

}  // namespace

RaceHooks& RaceHooks::Get() { return engine::State<RaceHooks>(); }

vehicle::Car* RaceHooks::CreateCar(const nlohmann::json& record, const engine::Vector3& position, float heading) {
  // A callback replaces the whole default, including the name and catalogue checks below, and its
  // result is returned as it is.
  if (Get().createCar) return Get().createCar(record, position, heading);
  const std::string name = record.is_object() ? record.value("name", std::string()) : std::string();
  // A record that is no object ends up here too, as an empty name, because value() throws on
  // anything but an object.
  if (name.empty()) {
    engine::Log::Error("Race: a car record without a \"name\"");
    return nullptr;
  }
  auto tuning = vehicle::CarFactory::Load(name);
  if (!tuning.Success) {
    engine::Log::Error("Race: no car \"" + name + "\" in the catalogue: " + tuning.ErrorMessage);
    return nullptr;
  }
  return vehicle::CarFactory::Create(tuning.Item, position, heading);
}

std::optional<StoryLevel> RaceHooks::GetGameLevelData(int chapter, int level) {
  // An empty result covers both no callback and a callback that has no such level; the pause page
  // then logs it and fills in no missions.
  return Get().getGameLevelData ? Get().getGameLevelData(chapter, level) : std::nullopt;
}

std::optional<SideGame> RaceHooks::GetSecondaryGameLevelData(int chapter, int index) {
  return Get().getSecondaryGameLevelData ? Get().getSecondaryGameLevelData(chapter, index) : std::nullopt;
}

int RaceHooks::GetScoreRewardCount(int chapter, int index) {
  if (Get().getScoreRewardCount) return Get().getScoreRewardCount(chapter, index);
  return Zandrel::GameNetwork::GetInteger(ScoreRewardKey(chapter, index), 0);
}

void RaceHooks::SetScoreRewardCount(int chapter, int index, int count) {
  // Returning the void call skips the stored integer, so a count goes to one place only. Set the
  // getter and setter callbacks together, or reads and writes may use different stores.
  if (Get().setScoreRewardCount) return Get().setScoreRewardCount(chapter, index, count);
  Zandrel::GameNetwork::SetInteger(ScoreRewardKey(chapter, index), count);
}

int RaceHooks::GetLaderCount(int chapter, int index) {
  if (Get().getLaderCount) return Get().getLaderCount(chapter, index);
  return Zandrel::GameNetwork::GetInteger(LaderKey(chapter, index), 0);
}

void RaceHooks::SetLaderCount(int chapter, int index, int count) {
  if (Get().setLaderCount) return Get().setLaderCount(chapter, index, count);
  Zandrel::GameNetwork::SetInteger(LaderKey(chapter, index), count);
}

void RaceHooks::MissionInit(vehicle::Car& car) {
  if (Get().missionInit) Get().missionInit(car);
}

void RaceHooks::MissionSetPosition(int place) {
  if (Get().missionSetPosition) Get().missionSetPosition(place);
}

void RaceHooks::MissionPerfectLaunch() {
  if (Get().missionPerfectLaunch) Get().missionPerfectLaunch();
}

void RaceHooks::SetDailyMissionsInGame(bool inGame) {
  if (Get().setDailyMissionsInGame) Get().setDailyMissionsInGame(inGame);
}

void RaceHooks::ShowResult(const RaceResult& r) {
  if (Get().showResult) return Get().showResult(r);
  engine::Log::Info(std::string("Race result: ") + GameTypeName(r.mode) + " place " + std::to_string(r.place) +
                    " time " + std::to_string(r.playerTime) + " opponent " + std::to_string(r.opponentTime));
}

void RaceHooks::SetOpponentRecord(float seconds) {
  if (Get().setOpponentRecord) Get().setOpponentRecord(seconds);
}

// Without a callback fuel does not run out: GetFuel stays 1 and each decrease succeeds without
// changing it, so PauseMenu::Restart passes both of its checks.
bool RaceHooks::DecreaseFuel(int units) { return Get().decreaseFuel ? Get().decreaseFuel(units) : true; }

int RaceHooks::GetFuel() { return Get().getFuel ? Get().getFuel() : 1; }

void RaceHooks::ShowCarService(ui::Page* back) {
  if (Get().showCarService) return Get().showCarService(back);
  engine::Log::Warning("Race: no fuel page in this run");
}

void RaceHooks::OnlineMissionStep(OnlineMission mission, const std::string& carCodeName) {
  if (Get().onlineMission) Get().onlineMission(mission, carCodeName);
}

void RaceHooks::RefreshResult() {
  if (Get().refreshResult) Get().refreshResult();
}

void RaceHooks::RematchRequested(int32_t playerId) {
  if (Get().rematchRequested) Get().rematchRequested(playerId);
}

void RaceHooks::SetLoginReason(Zandrel::DisconnectReason reason) {
  if (Get().setLoginReason) return Get().setLoginReason(reason);
  engine::Log::Info("Race: the link was lost, reason " + std::to_string(static_cast<int>(reason)));
}

void RaceHooks::SetAvatar(engine::Object& viewer, const std::string& avatar) {
  if (Get().setAvatar) Get().setAvatar(viewer, avatar);
}

// Without a callback the seed is ignored and the car stays as it is.
void RaceHooks::RandomizeCar(vehicle::Car& car, int32_t seed) {
  if (Get().randomizeCar) Get().randomizeCar(car, seed);
}

void RaceHooks::RenderCarImages(GameProperty::GameType mode) {
  if (Get().renderCarImages) Get().renderCarImages(mode);
}

}  // namespace race
