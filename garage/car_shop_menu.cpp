/*
 * Runs the car shop: it loads the offer, shows one car at a time with its price and lock state,
 * takes payment and stores the new car on the account. Init filters and sorts shopCarItems into
 * availabeCarItems, and shopCarIndex points into that sorted list; ShowShopCar builds the car and
 * UpdateUI then fits the buttons to it. A purchase charges the player, opens the bought page and
 * adds the car, and that page goes back after a wait. BuildCarShop wires the pages together, while
 * UnlockCarView separately shows a car's picture.
 */
#include "garage/car_shop_menu.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/mesh.h"
#include "engine/quality_settings.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"
#include "frontend/header_menu.h"
#include "frontend/menu_scenes.h"
#include "frontend/number_format.h"
#include "garage/atolie.h"
#include "garage/car_catalog.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/create_car.h"
#include "garage/garage_hooks.h"
#include "garage/menu_pages.h"
#include "garage/orbit_menu.h"
#include "network/game_network.h"
#include "network/settings_menu.h"
#include "platform/analytics.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/loading_manager.h"
#include "ui/main_menu_camera.h"
#include "ui/menu_sound_manager.h"
#include "ui/scene_build.h"
#include "ui/seek_bar.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_manager.h"
#include "ui/tutorial_window.h"
#include "vehicle/car.h"

