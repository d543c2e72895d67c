// Car pictures, the car shop and the photo mode against the local backend: pictures that follow
// the look and the cache of ten, no render target or picture left behind, the shop's catalogue,
// purchases stored as new records, and the once-per-car share prize.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/loop.h"
#include "engine/mesh.h"
#include "engine/object_template.h"
#include "engine/picture_maker.h"
#include "engine/quality_settings.h"
#include "engine/scene.h"
#include "engine/text_mesh.h"
#include "garage/atolie.h"
#include "garage/camera_dummy.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/car_shop_menu.h"
#include "garage/create_car.h"
#include "garage/customize_menu.h"
#include "garage/customize_spots.h"
#include "garage/menu_pages.h"
#include "garage/orbit_menu.h"
#include "garage_fixture.h"
#include "ui/main_menu_camera.h"
#include "platform/android_bridge.h"
#include "ui/btn.h"
#include "ui/custom_text_mesh.h"
#include "ui/loading_manager.h"
#include "ui/toast_manager.h"
#include "ui/tutorial_manager.h"

using garage::Atolie;
using garage::CarData;
using garage::CarShopMenu;
using nlohmann::json;
using namespace garage_test;

namespace {

// Runs frames until PumpUntil gives up on a condition that never holds. Where a test counts on an
// exact amount of game time, use Step().
void Frames(double seconds) { testing_support::PumpUntil([] { return false; }, seconds); }
// Exactly that much game time, in frames of 1/60 s.
void Step(double seconds) {
  // Adding 0.5 rounds to the nearest frame: 0.7 s is 42 frames, even if the product came out
  // slightly below 42 and a plain cast would cut it to 41.
  for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) engine::Loop::Frame(1.0f / 60.0f);
}

// Takes the last toast found as the newest; gives an empty string when there is none or it has no
// text object.
std::string LastToast() {
  const auto toasts = engine::Object::FindObjectsOfType<ui::Toast>();
  return toasts.empty() || !toasts.back()->text ? std::string() : toasts.back()->text->GetText();
}

// Makes a record apart from the account, so a picture can show a look that nobody has bought.
std::shared_ptr<CarData> Record(json j) { return std::make_shared<CarData>(std::move(j)); }

class PictureTest : public GarageWorld {};

TEST_F(PictureTest, APictureFollowsTheLookAndTheCacheKeysOnTheWholeRecord) {
  auto record = Record({{"name", "pejvak"}});
  // Pictures are shared pointers into the cache. The same pointer together with an unchanged
  // render count proves that a request was answered without drawing.
  const auto stock = Atolie::GetImage(record, 200);
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(stock->width, 200);
  EXPECT_EQ(stock->format(), engine::TextureFormat::RGBA32);
  int drawn = 0;
  // Counts pixels with some alpha, that is, what was drawn over the transparent background. The
  // bound below is 2000 of 40000, or 5 percent.
  for (const auto& px : stock->GetPixels32()) drawn += px.a > 0;
  EXPECT_GT(drawn, 200 * 200 / 20);  // the car fills a good part of the frame

  int64_t renders = Atolie::renderCount();
  EXPECT_EQ(Atolie::GetImage(record, 200), stock);  // same look, same size: no render
  EXPECT_EQ(Atolie::renderCount(), renders);

  struct Change {
    const char* key;
    int value;
  } changes[] = {{"baseMaterial", 1}, {"hood", 2}, {"wheels.selectedWheel", 2}, {"spoiler", 1}};
  // Each row differs from the stock record in one key. It must cost exactly one render and change
  // the pixels, and asking again must cost none.
  for (const auto& c : changes) {
    auto changed = Record({{"name", "pejvak"}, {c.key, c.value}});
    const auto picture = Atolie::GetImage(changed, 200);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Atolie::renderCount(), renders + 1) << c.key;
    EXPECT_NE(picture->GetPixels32(), stock->GetPixels32()) << c.key;
    // The baseline moves on after each row, so the next one is again compared with a single extra
    // render.
    renders = Atolie::renderCount();
    EXPECT_EQ(Atolie::GetImage(changed, 200), picture) << c.key;
    EXPECT_EQ(Atolie::renderCount(), renders) << c.key;
  }
  Atolie::GetImage(record, 300);  // another size renders anew
  EXPECT_EQ(Atolie::renderCount(), renders + 1);
}

