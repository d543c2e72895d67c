// The game played headless end to end: `korvask --autoplay` on a fresh data folder walks the
// start-up, the tutorial race, the first car, the menu and a story race; a second run on the same
// folder logs in to the same account and walks the rest from the menu. Two of them on one server
// race each other in a league match.
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "child_program.h"
#include "test_support.h"

using namespace std::chrono_literals;
using testing_support::ChildProgram;
using testing_support::Has;
using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// Generous: the suite also passes on a machine whose every core is busy.
constexpr auto kDeadline = 600s;

ProgramResult Korvask(std::vector<std::string> args) {
  return testing_support::RunKorvask(std::move(args), {}, kDeadline);
}

// The text after "korvask: autoplay: STEP: ", empty when the step has no line.
std::string StepLine(const std::string& out, const std::string& step) {
  std::smatch m;
  const std::regex line("korvask: autoplay: " + step + ": ([^\n]*)");
  return std::regex_search(out, m, line) ? m[1].str() : std::string();
}

}  // namespace

TEST(AutoplayTest, AFreshFolderPlaysThroughAndASecondRunLogsInAndPlaysOnFromTheMenu) {
  TempDir data;
  const ProgramResult first = Korvask({"--autoplay", "--data", data.str()});
  ASSERT_EQ(first.code, 0) << first.out << first.err;
  const std::string login = StepLine(first.out, "login");
  EXPECT_TRUE(Has(login, "registered the new account")) << first.out;
  const std::string firstScene = StepLine(first.out, "first-scene");
  EXPECT_TRUE(Has(firstScene, "first scene \"2\" (the tutorial race, driven by the AI: won")) << first.out;
  EXPECT_TRUE(Has(firstScene, "then the car shop of \"AutoShow\" sold the first car Samand for 0 coins, then \"Menu\""))
      << first.out;
  EXPECT_TRUE(std::regex_search(StepLine(first.out, "menu"), std::regex("^1 car \\(\\w+\\), showing \\w+; coins \\d+, fuel 5")))
      << first.out;
  // The first day of the calendar pays its coins once, at the claim.
  std::smatch daily;
  const std::string dailyLine = StepLine(first.out, "daily-reward");
  ASSERT_TRUE(std::regex_search(dailyLine, daily,
                                std::regex(R"(^day 1 of \d+ claimed from the hub.*; coins (\d+) -> (\d+), gems (\d+) -> (\d+)$)")))
      << first.out;
  EXPECT_EQ(std::stoll(daily[2].str()) - std::stoll(daily[1].str()), 500);
  EXPECT_EQ(daily[3].str(), daily[4].str());
  const std::string story = StepLine(first.out, "story");
  EXPECT_TRUE(Has(story, "place 1 (won)")) << first.out;
  EXPECT_TRUE(Has(story, "fuel 5 -> 4; back in \"Menu\"")) << first.out;
  // The story race's page granted its coins at once: the account shows exactly them more.
  std::smatch granted;
  const std::string result = StepLine(first.out, "result");
  ASSERT_TRUE(std::regex_search(result, granted,
                                std::regex(R"(granted (\d+) coins and (\d+) XP \(coins (\d+) -> (\d+)\))")))
      << first.out;
  EXPECT_GT(std::stoi(granted[1].str()), 0);
  EXPECT_EQ(std::stoll(granted[4].str()) - std::stoll(granted[3].str()), std::stoll(granted[1].str()));
  // The campaign's first level, started from the story page for one fuel: its missions are done
  // at the finish (the first levels teach them) and its stars are stored.
  EXPECT_TRUE(std::regex_search(StepLine(first.out, "campaign"),
                                std::regex(R"(^level 0 of chapter 0 from the story page: place \d; fuel 4 -> 3; stars "" -> "[01]{3}11"$)")))
      << first.out;
  // Alone on its backend, the league race is against the server's bot, for the next fuel.
  EXPECT_TRUE(std::regex_search(StepLine(first.out, "league"),
                                std::regex(R"re(^matched with the bot "[^"]+" .*places: 1 "[^"]+", 2 "[^"]+"; )re"
                                           R"re(trophies \d+ -> \d+, fuel 3 -> 2)re")))
      << first.out;
  // After the league, the first engine level the coins pay for that comes by delivery: paid in
  // coins, the delivery skipped with gems, installed into the stored car, with some XP.
  const std::regex upgraded(R"re(^the upgrade page of Samand: engine level (\d+) bought for (\d+) coins )re"
                            R"re(\(coins (\d+) -> (\d+)\), (its delivery skipped for (\d+) gems \(gems \d+ -> \d+\)|)re"
                            R"re(installed at once \(no level the coins paid for had a delivery\)) and installed, )re"
                            R"re(stored as (\d+); XP (\d+) -> (\d+)(; closed the window [^;]+)?; back in the hub$)re");
  std::smatch bought;
  const std::string upgrade = StepLine(first.out, "upgrade");
  ASSERT_TRUE(std::regex_search(upgrade, bought, upgraded)) << first.out;
  const int firstLevel = std::stoi(bought[1].str());
  EXPECT_GT(std::stoi(bought[2].str()), 0);
  EXPECT_EQ(std::stoll(bought[3].str()) - std::stoll(bought[4].str()), std::stoll(bought[2].str()));
  ASSERT_TRUE(bought[6].matched) << "a new account's coins reach a level with a delivery: " << upgrade;
  EXPECT_GT(std::stoi(bought[6].str()), 0);
  EXPECT_EQ(bought[7].str(), bought[1].str());
  EXPECT_NE(bought[8].str(), bought[9].str());
  EXPECT_TRUE(Has(first.out, "korvask: autoplay: done: every step passed")) << first.out;

  std::smatch account;
  ASSERT_TRUE(std::regex_search(login, account, std::regex("account (\\S+);")));
  const ProgramResult second = Korvask({"--autoplay", "--data", data.str()});
  ASSERT_EQ(second.code, 0) << second.out << second.err;
  EXPECT_TRUE(Has(StepLine(second.out, "login"), "logged in with the stored token as account " + account[1].str()))
      << second.out;
  EXPECT_EQ(StepLine(second.out, "first-scene"), "first scene \"Menu\" (tutorial and first car done before)");
  // The same server day pays nothing more (the next one would pay its second day).
  EXPECT_TRUE(std::regex_search(StepLine(second.out, "daily-reward"),
                                std::regex(R"(^(already claimed today \(day 1\)|day 2 of .*)$)")))
      << second.out;
  EXPECT_TRUE(Has(StepLine(second.out, "story"), "fuel 2 -> 1")) << second.out;
  // The story and the campaign emptied the tank: the league step buys its fuel with gems. The race
  // takes it (shown by the first run); on a slow machine the fuel timer's refill (one unit every 12
  // minutes of play) may fall inside the race and put it back.
  EXPECT_TRUE(std::regex_search(StepLine(second.out, "league"),
                                std::regex(R"(fuel 1 -> [01], one bought for 5 gems first)")))
      << second.out;
  // The installed level was kept: the next purchase is above it.
  const std::string again = StepLine(second.out, "upgrade");
  ASSERT_TRUE(std::regex_search(again, bought, upgraded)) << second.out;
  EXPECT_GT(std::stoi(bought[1].str()), firstLevel);
  EXPECT_TRUE(Has(second.out, "korvask: autoplay: done: every step passed")) << second.out;
}

