// Customisation against the local backend: choices previewed, bought and applied to the record
// the server keeps, backing out undoing every preview, the wheel, plate and height pages, and
// looks from hostile records made safe before they reach the car.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/loop.h"
#include "engine/picture_maker.h"
#include "engine/text_mesh.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/create_car.h"
#include "garage/customize_menu.h"
#include "garage/garage_hooks.h"
#include "garage_fixture.h"
#include "ui/btn.h"
#include "ui/edit_text.h"
#include "ui/page.h"

using garage::CarCustomize;
using garage::CarData;
using garage::GarageHooks;
using nlohmann::json;
using namespace garage_test;

namespace {

// Returns the colour by value, so a result kept by a test still holds the old paint after the
// material changes.
engine::Color BodyColor(const CarCustomize& car) { return car.carPaintRenderer->material.GetColor("_Color"); }

// Every test here starts with the player's pejvak in stock state, 100000 more coins, and a hub
// page for the choice pages to return to. XP and mission calls end up in vectors instead of a real
// profile.
class CustomizeTest : public GarageWorld {
 protected:
  void SetUp() override {
    GarageWorld::SetUp();
    // A fatal assertion in the base set-up only leaves that function, so this check stops the rest
    // from running on a half-built world.
    if (HasFatalFailure()) return;
    // The record holds nothing but its name, so the tests can take a missing key as proof that a
    // choice was never written.
    GameNetwork::SetPublicObject("CAR", "pejvak", json{{"name", "pejvak"}});
    GameNetwork::EarnCoins(100000);
    // The hooks capture this fixture and append to its vectors, so a test can check how often a
    // reward came as well as its size.
    GarageHooks::Get().addXP = [this](int xp) { xp_.push_back(xp); };
    GarageHooks::Get().dailyMissionStep = [this](const std::string& m) { missions_.push_back(m); };
    ASSERT_TRUE(Settle());
    MakeCar();
    hub = engine::Object::Create("Hub")->AddComponent<garage::CustomizeMenu>();
    ui::Page::set_backWork(true);
  }

  // Loads the record back from storage and builds a new car on it. Tests call it again after
  // Restart, which replaces both record and car, so pointers taken from the earlier car must not
  // be used afterwards. SetToMyCar is what makes later writes to the record save themselves.
  void MakeCar() {
    record = CarData::LoadPlayerCar("pejvak");
    ASSERT_NE(record, nullptr);
    engine::Object* o = garage::CreateCar::Create(record, {0, 0, 0}, 0);
    ASSERT_NE(o, nullptr);
    o->GetComponent<garage::CarProperty>()->SetToMyCar();
    car = o->GetComponent<CarCustomize>();
    ASSERT_NE(car, nullptr);
    garage::SetCustomizeTarget(car);
  }

  // A choice page with its buttons, shown over the hub.
  template <class P>
  P* Open() {
    // Buttons and texts are filled in before Show, so the page has them when it first refreshes.
    // The hub is passed as the page to go back to.
    auto* page = engine::Object::Create("Page")->AddComponent<P>();
    auto button = [](const char* name) {
      auto* b = engine::Object::Create(name)->AddComponent<ui::BTN>();
      b->textMesh = b->gameObject().AddComponent<engine::TextMesh>();
      return b;
    };
    page->btnCoin = button("coin");
    page->btnGold = button("gold");
    page->btnSet = button("set");
    page->buyText = engine::Object::Create("buy");
    page->curentTxt = engine::Object::Create("current");
    hub->Hide();
    page->Show(hub);
    Frames(0.1);
    return page;
  }
  // The condition is never true, so this pumps for the whole time given instead of stopping early.
  static void Frames(double seconds) { testing_support::PumpUntil([] { return false; }, seconds); }
  // Exactly that much game time, in frames of 1/60 s.
  static void Step(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame: 0.8 s gives 48 frames, and a product
    // landing just under a whole number does not lose one.
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) engine::Loop::Frame(1.0f / 60.0f);
  }
  // An unset reference counts as off, so a page that lacks the button reads the same as one that
  // hides it.
  static bool On(const engine::Ref<ui::BTN>& b) { return b && b->gameObject().activeSelf(); }
  static bool On(const engine::Ref<engine::Object>& o) { return o && o->activeSelf(); }
  // Gives the index of the last active item, or -1 when none is active. Items without an object
  // are skipped, and only the highest index is reported if several are active.
  static int Shown(const garage::CustomizeItemGroup& g) {
    int shown = -1;
    for (int i = 0; i < g.count(); ++i)
      if (g.items[static_cast<size_t>(i)].obj && g.items[static_cast<size_t>(i)].obj->activeSelf()) shown = i;
    return shown;
  }