TEST_F(PictureTest, TheEleventhLookDropsTheOldestAndNothingLeaks) {
  auto car = garage::CreateCar::Create(Record({{"name", "pejvak"}}), {0, 0, 0}, 0)->GetComponent<garage::CarCustomize>();
  garage::SetCustomizeTarget(car);
  // Read once the car exists, so whatever the car itself holds counts on both sides of the
  // comparison at the end.
  const auto start = engine::PictureMaker::counters();

  auto first = Record({{"name", "tondar"}});
  Atolie::GetImage(first, 64);
  // Ten more looks after the first make eleven. The height changes by 0.001 per step, which is
  // enough to make each record a different key, so the first look has to fall out.
  for (int i = 1; i <= 10; ++i) Atolie::GetImage(Record({{"name", "tondar"}, {"height", -0.001f * i}}), 64);
  EXPECT_EQ(Atolie::CarImageCache::images().size(), Atolie::CarImageCache::kMax);
  const int64_t renders = Atolie::renderCount();
  Atolie::GetImage(first, 64);
  // One more render shows that the first look really was dropped and had to be drawn again.
  EXPECT_EQ(Atolie::renderCount(), renders + 1);

  auto* sticker = engine::Object::Create("Sticker")->AddComponent<garage::StickerMenu>();
  sticker->Show();
  Frames(0.05);
  // The stickers repeat every 5 rounds and the paints every 6, but DriveTime is new in each round.
  // The whole record is the key, so the cache cannot answer and each round draws.
  for (int i = 0; i < 100; ++i) {
    sticker->Preview(std::to_string(i % 5));
    Atolie::GetImage(Record({{"name", "pejvak"}, {"baseMaterial", i % 6}, {"DriveTime", i}}), 32);
  }
  sticker->Back();
  // The cache and the maker keep pictures alive, so both have to let go before the live ones are
  // counted.
  Atolie::CarImageCache::images().clear();
  Atolie::instance()->renderImage.reset();  // the maker keeps its last picture
  Frames(0.05);  // the pictures' cars are gone by the next frame
  const auto end = engine::PictureMaker::counters();
  EXPECT_GT(end.renders, start.renders + 200);  // the sticker previews, each car's sticker, the pictures
  // The render count just grows, but the live counts must come back to exactly where they started.
  EXPECT_EQ(end.liveTargets, start.liveTargets);
  EXPECT_EQ(end.livePictures, start.livePictures);
}

TEST_F(PictureTest, ThePopUpShowsACodeNameOrAWholeRecordAndRemovesItself) {
  auto* view = engine::Object::Create("Unlock")->AddComponent<garage::UnlockCarView>();
  view->carPlane = view->gameObject().AddComponent<engine::MeshRenderer>();
  view->SetCarJson("Camaro");  // under 15 characters: a code name
  const auto plain = view->carPlane->material.GetTexture("_MainTex");
  ASSERT_NE(plain, nullptr);
  // The view asks for size 1024 itself, so the same record and size here give the very same
  // texture from the cache.
  EXPECT_EQ(plain, Atolie::GetImage(Record({{"name", "Camaro"}}), 1024));

  const json painted = {{"name", "pejvak"}, {"baseMaterial", 2}};
  // The dumped text is longer than a code name may be, so it is read as a whole record.
  view->SetCarJson(painted.dump());
  const auto whole = view->carPlane->material.GetTexture("_MainTex");
  EXPECT_EQ(whole, Atolie::GetImage(Record(painted), 1024));
  EXPECT_NE(whole, plain);

  // At 80 characters this too is taken as a record and not as a code name. A refused text must
  // leave the last picture in place.
  view->SetCarJson(std::string(40, '[') + std::string(40, ']'));  // nested too deep: refused
  EXPECT_EQ(view->carPlane->material.GetTexture("_MainTex"), whole);

  // The Ref turns false once the view is destroyed, where the raw pointer would dangle. The view
  // is still there after 4.5 s and gone by 5.5 s.
  engine::Ref<garage::UnlockCarView> alive(view);
  Step(4.5);
  EXPECT_TRUE(alive);
  Step(1.0);
  EXPECT_FALSE(alive);
}

