#include "campaign/race_link.h"

#include "campaign/chapter_level_manager.h"
#include "campaign/daily_car_mission_manager.h"
#include "campaign/dialogue_menu.h"
#include "campaign/mission_manager.h"
#include "frontend/result_hooks.h"
#include "network/game_network.h"
#include "race/race_hooks.h"
#include "race/universal_game_mnager.h"

namespace campaign {

namespace {

race::StoryLevel ToStoryLevel(const GameLevel& gl) {
  race::StoryLevel s;
  s.otherPlayers = gl.otherPlayers;
  s.recomandedScore = gl.recomandedScore;
  s.charachterName = gl.charachterName;
  s.icon = gl.icon;
  s.isDone = gl.isDone;
  s.firstCointReward = gl.firstCointReward;
  s.winClip = gl.winClip;
  s.loseClip = gl.loseClip;
  s.positionStars = gl.missionSet.positionStars;
  for (const auto& m : gl.missionSet.missions) s.missions.push_back({m.ToString(), m.isDone});
  return s;
}

race::SideGame ToSideGame(const SecondaryGameLevel& sg) {
  race::SideGame s;
  s.scoreRewards = sg.scoreRewards;
  for (const auto& step : sg.laderGameDatas)
    s.laderGameDatas.push_back({step.reward, step.isDone, step.targetLaps, step.recomandedScore, step.otherPlayers});
  return s;
}

// The first levels of the first chapter teach the game: they end with every mission done.
bool TeachingLevel(const race::GameProperty& gp) {
  return gp.type == race::GameProperty::GameType::offlineRace && gp.chapter == 0 && gp.level >= 0 && gp.level < 4;
}

}  // namespace

void InstallRaceHooks() {
  auto& hooks = race::RaceHooks::Get();
  hooks.getGameLevelData = [](int chapter, int level) -> std::optional<race::StoryLevel> {
    const GameLevel* gl = ChapterLevelManager::GetGameLevelData(chapter, level);
    if (!gl) return std::nullopt;
    return ToStoryLevel(*gl);
  };
  hooks.getSecondaryGameLevelData = [](int chapter, int index) -> std::optional<race::SideGame> {
    const SecondaryGameLevel* sg = ChapterLevelManager::GetSecondaryGameLevelData(chapter, index);
    if (!sg) return std::nullopt;
    return ToSideGame(*sg);
  };
  hooks.getScoreRewardCount = [](int, int index) {
    return Zandrel::GameNetwork::GetInteger(SecondaryGameLevel::ScoreRewardKey(index), 0);
  };
  hooks.getLaderCount = [](int, int index) {
    return Zandrel::GameNetwork::GetInteger(SecondaryGameLevel::LaderKey(index), 0);
  };
  hooks.setScoreRewardCount = [](int chapter, int index, int count) {
    if (SecondaryGameLevel* sg = ChapterLevelManager::GetSecondaryGameLevelData(chapter, index))
      sg->SetScoreRewardData(count);
    else
      Zandrel::GameNetwork::SetInteger(SecondaryGameLevel::ScoreRewardKey(index), count);
  };
  hooks.setLaderCount = [](int chapter, int index, int count) {
    if (SecondaryGameLevel* sg = ChapterLevelManager::GetSecondaryGameLevelData(chapter, index))
      sg->SetLaderData(count);
    else
      Zandrel::GameNetwork::SetInteger(SecondaryGameLevel::LaderKey(index), count);
  };
  hooks.missionInit = [](vehicle::Car& car) {
    // A story level's set is given by its level page; any other race counts toward no level.
    const auto& gp = race::UniversalGameMnager::_gameProperty();
    if (!gp || gp->type != race::GameProperty::GameType::offlineRace) MissionManager::_missionSet() = nullptr;
    MissionManager::Ensure()->Init(car);
  };
  hooks.missionSetPosition = [](int place) {
    MissionManager* tracker = MissionManager::Ensure();
    const auto& gp = race::UniversalGameMnager::_gameProperty();
    if (gp && TeachingLevel(*gp) && tracker->missionSet) {
      tracker->missionSet->FullMissions(false);
      tracker->missionSet->Save();  // kept even when the place adds no star
    }
    tracker->SetPosition(place);
  };
  hooks.missionPerfectLaunch = [] {
    if (MissionManager* tracker = MissionManager::p()) tracker->OnPerfectLaunch();
  };

  // The race's events also count toward today's missions of the raced car.
  const auto daily = [](auto step) {
    return [step](auto... amount) {
      if (DailyCarMissionManager* missions = DailyCarMissionManager::p()) (missions->*step)(amount...);
    };
  };
  auto& progress = MissionManager::daily();
  progress.addNitroTime = daily(&DailyCarMissionManager::AddNitroTime);
  progress.addReachedNitro1 = daily(&DailyCarMissionManager::AddReachedNitro1);
  progress.addReachedNitro2 = daily(&DailyCarMissionManager::AddReachedNitro2);
  progress.addDrift = daily(&DailyCarMissionManager::AddDrift);
  progress.addDestroyObject = daily(&DailyCarMissionManager::AddDestroyObject);
  progress.addPerfectLaunch = daily(&DailyCarMissionManager::AddPerfectLaunch);
  progress.addSpeedRecord = daily(&DailyCarMissionManager::AddSpeedRecord);

  auto& results = frontend::ResultHooks::Get();
  results.raceStats = [] {
    frontend::RaceStats stats;
    const MissionManager* tracker = MissionManager::p();
    if (!tracker) return stats;
    stats.driftDistance = tracker->totalDriftDistance;
    stats.nitroTime = tracker->totalNitroTime;
    stats.destroyedObjects = tracker->GetTotalDestroyObjectsCount();
    stats.beforeStars = tracker->beforeStars;
    if (const auto* set = tracker->missionSet) {
      stats.stars = set->GetStarsArray();
      for (const auto& m : set->missions) stats.missions.push_back(m.ToString());
    }
    return stats;
  };
  results.playDialogue = [](const std::string& clip, std::function<void()> done) {
    const DialogueClip* c = ChapterLevelManager::GetDialogue(clip);
    if (!c || !DialogueMenu::CanPlay()) return false;
    DialogueMenu::Play(c, std::move(done));
    return true;
  };
}

}  // namespace campaign