  std::shared_ptr<CarData> record;
  CarCustomize* car = nullptr;
  garage::CustomizeMenu* hub = nullptr;
  std::vector<int> xp_;
  std::vector<std::string> missions_;
};

TEST_F(CustomizeTest, APaintIsPreviewedBoughtAppliedAndKeptByTheServer) {
  auto* page = Open<garage::CustomizeMenuCarPaint>();
  ASSERT_GE(car->carColor.count(), 4);
  const engine::Color stock = BodyColor(*car);

  page->Preview("2");
  const engine::Color paint2 = car->carColor.items[2].mat->GetColor("_Color");
  EXPECT_EQ(BodyColor(*car), paint2);
  // The default of -1 tells a missing key apart from a stored choice 0.
  EXPECT_EQ(record->GetInteger("baseMaterial", -1), -1);  // a preview writes nothing
  EXPECT_TRUE(On(page->btnCoin));
  EXPECT_FALSE(On(page->btnGold));
  EXPECT_FALSE(On(page->btnSet));
  const int price = car->carColor.items[2].cost.coin;
  ASSERT_GT(price, 0);
  // Prices come in steps of 500, the same rounding that the price test at the end checks with
  // fixed numbers.
  EXPECT_EQ(price % 500, 0);
  EXPECT_EQ(page->btnCoin->textMesh->text, std::to_string(price));
  EXPECT_EQ(page->btnCoin->textMesh->color, engine::Color::white());

  const int64_t coins = GameNetwork::GetCoins();
  page->BuyWithCoin();
  // Payment, record and ownership flag are all checked straight after the call, with no frames in
  // between: the purchase takes effect at once and only the XP comes later.
  EXPECT_EQ(GameNetwork::GetCoins(), coins - price);
  EXPECT_EQ(record->GetInteger("baseMaterial", -1), 2);
  EXPECT_TRUE(GameNetwork::GetBoolean("pejvak.baseMaterial.2", false));
  // The flag name is built from car, group and index, so buying choice 2 must leave choice 1
  // unowned.
  EXPECT_FALSE(GameNetwork::GetBoolean("pejvak.baseMaterial.1", false));
  EXPECT_EQ(missions_, std::vector<std::string>{"Color"});
  EXPECT_TRUE(On(page->curentTxt));
  EXPECT_FALSE(On(page->btnCoin));
  // The XP is granted some time after the purchase, so frames have to run before the vector is
  // read. Its amount varies, hence a range of 10 to 24 instead of one value.
  Step(1.0);
  ASSERT_EQ(xp_.size(), 1u);
  EXPECT_GE(xp_[0], 10);
  EXPECT_LE(xp_[0], 24);

  // Choice 0 is owned without a flag: only the set button, and setting it is free.
  page->Preview("0");
  EXPECT_EQ(BodyColor(*car), stock);
  EXPECT_TRUE(On(page->btnSet));
  EXPECT_FALSE(On(page->btnCoin));
  page->Preview("2");

  // The write must have reached the server before Restart, or the reload would find the old record
  // and the test would fail for the wrong reason.
  ASSERT_TRUE(ServerHas("pejvak", "baseMaterial", 2));
  ASSERT_TRUE(Settle());
  Restart();
  MakeCar();
  // The new car gets its paint from the reloaded record and its bought mark from the stored flag,
  // so both have to survive the restart.
  EXPECT_EQ(car->carColor.selectedIndex, 2);
  EXPECT_EQ(BodyColor(*car), paint2);
  EXPECT_TRUE(car->carColor.items[2].bought);
}