// A shop page put together by hand, with empty scenes behind the loading overlay. Open() must come
// before ShowCar() and Shown(), since both read the list of cars on offer.
class ShopTest : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    if (HasFatalFailure()) return;
    auto* tm = engine::Object::Create("Hints")->AddComponent<ui::TutorialManager>();
    // Both hints start as not shown, so a test can tell that a purchase has marked them.
    tm->tutorials = {{CarShopMenu::kFirstBought, false}, {CarShopMenu::kSecondBought, false}};
    shopObj = engine::Object::Create("Shop");
    shop = shopObj->AddComponent<CarShopMenu>();
    auto button = [this](const char* name) {
      auto* b = engine::Object::Create(name)->AddComponent<ui::BTN>();
      b->textMesh = b->gameObject().AddComponent<engine::TextMesh>();
      return b;
    };
    shop->btnCoin = button("coin");
    shop->btnGold = button("gold");
    // Plain objects are enough here, as the tests just look at whether such a view is active.
    for (auto* o : {&shop->txtOwned, &shop->lockView, &shop->footer, &shop->nextBtn, &shop->prevBtn})
      *o = engine::Object::Create("view");
    shop->newCarBoghtMenu = engine::Object::Create("Bought")->AddComponent<garage::NewCarBoughtMenu>();
    // A static switch shared by the pages; setting it here keeps the Back() calls from depending
    // on what an earlier test left.
    ui::Page::set_backWork(true);
    // Scene loads go through the loading overlay; the scenes themselves are empty here.
    engine::Templates::Register(ui::LoadingManager::kTemplatePath, engine::ObjectTemplate([] {
                                  engine::Object* o = engine::Object::Create("LoadingObj");
                                  // Kept inactive until its root and progress text are set, so the
                                  // overlay does not come to life half built.
                                  o->SetActive(false);
                                  auto* m = o->AddComponent<ui::LoadingManager>();
                                  m->root = engine::Object::Create("Root");
                                  m->root->transform().SetParent(&o->transform(), false);
                                  m->prcentTxt = m->root->AddComponent<engine::TextMesh>();
                                  o->SetActive(true);
                                  return o;
                                }));
    engine::SceneManager::Register(ui::LoadingManager::kLoadingScene, [] {});
    engine::SceneManager::Register("Menu", [] {});
    Frames(0.05);
  }
  void Open() {
    shop->Show();
    Step(0.1);
  }
  // at() throws for an index outside the list; a negative index becomes a huge size_t and is
  // caught in the same way.
  const CarShopMenu::ShopCarDetail& Shown() const {
    return shop->availabeCarItems.at(static_cast<size_t>(shop->shopCarIndex));
  }
  // UpdateUI() is called straight after the choice, so labels and buttons can be checked without
  // running a frame. FAIL leaves this helper but not the test, which would go on with the car
  // shown before.
  void ShowCar(const std::string& code) {
    for (size_t i = 0; i < shop->availabeCarItems.size(); ++i)
      if (shop->availabeCarItems[i].codeName == code) {
        shop->ShowShopCar(static_cast<int>(i));
        shop->UpdateUI();
        return;
      }
    FAIL() << code << " is not shown";
  }
  engine::Object* shopObj = nullptr;
  CarShopMenu* shop = nullptr;
};

