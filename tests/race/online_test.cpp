// The online race's parts that run without a peer: the replay of received car samples on a
// local session clock, the refusal of bad samples and chat texts, the chat balloons' timing,
// the badges' scale and the bot's predicted finish. The race against real peers is in the
// integration tests.
#include <cmath>
#include <limits>

#include "engine/sprite.h"
#include "network/game_session.h"
#include "network/network_player_stream_data.h"
#include "network/online_game_session_handler.h"
#include "race/in_game_chat_menu.h"
#include "race/network_car.h"
#include "race/online_game_manager.h"
#include "race_fixture.h"
#include "ui/custom_text_mesh.h"

namespace {

using race::NetworkCar;

class NetworkCarTest : public race_test::RaceWorld {
 protected:
  void SetUp() override {
    RaceWorld::SetUp();
    Director(TestRace());
    way = director->mainWay;
    ASSERT_TRUE(way);
    clock = engine::Object::Create("Session")->AddComponent<OnlineGameSessionHandler>();
    clock->InitSandBox({});
    Step(3);
    car = GridCar(1, false);
    car->canMove = true;
    car->ctrlType = vehicle::Car::CarCtrlType::craft;
    replay = car->gameObject().AddComponent<NetworkCar>();
    replay->SetSession(clock);
    player = Zandrel::ZandrelPlayer::FromJson({{"playerId", 2}, {"nickname", "b"}});
    replay->SetPlayer(player);
    Step();
  }

  // A sample of a car `progress` metres along the centre line, as the session delivers it.
  void Feed(float time, float progress, float speed, bool ready = true, float heading = -1000.0f) {
    auto& s = player->inputStream;
    s.time = time;
    s.isReady = ready;
    s.position = way->ProgressToPos(engine::Mathf::Repeat(progress, way->lenght));
    const engine::Vector3 dir = way->ProgressToDir(engine::Mathf::Repeat(progress, way->lenght));
    s.rotation = heading > -999.0f ? heading : std::atan2(dir.x, dir.z) * engine::Mathf::Rad2Deg;
    s.forwardVelocity = speed;
    s.move = 1.0f;
    s.OnUpdate();
  }
  // Frames for `seconds`; a car driving at `speed` from `from` sends 7 samples a second, each
  // arriving `delay` seconds after it was sent.
  void Drive(float seconds, float from, float speed, float delay) {
    for (float t = 0; t < seconds; t += engine::Time::fixedDeltaTime()) {
      const float now = clock->Time();
      while (nextSample + delay <= now) {
        Feed(nextSample, from + speed * nextSample, speed);
        nextSample += 1.0f / 7.0f;
      }
      Step();
    }
  }
  float Progress() const { return way->PosToProgress(car->GetPosition()); }

  vehicle::PathCurve* way = nullptr;
  OnlineGameSessionHandler* clock = nullptr;
  vehicle::Car* car = nullptr;
  NetworkCar* replay = nullptr;
  std::shared_ptr<Zandrel::ZandrelPlayer> player;
  float nextSample = 0.0f;
};

TEST_F(NetworkCarTest, ShowsTheSampledCarOneSecondPlusTheDelayBehindPushedAheadByItsSpeed) {
  // 0.2 s late: the display 1.2 s behind and the car pushed 1.2 s x 10 m/s, so it stands where
  // the sender is now.
  const float from = 200.0f;
  Drive(10.0f, from, 10.0f, 0.2f);
  const float now = clock->Time();
  EXPECT_NEAR(replay->netDelay, 0.2f, 0.01f);
  EXPECT_NEAR(replay->DisplayTime(), now - 1.2f, 0.01f);
  EXPECT_NEAR(Progress(), from + 10.0f * now, 0.5f);
}

TEST_F(NetworkCarTest, CapsThePushAtFiveSecondsAndWrapsPastTheLine) {
  // 6 s late: the display 7 s behind, the push only 5 s x 10 m/s. The sender crosses the line
  // meanwhile, and so does the pushed place while the buffered one has not.
  replay->netDelay = replay->netDelayRaw = 6.0f;
  const float from = way->lenght - 127.0f;
  Drive(15.0f, from, 10.0f, 6.0f);
  const float now = clock->Time();
  ASSERT_GT(from + 10.0f * (now - 7.0f), way->lenght - 50.0f);  // the buffered place, before the line
  EXPECT_NEAR(replay->DisplayTime(), now - 7.0f, 0.01f);
  const float shown = engine::Mathf::Repeat(from + 10.0f * (now - 7.0f) + 50.0f, way->lenght);
  ASSERT_LT(shown, 50.0f);  // past the line
  EXPECT_NEAR(Progress(), shown, 1.0f);  // uncapped it would stand 20 m further
}

TEST_F(NetworkCarTest, HeadingFollowsTheRecordWhenStillAndTheTrackAtSpeed) {
  // Standing on the first straight (track heading 0) with a recorded heading of 30 degrees.
  for (int i = 0; i < 30; ++i) Feed(0.1f * i, 200.0f, 0.0f, true, 30.0f);
  Step(5);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(car->GetRotation(), 30.0f), 0.0f, 0.5f);
  // At 5 m/s the heading lies halfway to the track's.
  replay->net_smoothVelocity = {0.0f, 0.0f, 5.0f};
  Step();
  EXPECT_NEAR(engine::Mathf::DeltaAngle(car->GetRotation(), 15.0f), 0.0f, 0.5f);
}

