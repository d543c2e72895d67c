/*
 * Takes the link through its whole life against the in-process server: registering, logging in,
 * resuming after a lost socket, giving up, and moving pictures through a separate image server.
 * Most tests connect and pump frames until the "content" event, which marks the link as ready,
 * then set a server fault or send a frame and pump again. What is expected is checked on both
 * sides, in the recorder and the link's cache as well as in the server's counts of received
 * frames. Where something must happen once, the test runs on for a moment so that a repetition has
 * time to show.
 */
#include <fstream>

#include "legacy_fixture.h"
#include "server/image_server.h"

using namespace Zandrel;
using legacy_test::LegacyLinkTest;
using legacy_test::PumpRealtime;

TEST_F(LegacyLinkTest, WithoutATokenTheLinkRegistersAndStoresTheNewToken) {
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  EXPECT_TRUE(Connected());
  EXPECT_EQ(server().ReceivedCount("REGISTER"), 1);
  ASSERT_EQ(recorder.logins.size(), 1u);
  // With no stored token the link registers, and the login data says so. The new token must be the
  // same in the login data, in the store and on the server.
  EXPECT_TRUE(recorder.logins[0].isFirstLogin);
  const std::string token = legacy::LegacyToken::Read();
  EXPECT_EQ(token, recorder.logins[0].loginToken);
  EXPECT_NE(token, "NONE");
  EXPECT_TRUE(server().FindAccount(token).has_value());
  EXPECT_EQ(recorder.count("connected"), 1);
  // Tokens never reach the log.
  for (const auto& line : log->Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
}

TEST_F(LegacyLinkTest, LoginFillsTheCacheFromTheStoredAccount) {
  korvask::server::LegacyAccount a;
  a.nickname = "old";
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold. Had the balance
  // passed through a float, it would arrive as 16777216.
  a.coins = 16777217;
  a.gems = 4;
  a.level = 7;
  // The preference "coins" shares its name with the balance but is kept apart from it: GetInteger
  // gives 5 while GetCoins gives 16777217. The key "a,b" shows that a comma in a key does not
  // split the entry.
  a.prefs = {{"int", "coins", "5"}, {"str", "a,b", "x"}};
  a.publicObjects = {{"CAR", "r8", nlohmann::json{{"name", "r8"}}}};
  a.wins = 3;
  a.lose = 2;
  const std::string token = server().AddAccount(a);
  // The token must be stored before Connect, because it decides between LOGIN and REGISTER.
  legacy::LegacyToken::Store(token);
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  EXPECT_EQ(server().ReceivedCount("LOGIN"), 1);
  EXPECT_FALSE(recorder.logins.at(0).isFirstLogin);
  EXPECT_EQ(link->GetNickname(), "old");
  EXPECT_EQ(link->GetCoins(), 16777217);
  EXPECT_EQ(link->GetLevel(), 7);
  EXPECT_EQ(link->GetInteger("coins"), 5);
  EXPECT_EQ(link->prefesList.size(), 2u);
  ASSERT_TRUE(link->GetPublicObject("CAR", "r8"));

  std::optional<legacy::ProfileData> profile;
  // The answer arrives in a later frame, so the optional stays empty until the pump has delivered
  // it.
  legacy::ProfileRequest::Make(link->GetAccountId(), [&](const legacy::ProfileData& p) { profile = p; });
  ASSERT_TRUE(PumpRealtime([&] { return profile.has_value(); }));
  EXPECT_TRUE(profile->exist);
  EXPECT_EQ(profile->wons, 3);
  EXPECT_EQ(profile->lose, 2);
}

TEST_F(LegacyLinkTest, ADroppedSocketResumesAndEveryFrameArrivesOnce) {
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  const std::string token = legacy::LegacyToken::Read();
  const int firstConnection = link->connectionId;
  // No frame runs between the drop and the next call, so the change is queued before the link has
  // had a frame in which to resume.
  server().DropConnections();
  link->SetString("during", "drop");  // queued while the socket is going away
  // Waits for both sides: the server has seen the RESUME and the client's own state is connected
  // again.
  ASSERT_TRUE(PumpRealtime(
      [&] { return server().ReceivedCount("RESUME") == 1 && link->realStatus() == GameNetoworkStatus::Connected; }));
  EXPECT_GT(link->connectionId, firstConnection);
  link->SetString("after", "resume");
  // The account has two preferences once the one set during the drop and the one set after the
  // resume have both arrived.
  ASSERT_TRUE(PumpRealtime([&] {
    const auto a = server().FindAccount(token);
    return a && a->prefs.size() == 2;
  }));
  PumpRealtime([] { return false; }, 0.5);  // any repetition would show now
  // One frame for each of the two changes. A third would mean that a queued frame was sent again
  // and handled twice. The outage itself must not reach the handler as a disconnect.
  EXPECT_EQ(server().ReceivedCount("UPDATE_PREFRENCES"), 2);
  EXPECT_EQ(recorder.count("disconnect"), 0);
  EXPECT_TRUE(Connected());
}

TEST_F(LegacyLinkTest, RepeatedGroupsAreAcknowledgedAndDispatchedOnce) {
  korvask::server::LegacyServerFaults faults;
  // Set before Connect, so the login and the content are repeated too, and their counts below are
  // checked as well as the coin event's.
  faults.duplicateGroups = true;
  server().SetFaults(faults);
  int coinEvents = 0;
  GameNetworkOld::onChangeCoins.Subscribe([&] { ++coinEvents; });
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") >= 1; }));
  server().SendToAll("UPDATE_COINS", {{"newCoins", "12"}});
  ASSERT_TRUE(PumpRealtime([&] { return coinEvents > 0; }));
  PumpRealtime([] { return false; }, 0.4);
  EXPECT_EQ(coinEvents, 1);
  EXPECT_EQ(recorder.count("content"), 1);
  EXPECT_EQ(recorder.count("login"), 1);
  EXPECT_EQ(link->GetCoins(), 12);
  GameNetworkOld::onChangeCoins.Clear();
}

TEST_F(LegacyLinkTest, RecordsWrittenOneByteAtATimeStillArriveWhole) {
  korvask::server::LegacyServerFaults faults;
  // A record's length and body now reach the client in pieces, so it has to collect them over many
  // reads before it can decode anything.
  faults.splitWrites = true;
  server().SetFaults(faults);
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  EXPECT_TRUE(Connected());
}

TEST_F(LegacyLinkTest, RefusedResumeEndsTheLinkWithLowConnection) {
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  korvask::server::LegacyServerFaults faults;
  // The fault is set after the login has finished but before the drop, so that the first RESUME
  // already meets the refusal.
  faults.refuseResume = true;
  server().SetFaults(faults);
  server().DropConnections();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("disconnect") == 1; }));
  EXPECT_EQ(recorder.disconnects.at(0), DisconnectReason::LowConnection);
  EXPECT_EQ(link->status, GameNetoworkStatus::Disconnected);
  PumpRealtime([] { return false; }, 0.3);
  EXPECT_EQ(recorder.count("disconnect"), 1);
}