TEST_F(CustomizeTest, BackUndoesEveryPreviewAndAPartBuyWritesOneFlag) {
  auto* paint = Open<garage::CustomizeMenuCarPaint>();
  // Taken before any preview, this colour serves twice: as what Back must restore, and as what the
  // newly bought hood must wear at the end.
  const engine::Color applied = BodyColor(*car);
  paint->Preview("3");
  paint->Back();
  EXPECT_EQ(BodyColor(*car), applied);

  auto* hood = Open<garage::CustomizeMenuHood>();
  ASSERT_GE(car->hoods.count(), 3);
  EXPECT_EQ(Shown(car->hoods), 0);
  hood->Preview("2");
  EXPECT_EQ(Shown(car->hoods), 2);
  hood->Back();
  EXPECT_EQ(Shown(car->hoods), 0);

  auto* wheels = Open<garage::CustomizeMenuWheels>();
  wheels->Preview("1");
  wheels->Back();
  EXPECT_EQ(car->wheels.selectedWheel, 0);

  auto* sticker = Open<garage::StickerMenu>();
  // Holds a shared pointer to the applied texture, so its pixels can still be read after the
  // preview has put another texture in the material.
  const auto appliedSticker = car->carPaintRenderer->material.GetTexture("_sticker");
  sticker->Preview("1");
  EXPECT_NE(car->carPaintRenderer->material.GetTexture("_sticker"), appliedSticker);
  sticker->Back();
  // Pixels are compared instead of pointers, because going back may put an equal texture in place
  // as a new object.
  const auto restored = std::dynamic_pointer_cast<engine::Texture2D>(car->carPaintRenderer->material.GetTexture("_sticker"));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetPixels32(), std::dynamic_pointer_cast<engine::Texture2D>(appliedSticker)->GetPixels32());

  // After four pages were previewed and left, none of their keys exists. Restoring the look must
  // not be done by writing the old choice into the record.
  EXPECT_FALSE(record->GetJson().contains("baseMaterial"));
  EXPECT_FALSE(record->GetJson().contains("hood"));
  EXPECT_FALSE(record->GetJson().contains("wheels.selectedWheel"));
  EXPECT_FALSE(record->GetJson().contains("baseMaterial.sticker"));

  // A hood bought is applied at once, no mission step; the spoiler counts one.
  auto* hood2 = Open<garage::CustomizeMenuHood>();
  hood2->Preview("2");
  hood2->BuyWithCoin();
  EXPECT_EQ(record->GetInteger("hood", -1), 2);
  EXPECT_TRUE(GameNetwork::GetBoolean("pejvak.hood.2", false));
  EXPECT_FALSE(GameNetwork::GetBoolean("pejvak.hood.1", false));
  EXPECT_TRUE(missions_.empty());
  auto* spoiler = Open<garage::CustomizeMenuSpoiler>();
  spoiler->Preview("1");
  spoiler->BuyWithCoin();
  EXPECT_EQ(missions_, std::vector<std::string>{"Spoiler"});
  // The spoiler is checked on the server and not just in the local record, so this also covers the
  // save triggered by the change.
  EXPECT_TRUE(ServerHas("pejvak", "spoiler", 1));

  // The new hood takes the applied paint.
  EXPECT_EQ(car->hoods.items[2].obj->GetComponent<engine::BoxRenderer>()->material.GetColor("_Color"), applied);
}

TEST_F(CustomizeTest, NotEnoughCoinsChangesNothingAndOpensTheStore) {
  std::vector<std::string> store;
  // The hook holds a reference to a local vector, so it is valid only while this test body runs.
  GarageHooks::Get().showStoreMenu = [&store](ui::Page*, const std::string& which) { store.push_back(which); };
  // Spending the exact balance leaves zero coins, so any choice with a price is out of reach
  // whatever its cost.
  GameNetwork::UseCoins(GameNetwork::GetCoins());
  auto* page = Open<garage::CustomizeMenuBodyKitFront>();
  page->Preview("1");
  page->BuyWithCoin();
  EXPECT_EQ(store, std::vector<std::string>{"ShowCoins"});
  // Neither the record nor the ownership flag may change when payment fails; a flag written before
  // the payment check would give the part away.
  EXPECT_FALSE(record->GetJson().contains("bodyKitFront"));
  EXPECT_FALSE(GameNetwork::GetBoolean("pejvak.bodyKitFront.1", false));
}