TEST_F(NetworkCarTest, ShowsNothingBeforeAReadySampleAndRefusesBadOnes) {
  const engine::Vector3 placed = car->GetPosition();
  for (int i = 0; i < 5; ++i) Feed(0.1f * (i + 1), 200.0f + i, 10.0f, false);
  Step(20);
  EXPECT_EQ(replay->acceptedSamples(), 5u);
  EXPECT_FALSE(replay->readySeen());
  EXPECT_EQ(car->GetPosition(), placed);

  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Bad {
    const char* what;
    float time, x, heading;
  };
  const Bad bad[] = {{"NaN position", 0.6f, nan, 0.0f},  {"infinite heading", 0.6f, 0.0f, inf},
                     {"NaN time", nan, 0.0f, 0.0f},      {"repeated time", 0.5f, 0.0f, 0.0f},
                     {"earlier time", 0.2f, 0.0f, 0.0f}, {"time far ahead", clock->Time() + 60.0f, 0.0f, 0.0f}};
  size_t refused = 0;
  for (const Bad& b : bad) {
    auto& s = player->inputStream;
    s.time = b.time;
    s.isReady = true;
    s.position = {b.x, 10.0f, 250.0f};
    s.rotation = b.heading;
    s.OnUpdate();
    EXPECT_EQ(replay->refusedSamples(), ++refused) << b.what;
  }
  EXPECT_EQ(replay->acceptedSamples(), 5u);
  EXPECT_FALSE(replay->readySeen());  // a refused ready sample does not count
  EXPECT_TRUE(log->Contains("NetworkCar: a sample not finite was dropped (1 so far)"));
  Step(5);
  EXPECT_EQ(car->GetPosition(), placed);
  // The first ready sample shows the car.
  Feed(0.7f, 205.0f, 10.0f, true);
  Step(5);
  EXPECT_NE(car->GetPosition(), placed);
  EXPECT_TRUE(std::isfinite(car->GetPosition().x));
}

TEST_F(NetworkCarTest, TheOwnerFillsTheOutgoingSampleAndMarksItReady) {
  vehicle::Car* mine = GridCar(0, true);
  auto* own = mine->gameObject().AddComponent<NetworkCar>();
  own->SetSession(clock);
  NetworkPlayerStreamData out;
  own->SetOutputStreamData(&out);
  EXPECT_FALSE(out.isReady);
  own->StartSending();
  EXPECT_TRUE(out.isReady);
  EXPECT_EQ(out.position, mine->GetPosition());
  mine->SetInputMove(0.75f);
  Step(3);
  EXPECT_NEAR(out.time, clock->Time(), 0.021f);  // this step's clock or the last one's
  EXPECT_FLOAT_EQ(out.move, 0.75f);
  EXPECT_FLOAT_EQ(out.rotation, mine->GetRotation());
}

// --- chat and badges ---

class ChatTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Object* o = engine::Object::Create("Chat");
    menu = o->AddComponent<race::InGameChatMenu>();
    for (int i = 0; i < 2; ++i) {
      engine::Object* b = engine::Object::Create("Baloon");
      auto* baloon = b->AddComponent<race::InGameChatBaloon>();
      engine::Object* t = engine::Object::Create("Text");
      t->AddComponent<engine::TextMesh>();
      baloon->txt = t->AddComponent<ui::CustomTextMesh>();
      baloon->emoji = engine::Object::Create("Emoji")->AddComponent<engine::SpriteRenderer>();
      baloon->dialouge = engine::Object::Create("Dialouge")->AddComponent<engine::SpriteRenderer>();
      b->SetActive(false);
      menu->chatBaloons.emplace_back(baloon);
    }
    for (int i = 0; i < 4; ++i) {
      auto* e = engine::Object::Create("E")->AddComponent<engine::SpriteRenderer>();
      e->sprite = std::make_shared<engine::Sprite>(engine::Sprite{"Emoji/" + std::to_string(i)});
      menu->emojies.emplace_back(e);
    }
    for (const char* text : {"salam", "ey val", "bezan berim"}) {
      engine::Object* t = engine::Object::Create("T");
      t->AddComponent<engine::TextMesh>();
      auto* mesh = t->AddComponent<ui::CustomTextMesh>();
      mesh->SetText(text);
      menu->texts.emplace_back(mesh);
    }
    sender = Zandrel::ZandrelPlayer::FromJson({{"playerId", 2}, {"nickname", "b"}, {"avatar", "default:4"}});
  }
  static void Step(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += 0.02f) engine::Loop::Frame(0.02f);
  }
  race::InGameChatMenu* menu = nullptr;
  std::shared_ptr<Zandrel::ZandrelPlayer> sender;
};