TEST_F(ShopTest, TheCatalogueShowsAlwaysListedAndFlaggedCarsInOrder) {
  // The two numbers add up to the car's place in the order: Camaro has 2.0 + 1 = 3 and GT86 has
  // 0.5 + 3 = 3.5. The second number is also the level that unlocks the car, which puts Z28 last
  // with 40.
  CarShopMenu::ShopCarDetail hidden{"NoSuchCar", 0.0f, 1, {}};
  CarShopMenu::ShopCarDetail listed{"Z28", 0.0f, 40, {}};
  CarShopMenu::ShopCarDetail early{"Camaro", 2.0f, 1, {}};
  CarShopMenu::ShopCarDetail late{"GT86", 0.5f, 3, {}};
  // Added before Open(), so the entries are there when the list of shown cars is made.
  shop->shopCarItems.insert(shop->shopCarItems.end(), {hidden, listed, early, late});
  Open();
  std::vector<std::string> order;
  for (const auto& e : shop->availabeCarItems) order.push_back(e.codeName);
  // A code that is not in the list gives the list's size, so comparing with order.size() below
  // tells whether a car is shown at all.
  const auto at = [&order](const std::string& c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
  EXPECT_EQ(at("NoSuchCar"), static_cast<long>(order.size()));  // neither listed nor flagged
  EXPECT_LT(at("Z28"), static_cast<long>(order.size()));         // listed without any flag
  EXPECT_LT(at("pejvak"), static_cast<long>(order.size()));      // by its remote flag
  EXPECT_LT(at("Camaro"), at("GT86"));                           // 3 before 3.5
  EXPECT_EQ(order.front(), "Samand");
  EXPECT_EQ(order.back(), "Z28");

  shop->ShowShopCar(1000);  // past the end: the last entry
  shop->UpdateUI();
  EXPECT_EQ(Shown().codeName, "Z28");
  // The last entry has nothing after it, so the way forward is hidden and the way back stays.
  EXPECT_FALSE(shop->nextBtn->activeSelf());
  EXPECT_TRUE(shop->prevBtn->activeSelf());
  EXPECT_TRUE(shop->carLocked);  // level 40
  EXPECT_FALSE(shop->footer->activeSelf());
}

TEST_F(ShopTest, BuyingStoresANewRecordWithAPlateAndRefusesOwnedOrLockedCars) {
  Open();
  EXPECT_EQ(Shown().codeName, "Samand");
  EXPECT_EQ(shop->btnCoin->textMesh->text, CarShopMenu::kFree);
  shop->Back();  // without a car the shop cannot be left
  Step(0.1);
  EXPECT_EQ(ui::LoadingManager::levelName(), "");

  shop->BuyCoin();
  ASSERT_EQ(shop->myCarsData.size(), 1u);
  // The value is an index into the player's cars, so the first car is 0. The default of -1 tells a
  // missing value from that 0.
  EXPECT_EQ(GameNetwork::GetInteger("selectedCar", -1), 0);
  EXPECT_TRUE(ui::TutorialManager::p()->GetState(CarShopMenu::kFirstBought)->shown);
  EXPECT_TRUE(shop->txtOwned->activeSelf());
  EXPECT_FALSE(shop->btnCoin->gameObject().activeSelf());
  // Waits for the server's copy to carry the plate; after that the record is complete enough to be
  // read once.
  ASSERT_TRUE(testing_support::PumpUntil([this] { return StoredCar("Samand").contains("pelak"); }, 10));
  const json stored = StoredCar("Samand");
  // Three digits, at least one byte of other text, then two digits.
  EXPECT_TRUE(std::regex_match(stored["pelak"].get<std::string>(), std::regex("^[0-9]{3}.+[0-9]{2}$")));
  // The default 0 lies outside 10 to 98, so a missing number fails the range check.
  const int city = stored.value("pelak.cityNo", 0);
  EXPECT_GE(city, 10);
  EXPECT_LE(city, 98);

  // A second purchase of the owned car is refused: the record keeps what was installed.
  auto owned = CarData::LoadPlayerCar("Samand");
  // Level 3 marks the owned record. A purchase that stored a new record over it would lose the
  // key, and the read below would give 0.
  owned->SetInteger("engine", 3);
  garage::CarProperty::Save("Samand", *owned);
  shop->BuyCoin();
  EXPECT_EQ(CarData::LoadPlayerCar("Samand")->GetInteger("engine", 0), 3);

  // A car above the player's level: its price is shown, but nothing is bought.
  GameNetwork::EarnCoins(1000000);
  ShowCar("tondar");
  // Guards the premise: if the player had reached the unlock level, the checks below would prove
  // nothing.
  ASSERT_LT(GameNetwork::GetLevel(), Shown().unlockLvl);
  EXPECT_TRUE(shop->carLocked);
  EXPECT_EQ(shop->btnCoin->textMesh->text, "60,000");
  const int64_t coins = GameNetwork::GetCoins();
  shop->BuyCoin();
  EXPECT_EQ(GameNetwork::GetCoins(), coins);
  EXPECT_FALSE(CarShopMenu::HasUserThisCar("tondar"));

  // The same call that was refused at the start now leads to the menu, because a car is owned.
  shop->Back();
  Step(0.1);
  EXPECT_EQ(ui::LoadingManager::levelName(), "Menu");
}

TEST_F(ShopTest, TheShowBeforeTheFirstPurchaseSetsThePlayersGraphicLevel) {
  GameNetwork::SetInteger("Settings.graphicLevel", 2);
  // Starts from a level other than the stored 2, so that the change made by the show can be seen.
  engine::QualitySettings::SetQualityLevel(0);
  Open();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
  shop->BuyCoin();
  // Long enough for the after-purchase page to come up and return to the shop by itself, which
  // takes between 4.5 and 5.5 s.
  Step(6.0);
  // Once the first car is bought the level is left as the game set it.
  engine::QualitySettings::SetQualityLevel(0);
  // The stored setting is still 2, so a second show that applied it again would move the level
  // away from 0.
  shop->Hide();
  Step(0.1);
  Open();
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
}

TEST_F(ShopTest, APurchasePaysOnlyItsOwnCurrency) {
  // Both balances are filled, so a charge to the wrong currency would show.
  GameNetwork::EarnCoins(30000);
  GameNetwork::EarnGems(300);
  while (GameNetwork::GetLevel() < 3) GameNetwork::LevelUp();
  Open();
  ShowCar("pejvak");
  const int64_t coins = GameNetwork::GetCoins(), gems = GameNetwork::GetGems();
  shop->BuyGold();
  EXPECT_EQ(GameNetwork::GetGems(), gems - 250);
  EXPECT_EQ(GameNetwork::GetCoins(), coins);
  EXPECT_TRUE(CarShopMenu::HasUserThisCar("pejvak"));
  Step(0.1);
  EXPECT_TRUE(shop->newCarBoghtMenu->visible);
  EXPECT_FALSE(shop->visible);
  // At 4.5 s after the purchase the page is still up, and one second later it has closed, so its
  // return to the shop falls in between.
  Step(4.4);
  EXPECT_FALSE(shop->visible);
  Step(1.0);  // the after-purchase page goes back to the shop by itself
  EXPECT_TRUE(shop->visible);
  EXPECT_TRUE(ui::TutorialManager::p()->GetState(CarShopMenu::kSecondBought)->shown);
}

// The bridge handlers stand in for the platform and keep the arguments they get, so a test can see
// what the photo page sends to the gallery and to sharing.
class PhotoTest : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    if (HasFatalFailure()) return;
    auto* toasts = engine::Object::Create("Toasts")->AddComponent<ui::ToastManager>();
    toasts->toastTemplate = engine::ObjectTemplate([] {
      engine::Object* o = engine::Object::Create("toast");
      // LastToast() reads the text through this same field, so the template has to set it.
      o->AddComponent<ui::Toast>()->text = o->AddComponent<ui::CustomTextMesh>();
      return o;
    });
    platform::AndroidBridge::SetHandler("SetActivity", [](const auto&) { return platform::BridgeResult::Ok(); });
    platform::AndroidBridge::SetHandler("CopyFile", [this](const std::vector<std::string>& args) {
      copies.push_back(args);
      return platform::BridgeResult::Ok("Done");
    });
    platform::AndroidBridge::SetHandler("ShareImage", [this](const std::vector<std::string>& args) {
      shares.push_back(args);
      return platform::BridgeResult::Ok();
    });
    shop = engine::Object::Create("Shop")->AddComponent<CarShopMenu>();
    shop->footer = engine::Object::Create("footer");
    shop->Show();
    Step(0.1);
    orbit = engine::Object::Create("Orbit")->AddComponent<garage::OrbitMenu>();
    orbit->capturedView = engine::Object::Create("captured");
    orbit->shutterBtn = engine::Object::Create("shutter");
    orbit->prizeTxt = engine::Object::Create("prize");
    // GotoOrbitCameraMenu() opens the page linked here, so the link must be in place before a test
    // calls it.
    shop->orbitMenu = orbit;
    ui::Page::set_backWork(true);
    Frames(0.05);
  }
  // Taking the picture is spread over frames, so the file and the captured view are checked after
  // 0.7 s, or 42 frames.
  void Capture() {
    orbit->CaptureImage();
    Step(0.7);
  }
  // One entry per bridge call, with its arguments in the order they were passed.
  std::vector<std::vector<std::string>> copies, shares;
  CarShopMenu* shop = nullptr;
  garage::OrbitMenu* orbit = nullptr;
};

