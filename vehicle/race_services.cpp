/*
 * Forwards each question or request from the car code to a function stored in the run's state, if
 * one has been set. The hook is looked up on every call, so it may be filled or replaced at any
 * time during the run. Without a hook, queries give a neutral answer and requests do nothing.
 */
#include "vehicle/race_services.h"

#include "engine/runtime.h"

namespace vehicle {

RaceServices::Hooks& RaceServices::hooks() { return engine::State<Hooks>(); }

Car* RaceServices::GetCurrentCar() { return hooks().getCurrentCar ? hooks().getCurrentCar() : nullptr; }
// An unfilled hook ranks the car as leader.
int RaceServices::getRankByCar(const Car& car) { return hooks().getRankByCar ? hooks().getRankByCar(car) : 1; }
GamePlayer* RaceServices::GetGamePlayerOfCar(const Car& car) {
  return hooks().getGamePlayerOfCar ? hooks().getGamePlayerOfCar(car) : nullptr;
}
PathCurve* RaceServices::mainWay() { return hooks().mainWay ? hooks().mainWay() : nullptr; }
float RaceServices::GetDeltaPos(const Car& from, const Car& to) {
  return hooks().getDeltaPos ? hooks().getDeltaPos(from, to) : 0.0f;
}
void RaceServices::PickFlag(engine::Object& flag, GamePlayer* player) {
  if (hooks().pickFlag) hooks().pickFlag(flag, player);
}
void RaceServices::ShowNotif(const std::string& title, const std::string& text) {
  if (hooks().showNotif) hooks().showNotif(title, text);
}
std::optional<CarSoundSettings> RaceServices::GetSettings() {
  return hooks().getSettings ? hooks().getSettings() : std::nullopt;
}

}  // namespace vehicle
