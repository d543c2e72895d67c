#pragma once
// The story campaign: chapters of story levels and side games, loaded once per run from the
// content "Chapters/ChapterLevelManager", with the first-win coins, recommended scores and
// side-game rewards derived from the design curves and the player's stars and side-game
// progress read from the prefs. Every change is written to the prefs at once.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "campaign/dialogue_clip.h"
#include "campaign/mission_manager.h"
#include "engine/object.h"
#include "race/game_property.h"

namespace campaign {

class ChapterLevelManager : public engine::Component {
 public:
  static constexpr const char* kResource = "Chapters/ChapterLevelManager";
  // Bounds of the table read from the content.
  static constexpr size_t kMaxChapters = 32, kMaxEntries = 64, kMaxOpponents = 8, kMaxText = 4096;

  using OtherPlayer = race::OtherPlayer;
  struct GameChapter;

  struct GameLevel {
    int32_t unlockStars = 0;
    std::string levelName;
    int32_t levelIndex = 0;
    int32_t targetLaps = 3;
    std::string charachterName, charachter, icon, title, desc;
    std::vector<OtherPlayer> otherPlayers;
    bool isDone = false;
    int32_t firstCointReward = 1000;
    int32_t recomandedScore = 120;
    MissionManager::MissionSet missionSet;
    int32_t chapterNumber = 0, level = 0;
    std::string beforeLevelClip, winClip, loseClip;  // dialogue names; empty for none
    GameChapter* chapter = nullptr;

    bool IsUnlocked() const;
    int32_t getEarnedStars();  // refreshes isDone
    int32_t gettotalStars() const { return missionSet.GetTotalStarsCount(); }
    int32_t GetChapter() const { return chapterNumber; }
    int32_t GetLevel() const { return level; }
    bool IsBoss() const { return !charachterName.empty(); }
    bool isDefeated() const { return missionSet.positionStars == 3; }
    void ClearSavedData() { missionSet.Clear(); }
  };

  struct LaderGameItemData {
    std::vector<OtherPlayer> otherPlayers;
    int32_t reward = 0;
    int32_t recomandedScore = 120;
    int32_t targetLaps = 1;
    bool isDone = false;
  };

  struct SecondaryGameLevel {
    using ScoreReward = race::ScoreReward;
    race::GameProperty::GameType type = race::GameProperty::GameType::offlineSpeed;
    std::string levelName;
    int32_t levelIndex = 0;
    int32_t targetLaps = 3;
    int32_t unlockStars = 0;
    std::string title, desc;
    float time = 0.0f;
    int32_t recomandedScore = 120;
    std::vector<ScoreReward> scoreRewards;
    std::vector<LaderGameItemData> laderGameDatas;
    std::string requiredCar;
    int32_t chapterNumber = 0, level = 0;
    GameChapter* chapter = nullptr;

    // The side-game progress keys hold the chapter record's type name in place of a chapter
    // number, so side game i of every chapter shares them (stored progress depends on it).
    static std::string ScoreRewardKey(int32_t index);
    static std::string LaderKey(int32_t index);

    bool IsUnlocked() const;
    bool IsCompleted() const;
    int32_t GetLastLaderIndex() const;
    void SetLaderData(int32_t value);
    void SetScoreRewardData(int32_t value);
    int32_t GetChapter() const { return chapterNumber; }
    int32_t GetLevel() const { return level; }
    std::string GetCodeName() const;  // "0:offlineSpeed"
  };

  struct GameChapter {
    std::string title = "Chapter";
    int32_t unlockStars = 0;
    std::string desc = "desc";
    int32_t totalStars = 20;
    std::vector<GameLevel> levels;
    std::vector<SecondaryGameLevel> secondaryGames;
    int32_t chapter = 0;
    // Markers of the story map: star positions along the path and side-game places.
    int32_t mapStages = 0;

    bool IsUnlocked() const;
    int32_t getEarnedStars();
    int32_t gettotalStars() const { return totalStars; }
    int32_t GetChapter() const { return chapter; }
  };

  std::vector<GameChapter> chapters;
  std::map<std::string, DialogueClip> dialogues;
  bool inited = false;

  // The table read from content JSON; false, the table left empty and the fault in `error` naming
  // its entry ("chapter 1 level 2: ...") when the content breaks a rule of the campaign.
  bool FromJson(const nlohmann::json& j, std::string& error);
  // The live table: the scene's object "ChapterLevelManager", else one made from the content
  // and kept across scene loads; set up once.
  static ChapterLevelManager* GetInstance();
  static ChapterLevelManager* p();
  static GameLevel* GetGameLevelData(int32_t chapter, int32_t level);
  static SecondaryGameLevel* GetSecondaryGameLevelData(int32_t chapter, int32_t index);
  static GameChapter* GetChapterByIndex(int32_t chapter);
  static int32_t getEarnedStars();
  static int32_t CalculateDifficulty(int32_t myCarScore, int32_t recomandedScore);
  static std::string GetRemaininBossNames(int32_t chapter, int32_t level);
  static int32_t GetRemaininBossIndex(int32_t chapter, int32_t level);
  static const DialogueClip* GetDialogue(const std::string& name);

  // Derives the rewards and scores and loads the stored progress; once.
  void Init();

  void Awake() override;
  void OnDestroy() override;
};

using GameChapter = ChapterLevelManager::GameChapter;
using GameLevel = ChapterLevelManager::GameLevel;
using SecondaryGameLevel = ChapterLevelManager::SecondaryGameLevel;
using LaderGameItemData = ChapterLevelManager::LaderGameItemData;

}  // namespace campaign