TEST_F(PhotoTest, AScreenshotIsSavedToTheGalleryAndTheSharePrizeIsPaidOncePerCar) {
  shop->GotoOrbitCameraMenu();
  Step(0.1);
  ASSERT_TRUE(orbit->visible);
  Capture();
  EXPECT_TRUE(std::regex_match(orbit->imageName, std::regex("^Screenshot[0-9]{1,3}\\.png$"))) << orbit->imageName;
  EXPECT_TRUE(std::filesystem::exists(testing_support::DataFile(orbit->imageName)));
  EXPECT_EQ(orbit->imagePath, engine::Application::persistentDataPath() + "/" + orbit->imageName);
  EXPECT_TRUE(orbit->showingCapture);
  EXPECT_TRUE(orbit->prizeTxt->activeSelf());

  orbit->Save();
  ASSERT_EQ(copies.size(), 1u);
  // The order matters to the bridge: the full source path, a fixed name, then the bare file name.
  EXPECT_EQ(copies[0], (std::vector<std::string>{orbit->imagePath, "Korvask", orbit->imageName}));
  EXPECT_EQ(LastToast(), garage::OrbitMenu::kSaved);

  // Later checks all compare with this balance: 500 more after the first share, still 500 after
  // the second share of the same car, and 1000 once another car has been shared.
  const int64_t coins = GameNetwork::GetCoins();
  orbit->Share();
  Step(0.3);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 500);
  EXPECT_TRUE(GameNetwork::GetBoolean("CapturePrize.Samand.GotPrize", false));
  orbit->Share();
  Step(0.3);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 500);

  orbit->Back();  // the captured view first, the page stays
  EXPECT_FALSE(orbit->showingCapture);
  EXPECT_TRUE(orbit->shutterBtn->activeSelf());
  Step(0.1);
  EXPECT_TRUE(orbit->visible);

  // The shop moves to another car while the photo page stays open; the next capture must take over
  // the new code name, because the prize is kept per car.
  shop->NextCar();
  Capture();
  ASSERT_NE(orbit->carCodeName, "Samand");
  orbit->Share();
  Step(0.3);
  EXPECT_EQ(GameNetwork::GetCoins(), coins + 1000);

  // Settled before the restart, so that the flag read afterwards is the one the account kept.
  ASSERT_TRUE(Settle());
  Restart();  // the prize flag is the account's
  EXPECT_TRUE(GameNetwork::GetBoolean("CapturePrize.Samand.GotPrize", false));
}