namespace garage {

using nlohmann::json;
using Zandrel::GameNetwork;

namespace {

struct ShopState {
  engine::Ref<CarShopMenu> page;
};
ShopState& S() { return engine::State<ShopState>(); }

struct ShopContent {
  bool loaded = false;
  std::vector<CarShopMenu::ShopCarDetail> catalogue;
  std::vector<std::string> alwaysShown;
};
ShopContent& C() { return engine::State<ShopContent>(); }

constexpr size_t kMaxShopCars = 256;

void LoadContent() {
  ShopContent& c = C();
  if (c.loaded) return;
  // Set before reading, so unreadable content is logged once and leaves empty lists instead of
  // being retried on each call.
  c.loaded = true;
  const auto content = engine::Resources::LoadJson(CarShopMenu::kContent);
  if (!content || !content->is_object()) {
    engine::Log::Error("CarShopMenu: the content \"garage/shop\" is unreadable");
    return;
  }
  const json always = content->value("alwaysShown", json::array());
  if (always.is_array())
    for (const auto& n : always)
      if (n.is_string() && c.alwaysShown.size() < kMaxShopCars) c.alwaysShown.push_back(n.get<std::string>());
  const json cars = content->value("cars", json::array());
  if (!cars.is_array()) return;
  for (const auto& e : cars) {
    if (!e.is_object() || !e.contains("codeName") || !e["codeName"].is_string()) continue;
    if (c.catalogue.size() >= kMaxShopCars) break;
    CarShopMenu::ShopCarDetail d;
    d.codeName = e["codeName"].get<std::string>();
    // The shop content supplies just the name and sort weight; price and unlock level come from
    // the car catalogue, so an entry unknown there cannot be offered.
    const ShopCarDetail* model = CarCatalog::Get().Find(d.codeName);
    if (!model) {
      engine::Log::Warning("CarShopMenu: \"" + d.codeName + "\" is not in the car catalogue");
      continue;
    }
    d.orderLevel = e.value("orderLevel", 0.0f);
    d.unlockLvl = model->unlockLevel;
    d.cost = model->cost;
    c.catalogue.push_back(d);
  }
}

void SetShown(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->SetActive(on);
}
void ShowBtn(const engine::Ref<ui::BTN>& b, bool on) {
  if (b) b->gameObject().SetActive(on);
}

std::string PriceText(int value) { return value < 1 ? CarShopMenu::kFree : frontend::FormatNumber(value, "#,000"); }

ui::TutorialManager::TutorialState* Hint(const char* name) {
  ui::TutorialManager* tm = ui::TutorialManager::p();
  return tm ? tm->GetState(name) : nullptr;
}

}  // namespace

// ---- catalogue entries -----------------------------------------------------------------------

bool CarShopMenu::ShopCarDetail::canShow() const {
  // A name on the always-shown list passes without asking the remote flag; any other car needs
  // "ShowCar." plus its name to be true.
  const auto& always = AlwaysShown();
  if (std::find(always.begin(), always.end(), codeName) != always.end()) return true;
  return GameNetwork::RemoteKeyValueBool("ShowCar." + codeName);
}

bool CarShopMenu::ShopCarDetail::CanBuyCoin() const {
  // Both the price type and the balance must fit: a coin price of 500 is met by a balance of 500,
  // but a gold-only car gives false whatever the coins.
  return (cost.type == Enums::CostType::coin || cost.type == Enums::CostType::both) && GameNetwork::GetCoins() >= cost.coin;
}

bool CarShopMenu::ShopCarDetail::CanBuyGem() const {
  return (cost.type == Enums::CostType::gold || cost.type == Enums::CostType::both) && GameNetwork::GetGems() >= cost.gold;
}

const std::vector<CarShopMenu::ShopCarDetail>& CarShopMenu::Catalogue() {
  LoadContent();
  return C().catalogue;
}

const std::vector<std::string>& CarShopMenu::AlwaysShown() {
  LoadContent();
  return C().alwaysShown;
}

CarShopMenu* CarShopMenu::p() { return S().page.get(); }

std::vector<std::shared_ptr<CarData>> CarShopMenu::GetMyCarsData() { return CarData::LoadPlayerCars(); }

bool CarShopMenu::HasUserThisCar(const std::string& codeName) {
  // Reads the account's records anew on each call. CodeName() returns blanks for underscores, so a
  // stored "a_b" matches the argument "a b".
  for (const auto& c : GetMyCarsData())
    if (c && c->CodeName() == codeName) return true;
  return false;
}

const CarShopMenu::ShopCarDetail* CarShopMenu::GetShopCarDetailOfCodeName(const std::string& codeName) {
  // The live page's list may hold a car added at run time, so it goes before the loaded catalogue.
  // The pointer refers into that list and does not survive an insertion in OnFrame.
  const auto& items = S().page ? S().page->shopCarItems : Catalogue();
  for (const auto& d : items)
    if (d.codeName == codeName) return &d;
  return nullptr;
}

void CarShopMenu::SetRandomPelak(CarData& record) {
  // The random state is put back afterwards, so drawing a plate does not shift the sequence other
  // code gets from engine::Random.
  const auto state = engine::Random::state();
  record.SetString("pelak", CustomizePelak::RandomPelak());
  record.SetInteger("pelak.cityNo", engine::Random::Range(10, 99));
  engine::Random::set_state(state);
}

// ---- the page --------------------------------------------------------------------------------

void CarShopMenu::Awake() {
  S().page = this;
  if (shopCarItems.empty()) shopCarItems = Catalogue();
}

void CarShopMenu::OnDestroy() {
  // Clears the entry just when it is still this page, so a page that has registered since stays
  // reachable through p().
  if (S().page.get() == this) S().page = nullptr;
}

const CarShopMenu::ShopCarDetail* CarShopMenu::Shown() const {
  // Null for -1 or an empty list, so callers check before use. The pointer ends with the next
  // Init, which rebuilds the list.
  if (shopCarIndex < 0 || shopCarIndex >= static_cast<int>(availabeCarItems.size())) return nullptr;
  return &availabeCarItems[static_cast<size_t>(shopCarIndex)];
}

void CarShopMenu::Init() {
  availabeCarItems.clear();
  for (const auto& d : shopCarItems)
    if (d.canShow()) availabeCarItems.push_back(d);
  std::sort(availabeCarItems.begin(), availabeCarItems.end(), [](const ShopCarDetail& a, const ShopCarDetail& b) {
    // Unlock level plus order weight: level 3 with 0.5 gives 3.5 and comes before level 4 with 0.
    // Cars with equal sums have no fixed order.
    return a.orderLevel + static_cast<float>(a.unlockLvl) < b.orderLevel + static_cast<float>(b.unlockLvl);
  });
  myCarsData = GetMyCarsData();
  if (GameNetwork::GetStatus() != Zandrel::GameNetoworkStatus::Connected) {
    ui::LoadingManager::LoadScene("Login");
    return;
  }
  if (!tutorialEventSent) {
    tutorialEventSent = true;
    ui::TutorialManager::TutorialStep(25, "FirstSession");
  }
  if (camera) ui::MainMenuCamera::SetCamera(camera.get(), 5.0f);
  const int index = shopCarIndex;
  shopCarIndex = -1;  // the list may have changed since the last visit: build the car again
  // A -1 starts at the first car, and ShowShopCar clamps an index beyond a shortened list: 7 with
  // five cars becomes 4.
  ShowShopCar(std::max(0, index));
  // Comes before UpdateUI, which switches the lights off again for a locked car.
  if (currentCar) currentCar->SetFrontLights(vehicle::OptimizeFlare::State::High);
  UpdateUI();
  frontend::HeaderMenu::SetProfileView(false, false, false);
  FirstShow();
}

void CarShopMenu::OnHideMenu() {
  if (currentCar) currentCar->SetFrontLights(vehicle::OptimizeFlare::State::Off);
}

void CarShopMenu::Back() {
  if (myCarsData.empty()) return;  // without a car the shop cannot be left
  ui::TutorialManager::TutorialStep(27, "FirstSession");
  ui::LoadingManager::LoadScene("Menu");
}

void CarShopMenu::OnFrame() {
  ui::Page::OnFrame();
  if (!addAddingCar) return;
  // An added car waits for this flag and goes in once. The index is clamped to 0 through size,
  // where size appends; the car can reach the visible list at the next Init.
  addAddingCar = false;
  const int at = std::clamp(addingCarIndex, 0, static_cast<int>(shopCarItems.size()));
  shopCarItems.insert(shopCarItems.begin() + at, addingCar);
}

void CarShopMenu::ShowShopCar(int index) {
  if (availabeCarItems.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(availabeCarItems.size()) - 1);
  // The same car is not rebuilt. Init sets the index to -1 to get past this test.
  if (index == shopCarIndex && shopCarIndex != -1) return;
  if (currentCarObj) engine::Object::DestroyImmediate(currentCarObj.get());
  // A fresh record with just a name, so the showroom displays the model without the player's own
  // upgrades or looks.
  auto record = std::make_shared<CarData>(json{{"name", availabeCarItems[static_cast<size_t>(index)].codeName}});
  engine::Object* o = CreateCar::Create(record, {0.0f, 0.0f, 0.0f}, 0.0f);
  currentCarObj = o;
  currentCar = o ? o->GetComponent<vehicle::Car>() : nullptr;
  shopCarIndex = index;
}

void CarShopMenu::UpdateUI() {
  const ShopCarDetail* e = Shown();
  if (!e) return;
  const auto lights = [this](vehicle::OptimizeFlare::State s) {
    if (currentCar) currentCar->SetFrontLights(s);
  };
  // Ownership is tested before level, so an owned car is never locked, even below its unlock
  // level.
  if (HasUserThisCar(e->codeName)) {
    ShowBtn(btnCoin, false);
    ShowBtn(btnGold, false);
    SetShown(txtBuyOneAsset, false);
    SetShown(txtBuyTwoAsset, false);
    SetShown(txtOwned, true);
    carLocked = false;
    SetShown(lockView, false);
    SetShown(footer, true);
    lights(vehicle::OptimizeFlare::State::High);
  } else {
    // Unlocking includes the level itself: a car for level 5 is locked at 4 and open at 5.
    if (GameNetwork::GetLevel() < e->unlockLvl) {
      carLocked = true;
      SetShown(lockView, true);
      SetShown(footer, false);
      if (unlockLvlTxt) unlockLvlTxt->SetText(std::to_string(e->unlockLvl));
      lights(vehicle::OptimizeFlare::State::Off);
    } else {
      carLocked = false;
      SetShown(lockView, false);
      SetShown(footer, true);
      lights(vehicle::OptimizeFlare::State::High);
    }
    // The price buttons are set for a locked car too; BuildCarShop makes them children of the
    // footer, which is hidden then.
    switch (e->cost.type) {
      case Enums::CostType::coin:
        ShowBtn(btnCoin, true), ShowBtn(btnGold, false), SetShown(txtBuyOneAsset, true), SetShown(txtBuyTwoAsset, false);
        break;
      case Enums::CostType::gold:
        ShowBtn(btnCoin, false), ShowBtn(btnGold, true), SetShown(txtBuyOneAsset, true), SetShown(txtBuyTwoAsset, false);
        break;
      case Enums::CostType::both:
        ShowBtn(btnCoin, true), ShowBtn(btnGold, true), SetShown(txtBuyOneAsset, false), SetShown(txtBuyTwoAsset, true);
        break;
      case Enums::CostType::money: break;
    }
    if (btnCoin) {
      btnCoin->SetText(PriceText(e->cost.coin));
      btnCoin->SetTextColor(e->CanBuyCoin() ? engine::Color::white() : engine::Color(1, 0, 0, 1));
    }
    if (btnGold) {
      btnGold->SetText(PriceText(e->cost.gold));
      btnGold->SetTextColor(e->CanBuyGem() ? engine::Color::white() : engine::Color(1, 0, 0, 1));
    }
    SetShown(txtOwned, false);
  }
  SyncProgressWithCar();
  SetShown(nextBtn, true);
  SetShown(prevBtn, true);
  // With a single car index 0 is also the last, so both arrows go.
  if (shopCarIndex == static_cast<int>(availabeCarItems.size()) - 1) SetShown(nextBtn, false);
  if (shopCarIndex == 0) SetShown(prevBtn, false);
}

void CarShopMenu::SyncProgressWithCar() {
  if (!currentCar) return;
  const auto& s = currentCar->minCarStatus;
  if (speed) speed->Set(s.topSpeed);
  if (acceleration) acceleration->Set(s.acceleration);
  if (handling) handling->Set(s.handeling);
  if (nitros) nitros->Set(s.nitro);
}

void CarShopMenu::FirstShow() {
  // Until the first purchase marks this hint as shown, each visit applies the stored graphics
  // level and opens the buying tutorial; a missing hint counts as not shown.
  auto* hint = Hint(kFirstBought);
  if (hint && hint->shown) {
    if (buyTutorial) buyTutorial->Hide(false);
    return;
  }
  if (auto settings = Zandrel::SettingsMenu::GetSettings())
    engine::QualitySettings::SetQualityLevel(settings->graphicLevel);
  if (buyTutorial) buyTutorial->Show();
}

void CarShopMenu::NextCar() {
  ShowShopCar(shopCarIndex + 1);
  UpdateUI();
}

void CarShopMenu::PrevCar() {
  ShowShopCar(shopCarIndex - 1);
  UpdateUI();
}

void CarShopMenu::Buy(bool withGems) {
  const ShopCarDetail* e = Shown();
  if (!e) return;
  // Buying again would replace the owned car's record (its upgrades and looks) with a new one.
  if (HasUserThisCar(e->codeName)) {
    engine::Log::Warning("CarShopMenu: " + e->codeName + " is owned already");
    return;
  }
  if (GameNetwork::GetLevel() < e->unlockLvl) {
    engine::Log::Warning("CarShopMenu: " + e->codeName + " is locked below level " + std::to_string(e->unlockLvl));
    return;
  }
  // The chosen currency must be one the price accepts; otherwise the unused amount, possibly 0,
  // would be charged.
  const bool payable = withGems ? (e->cost.type == Enums::CostType::gold || e->cost.type == Enums::CostType::both)
                                : (e->cost.type == Enums::CostType::coin || e->cost.type == Enums::CostType::both);
  if (!payable) return;
  const int amount = withGems ? e->cost.gold : e->cost.coin;
  const bool has = withGems ? GameNetwork::HasGems(amount) : GameNetwork::HasCoins(amount);
  if (!has) {
    if (currentCar) currentCar->SetFrontLights(vehicle::OptimizeFlare::State::Off);
    GarageHooks::ShowStoreMenu(this, withGems ? "ShowGems" : "ShowCoins");
    return;
  }
  // The charge has to succeed before anything is granted; if it fails, no car is added and no
  // spending is reported.
  if (!(withGems ? GameNetwork::UseGems(amount) : GameNetwork::UseCoins(amount))) return;
  platform::Analytics::ResourceEvent(platform::Analytics::FlowType::Sink, withGems ? "Gem" : "Coin", amount, "Car",
                                     e->codeName);
  Hide();
  // The bought page opens before the car is stored, but it looks at myCarsData after its wait,
  // when AddCarToMyCars has refreshed it.
  if (newCarBoghtMenu) {
    newCarBoghtMenu->shop = this;
    newCarBoghtMenu->Show(this);
  }
  AddCarToMyCars();
  UpdateUI();
}

void CarShopMenu::BuyCoin() { Buy(false); }
void CarShopMenu::BuyGold() { Buy(true); }

void CarShopMenu::AddCarToMyCars() {
  const ShopCarDetail* e = Shown();
  if (!e) return;
  CarData record(json{{"name", e->codeName}});
  SetRandomPelak(record);
  GameNetwork::SetPublicObject(CarData::kTag, record.CodeName(), record.GetJson());
  myCarsData = GetMyCarsData();
  // Selects the last record of the reloaded list: with three cars the index is 2.
  GameNetwork::SetInteger("selectedCar", static_cast<int32_t>(myCarsData.size()) - 1);
  if (auto* hint = Hint(kFirstBought); hint && !hint->shown) {
    hint->SetShowed(true);
    ui::TutorialManager::TutorialStep(26, "FirstSession");
    if (buyTutorial) buyTutorial->Hide(false);
  }
}

void CarShopMenu::GotoOrbitCameraMenu() {
  if (carLocked || !orbitMenu) return;
  Hide();
  orbitMenu->Show(this);
  // The lights come on as the last step, so an OnHideMenu run by the page switch does not leave
  // the car dark.
  if (currentCar) currentCar->SetFrontLights(vehicle::OptimizeFlare::State::High);
}

const engine::MethodTable& CarShopMenu::methods() const {
  // Built once on the first call and then shared by every page object. It chains to the base
  // page's table, and the names must match the handlers given to PriceButton.
  static const engine::MethodTable table = [this] {
    engine::MethodTable t(&this->ui::Page::methods());
    t.Add("NextCar", &CarShopMenu::NextCar)
        .Add("PrevCar", &CarShopMenu::PrevCar)
        .Add("NextShopCars", &CarShopMenu::NextShopCars)
        .Add("PrevShopCars", &CarShopMenu::PrevShopCars)
        .Add("BuyCoin", &CarShopMenu::BuyCoin)
        .Add("BuyGold", &CarShopMenu::BuyGold)
        .Add("GotoOrbitCameraMenu", &CarShopMenu::GotoOrbitCameraMenu);
    return t;
  }();
  return table;
}

// ---- after a purchase ------------------------------------------------------------------------

void NewCarBoughtMenu::Init() {
  if (camera) ui::MainMenuCamera::SetCamera(camera.get());
  StartRoutine(BackToShop());
}

engine::Routine NewCarBoughtMenu::BackToShop() {
  co_await engine::WaitSeconds(kSeconds);
  // Goes back first, so the tutorial opens when the shop is on screen again.
  Back();
  SayCongratulations();
}

void NewCarBoughtMenu::SayCongratulations() {
  CarShopMenu* s = shop ? shop.get() : CarShopMenu::p();
  // Meant for the very first car: with one record the message may show, with two it does not.
  if (!s || s->myCarsData.size() != 1) return;
  auto* hint = Hint(CarShopMenu::kSecondBought);
  if (!hint || hint->shown) return;
  hint->SetShowed(true);
  if (!tutorials.empty() && tutorials[0]) tutorials[0]->Show();
  if (s->currentCar) s->currentCar->SetFrontLights(vehicle::OptimizeFlare::State::Off);
}

// ---- pop-up picture --------------------------------------------------------------------------

void UnlockCarView::SetCar(const std::string& codeName) {
  auto record = std::make_shared<CarData>(json{{"name", codeName}});
  if (carPlane) carPlane->material.SetTexture("_MainTex", Atolie::GetImage(record, 1024));
}

void UnlockCarView::SetCarJson(const std::string& text) {
  // Short text is taken as a bare code name: 14 bytes go to SetCar, 15 or more are read as a JSON
  // record.
  if (text.size() < 15) return SetCar(text);
  engine::JsonLimits limits;
  limits.maxBytes = kMaxJson;
  limits.maxDepth = 8;  // a car record is one flat object
  // Size and depth are checked first, so a refused text never reaches FromText and the picture
  // stays as it was.
  if (const engine::JsonError why = engine::CheckJsonLimits(text, limits); why != engine::JsonError::None) {
    engine::Log::Error(std::string("UnlockCarView: the car record is refused: ") + engine::JsonErrorText(why));
    return;
  }
  auto record = CarData::FromText(text);
  // FromText reports bad text through a record without an object, not a null pointer, so HasJson()
  // is the test that matters.
  if (!record || !record->HasJson()) {
    engine::Log::Error("UnlockCarView: the car record is unreadable");
    return;
  }
  if (carPlane) carPlane->material.SetTexture("_MainTex", Atolie::GetImage(record, 1024));
}

void UnlockCarView::FixedUpdate() {
  time += engine::Time::deltaTime();
  if (time > kSeconds) engine::Object::Destroy(&gameObject());
}


// ---- the scene -------------------------------------------------------------------------------

namespace {

using ui::build::Child;

ui::BTN* PriceButton(engine::Object* parent, const std::string& name, const std::string& handler, CarShopMenu* shop) {
  auto* b = Child(parent, name)->AddComponent<ui::BTN>();
  b->textMesh = b->gameObject().AddComponent<engine::TextMesh>();
  // The button is given its handler by name on the shop object, so the string has to be in the
  // table from methods().
  b->SetObj(&shop->gameObject());
  b->SetFunc(handler);
  return b;
}

void BuildCarShop() {
  if (!ui::ToastManager::p()) engine::Object::Create("ToastManager")->AddComponent<ui::ToastManager>();
  if (!ui::MenuSoundManager::p()) engine::Object::Create("MenuSoundManager")->AddComponent<ui::MenuSoundManager>();
  auto* tm = engine::Object::Create("TutorialManager")->AddComponent<ui::TutorialManager>();
  for (const char* name : frontend::kHintNames) tm->tutorials.push_back({name, false});
  tm->tutorials.push_back({CarShopMenu::kSecondBought, false});

  engine::Object* showroom = engine::Object::Create("AutoShow");
  // Kept inactive while pages, buttons and references are wired, and switched on as the last step
  // so nothing starts half built.
  showroom->SetActive(false);
  engine::Object* shopObj = Child(showroom, "CarShop");
  auto* shop = shopObj->AddComponent<CarShopMenu>();
  shop->rootView = Child(shopObj, "Root");
  engine::Object* footer = Child(shop->rootView.get(), "Footer");
  shop->footer = footer;
  shop->btnCoin = PriceButton(footer, "BuyCoin", "BuyCoin", shop);
  shop->btnGold = PriceButton(footer, "BuyGold", "BuyGold", shop);
  shop->txtOwned = Child(footer, "Owned");
  shop->txtBuyOneAsset = Child(footer, "BuyOne");
  shop->txtBuyTwoAsset = Child(footer, "BuyTwo");
  shop->lockView = Child(shop->rootView.get(), "Lock");
  shop->unlockLvlTxt = Child(shop->lockView.get(), "UnlockLevel")->AddComponent<ui::CustomTextMesh>();
  shop->nextBtn = Child(shop->rootView.get(), "Next");
  shop->prevBtn = Child(shop->rootView.get(), "Prev");
  for (auto* bar : {&shop->speed, &shop->acceleration, &shop->handling, &shop->nitros})
    *bar = Child(shop->rootView.get(), "Stat")->AddComponent<ui::ProgressBar>();

  engine::Object* boughtObj = Child(showroom, "NewCarBought");
  auto* bought = boughtObj->AddComponent<NewCarBoughtMenu>();
  bought->rootView = Child(boughtObj, "Root");
  // The two pages refer to each other: the shop opens this one, and it reads the shop's car list.
  bought->shop = shop;
  shop->newCarBoghtMenu = bought;

  OrbitMenu* orbit = BuildOrbitPage(showroom);
  shop->orbitMenu = orbit;

  engine::Object::Create("Atolie")->AddComponent<Atolie>();
  shop->visible = true;
  showroom->SetActive(true);
}

}  // namespace

// Hands over the builder under the scene name; nothing is built by this call.
void RegisterCarShopScene() { engine::SceneManager::Register("AutoShow", BuildCarShop); }

}  // namespace garage