TEST_F(LegacyLinkTest, ASilentServerIsResumedThenGivenUp) {
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  korvask::server::LegacyServerFaults faults;
  faults.silent = true;
  server().SetFaults(faults);
  // The limit of 8 s leaves room for the fixture's 1.0 s of silence before a resume and 2.5 s
  // before giving up.
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("disconnect") == 1; }, 8.0));
  EXPECT_GE(server().ReceivedCount("RESUME"), 1);  // tried to resume before giving up
  EXPECT_EQ(recorder.disconnects.at(0), DisconnectReason::LowConnection);
}

TEST_F(LegacyLinkTest, AClosedPortReportsServerMaintenanceOnce) {
  ZandrelResource::instance()->port = 1;  // nothing listens there
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("disconnect") == 1; }));
  // No connection was ever made, and that is reported differently from a link lost after login,
  // which ends with LowConnection.
  EXPECT_EQ(recorder.disconnects.at(0), DisconnectReason::ServerMaintenance);
  PumpRealtime([] { return false; }, 0.3);
  EXPECT_EQ(recorder.count("disconnect"), 1);
}

TEST_F(LegacyLinkTest, EditorTokenFrameReplacesTheStoredTokenAndEndsTheLink) {
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  // The new token is written to the store and the link then ends with reason None. The token must
  // not show up in the log either.
  server().SendToAll("EDITOR_SET_TOKEN", {{"value", "fresh-token"}});
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("disconnect") == 1; }));
  EXPECT_EQ(recorder.disconnects.at(0), DisconnectReason::None);
  EXPECT_EQ(legacy::LegacyToken::Read(), "fresh-token");
  EXPECT_EQ(log->Count("fresh-token"), 0u);
}