TEST_F(PhotoTest, AFailedCopyIsToldAsAFailure) {
  // Replaces the fixture's handler for this test. Save() has to pass the failure on to the player
  // instead of showing the success text.
  platform::AndroidBridge::SetHandler("CopyFile", [](const auto&) { return platform::BridgeResult::Fail("no gallery"); });
  Capture();
  orbit->Save();
  EXPECT_EQ(LastToast(), garage::OrbitMenu::kSaveFailed);
}

// Needs no backend, just an engine that lives as long as the test. Anchors are found by code name
// without regard to case, and an unknown name gives null.
TEST(ShowroomPiecesTest, AnchorsHotSpotsAndTheOrbitDistance) {
  engine::Engine run;
  auto* a = engine::Object::Create("a")->AddComponent<garage::CameraDummy>();
  a->codeName = "hoodCam";
  EXPECT_EQ(garage::CameraDummy::Find("HOODCAM"), a);
  EXPECT_EQ(garage::CameraDummy::Find("wheelCam"), nullptr);
  // Destroyed at once and with no frame in between, so Find() must already have stopped returning
  // the anchor.
  engine::Object::DestroyImmediate(&a->gameObject());
  EXPECT_EQ(garage::CameraDummy::Find("hoodCam"), nullptr);

  auto* curve = engine::Object::Create("orbit")->AddComponent<garage::MenuOrbitCurve>();
  // 0.1 and 40 lie on either side of the allowed range. Locate() writes the limit back into
  // `distance` itself, so the value cannot drift outside between calls.
  curve->distance = 0.1f;
  curve->Locate(false);
  EXPECT_FLOAT_EQ(curve->distance, garage::MenuOrbitCurve::kMinDistance);
  curve->distance = 40.0f;
  curve->Locate(false);
  EXPECT_FLOAT_EQ(curve->distance, garage::MenuOrbitCurve::kMaxDistance);
}

}  // namespace