TEST(AutoplayTest, NamedStepsRunAloneAfterTheLoginAndAFailedStepIsNamedWithExitCode3) {
  TempDir data;
  // The menu on a fresh account is reached through the tutorial, so the step waits for it.
  const ProgramResult menu = Korvask({"--autoplay=menu", "--data", data.str()});
  ASSERT_EQ(menu.code, 0) << menu.out << menu.err;
  EXPECT_FALSE(StepLine(menu.out, "login").empty()) << menu.out;
  EXPECT_FALSE(StepLine(menu.out, "menu").empty()) << menu.out;
  EXPECT_TRUE(StepLine(menu.out, "first-scene").empty()) << menu.out;
  EXPECT_TRUE(StepLine(menu.out, "story").empty()) << menu.out;

  // Nothing listens at the backend's address: the run's limit ends the login step, which is named.
  const int port = testing_support::FreeLoopbackPort();
  const ProgramResult unreachable = Korvask(
      {"--autoplay", "--data", data.str(), "--seconds", "3", "--backend", "tcp://127.0.0.1:" + std::to_string(port)});
  EXPECT_EQ(unreachable.code, 3) << unreachable.out << unreachable.err;
  EXPECT_TRUE(Has(StepLine(unreachable.out, "login"), "failed: stopped by the limit while waiting for a login"))
      << unreachable.out;

  const ProgramResult unknown = Korvask({"--autoplay=menu,nosuchstep", "--data", data.str()});
  EXPECT_EQ(unknown.code, 2) << unknown.out << unknown.err;
  EXPECT_TRUE(Has(unknown.err, "no step is named \"nosuchstep\"")) << unknown.err;

  const ProgramResult help = Korvask({"--help"});
  ASSERT_EQ(help.code, 0);
  for (const char* step :
       {"login:", "first-scene:", "menu:", "daily-reward:", "story:", "result:", "campaign:", "league:", "upgrade:"})
    EXPECT_TRUE(Has(help.out, step)) << step;
}

