#include "garage/car_logo_name_viewer.h"

#include <cmath>
#include <string>

#include "core/util_old.h"
#include "engine/animation.h"
#include "engine/math.h"
#include "engine/sprite.h"
#include "engine/time.h"
#include "frontend/header_menu.h"
#include "frontend/menu_manager.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/service_car_page.h"
#include "network/game_network.h"
#include "network/online_timer.h"
#include "ui/shadow_text.h"
#include "vehicle/car.h"

namespace garage {

namespace {

void SetText(const engine::Ref<ui::ShadowText>& t, const std::string& s) {
  if (t) t->SetText(s);
}
void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void CarLogoNameViewer::ShowScore(int score) {
  SetText(scoreTxt, std::to_string(score));
  scoreLerp = static_cast<float>(score);
  oldCarScore = score;
  SetActive(upgradeEffect, false);
}

void CarLogoNameViewer::SetCarObject(engine::Object* carObj) {
  vehicle::Car* c = carObj ? carObj->GetComponent<vehicle::Car>() : nullptr;
  CarProperty* prop = carObj ? carObj->GetComponent<CarProperty>() : nullptr;
  car = c;
  property = prop;
  if (c) e_car = true;
  if (prop) {
    if (logoRenderer) logoRenderer->sprite = prop->logo.empty() ? nullptr : engine::Sprites::Load(prop->logo);
    SetText(nameText, prop->codeName);
  }
  ShowScore(c ? c->score : 0);
  if (frontend::MenuManager* menu = frontend::MenuManager::p()) isUserCar = c && menu->currentCar.get() == c;
  UpdateFuel();
}

void CarLogoNameViewer::SetCarData(CarData& cd) {
  SetText(nameText, cd.CodeName());
  ShowScore(cd.GetInteger("score", 0));
  isUserCar = false;
}

void CarLogoNameViewer::UpdateFuel() {
  if (!isUserCar) {
    SetActive(InfinityFuelProgress, false);
    if (fuelProgress) fuelProgress->gameObject().SetActive(false);
    return;
  }
  if (!ServiceCarPage::IsInfinityFuel()) {
    SetActive(InfinityFuelProgress, false);
    if (FuelProgressBar* gauge = fuelProgress.get()) {
      gauge->gameObject().SetActive(true);
      const int max = ServiceCarPage::GetMaxFuel();
      gauge->Set(ServiceCarPage::GetFuel());
      gauge->SetMax(max);
      const float scale = max > 0 ? kGaugeWidth / static_cast<float>(max) : 1.0f;
      gauge->transform().set_localScale(engine::Vector3(scale));
    }
    return;
  }
  SetActive(InfinityFuelProgress, true);
  if (fuelProgress) fuelProgress->gameObject().SetActive(false);
  infinityOilTimer = Zandrel::GameNetwork::GetTimer(ServiceCarPage::InfinityFuelTimerName);
}

void CarLogoNameViewer::UpdateUI() {
  if (!autoUpdateScore || !e_car) return;
  if (vehicle::Car* c = car.get(); c && oldCarScore != c->score) {
    ShowScoreUp();
    if (!animating_) StartRoutine(ScoreAnimation(), "ScoreAnimation");
    oldCarScore = c->score;
  }
  if (infinityOilTimer) SetText(infinityTimeTxt, Velmo::Core::Util_old::RemainTimeToTextShort(infinityOilTimer->RemainTime()));
}

void CarLogoNameViewer::ShowScoreUp() { StartRoutine(ScoreUpEffect(), "ScoreUpEffect"); }

engine::Routine CarLogoNameViewer::ScoreUpEffect() {
  SetActive(upgradeEffect, false);
  co_await engine::EndOfFrame();
  SetActive(upgradeEffect, true);
  co_await engine::WaitSeconds(0.5);
  if (scoreTxt)
    if (auto* anim = scoreTxt->gameObject().GetComponent<engine::Animation>()) anim->Play();
}

engine::Routine CarLogoNameViewer::ScoreAnimation() {
  animating_ = true;
  while (vehicle::Car* c = car.get()) {
    const float target = static_cast<float>(c->score);
    if (scoreLerp == target) break;
    scoreLerp = engine::Mathf::Lerp(scoreLerp, target, engine::Time::deltaTime() * 8.0f);
    if (std::fabs(scoreLerp - target) < 0.5f) scoreLerp = target;
    SetText(scoreTxt, std::to_string(static_cast<int>(std::lround(scoreLerp))));
    co_await engine::NextFrame();
  }
  animating_ = false;
}

void CarLogoNameViewer::Update() {
  if (!autoUpdateScore || !e_car) return;
  if (++t < kCheckFrames) return;
  t = 0;
  UpdateUI();
}

void CarLogoNameViewer::ShowFuelMenu() {
  ServiceCarPage* fuel = fuelMenu.get();
  if (!fuel) return;
  frontend::HeaderMenu::SetProfileView(false, false, false);
  fuel->ShowCarService(firstPage.get());
}

const engine::MethodTable& CarLogoNameViewer::methods() const {
  static const engine::MethodTable table =
      engine::MethodTable(&Component::methods()).Add("ShowFuelMenu", &CarLogoNameViewer::ShowFuelMenu);
  return table;
}

}  // namespace garage
