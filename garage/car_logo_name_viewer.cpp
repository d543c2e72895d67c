#include "garage/car_logo_name_viewer.h"

#include "garage/car_data.h"

namespace garage {

namespace {
void SetActive(const engine::Ref<engine::Object>& o, bool on) {
  if (engine::Object* obj = o.get()) obj->SetActive(on);
}
}  // namespace

void CarLogoNameViewer::SetCarData(CarData& record) {
  if (ui::ShadowText* t = nameText.get()) t->SetText(record.CodeName());
  const int score = record.GetInteger("score", 0);
  if (ui::ShadowText* t = scoreTxt.get()) t->SetText(std::to_string(score));
  scoreLerp = static_cast<float>(score);
  oldCarScore = score;
  SetActive(upgradeEffect, false);
  isUserCar = false;
  UpdateFuel();
}

void CarLogoNameViewer::UpdateFuel() {
  // Only the player's shown car has gauges; the menu's header widget owns that case.
  if (isUserCar) return;
  SetActive(InfinityFuelProgress, false);
  SetActive(fuelProgress, false);
}

}  // namespace garage