TEST_F(LegacyLinkTest, NothingIsSentOrNumberedWhileDisconnected) {
  // Connect was not called. The forced frame is dropped and the preference waits in the queue, so
  // the server sees no connection and the byte count stays 0.
  GameNetworkOld::ForceSendFrame(DataFrame("X"));
  link->SetString("k", "v");  // only queued
  PumpRealtime([] { return false; }, 0.2);
  EXPECT_EQ(server().connectionCount(), 0);
  EXPECT_EQ(link->sendBytes(), 0);
}

TEST_F(LegacyLinkTest, TheStoredTokenIsNeverOnDiskInClear) {
  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  const std::string token = legacy::LegacyToken::Read();
  ASSERT_NE(token, "NONE");
  // Searches each regular file under the test's data directory for the token's exact characters.
  // The files are opened as binary so that their bytes are compared unchanged.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
  }
}

TEST_F(LegacyLinkTest, PicturesGoUpAndComeBackByIdOnlyWithALogin) {
  testing_support::TempDir pictures;
  boost::asio::io_context io;
  // The image server has its own context and thread. The guard keeps run() going between requests,
  // and the port is read once the server has started.
  auto work = boost::asio::make_work_guard(io);
  korvask::server::ImageServer images(io, korvask::server::ImageServerOptions{"127.0.0.1", 0, pictures.path()});
  images.Start();
  std::thread thread([&] { io.run(); });
  ZandrelResource::instance()->fileServerPort = images.port();
  // The image cache is static, so pictures from elsewhere could answer a download before the
  // server is asked.
  GameNetworkOld::imageCache().clear();

  auto picture = std::make_shared<engine::Texture2D>(64, 48);
  std::string refused;
  GameNetworkOld::ImageUploader(
      picture, nullptr, [&](const std::string& e) { refused = e; }, false);
  // No frame has run since the call: without a login the upload is refused on the spot.
  EXPECT_EQ(refused, "Login error");

  GameNetworkOld::Connect();
  ASSERT_TRUE(PumpRealtime([&] { return recorder.count("content") == 1; }));
  std::string id, failure;
  GameNetworkOld::ImageUploader(
      picture, [&](const std::string& i) { id = i; }, [&](const std::string& e) { failure = e; }, true);
  // Waits for either outcome, so a failed upload ends the wait at once and its text can be shown.
  ASSERT_TRUE(PumpRealtime([&] { return !id.empty() || !failure.empty(); }));
  ASSERT_TRUE(failure.empty()) << failure;
  GameNetworkOld::imageCache().clear();  // as on another device
  std::shared_ptr<engine::Texture2D> back;
  GameNetworkOld::ImageDownloader(
      id, [&](const std::shared_ptr<engine::Texture2D>& t) { back = t; }, [&](const std::string& e) { failure = e; });
  ASSERT_TRUE(PumpRealtime([&] { return back || !failure.empty(); }));
  ASSERT_TRUE(back) << failure;
  EXPECT_EQ(back->width, 48);  // the centred square of a 64 x 48 picture
  EXPECT_EQ(back->height, 48);
  bool cached = false;
  GameNetworkOld::ImageDownloader(
      id, [&](const std::shared_ptr<engine::Texture2D>&) { cached = true; }, nullptr);
  // The flag is read with no frame in between, so the callback must have run inside
  // ImageDownloader, answered from the cache that the first download filled.
  EXPECT_TRUE(cached);  // answered within the call

  images.Stop();
  // The loop is released and stopped before the join, which would otherwise wait on run(). The
  // thread uses the local context by reference and so must end before it does.
  work.reset();
  io.stop();
  thread.join();
}
