#include "garage/result_link.h"

#include "engine/object.h"
#include "frontend/result_hooks.h"
#include "garage/garage_hooks.h"
#include "garage/service_car_page.h"

namespace garage {

void InstallResultHooks() {
  auto& hooks = frontend::ResultHooks::Get();
  hooks.getFuel = [] { return ServiceCarPage::GetFuel(); };
  hooks.showCarService = [](ui::Page* back) {
    ServiceCarPage* page = ServiceCarPage::p();
    if (!page) page = engine::Object::Create("ServiceCarPage")->AddComponent<ServiceCarPage>();
    page->ShowCarService(back);
  };
  hooks.addXP = [](int xp) { GarageHooks::AddXP(xp); };
}

}  // namespace garage
