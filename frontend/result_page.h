#pragma once
// The reward machinery every prize-granting result page shares: the reward rows, granted in
// full the moment the race's outcome is entered (so leaving during the reveal loses nothing),
// the timed reveal of the rows with their counting totals, the win and lose jingles, the
// doubling by a rewarded video (once per page), and the views of the two racers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/object_template.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/routine.h"
#include "engine/text_mesh.h"
#include "race/game_property.h"
#include "ui/page.h"

namespace ui {
class CustomTextMesh;
class ListVertical;
class ShadowText;
}  // namespace ui

namespace race {
class GamePlayer;
}  // namespace race

namespace frontend {

// One reward row of a result page.
struct EndGameBonus {
  std::string counter;  // the measured amount beside the title (may be empty)
  std::string title;
  int earnedCoin = 0;
  int earnedXp = 0;

  EndGameBonus() = default;
  EndGameBonus(std::string title, int earnedCoin, int earnedXp, std::string counter)
      : counter(std::move(counter)), title(std::move(title)), earnedCoin(earnedCoin), earnedXp(earnedXp) {}
};

// The view of one row.
class EndGameBonusItem : public engine::Component {
 public:
  engine::Ref<ui::CustomTextMesh> titleTxt, counterTxt;
  engine::Ref<engine::TextMesh> earnedCoin, earnedXp;

  void Init(const EndGameBonus& row);
};

class ResultPage : public ui::Page {
 public:
  static constexpr int kMaxCoins = 7000;  // a race pays at most this many coins
  static constexpr const char* kSecondsMark = "\"";
  static constexpr const char* kStillPlaying = "درحال بازی";
  static constexpr const char* kLeftGame = "ترک بازی";

  // Scene data.
  engine::Ref<engine::Object> win, lose, myWindMedal, opponentWinMedal, VideoCoinObj;
  engine::Ref<ui::ShadowText> myRecord, OpponentRecord, trophyText, totalCoinTxt, totalXpTxt;
  engine::Ref<ui::CustomTextMesh> myName, opponentName;
  engine::Ref<engine::Renderer> myCarImg, opponentCarImg;  // the two cars' pictures ("_MainTex")
  engine::ObjectTemplate prizeItemTemplate;
  engine::Ref<ui::ListVertical> prizeList;

  // State.
  std::vector<EndGameBonus> endBonuses;
  int totalPrize = 0, totalXp = 0;  // sums of the rows revealed so far
  int earnedCoin = 0, earnedXp = 0;  // what was granted for the race
  float lerpTotalCoin = 0.0f, lerpedXp = 0.0f;
  bool isWin = false;

  bool granted() const { return granted_; }
  bool doubled() const { return doubled_; }
  // The views of the rows shown so far.
  const std::vector<engine::Ref<EndGameBonusItem>>& shownRows() const { return shownRows_; }

  void Awake() override;
  // A page shown before its first frame (made on demand at the race's end) keeps that show.
  void Start() override;
  void FixedUpdate() override;

  // The request of the race that ended: the director's, else the one the menus left.
  static race::GameProperty Request();
  // Racer `index` of the director's list; none when there is no such racer.
  static race::GamePlayer* Racer(int index);

 protected:
  // The page's own rows, then `Grant`; called once, at the entry.
  virtual void CalculatePrizes() = 0;
  // The first row's delay after the entry.
  virtual double FirstRowAfter() const = 0;

  // Computes and grants the rows now, then reveals them; a second entry grants nothing more.
  void StartPrizes();
  engine::Routine ShowPrizes();
  void StartJingle(bool won);
  engine::Routine Jingle(bool won);
  engine::Routine HeaderAfter(double seconds);

  // The granting step: the rows' coins clamped to 0..7000, their XP, and the analytics event.
  void Grant(const std::string& itemType, const std::string& itemId);
  // The doubling by a rewarded video: `coins` and `xp` once more, the first time only.
  engine::Routine DoublePrize(int coins, int xp);

  // R: a bound drawn from 70 to 99 for each row that uses it, in row order.
  int DrawBound();
  void AddDriftRow(float metres);
  void AddNitroRow(float seconds);
  void AddPerfectStartRow(bool perfect);
  void AddDestructionRow(int objects);
  void AddPrizeRow(int coinsFrom, int coinsTo);

  void SetOutcome(bool won);
  // "#.###" (or `pattern`) plus the seconds mark once `racer` has ended, else `otherwise`.
  static std::string TimeText(const race::GamePlayer* racer, const char* pattern, const std::string& otherwise);
  void Leave(const std::string& scene);
  // Another try of the same race: one fuel taken, true; on an empty tank the fuel page opens
  // over this page instead and nothing is taken, false.
  bool TakeFuelForAgain();
  bool leaving() const { return leaving_; }

  engine::RandomGenerator rng_;

 private:
  std::vector<engine::Ref<EndGameBonusItem>> shownRows_;
  int64_t revealedCoins_ = 0;
  bool prizesStarted_ = false;
  bool granted_ = false;
  bool doubled_ = false;
  bool leaving_ = false;
};

// Sets a text when its view exists.
void SetText(const engine::Ref<ui::ShadowText>& view, const std::string& text);
void SetText(const engine::Ref<ui::CustomTextMesh>& view, const std::string& text);
void SetActive(const engine::Ref<engine::Object>& object, bool on);

}  // namespace frontend