namespace {

TEST(ShowroomPiecesTest, OneFingerTurnsTheFreeCameraAroundTheCarAndCoastsWhenLifted) {
  engine::Engine run;
  // The platform is a static value, so it is saved here and put back in the last line for the
  // tests that follow.
  const std::string platform = engine::Application::platform;
  engine::Application::platform = "Android";
  engine::Object* menuCam = engine::Object::Create("MenuCamera");
  menuCam->AddComponent<engine::Camera>();
  menuCam->AddComponent<ui::MainMenuCamera>();
  garage::OrbitMenu* orbit = garage::BuildOrbitPage(nullptr);
  auto* free = orbit->camera->gameObject().GetComponent<garage::MenuOrbitCurve>();
  ui::MainMenuCamera::SetCamera(orbit->camera.get());
  Step(2.0);  // the input takes hold once the camera is the menu's
  const float start = free->x;
  const engine::Vector3 before = orbit->camera->transform().position();
  // Twenty-one frames with one finger, going 20 pixels to the right each time, from x = 100 to 500
  // at a steady height.
  for (int i = 0; i <= 20; ++i) {
    engine::Input::SetTouches({{100.0f + 20.0f * static_cast<float>(i), 300.0f, 0.0f}});
    Step(1.0 / 60.0);
  }
  EXPECT_GT(free->x, start);
  // `filling` stays off while the finger steers and goes on one frame after it is lifted.
  EXPECT_FALSE(free->filling);
  engine::Input::SetTouches({});
  Step(1.0 / 60.0);
  EXPECT_TRUE(free->filling);
  // Read after the release, so whatever `x` still gains comes from the motion running out, not
  // from the finger.
  const float lifted = free->x;
  Step(3.0);
  EXPECT_GT(free->x, lifted);  // the motion coasts out
  EXPECT_LT(glm::length(free->deltaPos), 1.0f);
  EXPECT_GT(glm::length(orbit->camera->transform().position() - before), 0.5f);
  engine::Application::platform = platform;
}

TEST(ShowroomPiecesTest, AHotSpotOpensItsPageOnATapNotOnADragAndHidesWhenFacingAway) {
  testing_support::TempDir data;
  engine::Engine run;
  engine::Application::SetPersistentDataPath(data.str());
  engine::Object* mainCam = engine::Object::Create("main");
  // Both cameras carry a tag to be told apart: this one looks at the scene, the other is the flat
  // camera of the interface.
  mainCam->set_tag("MainCamera");
  mainCam->AddComponent<engine::Camera>();
  mainCam->transform().set_position({0, 0, -10});
  engine::Object* uiCam = engine::Object::Create("ui");
  uiCam->set_tag("UICamera");
  uiCam->AddComponent<engine::Camera>()->orthographic = true;

  auto* dummy = engine::Object::Create("spot")->AddComponent<garage::CustomizeDummy>();
  dummy->codeName = "hood";
  // The camera stands at z = -10, so half a turn about y points the spot towards it; without the
  // turn it faces away.
  dummy->transform().set_rotation(engine::Quat::Euler(0, 180, 0));  // facing the camera
  auto* hub = engine::Object::Create("hub")->AddComponent<garage::CustomizeMenu>();
  auto* hoodPage = engine::Object::Create("hoodPage")->AddComponent<ui::Page>();
  hub->hoodPage = hoodPage;
  auto* mapperObj = engine::Object::Create("marker");
  // Kept inactive until its code name, target and function are set, so the marker starts with all
  // three in place.
  mapperObj->SetActive(false);
  auto* mapper = mapperObj->AddComponent<garage::CostumizeMapper>();
  mapper->codeName = "hood";
  // A tap sends `func` to `obj`: here ShowHood goes to the hub, which opens hoodPage.
  mapper->obj = &hub->gameObject();
  mapper->func = "ShowHood";
  mapperObj->SetActive(true);
  hub->Show();
  Frames(0.05);
  // The marker is shown and hidden by its scale, 1 while the spot faces the camera and 0 when it
  // faces away.
  EXPECT_EQ(mapperObj->transform().localScale(), engine::Vector3(1.0f));

  engine::Input::SetMousePosition({100, 100, 0});
  Frames(0.02);
  mapper->OnMouseDown();
  // The pointer travels 800 pixels between press and release, which has to count as a drag.
  engine::Input::SetMousePosition({900, 100, 0});
  Frames(0.02);
  mapper->OnMouseDrag();
  mapper->OnMouseUp();
  Frames(0.05);
  EXPECT_FALSE(hoodPage->visible);  // a drag is not a tap

  // Press and release at the same place make a tap.
  mapper->OnMouseDown();
  mapper->OnMouseUp();
  Frames(0.05);
  EXPECT_TRUE(hoodPage->visible);

  dummy->transform().set_rotation(engine::Quat::Euler(0, 0, 0));  // facing away
  Frames(0.05);
  EXPECT_EQ(mapperObj->transform().localScale(), engine::Vector3(0.0f));
}

}  // namespace

