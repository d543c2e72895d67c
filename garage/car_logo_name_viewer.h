#pragma once
// The car header of garage and menu pages: the shown car's logo, code name and score (counting
// up after an upgrade), and for the player's own car its fuel gauge or the infinite-fuel
// countdown, with a button to the fuel page.
#include <memory>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/sprite.h"

namespace Zandrel {
class OnlineTimer;
}
namespace ui {
class Page;
class ShadowText;
}  // namespace ui
namespace vehicle {
class Car;
}

namespace garage {

class CarData;
class CarProperty;
class FuelProgressBar;
class ServiceCarPage;

class CarLogoNameViewer : public engine::Component {
 public:
  // The gauge's width in units at any maximum.
  static constexpr float kGaugeWidth = 6.7f;
  static constexpr int kCheckFrames = 30;

  // Scene data.
  engine::Ref<ui::Page> firstPage;  // the page to come back to from the fuel page
  engine::Ref<ServiceCarPage> fuelMenu;
  engine::Ref<engine::SpriteRenderer> logoRenderer;
  engine::Ref<ui::ShadowText> nameText, scoreTxt, infinityTimeTxt;
  engine::Ref<FuelProgressBar> fuelProgress;
  engine::Ref<engine::Object> InfinityFuelProgress, upgradeEffect;
  bool autoUpdateScore = false;

  float scoreLerp = 0.0f;  // the score as shown
  engine::Ref<CarProperty> property;
  std::shared_ptr<Zandrel::OnlineTimer> infinityOilTimer;
  engine::Ref<vehicle::Car> car;
  bool e_car = false;
  bool isUserCar = false;
  int oldCarScore = 0;
  int t = 60;

  // Shows the car of that object; its fuel when it is the menu's current car.
  void SetCarObject(engine::Object* carObj);
  // Shows a stored record without a car object (never the player's fuel).
  void SetCarData(CarData& cd);
  void UpdateFuel();
  void UpdateUI();
  void ShowScoreUp();
  void ShowFuelMenu();

  void Update() override;
  const engine::MethodTable& methods() const override;

 private:
  void ShowScore(int score);
  engine::Routine ScoreUpEffect();
  engine::Routine ScoreAnimation();
  bool animating_ = false;
};

}  // namespace garage