TEST_F(CustomizeTest, APurchaseOpensAWaitingLevelUpPageAfterItsXp) {
  bool waiting = true;
  int shown = 0;
  GarageHooks::Get().levelUpWaiting = [&waiting] { return waiting; };
  // The comma expression counts the call and then reports true, meaning that the page was shown.
  GarageHooks::Get().showLevelUp = [&shown] { return ++shown, true; };
  auto* page = Open<garage::CustomizeMenuBodyKitBack>();
  page->Preview("1");
  page->BuyWithCoin();
  // The steps add up from the purchase: at 0.8 s the XP is in and no page is open, at 2.2 s still
  // none, and at 2.6 s it has opened once. Changing the delays of the sequence means changing
  // these steps too.
  Step(0.8);
  EXPECT_EQ(xp_.size(), 1u);
  EXPECT_EQ(shown, 0);
  Step(1.4);
  EXPECT_EQ(shown, 0);
  Step(0.4);
  EXPECT_EQ(shown, 1);

  // Without a level reached the sequence ends with the XP.
  waiting = false;
  auto* hood = Open<garage::CustomizeMenuHood>();
  hood->Preview("1");
  hood->BuyWithCoin();
  // Three seconds goes past the 2.6 s at which the page had opened before, so an unchanged count
  // means it is not coming.
  Step(3.0);
  EXPECT_EQ(xp_.size(), 2u);
  EXPECT_EQ(shown, 1);
}

TEST_F(CustomizeTest, WheelsTyresOffsetAndCamber) {
  auto* page = Open<garage::CustomizeMenuWheels>();
  auto* tyres = engine::Object::Create("Tyres")->AddComponent<garage::CustomizeMenuTires>();
  // The tyre page opens over the wheel page, which stays in use below for the purchase.
  tyres->Show(page);
  Frames(0.1);
  const int64_t coins = GameNetwork::GetCoins();
  // Tyres are set directly, without a price: the index goes into the record while the balance
  // stays the same.
  tyres->Set("1");
  EXPECT_EQ(record->GetInteger("wheels.tireColorsIndex", -1), 1);
  EXPECT_EQ(GameNetwork::GetCoins(), coins);

  page->Preview("2");
  page->BuyWithCoin();
  EXPECT_EQ(record->GetInteger("wheels.selectedWheel", -1), 2);
  EXPECT_EQ(missions_, std::vector<std::string>{"Ring"});
  // Tyre colour 1 was chosen while the old wheels were on, and must carry over to the wheels
  // bought since.
  const engine::Color tyre = car->wheels.tireColors[1].mat->GetColor("_Color");
  // Each wheel root must hold exactly one child named WHEEL. Two would mean that the old look
  // stayed under the new one, none that it was removed without a replacement.
  for (auto& root : car->wheels.wheelRoots) {
    int looks = 0;
    for (int c = 0; c < root->transform().childCount(); ++c) {
      engine::Object& child = root->transform().GetChild(c)->gameObject();
      if (child.name() != "WHEEL") continue;
      ++looks;
      EXPECT_EQ(child.GetComponent<garage::WheelLook>()->tire->material.GetColor("_Color"), tyre);
    }
    EXPECT_EQ(looks, 1);
  }

  auto* suspension = engine::Object::Create("Suspension")->AddComponent<garage::CustomizeMenuSuspension>();
  suspension->Show(page);
  Frames(0.1);
  // The offset is previewed and set but never saved, so Back must drop it: no key in the record,
  // and the shadow ratio returns to the 0.5 of a zero offset.
  suspension->PreviewDeltaX(0.08f);
  suspension->SetDeltaX(0.08f);
  suspension->Back();
  EXPECT_FALSE(record->GetJson().contains("wheels.deltaPosX"));
  EXPECT_FLOAT_EQ(car->wheels.shadowAspect, 0.5f);
  suspension->Show(page);
  Frames(0.1);
  suspension->SetAngle(20.0f);
  // SetAngle alone only changes the choice on the page; this call is what puts the camber into the
  // record.
  suspension->SaveAngle();
  EXPECT_FLOAT_EQ(record->GetFloat("wheels.angle", 0), 20.0f);
}

