// The double-prize video: which pages offer it, and a played video paying once more.
#include <gtest/gtest.h>

#include <string>

#include "frontend/end_game_online_pages.h"
#include "frontend/end_game_page.h"
#include "platform/ad_network.h"
#include "result_fixture.h"
#include "ui/platform_facade.h"
#include "ui/video_ad.h"

using namespace frontend_test;
using race::GameProperty;

namespace {

// Each test builds on the ResultWorld state and then needs two more things before a page opens:
// the facade's functions bound to GameNetwork, and a VideoAd component alive in the scene.
class VideoOfferTest : public ResultWorld {
 protected:
  void SetUp() override {
    ResultWorld::SetUp();
    // The toolkit's way into the facade, as the game's start-up fills it.
    auto& platform = ui::PlatformFacade::Get();
    platform.getInteger = [](const std::string& key, int def) { return GameNetwork::GetInteger(key, def); };
    platform.setInteger = [](const std::string& key, int value) { GameNetwork::SetInteger(key, value); };
    platform.remoteKeyValueInt = [](const std::string& key) {
      return static_cast<double>(GameNetwork::RemoteKeyValueInt(key));
    };
    platform.hasTimer = [](const std::string& key) { return GameNetwork::HasTimer(key); };
    platform.addTimer = [](const std::string& key, int64_t seconds) { GameNetwork::AddTimer(key, seconds); };
    platform.resetTimer = [](const std::string& key, const Velmo::Core::CTime& d) { GameNetwork::ResetTimer(key, d); };
    // These delays are kept below the waits that follow: 0.1 s after creation outlasts the 0.05 s
    // start, 0.6 s on a page outlasts the 0.3 s load, and 3 s outlasts 0.1 s to open plus 0.5 s of
    // watching.
    auto& b = platform::AdNetwork::behaviour();
    b.initDelay = 0.05;
    b.loadDelay = 0.3;
    b.openDelay = 0.1;
    b.watchSeconds = 0.5;
    ui::VideoAd::loadingFirstDelay() = 60.0f;  // no loading cycle of its own
    engine::Object::Create("VideoAd")->AddComponent<ui::VideoAd>();
    Wait(0.1f);
  }
  // Removes the page of the previous race at once, so the next one does not open beside it, then
  // requests the race before opening its result. The result may be null, which callers assert on.
  frontend::ResultPage* OpenPage(GameProperty::GameType type, int level, bool win) {
    if (frontend::ResultPage* old = frontend::ResultPages::Current())
      engine::Object::DestroyImmediate(&old->gameObject());  // the next race's scene
    Request(type, level, 1);
    return Open(type, win);
  }
};

TEST_F(VideoOfferTest, TheVideoIsOfferedWhereThePageAllowsItAndPaysOnce) {
  // The rows share one world and run in order. The two league wins have identical input and differ
  // only in coming first and second, so moving or removing one changes what the other should
  // expect.
  struct Case {
    const char* what;
    GameProperty::GameType type;
    int level;
    bool win, offered;
  } const cases[] = {
      {"story level 3", GameProperty::GameType::offlineRace, 3, true, false},
      {"story level 4", GameProperty::GameType::offlineRace, 4, false, true},
      {"ladder loss", GameProperty::GameType::offlineLader, 1, false, true},
      {"day's first league win", GameProperty::GameType::onlineLeague, 0, true, false},
      {"second league win", GameProperty::GameType::onlineLeague, 0, true, true},
      {"league loss", GameProperty::GameType::onlineLeague, 0, false, false},
      {"drift", GameProperty::GameType::offlinedrift, 1, true, false},
      {"duel", GameProperty::GameType::onlineDuel, 0, true, false},
  };
  for (const Case& c : cases) {
    frontend::ResultPage* page = OpenPage(c.type, c.level, c.win);
    ASSERT_NE(page, nullptr) << c.what;
    Wait(0.6f);
    EXPECT_EQ(page->VideoCoinObj->activeSelf(), c.offered) << c.what;
  }

  // A played video on a story page pays the granted coins and XP once more.
  auto* story = dynamic_cast<frontend::EndGamePage*>(OpenPage(GameProperty::GameType::offlineRace, 5, true));
  // The cast gives null for a missing page and for a page of another class, so this one check
  // covers both.
  ASSERT_NE(story, nullptr);
  Wait(0.6f);
  ASSERT_TRUE(story->VideoCoinObj->activeSelf());
  // The balance is read after the page has had its 0.6 s, so the difference checked below is the
  // video's payment alone.
  const int64_t coins = GameNetwork::GetCoins();
  story->ShowVideoAd();
  Wait(3.0f);
  EXPECT_TRUE(story->doubled());
  EXPECT_FALSE(story->VideoCoinObj->activeSelf());
  EXPECT_EQ(GameNetwork::GetCoins(), coins + story->earnedCoin);
  ASSERT_TRUE(StoredBecomes("Coin", static_cast<double>(coins + story->earnedCoin)));
}

}  // namespace
