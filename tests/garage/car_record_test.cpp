// Car records and car creation: typed reads of the flat record, the player's car saving itself
// as "CAR" on the local backend, stats installed from the record's upgrade levels, the fallback
// model, and damaged stored records.
#include <gtest/gtest.h>

#include <memory>

#include "engine/json_reader.h"
#include "engine/loop.h"
#include "engine/random.h"
#include "garage/car_customize.h"
#include "garage/car_data.h"
#include "garage/car_property.h"
#include "garage/car_upgrade.h"
#include "garage/create_car.h"
#include "garage_fixture.h"
#include "race/race_hooks.h"
#include "vehicle/car.h"
#include "vehicle/car_property.h"

using garage::CarData;
using garage::CarProperty;
using garage::CreateCar;
using nlohmann::json;
using namespace garage_test;

namespace {

class CarRecordTest : public testing_support::EngineTest {};

TEST_F(CarRecordTest, ReadsAreFlatTypedAndFallBackOnMissingOrForeignValues) {
  CarData cd(json{{"name", "old_blue_car"},
                  {"wheels", 3},
                  {"wheels.selectedWheel", 2},
                  {"height", 0.25},
                  {"engine", "7"},
                  {"score", 1e40}});
  // The stored underscores read as blanks, and that form is what the record writes back.
  EXPECT_EQ(cd.CodeName(), "old blue car");
  EXPECT_EQ(cd.GetJson()["name"], "old blue car");
  // A dotted key is one literal key beside the plain one.
  EXPECT_EQ(cd.GetInteger("wheels", 0), 3);
  EXPECT_EQ(cd.GetInteger("wheels.selectedWheel", 0), 2);
  EXPECT_FLOAT_EQ(cd.GetFloat("height", 0), 0.25f);
  EXPECT_EQ(cd.GetString("pelak", "111ب11"), "111ب11");
  EXPECT_EQ(cd.GetInteger("pelak.cityNo", 11), 11);
  // A value of another kind, or out of range, is not trusted.
  EXPECT_EQ(cd.GetInteger("engine", 0), 0);
  EXPECT_EQ(cd.GetInteger("score", 0), INT32_MAX);

  auto broken = CarData::FromText("{\"name\": ");
  EXPECT_FALSE(broken->HasJson());
  EXPECT_EQ(broken->GetInteger("engine", 4), 4);
  EXPECT_TRUE(log->Contains("ErrorJson : {\"name\": "));

  // A record is flat: one nested past the reader's depth limit is refused before a tree is built.
  const size_t depth = engine::JsonLimits::kMaxDepth + 1;
  const std::string deep = "{\"name\":\"deep\",\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  EXPECT_FALSE(CarData::FromText(deep)->HasJson());
  const std::string within = "{\"name\":\"deep\",\"x\":" + std::string(8, '[') + std::string(8, ']') + "}";
  EXPECT_TRUE(CarData::FromText(within)->HasJson());
}

TEST_F(CarRecordTest, EveryWriteRaisesTheChangeEventEvenWhenUnchanged) {
  CarData cd;
  cd.SetCodeName("pejvak");
  int raised = 0;
  cd.onDataChanged.Subscribe([&] { ++raised; });
  cd.SetInteger("engine", 2);
  cd.SetInteger("engine", 2);
  cd.SetFloat("height", 0.1f);
  cd.SetString("pelak", "12ج345");
  EXPECT_EQ(raised, 4);
  cd.GetJson();  // writing "name" is not a change
  EXPECT_EQ(raised, 4);
}

TEST_F(CarRecordTest, StatsFollowTheWeightedUpgradeLevels) {
  auto record = std::make_shared<CarData>(json{{"name", "pejvak"}, {"engine", 7}, {"wheels", 7}});
  engine::Object* o = CreateCar::Create(record, {0, 0, 0}, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name(), "pejvak");
  auto* car = o->GetComponent<vehicle::Car>();
  ASSERT_NE(car, nullptr);
  // Eight levels per group: engine 7 and wheels 7 are both at the top.
  const auto f = [](float lo, float hi, float t) { return lo + (hi - lo) * t; };
  EXPECT_NEAR(car->currentCarStatus.topSpeed, f(car->minCarStatus.topSpeed, car->maxCarStatus.topSpeed, 5.0f / 6),
              1e-3);
  EXPECT_NEAR(car->currentCarStatus.acceleration,
              f(car->minCarStatus.acceleration, car->maxCarStatus.acceleration, 2.0f / 7), 1e-3);
  EXPECT_NEAR(car->currentCarStatus.handeling, f(car->minCarStatus.handeling, car->maxCarStatus.handeling, 0.6f), 1e-3);
  EXPECT_NEAR(car->currentCarStatus.nitro, car->minCarStatus.nitro, 1e-3);

  // A level above the top, as stale data may hold, counts as the top and stays stored.
  auto high = std::make_shared<CarData>(json{{"name", "pejvak"}, {"nitros", 40}});
  auto* fast = CreateCar::Create(high, {0, 0, 10}, 0)->GetComponent<vehicle::Car>();
  EXPECT_NEAR(fast->currentCarStatus.nitro, fast->maxCarStatus.nitro, 1e-3);
  EXPECT_EQ(high->GetInteger("nitros", 0), 40);
}

TEST_F(CarRecordTest, AnUnknownModelBecomesTheFallbackAndTheRaceUsesTheRecord) {
  auto record = std::make_shared<CarData>(json{{"name", "no such car"}, {"body", 2}});
  engine::Object* o = CreateCar::Create(record, {0, 0, 0}, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(record->CodeName(), "Samand");
  EXPECT_EQ(o->name(), "Samand");
  EXPECT_EQ(o->GetComponent<garage::CarUpgrade>()->body.selectedIndex, 2);

  // The race's cars come from the same creation once the garage fills its hooks.
  garage::InstallRaceHooks();
  vehicle::Car* raced = race::RaceHooks::CreateCar(json{{"name", "tondar"}, {"gearbox", 7}}, {5, 0, 0}, 90);
  ASSERT_NE(raced, nullptr);
  EXPECT_EQ(raced->gameObject().name(), "tondar");
  EXPECT_NEAR(raced->currentCarStatus.acceleration,
              raced->minCarStatus.acceleration +
                  (raced->maxCarStatus.acceleration - raced->minCarStatus.acceleration) * 3.0f / 7,
              1e-3);
  EXPECT_EQ(race::RaceHooks::CreateCar(json::array(), {0, 0, 0}, 0), nullptr);
}

TEST_F(CarRecordTest, TheCarsDriveCountersGoIntoItsRecord) {
  auto record = std::make_shared<CarData>(json{{"name", "pejvak"}});
  engine::Object* o = CreateCar::Create(record, {0, 0, 0}, 0);
  auto* counters = o->GetComponent<vehicle::CarProperty>();
  ASSERT_NE(counters, nullptr);
  counters->AddDriveDistance(120.5f);
  counters->AddDriveDistance(10.0f);
  counters->AddDriveTime(3.0f);
  EXPECT_FLOAT_EQ(record->GetFloat("DriveDistance", -1), 130.5f);
  EXPECT_FLOAT_EQ(o->GetComponent<CarProperty>()->GetDriveTime(), 3.0f);
}

TEST_F(CarRecordTest, ARandomRecordHoldsOnlyLooksAndLeavesNoCarBehind) {
  const size_t carsBefore = engine::Object::FindObjectsOfType<vehicle::Car>(true).size();
  auto record = CarData::GetRandomCarDataOf("pejvak");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(engine::Object::FindObjectsOfType<vehicle::Car>(true).size(), carsBefore);
  engine::Loop::Frame(1.0f / 60.0f);
  EXPECT_EQ(engine::Object::FindObjectsOfType<vehicle::Car>(true).size(), carsBefore);

  const json j = record->GetJson();
  EXPECT_EQ(j["name"], "pejvak");
  for (const char* look : {"pelak", "pelak.cityNo", "hood", "spoiler", "bodyKitFront", "bodyKitBack", "baseMaterial",
                           "baseMaterial.sticker", "wheels.selectedWheel"})
    EXPECT_TRUE(j.contains(look)) << look;
  for (const char* upgrade : {"engine", "gearbox", "wheels", "nitros", "body"}) EXPECT_FALSE(j.contains(upgrade)) << upgrade;

  // Unseeded draws continue the generator's sequence: the next record is another look.
  EXPECT_NE(CarData::GetRandomCarDataOf("pejvak")->GetJson().dump(), j.dump());
}

TEST_F(CarRecordTest, ASeededRandomLookRepeatsAndLeavesTheGeneratorWhereItWas) {
  const auto seeded = [] {
    auto record = std::make_shared<CarData>(json{{"name", "tondar"}});
    engine::Object* o = CreateCar::Create(record, {0, 0, 0}, 0);
    engine::Random::InitState(77);
    engine::Random::value();
    const auto state = engine::Random::state();
    o->GetComponent<garage::CarCustomize>()->Randomize(5);
    EXPECT_EQ(engine::Random::state(), state);
    EXPECT_EQ(engine::Random::seed(), 77);
    engine::Object::DestroyImmediate(o);
    return record->GetJson().dump();
  };
  const std::string first = seeded();
  engine::Random::value();
  EXPECT_EQ(seeded(), first);
}

class PlayerCarTest : public GarageWorld {};

TEST_F(PlayerCarTest, ThePlayersCarSavesItselfOnceSubscribedWhicheverObjectHoldsIt) {
  auto record = std::make_shared<CarData>(json{{"name", "simorgh"}});
  engine::Object* first = CreateCar::Create(record, {0, 0, 0}, 0);
  engine::Object* second = CreateCar::Create(record, {0, 0, 10}, 0);
  first->GetComponent<CarProperty>()->SetToMyCar();
  first->GetComponent<CarProperty>()->SetToMyCar();
  second->GetComponent<CarProperty>()->SetToMyCar();
  EXPECT_EQ(record->onDataChanged.SubscriberCount(), 1u);

  record->SetInteger("hood", 3);
  EXPECT_TRUE(ServerHas("simorgh", "hood", 3));
  EXPECT_EQ(StoredCar("simorgh")["name"], "simorgh");
  EXPECT_EQ(first->GetComponent<CarProperty>()->jsonStr, record->GetJson().dump());

  // The object goes; the record it made the player's still saves.
  engine::Object::DestroyImmediate(first);
  record->SetInteger("spoiler", 1);
  EXPECT_TRUE(ServerHas("simorgh", "spoiler", 1));

  Restart();
  auto loaded = CarData::LoadPlayerCar("simorgh");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetInteger("hood", 0), 3);
  EXPECT_EQ(loaded->GetInteger("spoiler", 0), 1);
}

TEST_F(PlayerCarTest, AStoredRecordThatIsNotAnObjectIsSkippedWithALoggedError) {
  GameNetwork::SetPublicObject("CAR", "pejvak", json{{"name", "pejvak"}, {"engine", 1}});
  GameNetwork::SetPublicObject("CAR", "broken", std::string("[1, 2]"));
  GameNetwork::SetPublicObject("CAR", "garbage", std::string("{not json"));
  const auto cars = CarData::LoadPlayerCars();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0]->CodeName(), "pejvak");
  EXPECT_TRUE(log->Contains("CAR/broken is not a JSON object"));
  EXPECT_TRUE(log->Contains("CAR/garbage is not a JSON object"));
}

}  // namespace
