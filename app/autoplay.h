#pragma once
// The scripted player of `korvask --autoplay`: it walks the game as a player would, one step
// after another, and prints "korvask: autoplay: <step>: <what it saw>" for each. A step that
// does not pass within its time-out ends the run, naming the step. Every step is added with one
// RegisterAutoplayStep call; "login" (start-up and login) always runs first.
//
// While the autoplay runs, the local car of every race is driven by its AI driver, and a race
// whose result has been shown goes on as its result page's button would take it (the tutorial
// to "AutoShow", every other race to "Menu").
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "race/race_hooks.h"

namespace korvask::app {

class LoginFlow;

// What a running step sees and tells.
struct AutoplayRun {
  LoginFlow* login = nullptr;
  bool hadLoginToken = false;  // the device held a login token before the first connect
  // Every race result shown in this run, in order, and what its result page granted.
  struct Granted {
    bool page = false;  // a result page opened
    int coins = 0, xp = 0;
    int64_t coinsBefore = 0, coinsAfter = 0;
  };
  std::vector<race::RaceResult> results;
  std::vector<Granted> granted;
  // The scenes loaded in this run, in order.
  std::vector<std::string> scenes;
  // The first car bought in the car shop, with its price; empty until then.
  std::string firstCar;
  // Set by the step when it has passed: what it saw.
  std::optional<std::string> saw;
  // Set by the step while it waits: what it waits for (named in a time-out).
  std::string waitingFor;
};

struct AutoplayStep {
  std::string name;
  std::string help;       // one line for --help
  double timeout = 120;   // seconds of real time
  // Passes by setting run.saw; a routine of its own, run on the autoplay's object.
  engine::Routine (*run)(AutoplayRun& run) = nullptr;
};

void RegisterAutoplayStep(AutoplayStep step);
const std::vector<AutoplayStep>& AutoplaySteps();
// The steps of this program, each with its registration call.
void RegisterAutoplaySteps();
// The step names in order, or the first unknown one in `unknown` (a list of "a,b").
std::optional<std::vector<std::string>> ChooseAutoplaySteps(const std::string& list, std::string* unknown);

// Runs the chosen steps on the main thread; Tick once a frame from the game's loop.
class Autoplay {
 public:
  using Say = std::function<void(const std::string&)>;
  Autoplay(std::vector<std::string> steps, LoginFlow& login, bool hadLoginToken);
  ~Autoplay();

  // Hooks the race's result and the scene loads; call after every other hook is installed.
  void Install();
  void Tick();
  // The run ended before the steps did: the step under way is named as failed.
  void Stop(const std::string& why);
  bool Done() const { return done_; }
  bool Failed() const { return failed_; }

 private:
  void Begin(size_t index);
  std::vector<const AutoplayStep*> steps_;
  std::unique_ptr<AutoplayRun> run_;
  engine::Ref<engine::Component> player_;
  size_t current_ = 0;
  bool begun_ = false;
  bool done_ = false;
  bool failed_ = false;
  std::chrono::steady_clock::time_point stepStart_{};
  uint64_t sceneSubscription_ = 0;
};

}  // namespace korvask::app
