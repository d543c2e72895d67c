/*
 * Builds the progression pages in code whenever the "Menu" scene loads and ties them to the
 * objects already there. The scene callback calls BuildMenuProgressionPages, which needs the hub,
 * has BuildProgressionPages make the pages and link them to each other, then sets the pointers on
 * the hub and header. Buttons are wired by a target object and a method name in text, so such a
 * name must match the target's method table.
 */
#include "campaign/progression_pages.h"

#include <string>

#include "campaign/asset_adder.h"
#include "campaign/car_missions_menu.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/daily_reward_page.h"
#include "campaign/level_up_menu.h"
#include "campaign/offer_pages.h"
#include "campaign/promotion_bundle_menu.h"
#include "campaign/store_menu.h"
#include "engine/animation.h"
#include "engine/object_template.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/text_mesh.h"
#include "frontend/first_menu.h"
#include "frontend/header_menu.h"
#include "garage/car_shop_menu.h"
#include "ui/btn.h"
#include "ui/scene_build.h"

namespace campaign {

using ui::build::Child;
using ui::build::PageObject;

// Creates the pages first, then the level-up page's parts, the fly-in and the mission banner. The
// returned pointers own nothing.
ProgressionPages BuildProgressionPages() {
  ProgressionPages pages;
  pages.store = PageObject<StoreMenu>("StoreMenu");
  pages.daily = PageObject<DailyRewardPage>("DailyRewardMenu");
  pages.missions = PageObject<CarMissionsMenu>("CarMissionsMenu");
  pages.promotion = PageObject<PromotionBundleMenu>("PromotionBundleMenu");
  pages.discount = PageObject<ShowDiscountMenu>("ShowDiscountMenu");
  pages.noruz = PageObject<NoruzBundleMenu>("NoruzBundleMenu");
  pages.notEnough = PageObject<NotEnoughPage>("NotEnoughPage");
  pages.rate = PageObject<Rate5StarMenu>("Rate5StarMenu");
  pages.levelUp = PageObject<LevelUpMenu>("LevelUpMenu");
  {
    engine::Object* root = pages.levelUp->rootView.get();
    auto* hide = root->AddComponent<engine::Animation>();
    hide->playAutomatically = false;
    hide->AddClip(LevelUpMenu::kHideClip, 0.7f);
    pages.levelUp->bg2 = Child(root, "Background")->AddComponent<engine::SpriteRenderer>();
    // The backdrop starts fully transparent.
    pages.levelUp->bg2->color.a = 0.0f;
    engine::Object* claim = Child(root, "ClaimPrizes", false);
    auto* button = claim->AddComponent<ui::BTN>();
    button->obj = &pages.levelUp->gameObject();
    button->func = "ClaimPrizes";
    pages.levelUp->showPrizesBtn = claim;
    pages.levelUp->levelNumber = Child(root, "LevelNumber")->AddComponent<engine::SpriteRenderer>();
    for (const char* name : {"Confetti", "Sparkles"}) {
      auto* effect = Child(root, name)->AddComponent<engine::ParticleSystem>();
      effect->playOnAwake = false;
      pages.levelUp->particles.push_back(effect);
    }
    // The template holds a function, not an object, so an UnlockCar view is built when the
    // template is instantiated; the lambda captures nothing from this scene.
    pages.levelUp->unlockCarView = engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("UnlockCar");
      o->AddComponent<garage::UnlockCarView>()->carPlane = Child(o, "Plane")->AddComponent<engine::Renderer>();
      return o;
    });
  }
  pages.daily->onClaimed = [] {
    // The store is looked up at the time of the claim, not captured, so no pointer to a destroyed
    // page is kept.
    if (StoreMenu* store = StoreMenu::p()) store->UpdateBudgets();
  };
  engine::Object* fly = engine::Object::Create("AssetAdder");
  pages.flyIn = fly->AddComponent<AssetAdder>();
  pages.flyIn->root = Child(fly, "Counters");
  // The banner of a daily mission just done; the manager outlives the scene, its banner does not.
  DailyCarMissionManager* missions = DailyCarMissionManager::Instance();
  engine::Object* banner = Child(fly, "MissionDoneBanner", false);
  auto* clips = banner->AddComponent<engine::Animation>();
  clips->playAutomatically = false;
  clips->AddClip(DailyCarMissionManager::kShowHideClip, 3.5f);
  clips->AddClip(DailyCarMissionManager::kShowClip, 0.5f);
  auto* tap = banner->AddComponent<ui::BTN>();
  // The tap goes to the manager's object, not to the banner, since GotoDailyCarMenu is looked up
  // there.
  tap->obj = &missions->gameObject();
  tap->func = "GotoDailyCarMenu";
  // Replaces the pointer to the previous scene's banner with this one.
  missions->missionDoneObj = banner;
  return pages;
}

void BuildMenuProgressionPages() {
  // The argument true includes inactive objects, so a hub that is hidden at load is found too. The
  // test comes before the build, so a scene without a hub gets no pages.
  frontend::FirstMenu* hub = engine::Object::FindObjectOfType<frontend::FirstMenu>(true);
  if (!hub) return;
  const ProgressionPages pages = BuildProgressionPages();
  hub->storeMenu = pages.store;
  hub->dailyRewardMenu = pages.daily;
  hub->carMissionsMenu = pages.missions;
  hub->promotionBundleMenu = pages.promotion;
  hub->discountMenu = pages.discount;
  hub->noruzBundleMenu = pages.noruz;
  // A hub that already has a gift button keeps it; otherwise one is made under its root view, or
  // under the hub itself when there is none.
  if (!hub->noruzBundleBTN) {
    engine::Object* gift = Child(hub->rootView ? hub->rootView.get() : &hub->gameObject(), "NoruzBundle", false);
    auto* button = gift->AddComponent<ui::BTN>();
    button->obj = &hub->gameObject();
    button->func = "ShowNoruzBundlePage";
    hub->noruzBundleBTN = gift;
  }
  // Called once both the gift page and its button are set on the hub.
  hub->UpdateNoruzBundleButton();
  pages.levelUp->firstMenu = hub;
  pages.levelUp->gameModeMenu = hub->gameModeMenu;
  if (frontend::HeaderMenu* header = engine::Object::FindObjectOfType<frontend::HeaderMenu>(true)) {
    header->storeMenu = pages.store;
    // The coin and gem displays are the store's buttons.
    for (engine::TextMesh* display : {header->coinText.get(), header->goldText.get()}) {
      // Skips a display the header lacks and one that is a button already, so no text gets two BTN
      // components.
      if (!display || display->gameObject().GetComponent<ui::BTN>()) continue;
      auto* button = display->gameObject().AddComponent<ui::BTN>();
      button->obj = &header->gameObject();
      button->func = "ShowStore";
    }
    if (engine::TextMesh* coins = header->coinText.get()) pages.flyIn->posCoinGem = &coins->gameObject();
    pages.flyIn->posXp = header->profileView;
  }
}

void InstallProgressionPages() {
  // The subscription stays for later loads, so each return to the menu builds new pages.
  // Installing twice would build two sets per load.
  engine::SceneManager::sceneLoaded().Subscribe([](engine::Scene scene, engine::LoadSceneMode) {
    if (scene.name == "Menu") BuildMenuProgressionPages();
  });
}

}  // namespace campaign