TEST_F(CustomizeTest, ShadowRatioFollowsOffsetAndCamber) {
  // The ratio rests at 0.5 and stops rising at 0.75: doubling the offset from 0.1 to 0.2 at 90
  // degrees adds nothing. A negative offset with negative camber stays at 0.5, and 0.05 with 30
  // degrees lands halfway at 0.625.
  struct Case {
    float d, a, ratio;
  } cases[] = {{0, 0, 0.5f}, {0.1f, 90, 0.75f}, {0.2f, 90, 0.75f}, {-0.1f, -30, 0.5f}, {0.05f, 30, 0.625f}};
  for (const auto& c : cases)
    EXPECT_NEAR(garage::CustomizeWheelItemGroup::ShadowAspect(c.d, c.a), c.ratio, 1e-4f) << c.d << " " << c.a;
}

TEST_F(CustomizeTest, PlateAndHeight) {
  // The record has no plate keys, so these are the defaults a new car shows.
  EXPECT_EQ(car->pelak.pelak, "111ب11");
  EXPECT_EQ(car->pelak.cityNo, 11);
  auto* page = engine::Object::Create("Plate")->AddComponent<garage::CustomizeMenuPelak>();
  page->pelakTxt = engine::Object::Create("p")->AddComponent<ui::EditText>();
  page->cityNoTxt = engine::Object::Create("c")->AddComponent<ui::EditText>();
  page->btnSet = engine::Object::Create("set")->AddComponent<ui::BTN>();
  page->Show(hub);
  Frames(0.1);
  page->PreviewPelak("123د45");
  EXPECT_TRUE(page->btnSet->gameObject().activeSelf());
  page->PreviewPelak("111ب11");  // typed back: nothing to set
  EXPECT_FALSE(page->btnSet->gameObject().activeSelf());
  // Fields are filled in directly and SetViewing reads them, so plate and city number are judged
  // separately: the empty city number is dropped while the plate is still saved.
  page->pelakTxt->SetText("555ص66");
  page->cityNoTxt->SetText("");
  page->SetViewing();
  EXPECT_EQ(record->GetString("pelak", ""), "555ص66");
  EXPECT_FALSE(record->GetJson().contains("pelak.cityNo"));  // not a number: not saved
  page->cityNoTxt->SetText("150");
  page->SetViewing();
  EXPECT_EQ(record->GetInteger("pelak.cityNo", 0), 150);  // stored as typed, shown clamped
  EXPECT_EQ(car->pelak.allPelaks.at(0)->shownCityNo, "99");

  // The middle is matched with .+ because the letter takes more than one byte in UTF-8 and this
  // regex works on bytes. For 111ب11 that is three digits, two bytes and two digits.
  const std::regex plate("^[0-9]{3}.+[0-9]{2}$");
  for (int seed = 0; seed < 20; ++seed) {
    // Fixed seeds make a failing plate repeatable.
    engine::Random::InitState(seed);
    const std::string p = garage::CustomizePelak::RandomPelak();
    EXPECT_TRUE(std::regex_match(p, plate)) << p;
    // Cutting three bytes in front and two at the end leaves the letter: a plate of 7 bytes gives
    // substr(3, 2). It must occur in the alphabet as it stands, so a letter cut in half between
    // bytes would show here if it left a broken sequence.
    EXPECT_NE(std::string(garage::CustomizePelak::kAlphabet).find(p.substr(3, p.size() - 5)), std::string::npos) << p;
  }

  // Lowering costs 250, 500, 500 and 1000 for one to four hundredths, while raising by a single
  // hundredth already costs 1000. A height of zero is not free, it costs 250.
  struct Price {
    float h;
    int coins;
  } prices[] = {{-0.01f, 250}, {-0.02f, 500}, {-0.03f, 500}, {-0.04f, 1000}, {0.01f, 1000}, {0.0f, 250}};
  for (const auto& c : prices) EXPECT_EQ(garage::CustomizeMenuHeight::GetCostByHeight(c.h), c.coins) << c.h;

  auto* height = engine::Object::Create("Height")->AddComponent<garage::CustomizeMenuHeight>();
  height->btnSet = engine::Object::Create("hset")->AddComponent<ui::BTN>();
  height->Show(hub);
  Frames(0.1);
  height->PreviewHeight(-0.03f);
  height->HeightChanged(-0.03f);
  const int64_t coins = GameNetwork::GetCoins();
  height->SetViewing();
  // The 500 coins match the row for -0.03 in the table above.
  EXPECT_EQ(GameNetwork::GetCoins(), coins - 500);
  EXPECT_FLOAT_EQ(record->GetFloat("height", 0), -0.03f);
  EXPECT_EQ(missions_, std::vector<std::string>{"Height"});
  Step(1.0);
  // The body is measured after a second of frames and with a small tolerance, whereas the record
  // already held the height before them.
  EXPECT_NEAR(car->looks->transform().localPosition().y, -0.03f, 1e-3f);
  EXPECT_TRUE(xp_.empty());  // no XP for a height
}