// Two players, each with an account of its own on one server, ask for a league match within the
// server's bot wait: they are paired with each other, race, and agree on who won.
TEST(AutoplayTest, TwoPlayersOnOneServerRaceEachOtherInALeagueMatch) {
  TempDir serverData, dataA, dataB;
  const std::string port = std::to_string(testing_support::FreeLoopbackPort());
  ChildProgram server({KORVASK_SERVER_BINARY, "--port", port, "--data", serverData.str()});
  ASSERT_TRUE(server.WaitForLine(std::regex("listening on"), kDeadline)) << server.out() << server.err();
  const std::string backend = "tcp://127.0.0.1:" + port;
  auto both = [&](const std::string& steps) {
    std::vector<std::unique_ptr<ChildProgram>> games;
    for (const TempDir* data : {&dataA, &dataB})
      games.push_back(std::make_unique<ChildProgram>(
          std::vector<std::string>{KORVASK_BINARY, "--autoplay=" + steps, "--data", data->str(), "--backend", backend}));
    // Each read in turn, so that neither blocks on a full pipe.
    std::vector<std::optional<int>> codes(games.size());
    for (const auto end = std::chrono::steady_clock::now() + kDeadline;
         std::chrono::steady_clock::now() < end && !(codes[0] && codes[1]);)
      for (size_t i = 0; i < games.size(); ++i)
        if (!codes[i]) codes[i] = games[i]->Wait(1s);
    for (size_t i = 0; i < games.size(); ++i) EXPECT_EQ(codes[i], 0) << games[i]->out() << games[i]->err();
    return games;
  };
  // The tutorial and the first car first, so that both reach the league page close together.
  for (const auto& g : both("menu")) ASSERT_FALSE(StepLine(g->out(), "menu").empty()) << g->out();
  const auto games = both("league");
  if (HasFailure()) return;
  std::smatch a, b;
  const std::regex league(
      R"re(matched with the (player|bot) "([^"]*)".*started at session time ([\d.]+ s); )re"
      R"re(place (\d) \((won|lost)\).*places: ([^;]*);)re");
  const std::string lineA = StepLine(games[0]->out(), "league"), lineB = StepLine(games[1]->out(), "league");
  ASSERT_TRUE(std::regex_search(lineA, a, league)) << games[0]->out();
  ASSERT_TRUE(std::regex_search(lineB, b, league)) << games[1]->out();
  EXPECT_EQ(a[1].str(), "player") << lineA;
  EXPECT_EQ(b[1].str(), "player") << lineB;
  // Each names the other as its opponent; both start at one session time and print the same places.
  EXPECT_TRUE(Has(b[6].str(), "\"" + a[2].str() + "\"")) << lineA << "\n" << lineB;
  EXPECT_NE(a[2].str(), b[2].str());
  EXPECT_EQ(a[3].str(), b[3].str()) << lineA << "\n" << lineB;
  EXPECT_EQ(a[6].str(), b[6].str()) << lineA << "\n" << lineB;
  EXPECT_NE(a[4].str(), b[4].str());
  EXPECT_EQ(a[5].str() == "won", a[4].str() == "1");
  EXPECT_EQ(b[5].str() == "won", b[4].str() == "1");
}
