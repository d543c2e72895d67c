#pragma once
// What the car and its driver use of the layers above them (the race director, its racers and
// flags, the banner queue, the player's sound settings). The higher layers fill the hooks; unfilled
// hooks answer as a scene without a race would. The hooks belong to the current engine run.
#include <functional>
#include <optional>
#include <string>

#include "engine/object.h"

namespace race {
class GamePlayer;  // one racer of the race director, defined by the race
}  // namespace race

namespace vehicle {

using race::GamePlayer;
class Car;
class PathCurve;

// The player's sound switches, as the car's sounds read them.
struct CarSoundSettings {
  bool carSoundStatus = false;
  bool fxSoundStatus = false;
};

class RaceServices {
 public:
  struct Hooks {
    std::function<Car*()> getCurrentCar;          // the local player's car
    std::function<int(const Car&)> getRankByCar;  // race position, leader 1
    std::function<GamePlayer*(const Car&)> getGamePlayerOfCar;
    std::function<PathCurve*()> mainWay;                                               // the race scene's main path
    std::function<float(const Car& from, const Car& to)> getDeltaPos;                  // metres `to` is ahead of `from`
    std::function<void(engine::Object& flag, GamePlayer*)> pickFlag;                   // the flag's checkpoint Pick
    std::function<void(const std::string& title, const std::string& text)> showNotif;  // banner queue
    std::function<std::optional<CarSoundSettings>()> getSettings;  // none before the settings are known
  };
  static Hooks& hooks();  // the current run's

  static Car* GetCurrentCar();
  static int getRankByCar(const Car& car);  // 1 when unknown
  static GamePlayer* GetGamePlayerOfCar(const Car& car);
  static PathCurve* mainWay();
  static float GetDeltaPos(const Car& from, const Car& to);  // 0 when unknown
  static void PickFlag(engine::Object& flag, GamePlayer* player);
  static void ShowNotif(const std::string& title, const std::string& text);
  static std::optional<CarSoundSettings> GetSettings();
};

}  // namespace vehicle
