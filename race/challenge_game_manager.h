#pragma once
// The timed challenges of the campaign's side games: the car starts rolling at 20 m/s, a clock
// counts the request's time down, and a measured total climbs a list of rising score targets.
// Passing the last target wins at once (and keeps the best time); when the clock runs out the
// challenge is won if any target was passed. The drift and speed-camera modes differ in what
// they measure and in a few steps of their set-up.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/color.h"
#include "race/base_game_manager.h"
#include "race/race_hooks.h"

namespace ui {
class Page;
}  // namespace ui

namespace vehicle {
class Car;
}  // namespace vehicle

namespace race {

class HUDTimer;

class ChallengeGameManager : public BaseGameManager {
 public:
  static constexpr float kRollingSpeed = 20.0f;  // m/s
  static constexpr float kRunAfter = 0.1f;       // seconds from set-up to the start
  static constexpr size_t kMaxTargets = 64;

  engine::Ref<ui::Page> hud, startPage;
  engine::Ref<HUDTimer> hudTimer;
  engine::Ref<vehicle::Car> currentCar;
  std::vector<engine::Color> targetColors;  // by target index; white past the end
  bool isChallenge = false;                 // set up and running its per-frame work
  int targetIndex = 0;                      // targets passed; also the one shown
  bool won = false, lost = false;

  const engine::MethodTable& methods() const override;
  void InitGame(const GameProperty& gp) override;
  void SetGameRunning();
  void SetGameEnd() override;
  void Update() override;

  // The request's targets, or none.
  const std::vector<ScoreReward>& targets() const;
  static std::string BestTimeKey(int chapter, int level);
  // Stores the time when there is none yet or it is lower, and reports it to the board.
  static void KeepBestTime(int chapter, int level, float time);
  // Why a request cannot run as a challenge; empty when it can.
  static std::string Refusal(const GameProperty& gp);

 protected:
  virtual GameProperty::GameType Type() const = 0;
  virtual const char* LogLine() const = 0;
  virtual const char* ProgressionPrefix() const = 0;
  virtual nlohmann::json& CarRecord() const = 0;
  virtual float Total() const = 0;
  virtual void ShowTarget(float score, const engine::Color& color) = 0;
  // The last steps of the start: the mission tracker, the racers' timers and whatever else.
  virtual void Started() = 0;
  engine::Color ColorAt(int index) const;

 private:
  void EndCheck();
  void Finish(bool win);
  std::string Progression() const;
};

}  // namespace race