TEST_F(ChatTest, OnlyAnIndexOfAnItemTheMenuHoldsIsShown) {
  struct Case {
    const char* text;
    bool shown, emoji;
    int index;
  };
  const Case cases[] = {{"e0", true, true, 0},   {"e3", true, true, 3},  {"t2", true, false, 2},
                        {"e4", false, false, 0}, {"t3", false, false, 0}, {"t-1", false, false, 0},
                        {"t+1", false, false, 0}, {"e", false, false, 0}, {"x1", false, false, 0},
                        {"t1 ", false, false, 0}, {"e99999999999", false, false, 0}, {"", false, false, 0}};
  size_t dropped = 0;
  for (const Case& c : cases) {
    const auto m = menu->Parse(c.text);
    EXPECT_EQ(m.has_value(), c.shown) << c.text;
    if (m) {
      EXPECT_EQ(m->emoji, c.emoji) << c.text;
      EXPECT_EQ(m->index, c.index) << c.text;
    } else {
      EXPECT_EQ(menu->droppedMessages(), ++dropped) << c.text;
    }
  }
  // A bad one shows no balloon.
  race::InGameChatMenu::ShowMessageByOther(sender, "t7");
  EXPECT_FALSE(menu->chatBaloons[1]->shown());
}

TEST_F(ChatTest, BalloonsShowTheSendersItemForTwoAndAHalfSeconds) {
  race::InGameChatMenu::ShowMessageByOther(sender, "t2");
  race::InGameChatBaloon& other = *menu->chatBaloons[1];
  EXPECT_TRUE(other.shown());
  EXPECT_FALSE(menu->chatBaloons[0]->shown());
  EXPECT_EQ(other.txt->text, "bezan berim");
  EXPECT_TRUE(other.txt->gameObject().activeSelf());
  EXPECT_FALSE(other.emoji->gameObject().activeSelf());
  EXPECT_EQ(other.avatar, "default:4");
  EXPECT_FLOAT_EQ(other.dialouge->size.y, 1.4f);
  EXPECT_FLOAT_EQ(other.dialouge->size.x, menu->GetTextMessageWidth(2) * 1.85f + 0.6f);
  EXPECT_GT(menu->GetTextMessageWidth(2), menu->GetTextMessageWidth(0));
  Step(2.0f);
  // A new message restarts the 2.5 s.
  race::InGameChatMenu::ShowMessageByOther(sender, "e1");
  EXPECT_EQ(other.emoji->sprite->name, "Emoji/1");
  EXPECT_FALSE(other.txt->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(other.dialouge->size.x, 1.6f);
  Step(2.4f);
  EXPECT_TRUE(other.shown());
  Step(0.2f);
  EXPECT_FALSE(other.shown());
  // The player's own messages go to balloon 0.
  race::InGameChatMenu::ShowMessageByMe(sender, "e0");
  EXPECT_TRUE(menu->chatBaloons[0]->shown());
  EXPECT_FALSE(other.shown());
}

TEST(AvatarViewerTest, TheBadgeShrinksWithDistanceAndGoesBeyondAHundredMetres) {
  race::AvatarViewer badge;
  const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {5.0f, 1.0f}, {55.0f, 0.6f}, {104.0f, 0.208f}, {105.0f, 0.0f},
                                           {500.0f, 0.0f}};
  for (const auto& [d, scale] : cases) EXPECT_NEAR(badge.ScaleAt(d), scale, 1e-4f) << d;
}

TEST(BotPredictionTest, TheBotsFinishComesFromItsDistanceAndSpeedWithAFloor) {
  using race::OnlineGameManager;
  EXPECT_FLOAT_EQ(OnlineGameManager::PredictBotEndTime(100.0f, 20.0f, 30.0f), 35.0f);
  // Standing still, or a speed that is not a number: the floor speed, never an endless wait.
  for (float v : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_FLOAT_EQ(OnlineGameManager::PredictBotEndTime(12.0f, v, 30.0f), 30.0f + 12.0f / OnlineGameManager::kMinBotSpeed)
        << v;
  EXPECT_FLOAT_EQ(OnlineGameManager::PredictBotEndTime(0.0f, 0.0f, 30.0f), 30.0f);
}

}  // namespace