TEST_F(CustomizeTest, LooksFromAHostileRecordAreMadeSafe) {
  const std::string longPlate(400, '7');
  // Each value breaks a different limit: too large, too small, too long, or an index outside its
  // group. The car must still be created, with every look brought into range.
  auto hostile = std::make_shared<CarData>(json{{"name", "pejvak"},
                                                {"wheels.deltaPosX", 1e30},
                                                {"wheels.angle", -720},
                                                {"height", -50},
                                                {"pelak", longPlate},
                                                {"pelak.cityNo", -5},
                                                {"baseMaterial", 1000000},
                                                {"hood", -3},
                                                {"wheels.selectedWheel", 99}});
  engine::Object* o = garage::CreateCar::Create(hostile, {5, 0, 0}, 0);
  ASSERT_NE(o, nullptr);
  auto* other = o->GetComponent<CarCustomize>();
  EXPECT_FLOAT_EQ(other->wheels.deltaPosX, garage::CustomizeWheelItemGroup::kMaxDeltaPosX);
  EXPECT_FLOAT_EQ(other->wheels.angle, -garage::CustomizeWheelItemGroup::kMaxAngle);
  EXPECT_FLOAT_EQ(other->height, CarCustomize::kMinHeight);
  EXPECT_LE(other->pelak.pelak.size(), garage::CustomizePelak::kMaxBytes);
  // The shown city number is kept within two digits: -5 becomes 10 here, as 150 became 99 on the
  // plate page.
  EXPECT_EQ(other->pelak.allPelaks.at(0)->shownCityNo, "10");
  // An index past the end takes the last choice and a negative one takes the first, so 1000000
  // gives the last paint and -3 shows hood 0.
  EXPECT_EQ(other->carColor.selectedIndex, other->carColor.count() - 1);
  EXPECT_EQ(Shown(other->hoods), 0);
  // Wheel choice 99 does not exist, yet the car must still have all four wheels.
  EXPECT_EQ(other->wheels.wheelsObj.size(), 4u);

  // A code name outside the catalogue loads no model file of that name.
  auto stray = std::make_shared<CarData>(json{{"name", "../tracks/x"}});
  engine::Object* s = garage::CreateCar::Create(stray, {9, 0, 0}, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(stray->CodeName(), garage::CreateCar::kFallbackModel);
}

TEST(CustomizePriceTest, PricesStepDownAndASingleChoiceIsFree) {
  // This test uses no fixture, so it keeps an engine of its own alive for as long as it runs.
  engine::Engine run;
  // The keys lie on the diagonal, so the curve gives back its input at 0, 0.5 and 1, which are the
  // positions of three evenly spread choices.
  const auto curve = [] {
    engine::AnimationCurve c;
    c.AddKey(0, 0);
    c.AddKey(0.5f, 0.5f);
    c.AddKey(1, 1);
    return c;
  }();
  // With three choices the middle one costs 500 and the last 1000; raising the multiplier from 1.3
  // to 1.6 takes that last one to 1500. A lone choice has no range to be placed in and must come
  // out at 0.
  struct Case {
    int i, n;
    float multiplier;
    int coin;
  } cases[] = {{0, 3, 1.3f, 0}, {1, 3, 1.3f, 500}, {2, 3, 1.3f, 1000}, {2, 3, 1.6f, 1500}, {0, 1, 1.3f, 0}};
  for (const auto& c : cases) {
    const garage::Cost cost = garage::CalculateCostByIndex(curve, c.i, c.n, c.multiplier, 1);
    EXPECT_EQ(cost.coin, c.coin) << c.i << "/" << c.n << " x" << c.multiplier;
    EXPECT_EQ(cost.type, garage::Enums::CostType::coin);
    EXPECT_EQ(cost.gold, 0);
  }
}

}  // namespace