namespace {

TEST(StickerTuningTest, APatternIsScaledMovedAndTunedFromTheKeyboard) {
  testing_support::TempDir data;
  engine::Engine run;
  engine::Application::SetPersistentDataPath(data.str());
  garage::StickerAtolie* a = garage::StickerAtolie::instance();
  ASSERT_GE(a->count(), 4);
  // Counts the pixels with some alpha, so the size of a pattern can be compared between pictures.
  const auto drawn = [](const engine::Texture2D& t) {
    int n = 0;
    for (const auto& px : t.GetPixels32()) n += px.a > 0;
    return n;
  };
  constexpr int kPattern = 3;  // a square in the middle
  const auto stock = a->GetImage(kPattern, 64);
  EXPECT_GT(stock->GetPixel(32, 32).a, 0);
  // Half the width and half the height leave a quarter of the area; the bound of a third allows
  // for pixels along the edges.
  const auto half = a->ChangeSize(kPattern, 64, 0.5f);  // scaled about the corner: a quarter, off the middle
  EXPECT_LT(drawn(*half), drawn(*stock) / 3);
  EXPECT_EQ(half->GetPixel(32, 32).a, 0);
  // The offsets are fractions of the picture: 0.25 * 64 = 16 pixels. Halving about the corner took
  // the centre from 32 to 16, so this brings it back to 32. The halved size has to be kept, which
  // the next comparison checks to within a tenth.
  const auto moved = a->ChangePos(kPattern, 64, 0.25f, 0.25f, 0.0f);  // back to the middle
  EXPECT_GT(moved->GetPixel(32, 32).a, 0);
  EXPECT_NEAR(drawn(*moved), drawn(*half), drawn(*half) / 10);

  auto* tuner = engine::Object::Create("tuner")->AddComponent<garage::TestStickerSizeAndPos>();
  tuner->index = kPattern;
  // The key is held for one frame and released for the next, so the tuner sees a single press.
  engine::Input::SetKey("[+]", true);
  Step(1.0 / 60.0);
  engine::Input::SetKey("[+]", false);
  Step(1.0 / 60.0);
  EXPECT_EQ(a->renderImage->width, 400);
  // A 400 pixel picture has about 39 times the pixels of a 64 pixel one, so the unchanged pattern
  // would cover about 39 times as many. More than that means the key has enlarged it.
  EXPECT_GT(drawn(*a->renderImage), drawn(*moved) * (400 * 400) / (64 * 64));
}

}  // namespace
