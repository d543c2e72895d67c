// Prefs by dotted key through the facade: synced with the server's stored document, kept over
// a restart and while offline; the settings record on top of them.
#include "facade_fixture.h"

#include "network/game_network_object.h"
#include "network/settings_menu.h"

using backend::VelmoServer;

using namespace facade_test;
using nlohmann::json;

namespace {

// Stands in for a game type kept as one pref. nlohmann::json finds the two free functions below by
// argument-dependent lookup, so they have to stay in the same namespace as the struct.
struct Garage {
  std::string car;
  int paint = 0;
};
void to_json(json& j, const Garage& g) { j = {{"car", g.car}, {"paint", g.paint}}; }
// at() throws on a missing key and get_to() on a wrong type, so a partial object fails to convert
// instead of leaving defaults behind.
void from_json(const json& j, Garage& g) {
  j.at("car").get_to(g.car);
  j.at("paint").get_to(g.paint);
}

class FacadePrefsTest : public FacadeTest {
 protected:
  // The server's stored "Client" document of the logged-in account.
  json StoredPrefs() {
    // An unknown account gives a null json, and an account without "Client" or "Prefs" gives an
    // empty object. contains() is false on both, so a test can poll before anything is stored.
    const auto account = service().AccountById(VelmoServer::AccountId());
    return account ? account->value("Client", json::object()).value("Prefs", json::object()) : json();
  }
  // Reads the stored document afresh on each poll, because a write reaches the server some frames
  // after the setter returns.
  bool ServerHas(const std::function<bool(const json&)>& test) {
    return testing_support::PumpUntil([&] { return test(StoredPrefs()); });
  }
};

TEST_F(FacadePrefsTest, WrittenPrefsReachTheServerAndComeBackAfterARestart) {
  ASSERT_TRUE(Login());
  GameNetwork::SetInteger("Settings.graphicLevel", 2);
  GameNetwork::SetBoolean("Tutorial.garage.done", true);
  GameNetwork::SetVector3("Camera.offset", {1.5f, -2.0f, 0.25f});
  GameNetwork::SetObject("Garage.last", Garage{"Hornet", 3});
  // "Garage" is written last, so its arrival is taken as the sign that the three earlier keys are
  // there too.
  ASSERT_TRUE(ServerHas([](const json& p) { return p.contains("Garage"); }));
  const json stored = StoredPrefs();
  // Each dot in a key opens a nested object, and the leaf is text whatever its type: true under
  // "Tutorial.garage.done" becomes Tutorial, garage, done with the value "True".
  EXPECT_EQ(stored["Settings"]["graphicLevel"], "2");
  EXPECT_EQ(stored["Tutorial"]["garage"]["done"], "True");
  EXPECT_EQ(stored["Camera"]["offset"], "1.5,-2,0.25");
  // An object is stored as JSON text inside a string. It is parsed before comparing, so the order
  // of its keys does not matter.
  EXPECT_EQ(json::parse(stored["Garage"]["last"].get<std::string>()), (json{{"car", "Hornet"}, {"paint", 3}}));

  Restart();
  ASSERT_TRUE(Login());
  // The fallbacks passed here differ from the written values (0 against 2, false against true), so
  // a lost pref cannot pass as a found one.
  EXPECT_EQ(GameNetwork::GetInteger("Settings.graphicLevel", 0), 2);
  EXPECT_TRUE(GameNetwork::GetBoolean("Tutorial.garage.done", false));
  EXPECT_EQ(GameNetwork::GetVector3("Camera.offset", {}), engine::Vector3(1.5f, -2.0f, 0.25f));
  const auto garage = GameNetwork::GetObject<Garage>("Garage.last");
  ASSERT_TRUE(garage);
  EXPECT_EQ(garage->car, "Hornet");
  EXPECT_EQ(garage->paint, 3);
  // This key names the inner node above "done", not a stored integer, and HasKey still answers
  // true.
  EXPECT_TRUE(GameNetwork::HasKey("int", "Tutorial.garage"));
  EXPECT_FALSE(GameNetwork::GetObject<Garage>("Garage.none"));
  // Text that does not parse gives an empty result, just as the missing key above does; neither
  // throws.
  GameNetwork::SetString("Garage.broken", "{not json");
  EXPECT_FALSE(GameNetwork::GetObject<Garage>("Garage.broken"));
}

TEST_F(FacadePrefsTest, PrefsWrittenOfflineAreKeptAndSentAtTheNextLogin) {
  ASSERT_TRUE(Login());
  const std::string accountId = VelmoServer::AccountId();
  backend->Stop();
  // The client needs time to notice that the server is gone. The write below must come after that,
  // or it would not be an offline one.
  ASSERT_TRUE(
      testing_support::PumpUntil([] { return GameNetwork::GetStatus() == GameNetoworkStatus::Disconnected; }, 20));
  GameNetwork::SetInteger("Offline.count", 7);
  // Saved within its period (the flush and the save may fall in one frame, so the flag is not
  // always seen set); then the game closes and starts again while the server is away.
  engine::Loop::RunFrames(static_cast<int>(2.0f * VelmoServer::SavePeriod() * 60.0f) + 10, 1.0f / 60.0f);
  ASSERT_TRUE(testing_support::PumpUntil([] { return !VelmoServer::Instance()->SaveData_needForSave; }));
  // Restart must find the save complete, so the writers are waited for as well as the flag.
  VelmoServer::Instance()->WaitForWriters();
  Restart();
  // The server is still down here, so the 7 can only come from the local copy.
  EXPECT_EQ(GameNetwork::GetInteger("Offline.count", 0), 7);
  StartServer();
  ASSERT_TRUE(Login());
  EXPECT_EQ(VelmoServer::AccountId(), accountId);
  // The server's document did not hold this key at login, and syncing with it must not drop the
  // local value.
  EXPECT_EQ(GameNetwork::GetInteger("Offline.count", 0), 7);
  ASSERT_TRUE(ServerHas([](const json& p) { return p.contains("Offline"); }));
  EXPECT_EQ(StoredPrefs()["Offline"]["count"], "7");
}

TEST_F(FacadePrefsTest, SettingsAreReadOnceWhileConnected) {
  using Zandrel::SettingsMenu;
  EXPECT_EQ(SettingsMenu::GetSettings(), nullptr);
  ASSERT_TRUE(Login());
  const auto settings = SettingsMenu::GetSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->inputType, Zandrel::InputType::touch);
  EXPECT_TRUE(settings->musicStatus && settings->carSoundStatus && settings->fxSoundStatus);
  EXPECT_EQ(settings->graphicLevel, 0);
  EXPECT_EQ(settings->resoulationStatus, 0);
  EXPECT_TRUE(settings->motionBlurStatus && settings->lensFlareEffect);
  EXPECT_EQ(settings->fps, 60);
  // Later prefs do not reach the cached record; a disconnect keeps it.
  GameNetwork::SetInteger("Settings.graphicLevel", 3);
  // Compares pointers, so a rebuilt record with equal values would fail too.
  EXPECT_EQ(SettingsMenu::GetSettings(), settings);
  EXPECT_EQ(settings->graphicLevel, 0);

  Restart();
  // Written before the login, so the first read of the settings after it already finds them.
  GameNetwork::SetInteger("Settings.graphicLevel", 2);
  GameNetwork::SetInteger("Settings.inputType", 0);
  GameNetwork::SetBoolean("Settings.musicStatus", false);
  ASSERT_TRUE(Login());
  const auto loaded = SettingsMenu::GetSettings();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->graphicLevel, 2);
  // The frame rate follows the graphic level in these cases: 60 at level 0 above, 30 at level 2
  // here.
  EXPECT_EQ(loaded->fps, 30);
  EXPECT_EQ(loaded->inputType, Zandrel::InputType::tilt);
  EXPECT_FALSE(loaded->musicStatus);
  const SettingsMenu::GameSettings fresh;
  EXPECT_EQ(fresh.fps, 30);
  EXPECT_FALSE(fresh.musicStatus);
}

TEST(SettingsResolution, ScalesTheScreenByLevel) {
  engine::Screen::SetResolution(1920, 1080);
  // Level 3 scales both sides by 0.65 (1920 to 1248, 1080 to 702) and level 2 by 0.9 (1728 by
  // 972). Level 0 and the out-of-range 7 keep the full size.
  EXPECT_EQ(Zandrel::SettingsMenu::GetResoulation(3), engine::Vector2(1248, 702));
  EXPECT_EQ(Zandrel::SettingsMenu::GetResoulation(2), engine::Vector2(1728, 972));
  EXPECT_EQ(Zandrel::SettingsMenu::GetResoulation(0), engine::Vector2(1920, 1080));
  EXPECT_EQ(Zandrel::SettingsMenu::GetResoulation(7), engine::Vector2(1920, 1080));
  // The screen size is global and outlives this test. EXPECT does not return on failure, so this
  // line runs even after a mismatch.
  engine::Screen::SetResolution(1280, 720);
}

}  // namespace
